// The marker of an install under way ("INSTALLING") of any bytes: it is read whole or not at
// all; what it names is master files only, each once, and the text is exactly what the
// install writes for them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "library/UpdateInstall.h"
#include "library/UpdateList.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string in(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> masters = {"left over"};
    const bool ok = ReadUpdateMarker(in, masters);
    if (!ok) {
        if (!masters.empty()) std::abort();
        return 0;
    }
    std::string again = "Cantorelle master data update\n";
    for (std::size_t i = 0; i < masters.size(); ++i) {
        bool known = false;
        for (const char* m : kUpdatableMasterFiles) known = known || masters[i] == m;
        if (!known) std::abort();
        for (std::size_t j = 0; j < i; ++j)
            if (masters[j] == masters[i]) std::abort();
        again += masters[i] + "\n";
    }
    if (again != in) std::abort();
    return 0;
}
