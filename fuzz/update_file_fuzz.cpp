// Update files of any bytes expanded as the install expands them, with the check of the
// expanded start against each master file's layout: nothing is handed on before the start is
// checked, never more than the size its header gives (which is within the largest a master
// file may be), a success hands on exactly that size, and its start passes the check again.
// The expanded bytes are only counted, never kept whole.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "library/DecompressUpdateFile.h"
#include "library/UpdateInstall.h"
#include "library/UpdateList.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string in(reinterpret_cast<const char*>(data), size);
    for (const char* master : kUpdatableMasterFiles) {
        const UpdateFileCheck base = MasterFileCheck(master);
        bool checked = false;
        std::uint64_t declared = 0;
        UpdateFileCheck check = base;
        check.check = [&](std::string_view start, std::uint64_t& expected) {
            if (checked) std::abort();  // the start is checked once
            checked = true;
            std::string problem = base.check(start, expected);
            if (problem.empty()) declared = expected;
            return problem;
        };
        std::uint64_t handedOn = 0;
        std::string start;
        const UpdateExpansion r = ExpandUpdateBlocks(
            in,
            [&](std::string_view bytes) {
                if (!checked || declared == 0) std::abort();  // nothing before a passed check
                handedOn += bytes.size();
                if (handedOn > declared) std::abort();
                if (start.size() < base.startBytes)
                    start.append(bytes.substr(0, std::min(bytes.size(), base.startBytes - start.size())));
                return true;
            },
            &check);
        if (r.ok != r.problem.empty() || r.handedOn != handedOn) std::abort();
        if (r.ok) {
            if (handedOn != declared) std::abort();
            std::uint64_t again = 0;
            if (!base.check(start, again).empty() || again != declared) std::abort();
        }
    }
    return 0;
}
