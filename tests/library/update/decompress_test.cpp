// Update files: the block decoder on well-formed and damaged files, the packer's round trip,
// and expanding a file into its place with the window, as the wizard does.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "frontend/headless/driver.h"
#include "library/DecompressUpdateFile.h"
#include "support/child_process.h"
#include "support/temp_folder.h"

namespace {

using fixture::namesIn;
using fixture::readText;
using fixture::writeText;

// In a child process: a small disc of its own (a memory file system of `bytes`) mounted on
// `folder`, seen by this process alone. False when the system allows none.
bool onSmallDisc(const std::string& folder, int kib) {
    // The effective ids are read before unsharing, because once a new user namespace is entered
    // these calls no longer report the outer ids that the maps written below must name.
    const uid_t uid = ::geteuid();
    const gid_t gid = ::getegid();
    // A mount namespace alone needs privilege; when that fails, a user namespace is tried together
    // with it, in which this process becomes root.
    if (::unshare(CLONE_NEWNS) != 0) {
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
        // Writing "deny" to setgroups must come before an unprivileged process may write gid_map;
        // each map then makes inner id 0 the one outer id, a range one id long.
        writeText("/proc/self/setgroups", "deny");
        writeText("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1");
        writeText("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1");
    }
    // Marks every mount private, recursively, so the tmpfs mounted next does not propagate back to
    // the parent's namespace.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return false;
    // tmpfs takes its limit as an option string, e.g. 512 gives "size=512k".
    const std::string size = "size=" + std::to_string(kib) + "k";
    return ::mount("tmpfs", folder.c_str(), "tmpfs", 0, size.c_str()) == 0;
}

// The decoder's problem texts; the cases below compare them exactly, not by prefix.
constexpr const char* kEndsEarly = "The update file ends in the middle of a block.";
constexpr const char* kCorrupt = "Input Data Corrupted";

// Seeded, so every run yields the same bytes and the same block sizes.
std::string randomBytes(std::size_t n, unsigned seed) {
    std::mt19937 gen(seed);
    std::string s(n, '\0');
    for (char& c : s) c = static_cast<char>(gen() & 0xff);
    return s;
}

// Text with accents that compresses well, `n` bytes long.
std::string songText(std::size_t n) {
    // Appends numbered lines until long enough, then cuts to exactly n bytes, so the last line may
    // end part way, even inside a two-byte accented letter.
    std::string s;
    for (int i = 0; s.size() < n; ++i) s += "Zoë Marchetti - Lanterns Over Calder Bay #" + std::to_string(i) + "\r\n";
    s.resize(n);
    return s;
}

// One block made by hand: `data` compressed, with the header fields given (n and m empty:
// the true lengths).
std::string block(const std::string& data, char mark, std::string n = {}, std::string m = {}) {
    // A block size one more than the data's length puts all of it in one block; its stream is
    // taken after the 35-byte header, and the header is rebuilt below so cases can put wrong
    // lengths in it.
    const std::string one = PackUpdateBlocks(data, data.size() + 1);
    std::string stream = one.substr(35);
    if (n.empty()) n = std::to_string(stream.size());
    if (m.empty()) m = std::to_string(data.size());
    // 36 bytes hold the 35 header characters plus the terminating null that snprintf writes, which
    // is dropped when the string is built from the first 35.
    char header[36];
    // Layout: compressed length left-aligned in 15 characters, expanded length in 15, four spaces,
    // then the mark at offset 34.
    std::snprintf(header, sizeof header, "%-15s%-15s    %c", n.c_str(), m.c_str(), mark);
    return std::string(header, 35) + stream;
}

// Pairs the decoder's result with every byte handed to the writer, so a case sees what was passed
// on even when the expansion fails part way.
struct Expanded {
    UpdateExpansion r;
    std::string out;
};

Expanded expand(std::string_view in) {
    Expanded e;
    // The writer appends each chunk and returns true, so any failure in these cases comes from the
    // decoder, not the write.
    e.r = ExpandUpdateBlocks(in, [&](std::string_view bytes) {
        e.out.append(bytes);
        return true;
    });
    return e;
}

std::string ExpandedBytes(std::string_view in) { return expand(in).out; }

TEST(UpdateBlocks, WellFormedAndDamagedFiles) {
    // c is 63000 bytes, one under the 63001 refused below, so it shows the largest expanded block
    // is accepted whole; b is random bytes, which barely compress.
    const std::string a = songText(40000), b = randomBytes(30000, 1), c = songText(63000);
    // 'X' marks that another block follows; the last block's blank mark ends the file.
    const std::string three = block(a, 'X') + block(b, 'X') + block(c, ' ');
    // The middle block's stream with a byte changed inside its compressed data.
    std::string corruptMiddle = three;
    // The second block's header starts here; +35 skips that header, and stream bytes 100 to 139 of
    // the second block are flipped by XOR with 0x55.
    const std::size_t middle = block(a, 'X').size();
    for (std::size_t i = middle + 35 + 100; i < middle + 35 + 140; ++i) corruptMiddle[i] ^= 0x55;
    // A stream expanding past the output buffer, its header claiming little.
    const std::string tooBig = block(songText(70000), ' ', {}, "100");

    struct Case {
        const char* name;
        std::string in;
        bool ok;
        int blocks;
        std::string out;       // what was handed on
        std::string problem;
    };
    // Each case gives the input, whether it succeeds, the blocks fully handed on, all bytes handed
    // on and the exact problem. The failures show that a bad block's bytes never reach the writer:
    // the corrupt middle block leaves blocks 1 and only a's bytes.
    const Case cases[] = {
        {"one block, blank mark", block(a, ' '), true, 1, a, ""},
        {"one block, any other mark ends it", block(a, 'x') + "trailing bytes", true, 1, a, ""},
        {"three blocks", three, true, 3, a + b + c, ""},
        {"empty data", block("", ' '), true, 1, "", ""},
        {"corrupt middle block", corruptMiddle, false, 1, a, kCorrupt},
        {"letters in the compressed length", block(a, ' ', "12a"), false, 0, "", kCorrupt},
        {"hex length", block(a, ' ', "0x10"), false, 0, "", kCorrupt},
        {"negative length", block(a, ' ', "-5"), false, 0, "", kCorrupt},
        {"blank lengths", block(a, ' ', " ", " "), false, 0, "", kCorrupt},
        {"letters in the expanded length", block(a, ' ', {}, "4OOOO"), false, 0, "", kCorrupt},
        {"zero compressed length", block(a, ' ', "0"), false, 0, "", kCorrupt},
        {"compressed length beyond its buffer", block(a, ' ', "62001"), false, 0, "", kCorrupt},
        {"expanded length beyond its buffer", block(a, ' ', {}, "63001"), false, 0, "", kCorrupt},
        {"fifteen nines", block(a, ' ', "999999999999999"), false, 0, "", kCorrupt},
        {"second block's header bad", block(a, 'X') + block(b, ' ', "1 2"), false, 1, a, kCorrupt},
        {"expanded length one more", block(a, ' ', {}, std::to_string(a.size() + 1)), false, 0, "", kCorrupt},
        {"expanded length one less", block(a, ' ', {}, std::to_string(a.size() - 1)), false, 0, "", kCorrupt},
        {"stream larger than the buffer", tooBig, false, 0, "",
         "Insufficient room in output buffer for decompression"},
        {"compressed length past the end", block(a, ' ', "61000"), false, 0, "", kEndsEarly},
        {"cut inside the second block", three.substr(0, middle + 35 + 500), false, 1, a, kEndsEarly},
        {"cut inside the second header", three.substr(0, middle + 20), false, 1, a, kEndsEarly},
        {"continued but nothing follows", block(a, 'X'), false, 1, a, kEndsEarly},
        {"empty file", "", false, 0, "", kEndsEarly},
        {"a header alone", std::string(34, ' ') + "X", false, 0, "", kCorrupt},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const Expanded e = expand(k.in);
        EXPECT_EQ(e.r.ok, k.ok);
        EXPECT_EQ(e.r.blocks, k.blocks);
        EXPECT_EQ(e.r.problem, k.problem);
        // Compared with == rather than EXPECT_EQ, so a mismatch prints only the two lengths
        // instead of tens of kilobytes.
        EXPECT_TRUE(e.out == k.out) << "handed on " << e.out.size() << " bytes, not " << k.out.size();
    }
}

// The expansion with a check of the file's start: a made-up format whose first 12 bytes are
// "SIZE" and the whole file's size in 8 digits.
TEST(UpdateBlocks, TheStartIsCheckedBeforeAByteIsHandedOn) {
    // The check receives the first startBytes (20000) expanded bytes; it returns a problem text or
    // empty, and on success sets the size the whole output must match.
    UpdateFileCheck check;
    check.startBytes = 20000;
    // Refuses a start under 12 bytes or one without the marker; otherwise the 8 digits after
    // "SIZE" become the expected total size.
    check.check = [](std::string_view start, std::uint64_t& size) -> std::string {
        if (start.size() < 12 || start.substr(0, 4) != "SIZE") return "it is no sized file";
        size = std::stoull(std::string(start.substr(4, 8)));
        return {};
    };
    // Builds a file of n bytes: a 12-byte head, e.g. "SIZE00005000" for n = 5000, then n - 12
    // bytes of text.
    auto sized = [](std::size_t n) {
        char head[13];
        // %08zu zero-pads to 8 digits; head has room for the 12 characters and the terminator.
        std::snprintf(head, sizeof head, "SIZE%08zu", n);
        return std::string(head) + songText(n - 12);
    };
    std::string zeros;  // 300 blocks of zeros: 19 MB from a few KB
    {
        // One full block of zeros; a copy with its mark at offset 34 set to 'X' says another block
        // follows, so 299 marked copies and the unmarked one make 300 blocks.
        const std::string one = PackUpdateBlocks(std::string(kUpdateBlockExpanded, '\0'), kUpdateBlockExpanded);
        std::string more = one;
        more[34] = 'X';
        for (int i = 1; i < 300; ++i) zeros += more;
        zeros += one;
    }
    const std::string big = sized(200000);
    std::string lying = big;  // says 70,000 bytes, holds 200,000
    // Replaces the 8 size digits at offset 4.
    lying.replace(4, 8, "00070000");
    std::string shortOne = big;  // says 300,000
    shortOne.replace(4, 8, "00300000");

    struct Case {
        const char* name;
        std::string in;
        bool ok;
        std::uint64_t handedOnAtMost;
        std::string problem;
    };
    // handedOnAtMost bounds the bytes passed on: a refused start hands on none, even behind 300
    // blocks of zeros, and a file longer than its header hands on at most the 70000 bytes it
    // claims. The 5000-byte file is shorter than the 20000 bytes of start the check asks for.
    const Case cases[] = {
        {"a sound file of several blocks", PackUpdateBlocks(big), true, 200000, ""},
        {"a file shorter than the start checked", PackUpdateBlocks(sized(5000)), true, 5000, ""},
        {"small blocks: the start gathered from several", PackUpdateBlocks(big, 1000), true, 200000, ""},
        {"zeros that expand a thousandfold", zeros, false, 0, "it is no sized file"},
        {"longer than its start says", PackUpdateBlocks(lying), false, 70000,
         "The expanded file is longer than the 70000 bytes its header gives."},
        {"shorter than its start says", PackUpdateBlocks(shortOne), false, 200000,
         "The expanded file is shorter than the 300000 bytes its header gives."},
        {"no start at all", PackUpdateBlocks(""), false, 0, "it is no sized file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string out;
        const UpdateExpansion r = ExpandUpdateBlocks(
            c.in,
            [&](std::string_view bytes) {
                out.append(bytes);
                return true;
            },
            &check);
        EXPECT_EQ(r.ok, c.ok);
        EXPECT_EQ(r.problem, c.problem);
        // LE rather than EQ because a failing expansion may stop anywhere up to the bound; the
        // exact count is compared with handedOn next.
        EXPECT_LE(out.size(), c.handedOnAtMost);
        EXPECT_EQ(r.handedOn, out.size());
        // For the sound files, the checked expansion must give the same bytes as one without a
        // check.
        if (c.ok) {
            EXPECT_TRUE(out == ExpandedBytes(c.in)) << "not the file's bytes";
        }
    }
}

TEST(UpdateBlocks, AFailedWriteStopsTheExpansion) {
    // 150000 bytes of text span more than one block, so the failed write comes before a second
    // block is done.
    const std::string file = PackUpdateBlocks(songText(150000));
    int calls = 0;
    // The writer counts its calls and fails the second: call 1 returns true, call 2 false.
    const UpdateExpansion r = ExpandUpdateBlocks(file, [&](std::string_view) { return ++calls < 2; });
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(calls, 2) << "nothing is expanded after the write that failed";
    // Only the block whose write succeeded counts as handed on.
    EXPECT_EQ(r.blocks, 1);
    EXPECT_EQ(r.problem, "write");
}

TEST(UpdateBlocks, PackedDataExpandsBackByteForByte) {
    struct Case {
        const char* name;
        std::string data;
        std::size_t blockSize;
        int blocks;
    };
    // blocks is the expected header count, e.g. 200000 random bytes at 60000 a block give three
    // full blocks plus 20000, so 4; empty data still yields one block.
    const Case cases[] = {
        {"empty", "", 60000, 1},
        {"one byte", "x", 60000, 1},
        {"small text", songText(5000), 60000, 1},
        {"exactly one block", songText(60000), 60000, 1},
        {"one byte more", songText(60001), 60000, 2},
        {"incompressible, several blocks", randomBytes(200000, 2), 60000, 4},
        {"largest blocks", songText(189000), kUpdateBlockExpanded, 3},
        {"small blocks", songText(10000), 1000, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string packed = PackUpdateBlocks(c.data, c.blockSize);
        // Every header but the last one's says another block follows.
        std::size_t at = 0;
        int headers = 0;
        // Walks from header to header: reads the 15-character compressed length, skips header and
        // stream, and stops at the first mark that is not 'X'.
        for (;;) {
            // ASSERT ends the case if a header would run past the packed bytes, so substr and
            // indexing below stay inside them.
            ASSERT_LE(at + 35, packed.size());
            ++headers;
            const std::size_t n = std::stoul(packed.substr(at, 15));
            // kUpdateBlockData bounds each compressed stream, even for incompressible input.
            EXPECT_LE(n, kUpdateBlockData);
            const char mark = packed[at + 34];
            at += 35 + n;
            if (mark != 'X') break;
        }
        // The walk must land exactly on the end: no bytes trail the last block.
        EXPECT_EQ(at, packed.size());
        EXPECT_EQ(headers, c.blocks);
        const Expanded e = expand(packed);
        EXPECT_TRUE(e.r.ok) << e.r.problem;
        EXPECT_EQ(e.r.blocks, c.blocks);
        EXPECT_TRUE(e.out == c.data);
    }
}

// DecompressUpdateFile run as the wizard runs it, with its window and messages.
class DecompressUpdateFileTest : public ::testing::Test {
protected:
    // Runs it; answers each message it shows and keeps their texts.
    int run(const std::string& source, const std::string& destination) {
        result_ = -1;
        messages_.clear();
        captions_.clear();
        // The lambda captures by copy, so it sets the fixture's result through this pointer.
        int* result = &result_;
        EXPECT_TRUE(d_.start([=] { *result = DecompressUpdateFile(source, destination); })) << d_.error();
        // At most five messages are answered; each one's text and title are kept before it is
        // dismissed.
        for (int i = 0; i < 5 && d_.running(); ++i) {
            auto r = d_.request();
            if (!r) break;
            messages_.push_back(r->text);
            captions_.push_back(r->title);
            EXPECT_TRUE(d_.dismiss()) << d_.error();
        }
        EXPECT_TRUE(d_.end());
        return result_;
    }

    // A fresh folder per test; listing its names shows whether any partial output was left.
    fixture::TempFolder dir_{"cantorelle-update"};
    headless::Driver d_;
    int result_ = -1;
    std::vector<std::string> messages_, captions_;
};

TEST_F(DecompressUpdateFileTest, ASoundFileTakesTheDestinationsPlace) {
    const std::string data = songText(150000) + randomBytes(70000, 9);
    writeText(dir_ / "MAIN.UPD", PackUpdateBlocks(data));
    writeText(dir_ / "MAIN.TPS", "the old master file");

    EXPECT_EQ(run(dir_ / "MAIN.UPD", dir_ / "MAIN.TPS"), 1);
    // messages_.front() is streamed only when the expectation fails, that is, when there is a
    // message.
    EXPECT_TRUE(messages_.empty()) << messages_.front();
    EXPECT_TRUE(readText(dir_ / "MAIN.TPS") == data);
    // Only the two files remain: the expansion leaves nothing beside the destination.
    EXPECT_EQ(namesIn(dir_.path()), (std::vector<std::string>{"MAIN.TPS", "MAIN.UPD"}));

    // A destination that did not exist yet.
    EXPECT_EQ(run(dir_ / "MAIN.UPD", dir_ / "NEW.TPS"), 1);
    EXPECT_TRUE(readText(dir_ / "NEW.TPS") == data);
}

TEST_F(DecompressUpdateFileTest, AFailureLeavesTheDestinationAsItWas) {
    const std::string good = PackUpdateBlocks(songText(150000));
    std::string corrupt = good;
    // XOR with 0x5a over stream bytes 50 to 79 of the first block, after its 35-byte header.
    for (std::size_t i = 35 + 50; i < 35 + 80; ++i) corrupt[i] ^= 0x5a;  // inside the first block's stream
    std::string badHeader = good;
    // Offset 3 lies in the 15-character compressed-length field.
    badHeader[3] = 'Z';
    const std::string old = randomBytes(5000, 4);

    struct Case {
        const char* name;
        std::string file;  // "" : no source file at all
        std::string message;
    };
    const Case cases[] = {
        {"corrupt block", corrupt, kCorrupt},
        {"bad header", badHeader, kCorrupt},
        {"truncated", good.substr(0, good.size() - 10), kEndsEarly},
        {"no source", "", "Cannot open file! " + (dir_ / "MAIN.UPD")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the same folder: the source removed, written again if the case has
        // one, and the destination reset to the old bytes.
        std::filesystem::remove(dir_ / "MAIN.UPD");
        if (!c.file.empty()) writeText(dir_ / "MAIN.UPD", c.file);
        writeText(dir_ / "MAIN.TPS", old);
        // Names are listed before the run, so a leftover temporary file would show as a
        // difference.
        const auto before = namesIn(dir_.path());

        EXPECT_EQ(run(dir_ / "MAIN.UPD", dir_ / "MAIN.TPS"), 0);
        EXPECT_EQ(messages_, std::vector<std::string>{c.message});
        EXPECT_TRUE(readText(dir_ / "MAIN.TPS") == old) << "the destination changed";
        EXPECT_EQ(namesIn(dir_.path()), before) << "a partial output was left";
    }
}

// A disc that fills up during the expansion: the message names the file being written and
// the system's reason, and the destination stays as it was.
TEST_F(DecompressUpdateFileTest, AFullDiscIsSaidWithTheFileItHappenedTo) {
    // 3 MiB of text packs below 300 KiB, as asserted next, so the source fits on the 512 KiB disc
    // while the expanded file cannot.
    const std::string packed = PackUpdateBlocks(songText(3 << 20));
    ASSERT_LT(packed.size(), 300u << 10);
    const std::string disc = dir_ / "disc";
    std::filesystem::create_directories(disc);
    // Runs in a child process because the namespaces and the mount change the process that makes
    // them; the child reports one string: the result, each message, the destination's text and the
    // names left, a line each.
    const std::string said = fixture::inChild([&]() -> std::string {
        if (!onSmallDisc(disc, 512)) return "no small disc";
        writeText(disc + "/MAIN.UPD", packed);
        writeText(disc + "/MAIN.TPS", "the old master file");
        std::string out = std::to_string(run(disc + "/MAIN.UPD", disc + "/MAIN.TPS")) + "\n";
        for (const std::string& m : messages_) out += m + "\n";
        out += readText(disc + "/MAIN.TPS") + "\n";
        for (const std::string& n : namesIn(disc)) out += n + "\n";
        return out;
    });
    // Skips rather than fails where no namespace or mount is allowed.
    if (said == "no small disc") GTEST_SKIP() << "no file system can be mounted here";
    EXPECT_EQ(said, "0\n" + disc + "/MAIN.TPS could not be written: No space left on device (ENOSPC)\n" +
                        "the old master file\nMAIN.TPS\nMAIN.UPD\n");
}

TEST_F(DecompressUpdateFileTest, SourceAndDestinationMustDifferAndBothBeNamed) {
    const std::string packed = PackUpdateBlocks("new");
    writeText(dir_ / "MAIN.UPD", packed);
    // On a case-sensitive file system these are two files, and the first case shows that names
    // differing only in case still count as the same.
    writeText(dir_ / "main.upd", "another file on a system that tells case");

    struct Case {
        std::string source, destination, caption, message;
    };
    // Names differing in case or by trailing spaces are refused as the same file; an empty source
    // or destination gets its own caption and message.
    const Case cases[] = {
        {dir_ / "MAIN.UPD", dir_ / "main.upd", "Source File cannot be the same as Destination File",
         "The file to be uncompressed cannot have the same name as the compressed file"},
        {dir_ / "MAIN.UPD", dir_ / "MAIN.UPD  ", "Source File cannot be the same as Destination File",
         "The file to be uncompressed cannot have the same name as the compressed file"},
        {dir_ / "MAIN.UPD", "", "Source or Destination File Name Missing",
         "Both a Source File Name and a Destination File Name must be supplied"},
        {"", dir_ / "MAIN.TPS", "Source or Destination File Name Missing",
         "Both a Source File Name and a Destination File Name must be supplied"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source + " -> " + c.destination);
        EXPECT_EQ(run(c.source, c.destination), 0);
        EXPECT_EQ(messages_, std::vector<std::string>{c.message});
        EXPECT_EQ(captions_, std::vector<std::string>{c.caption});
    }
    // Neither file changed and none was added.
    EXPECT_TRUE(readText(dir_ / "MAIN.UPD") == packed);
    EXPECT_EQ(readText(dir_ / "main.upd"), "another file on a system that tells case");
    EXPECT_EQ(namesIn(dir_.path()), (std::vector<std::string>{"MAIN.UPD", "main.upd"}));
}

}  // namespace
