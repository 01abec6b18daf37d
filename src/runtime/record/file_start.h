#pragma once
// What the first bytes of a file say of it, read from a copy in memory (a file being expanded
// is checked before a byte of it is written): whether it is a record file of a declaration,
// its layout and keys as RecordFile::open() checks them, and the size its header gives. The
// declarations of a record file come in its first pages; `start` should hold its first
// 64 KiB, or the whole file when it is shorter.
//
//     const rt::RecordFileStart s = rt::checkRecordFileStart(KAR, firstBytes);
//     if (!s.problem.empty()) refuse("it is no MAIN.TPS: " + s.problem);
//     else expectBytes(s.size);
#include <cstdint>
#include <string>
#include <string_view>

namespace rt {

class RecordFile;

struct RecordFileStart {
    std::string problem;     // "" or why it is no such file, in the host's words
    std::uint64_t size = 0;  // the whole file's bytes, as its header gives them
};

RecordFileStart checkRecordFileStart(RecordFile& file, std::string_view start);

}  // namespace rt
