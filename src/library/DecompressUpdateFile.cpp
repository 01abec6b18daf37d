/*
 * Update files are read and written here as a chain of blocks. Each block is a 35-byte text header
 * followed by zlib data. The header holds the packed size in columns 0–14 and the expanded size in
 * 15–29, and an 'X' in column 34 means another block follows. ExpandUpdateBlocks pulls bytes from
 * a source function, expands each block, can hold back the start of the output until an
 * UpdateFileCheck approves it and the total length, and hands the bytes on. PackUpdateBlocks
 * writes the same format. ExpandUpdateFile runs the expansion from one file into a temporary file
 * under a progress dialog, and DecompressUpdateFile turns its failure into a message box.
 */
#include "library/DecompressUpdateFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "runtime/error/error.h"
#include "runtime/error/system_error.h"
#include "runtime/files/file_util.h"
#include "runtime/files/folder.h"
#include "runtime/text/text.h"
#include "runtime/window/window.h"
#include "services/TaskWindow.h"

namespace {

constexpr std::size_t kHeader = 35;

// A header field: a number of up to 9 digits, blanks around it allowed; -1 when it is anything else.
long long headerNumber(std::string_view field) {
    // The range check keeps the value within nine digits: "1000000000" and negative values give
    // -1, as does anything parseNumber rejects.
    const std::optional<long long> v = rt::parseNumber(field);
    return v && *v >= 0 && *v <= 999'999'999 ? *v : -1;
}

// Reads exactly n bytes unless the source ends first: the count read, or -1 after an error.
long long readFully(const UpdateBlockSource& in, char* buf, std::size_t n) {
    // A count short of n means the source returned 0 first, which the caller treats as the file
    // ending inside a block.
    std::size_t got = 0;
    while (got < n) {
        const long long r = in(buf + got, n - got);
        if (r < 0) return -1;
        if (r == 0) break;
        got += static_cast<std::size_t>(r);
    }
    return static_cast<long long>(got);
}

}  // namespace

UpdateExpansion ExpandUpdateBlocks(const UpdateBlockSource& in, const std::function<bool(std::string_view)>& out,
                                   const UpdateFileCheck* check) {
    UpdateExpansion r;
    // Both buffers are sized for the largest block the header checks allow, so neither the read
    // nor uncompress can run past them.
    std::vector<unsigned char> expanded(kUpdateBlockExpanded);
    std::vector<char> block(kHeader + kUpdateBlockData);
    constexpr const char* kEndsEarly = "The update file ends in the middle of a block.";
    // With a check: the start held back until it is checked, and the size the whole must have.
    std::string held;
    // Without a check there is nothing to hold back, so every byte is handed on at once and no
    // length limit applies.
    bool checked = check == nullptr;
    std::uint64_t expected = 0, total = 0;
    auto handOn = [&](std::string_view bytes) {
        if (bytes.empty()) return true;
        if (!out(bytes)) {
            r.problem = "write";
            return false;
        }
        r.handedOn += bytes.size();
        return true;
    };
    auto tooLong = [&] {
        r.problem = "The expanded file is longer than the " + std::to_string(expected) + " bytes its header gives.";
        return false;
    };
    auto checkStart = [&] {
        checked = true;
        r.problem = check->check(held, expected);
        if (!r.problem.empty()) return false;
        if (total > expected) return tooLong();
        const bool ok = handOn(held);
        std::string().swap(held);
        return ok;
    };
    // False when the expansion stops (r.problem says why).
    auto take = [&](std::string_view bytes) {
        // total counts every expanded byte, including those still held, so the limit covers the
        // held start as well.
        total += bytes.size();
        if (checked) return check && total > expected ? tooLong() : handOn(bytes);
        held.append(bytes);
        // Bytes collect until startBytes is reached, and then the whole start is handed on in one
        // call. For example, with startBytes 100 and blocks expanding to 60 bytes, the first block
        // is only held; the second brings the total to 120, and all 120 go through checkStart.
        return held.size() < check->startBytes || checkStart();
    };
    for (;;) {
        const long long h = readFully(in, block.data(), kHeader);
        if (h < 0) {
            r.problem = "The update file could not be read.";
            return r;
        }
        if (static_cast<std::size_t>(h) < kHeader) {
            r.problem = kEndsEarly;
            return r;
        }
        const std::string_view header(block.data(), kHeader);
        const long long n = headerNumber(header.substr(0, 15));
        const long long m = headerNumber(header.substr(15, 15));
        // A block must have packed data, but it may expand to nothing, which PackUpdateBlocks
        // produces for empty input.
        if (n <= 0 || m < 0 || static_cast<std::size_t>(n) > kUpdateBlockData ||
            static_cast<std::size_t>(m) > kUpdateBlockExpanded) {
            r.problem = "Input Data Corrupted";
            return r;
        }
        // Any character other than 'X' makes this block the last one.
        const bool more = header[34] == 'X';
        const long long d = readFully(in, block.data() + kHeader, static_cast<std::size_t>(n));
        if (d < 0) {
            r.problem = "The update file could not be read.";
            return r;
        }
        if (d < n) {
            r.problem = kEndsEarly;
            return r;
        }
        // On entry length is the buffer's room; uncompress sets it to the bytes produced, which
        // must match the header's expanded size.
        uLongf length = static_cast<uLongf>(expanded.size());
        const int z = uncompress(expanded.data(), &length, reinterpret_cast<const Bytef*>(block.data() + kHeader),
                                 static_cast<uLong>(n));
        if (z == Z_MEM_ERROR) r.problem = "Insufficient memory for compression";
        else if (z == Z_BUF_ERROR) r.problem = "Insufficient room in output buffer for decompression";
        else if (z != Z_OK || length != static_cast<uLongf>(m)) r.problem = "Input Data Corrupted";
        if (!r.problem.empty()) return r;
        // take has already set r.problem when it refuses.
        if (!take(std::string_view(reinterpret_cast<const char*>(expanded.data()), length))) return r;
        ++r.blocks;
        if (!more) break;
    }
    // A file shorter than startBytes is checked here, with everything that was held.
    if (!checked && !checkStart()) return r;
    if (check && total < expected) {
        r.problem = "The expanded file is shorter than the " + std::to_string(expected) + " bytes its header gives.";
        return r;
    }
    r.ok = true;
    return r;
}

UpdateExpansion ExpandUpdateBlocks(std::string_view in, const std::function<bool(std::string_view)>& out,
                                   const UpdateFileCheck* check) {
    std::size_t at = 0;
    return ExpandUpdateBlocks(
        [&](char* buf, std::size_t n) {
            // Once at reaches the end, the source returns 0, so data cut short reports a block
            // ending early.
            const std::size_t k = std::min(n, in.size() - at);
            std::memcpy(buf, in.data() + at, k);
            at += k;
            return static_cast<long long>(k);
        },
        out, check);
}

std::string PackUpdateBlocks(std::string_view data, std::size_t blockSize) {
    std::string out;
    std::size_t at = 0;
    // do-while, so empty data still yields one block whose expanded size is 0. blockSize must stay
    // within kUpdateBlockExpanded, and the packed size within kUpdateBlockData, for
    // ExpandUpdateBlocks to accept the blocks.
    do {
        const std::size_t m = std::min(blockSize, data.size() - at);
        std::vector<unsigned char> packed(compressBound(static_cast<uLong>(m)));
        uLongf n = static_cast<uLongf>(packed.size());
        compress(packed.data(), &n, reinterpret_cast<const Bytef*>(data.data() + at), static_cast<uLong>(m));
        char header[kHeader + 1];
        const bool more = at + m < data.size();
        // Two left-justified 15-wide fields, four blanks and the flag make the 35 bytes. The array
        // has one more byte for the terminating NUL, which is not appended. For example, 250,000
        // bytes in blocks of 100,000 give blocks of 100,000, 100,000 and 50,000, and only the
        // first two are marked 'X'.
        std::snprintf(header, sizeof header, "%-15lu%-15lu    %c", static_cast<unsigned long>(n),
                      static_cast<unsigned long>(m), more ? 'X' : ' ');
        out.append(header, kHeader);
        out.append(reinterpret_cast<const char*>(packed.data()), n);
        at += m;
    } while (at < data.size());
    return out;
}

UpdateExpansion ExpandUpdateFile(const std::string& source, const std::string& destination,
                                 const UpdateFileCheck* check) {
    UpdateExpansion r;
    auto fail = [&](std::string problem, std::string caption = {}) {
        r.problem = std::move(problem);
        r.caption = std::move(caption);
        return r;
    };
    // With no '/', find_last_of gives npos, and npos + 1 wraps to 0, so the whole source is shown.
    const std::string name = source.substr(source.find_last_of('/') + 1);
    TaskWindow w("Data File AutoUpdate", rt::WindowKind::Dialog, -1, -1, 343, 182);
    w.setFont(rt::Font{"MS Sans Serif", 8});
    w.image("?WizardPicture", "autoupdatewizard.bmp", 6, 6, 110, 170);
    w.image("?Logo", "addscreenlogo.bmp", 124, 6, 212, 40);
    w.text("?Message", "Installing Update File: " + name, 146, 60, 190, 10);
    const int icon = w.image("?Icon", "~Time005.ICO", 124, 58, 16, 16);
    w.disable(w.button("?Cancel", "&Cancel", 280, 160, 56, 14));
    w.open();
    w.display();

    if (rt::equalNoCase(rt::clip(source), rt::clip(destination)))
        return fail("The file to be uncompressed cannot have the same name as the compressed file",
                    "Source File cannot be the same as Destination File");
    if (rt::clip(source).empty() || rt::clip(destination).empty())
        return fail("Both a Source File Name and a Destination File Name must be supplied",
                    "Source or Destination File Name Missing");
    const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        const int e = errno;
        return fail("Cannot open file! " + source, "Error Opening File " + rt::systemErrorText(e));
    }
    // Closes the source on every return below, both early and normal.
    struct CloseSource {
        int fd;
        ~CloseSource() { ::close(fd); }
    } closeSource{in};
    WaitCursor wait(w);
    // The expanded file takes the destination's place only when it is whole.
    rt::TempFile out;
    // The destination is only replaced by the commit below; on any earlier failure the temporary
    // file is discarded and the destination is left untouched.
    if (const int e = out.create(destination))
        return fail(destination + " could not be created: " + rt::systemErrorText(e), "Error Creating File");
    int frame = 5;
    int readError = 0, writeError = 0;
    auto reader = [&](char* buf, std::size_t n) -> long long {
        for (;;) {
            const ssize_t got = ::read(in, buf, n);
            if (got >= 0) return got;
            if (errno == EINTR) continue;
            readError = errno;
            return -1;
        }
    };
    // The icon steps once a block; the window is shown again at most every few hundredths of a
    // second, which is all an eye can follow (showing it after every block took a third of the
    // time of a large install).
    auto shown = std::chrono::steady_clock::now();
    r = ExpandUpdateBlocks(
        reader,
        [&](std::string_view bytes) {
            // Frames run from 6 to 20 and then back to 5, since frame starts at 5 and is stepped
            // before use.
            frame = frame >= 20 ? 5 : frame + 1;
            char iconName[32];
            std::snprintf(iconName, sizeof iconName, "~Time%03d.ico", frame);
            w.setText(icon, iconName);
            if (const auto now = std::chrono::steady_clock::now(); now - shown >= std::chrono::milliseconds(40)) {
                w.display();
                shown = now;
            }
            writeError = rt::writeAll(out.fd(), bytes.data(), bytes.size());
            return writeError == 0;
        },
        check);
    // The write callback fails only when writeError is set, so the placeholder "write" problem is
    // always replaced by the system's error text. A read error is reported only if there was no
    // write error.
    if (!r.ok) {
        out.discard();
        if (writeError) r.problem = destination + " could not be written: " + rt::systemErrorText(writeError);
        else if (readError) r.problem = source + " could not be read: " + rt::systemErrorText(readError);
        return r;
    }
    // A failed commit turns an otherwise whole expansion into a failure.
    if (const int e = out.commit(true)) {
        r.ok = false;
        r.problem = destination + " could not be written: " + rt::systemErrorText(e);
    }
    return r;
}

int DecompressUpdateFile(const std::string& source, const std::string& destination) {
    const UpdateExpansion r = ExpandUpdateFile(source, destination);
    if (r.ok) return 1;
    // No caption gives a plain message. Both name errors have captions starting with "Source" and
    // get the exclamation icon. The open and create errors get the hand icon and a Cancel button.
    if (r.caption.empty()) rt::message(r.problem);
    else if (r.caption.starts_with("Source")) rt::message(r.problem, r.caption, rt::Icon::Exclamation);
    else rt::message(r.problem, r.caption, rt::Icon::Hand, rt::BtnCancel);
    return 0;
}
