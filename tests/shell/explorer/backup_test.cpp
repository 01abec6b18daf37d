// Backing up a SongBook into its dated ".bkp" archive and restoring it, through the explorer.
#include <zip.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <thread>
#include <cstring>

#include "explorer_fixture.h"
#include "runtime/zip/zip.h"
#include "shell/SongBookBackup.h"

namespace explorer_test {
namespace {

// Sorted so that tests can compare member lists without depending on the order in which the
// archive stores them.
std::vector<std::string> sortedMembers(const std::string& archive) {
    auto names = rt::zMemberNames(archive);
    std::sort(names.begin(), names.end());
    return names;
}

// An archive written behind the program's back, members as given, stored uncompressed.
void craftArchive(const std::string& path, const std::vector<std::pair<std::string, std::string>>& members) {
    int err = 0;
    zip_t* za = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    ASSERT_NE(za, nullptr);
    for (const auto& [name, data] : members) {
        // One extra byte keeps the request above zero for an empty member; libzip takes ownership
        // through the final 1 passed to zip_source_buffer.
        void* copy = std::malloc(data.size() + 1);
        std::memcpy(copy, data.data(), data.size());
        zip_source_t* src = zip_source_buffer(za, copy, data.size(), 1);
        ASSERT_NE(src, nullptr);
        // Marks the names as UTF-8, so names with backslashes, control bytes or "..", as given,
        // reach the archive unchanged.
        const zip_int64_t index = zip_file_add(za, name.c_str(), src, ZIP_FL_ENC_UTF_8);
        ASSERT_GE(index, 0) << name;
        // Stored uncompressed, so a member's bytes can be found and changed in the archive file,
        // as the damaged-member test does.
        ASSERT_EQ(zip_set_file_compression(za, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0), 0);
    }
    ASSERT_EQ(zip_close(za), 0);
}

// Appends v as two little-endian bytes, low byte first: 0x1234 gives 0x34 then 0x12.
void put16(std::string& out, unsigned v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}
// Low 16 bits first, then the high 16, giving four little-endian bytes.
void put32(std::string& out, std::uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

// A zip archive of stored members, each announcing `announced` bytes and holding `data`:
// what a crafted archive meant to fill the disc looks like from its directory.
struct Announced {
    std::string name;
    // Written as the uncompressed size in both headers, while the compressed size is the real
    // length of data.
    std::uint32_t announced;
    std::string data;
};
// Builds the zip bytes by hand because libzip writes correct sizes. Each member gets a local
// header with method 0 (stored), CRC 0 and the announced size, followed by its name and data. A
// central directory entry points back to the header's offset, and an end record gives the entry
// count, directory size and directory offset.
void craftAnnouncing(const std::string& path, const std::vector<Announced>& members) {
    std::string z, central;
    for (const Announced& m : members) {
        // Offset of this member's local header, recorded in its central entry.
        const auto at = static_cast<std::uint32_t>(z.size());
        put32(z, 0x04034b50);  // local file header
        put16(z, 20), put16(z, 0), put16(z, 0), put16(z, 0), put16(z, 0x21);
        put32(z, 0), put32(z, static_cast<std::uint32_t>(m.data.size())), put32(z, m.announced);
        put16(z, static_cast<unsigned>(m.name.size())), put16(z, 0);
        z += m.name;
        z += m.data;
        put32(central, 0x02014b50);  // central directory
        put16(central, 20), put16(central, 20), put16(central, 0), put16(central, 0), put16(central, 0),
            put16(central, 0x21);
        put32(central, 0), put32(central, static_cast<std::uint32_t>(m.data.size())), put32(central, m.announced);
        put16(central, static_cast<unsigned>(m.name.size())), put16(central, 0), put16(central, 0),
            put16(central, 0), put16(central, 0);
        put32(central, 0), put32(central, at);
        central += m.name;
    }
    // The central directory starts right after the last member's data.
    const auto centralAt = static_cast<std::uint32_t>(z.size());
    z += central;
    put32(z, 0x06054b50);  // end of central directory
    const auto count = static_cast<unsigned>(members.size());
    // Disc numbers 0, then the member count twice: once for this disc and once in total.
    put16(z, 0), put16(z, 0), put16(z, count), put16(z, count);
    put32(z, static_cast<std::uint32_t>(central.size())), put32(z, centralAt), put16(z, 0);
    writeText(path, z);
}

// The names in a folder with their contents.
std::map<std::string, std::string> folderContents(const std::string& dir) {
    std::map<std::string, std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        out[e.path().filename().string()] = e.is_regular_file() ? readText(e.path().string()) : "<folder>";
    return out;
}

class BackupTest : public ExplorerTest {
protected:
    // Backs up a listed SongBook into a folder through the explorer.
    void backup(const std::string& name, const std::string& dest) {
        // Any ASSERT failing in this helper returns only from the helper, not from the test.
        selectBook(name);
        ASSERT_TRUE(d_.press("&Backup Selected SongBook"));
        auto r = d_.request();
        ASSERT_TRUE(r);
        ASSERT_EQ(r->title, "Select Destination Folder for Backup File");
        // The folder dialog's title is checked before the destination is entered.
        ASSERT_TRUE(d_.dialog(dest)) << d_.error();
    }
    void restore(const std::string& archive) {
        ASSERT_TRUE(d_.press("&Restore SongBook"));
        auto r = d_.request();
        ASSERT_TRUE(r);
        ASSERT_EQ(r->title, "Select SongBook Backup File to Restore");
        // The restore dialog's filter string must match exactly.
        ASSERT_EQ(r->filter, "SongBook Backup|*.bkp|All Files|*.*");
        ASSERT_TRUE(d_.dialog(archive)) << d_.error();
    }
    void changeFolder(const std::string& f) {
        ASSERT_TRUE(d_.press("&Change Folder"));
        ASSERT_TRUE(d_.dialog(f));
    }
};

// Runs once per date. The month is padded with a space and the day with a zero: date(1, 5, 2004)
// gives " 1/05/04".
TEST_F(BackupTest, ArchiveHoldsThePairUnderBareNamesWithTheDatedComment) {
    struct {
        rt::DayNumber day;
        const char* dated;
    } const days[] = {{rt::date(10, 31, 2023), "10/31/23"}, {rt::date(1, 5, 2004), " 1/05/04"}};
    pair(books_, "Karaoke.Night");
    const std::string dest = folder("backups");
    for (const auto& day : days) {
        SCOPED_TRACE(day.dated);
        // Deleted each round so each round checks a freshly written archive.
        std::filesystem::remove(dest + "/Karaoke.Night.bkp");
        rt::setToday(day.day);
        start();
        d_.clearBeeps();
        backup("Karaoke.Night", dest + "/");
        EXPECT_EQ(message(), "");
        EXPECT_EQ(status(), "SongBook Backup Created Successfully");
        EXPECT_EQ(d_.beeps(), std::vector<rt::BeepKind>{rt::BeepKind::Information});
        EXPECT_EQ(rt::currentFolder(), books_);
        const std::string archive = dest + "/Karaoke.Night.bkp";
        // Only the two bare file names are stored, with no folder part.
        EXPECT_EQ(sortedMembers(archive), (std::vector<std::string>{"Karaoke.Night.2bd", "Karaoke.Night.2bk"}));
        EXPECT_EQ(rt::zArchiveComment(archive),
                  std::string("Cantorelle V2 SongBook Maker Backup Dated: ") + day.dated);
        d_.end();
    }
}

TEST_F(BackupTest, RestoringIntoAnEmptyFolderGivesBackTheSameFiles) {
    // Contents with every byte value, larger than one read block.
    std::string listing, discs;
    // Since 7 and 256 share no factor, i*7%256 runs through all 256 byte values, and 200000 bytes
    // is larger than one read block.
    for (int i = 0; i < 200000; ++i) listing += static_cast<char>(i * 7 % 256);
    for (int i = 0; i < 5000; ++i) discs += static_cast<char>(255 - i % 256);
    writeText(books_ + "/Pop.2bk", listing);
    writeText(books_ + "/Pop.2bd", discs);
    const std::string dest = folder("backups");
    const std::string empty = folder("empty");
    start();
    backup("Pop", dest);
    changeFolder(empty);
    ASSERT_TRUE(listed().empty());
    d_.clearBeeps();
    restore(dest + "/Pop.bkp");
    EXPECT_EQ(message(), "");
    EXPECT_EQ(status(), "SongBook Successfully Restored");
    EXPECT_EQ(d_.beeps(), std::vector<rt::BeepKind>{rt::BeepKind::Information});
    // Compared inside EXPECT_TRUE so that a mismatch does not print the large binary strings.
    EXPECT_TRUE(readText(empty + "/Pop.2bk") == listing);
    EXPECT_TRUE(readText(empty + "/Pop.2bd") == discs);
    EXPECT_EQ(listed(), std::vector<std::string>{"Pop"});
    EXPECT_EQ(rt::currentFolder(), empty);
}

// pair() evidently writes "listings of Pop\n" and "discs of Pop\n", as the restore at the end
// shows.
TEST_F(BackupTest, BackingUpTwiceReplacesTheTwoMembers) {
    pair(books_, "Pop");
    pair(books_, "Rock");
    const std::string dest = folder("backups");
    start();
    backup("Pop", dest);
    writeText(books_ + "/Pop.2bk", "listings of Pop, later\n");
    backup("Pop", dest);
    EXPECT_EQ(status(), "SongBook Backup Created Successfully");
    // After the second backup over the same archive, there are still exactly two members.
    EXPECT_EQ(sortedMembers(dest + "/Pop.bkp"), (std::vector<std::string>{"Pop.2bd", "Pop.2bk"}));

    const std::string other = folder("other");
    changeFolder(other);
    restore(dest + "/Pop.bkp");
    // The restored listing is the later text, so the second backup replaced the member instead of
    // keeping the first one.
    EXPECT_EQ(readText(other + "/Pop.2bk"), "listings of Pop, later\n");
    EXPECT_EQ(readText(other + "/Pop.2bd"), "discs of Pop\n");
}

// With no Pop.2bd, the error box text is "Error: " followed by a non-empty library message, with
// no title and no icon, and no archive is created.
TEST_F(BackupTest, AMissingDiscFileFailsWithTheLibrarysTextAndWritesNoArchive) {
    writeText(books_ + "/Pop.2bk", "listings of Pop\n");
    const std::string dest = folder("backups");
    start();
    backup("Pop", dest);
    const std::string text = message();
    EXPECT_EQ(text.rfind("Error: ", 0), 0u) << text;
    EXPECT_GT(text.size(), std::string("Error: ").size());
    EXPECT_EQ(d_.request()->title, "");
    EXPECT_EQ(d_.request()->icon, rt::Icon::None);
    ASSERT_TRUE(d_.answer("OK"));
    EXPECT_TRUE(explorerShowing());
    EXPECT_FALSE(exists(dest + "/Pop.bkp"));
    EXPECT_EQ(rt::currentFolder(), books_);
}

// Both dialogs are cancelled, and the folder, the status line and the listing stay as they were.
TEST_F(BackupTest, CancelledDialogsDoNothing) {
    pair(books_, "Pop");
    start();
    selectBook("Pop");
    ASSERT_TRUE(d_.press("&Backup Selected SongBook"));
    ASSERT_TRUE(d_.dialogCancel());
    ASSERT_TRUE(d_.press("&Restore SongBook"));
    ASSERT_TRUE(d_.dialogCancel());
    EXPECT_TRUE(explorerShowing());
    EXPECT_EQ(status(), "");
    EXPECT_EQ(rt::currentFolder(), books_);
    EXPECT_EQ(listed(), std::vector<std::string>{"Pop"});
}

// Both file names must appear in the replace prompt, whose default button is No.
TEST_F(BackupTest, RestoreReplacesExistingFilesOnlyWhenTheHostAgrees) {
    pair(books_, "Pop");
    const std::string dest = folder("backups");
    start();
    backup("Pop", dest);
    writeText(books_ + "/Pop.2bk", "damaged");
    writeText(books_ + "/Pop.2bd", "damaged too");

    restore(dest + "/Pop.bkp");
    auto r = d_.request();
    ASSERT_TRUE(r);
    EXPECT_NE(r->text.find("Pop.2bk"), std::string::npos) << r->text;
    EXPECT_NE(r->text.find("Pop.2bd"), std::string::npos) << r->text;
    EXPECT_EQ(r->defaultValue, rt::BtnNo);
    // Answering No leaves both damaged files untouched.
    ASSERT_TRUE(d_.answer("No"));
    EXPECT_EQ(readText(books_ + "/Pop.2bk"), "damaged");
    EXPECT_EQ(readText(books_ + "/Pop.2bd"), "damaged too");
    EXPECT_NE(status(), "SongBook Successfully Restored");

    restore(dest + "/Pop.bkp");
    ASSERT_TRUE(d_.answer("Yes"));
    EXPECT_EQ(readText(books_ + "/Pop.2bk"), "listings of Pop\n");
    EXPECT_EQ(readText(books_ + "/Pop.2bd"), "discs of Pop\n");
    EXPECT_EQ(status(), "SongBook Successfully Restored");
}

class CraftedArchiveTest : public BackupTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(CraftedArchiveTest, MembersLeavingTheFolderAreRefusedAndNothingIsWritten) {
    std::string name = GetParam();
    // For this case the member name becomes the full path of evil.2bk in the test's root folder.
    if (name == "ABSOLUTE") name = root_.file("evil.2bk");
    const std::string archive = folder("backups") + "/evil.bkp";
    // The harmless member comes first, so extracting member by member would have written good.2bk
    // before reaching the bad name; the check at the end shows nothing was written.
    craftArchive(archive, {{"good.2bk", "harmless"}, {name, "evil"}});
    start();
    restore(archive);
    EXPECT_NE(message(), "") << "the library's error text is shown";
    EXPECT_EQ(d_.request()->title, "");
    ASSERT_TRUE(d_.answer("OK"));
    EXPECT_TRUE(explorerShowing());
    EXPECT_FALSE(exists(root_.file("evil.2bk")));
    EXPECT_FALSE(exists(books_ + "/good.2bk")) << "an archive like this is refused as a whole";
    EXPECT_NE(status(), "SongBook Successfully Restored");
    EXPECT_EQ(rt::currentFolder(), books_);
}

// Covers a parent step, a step out through a subfolder, a backslash parent step and an absolute
// path.
INSTANTIATE_TEST_SUITE_P(Names, CraftedArchiveTest,
                         ::testing::Values("../evil.2bk", "sub/../../evil.2bk", "..\\evil.2bk", "ABSOLUTE"));

TEST_F(BackupTest, AnArchiveAnnouncingGigabytesIsRefusedAtOnceAndWritesNothing) {
    pair(books_, "Pop");
    const auto before = folderContents(books_);
    const std::string archive = folder("backups") + "/Pop.bkp";
    // 3u << 30 announces 3 GiB, which still fits the 32-bit size field, while only 2 MiB (2u <<
    // 20) is stored; the check on took requires the refusal within one second.
    craftAnnouncing(archive, {{"Pop.2bk", 3u << 30, std::string(2u << 20, 'x')}, {"Pop.2bd", 5, "discs"}});
    start();
    const auto t0 = std::chrono::steady_clock::now();
    restore(archive);
    const std::string text = message();
    const auto took = std::chrono::steady_clock::now() - t0;
    EXPECT_NE(text.find("far more than a backup of this size can hold"), std::string::npos) << text;
    EXPECT_LT(took, std::chrono::seconds(1));
    ASSERT_TRUE(d_.answer("OK"));
    EXPECT_TRUE(explorerShowing());
    // The SongBooks folder must be byte for byte what it was before the restore.
    EXPECT_EQ(folderContents(books_), before);
    EXPECT_NE(status(), "SongBook Successfully Restored");
}

TEST_F(BackupTest, AMemberHoldingMoreThanItAnnouncesFailsAndWritesNothing) {
    const std::string archive = folder("backups") + "/Pop.bkp";
    // The first member is consistent; the second announces 10 bytes but holds 5000. The folder
    // started empty and must stay empty.
    craftAnnouncing(archive, {{"Pop.2bd", 5, "discs"}, {"Pop.2bk", 10, std::string(5000, 'x')}});
    start();
    restore(archive);
    EXPECT_NE(message(), "");
    ASSERT_TRUE(d_.answer("OK"));
    EXPECT_EQ(folderContents(books_), (std::map<std::string, std::string>{}));
}

TEST_F(BackupTest, ARestoreWhoseSecondMemberFailsLeavesTheFolderAsItWas) {
    writeText(books_ + "/Pop.2bk", "old listings");
    writeText(books_ + "/Pop.2bd", "old discs");
    const auto before = folderContents(books_);
    const std::string archive = folder("backups") + "/Pop.bkp";
    const std::string good = "new listings of Pop", bad = "new discs of Pop, soon damaged";
    craftArchive(archive, {{"Pop.2bk", good}, {"Pop.2bd", bad}});
    // Damage the second member's stored bytes: its checksum no longer matches.
    std::string bytes = readText(archive);
    const auto at = bytes.find("soon damaged");
    ASSERT_NE(at, std::string::npos) << "members are stored as they are";
    // Changing 's' to 'S' changes the stored bytes, so the member no longer matches its checksum.
    bytes[at] = 'S';
    writeText(archive, bytes);

    start();
    restore(archive);
    ASSERT_NE(message().find("Replace These Files"), std::string::npos) << message();
    // The user agrees to replace the files, and the failure then comes during extraction, after
    // the first member has already been read.
    ASSERT_TRUE(d_.answer("Yes"));
    EXPECT_NE(message(), "");
    ASSERT_TRUE(d_.answer("OK"));
    // The old files are still in place, so the first member's new contents were not left applied.
    EXPECT_EQ(folderContents(books_), before);
    EXPECT_NE(status(), "SongBook Successfully Restored");
}

TEST_F(BackupTest, MembersThatAreNotPlainFileNamesAreRefused) {
    // Covers a dot alone, a slash, a newline, a tab and a backslash; each round restarts the
    // program and ends it again.
    for (const char* name : {".", "sub/Pop.2bk", "Pop\n.2bk", "Pop\t.2bd", "a\\b.2bk"}) {
        SCOPED_TRACE(name);
        const std::string archive = folder("backups") + "/odd.bkp";
        craftArchive(archive, {{"Pop.2bk", "listings"}, {name, "odd"}});
        start();
        restore(archive);
        EXPECT_NE(message().find("Which Is Not a Plain File Name"), std::string::npos) << message();
        ASSERT_TRUE(d_.answer("OK"));
        EXPECT_EQ(folderContents(books_), (std::map<std::string, std::string>{}));
        d_.end();
    }
}

// Archives that are no backup of one SongBook: refused whole, with what they hold named.
struct NoBackupCase {
    // Used as the generated test name through the lambda at the end of the instantiation.
    const char* what;
    std::vector<std::string> members;
};

class NoBackupTest : public BackupTest, public ::testing::WithParamInterface<NoBackupCase> {};

TEST_P(NoBackupTest, IsRefusedWithWhatItHoldsNamedAndWritesNothing) {
    const NoBackupCase& c = GetParam();
    pair(books_, "Pop");
    const auto before = folderContents(books_);
    const std::string archive = folder("backups") + "/odd.bkp";
    std::vector<std::pair<std::string, std::string>> members;
    // Each member holds "contents of " followed by its own name.
    for (const std::string& m : c.members) members.emplace_back(m, "contents of " + m);
    if (members.empty())
        craftAnnouncing(archive, {});  // the zip library writes no archive without members
    else
        craftArchive(archive, members);
    start();
    restore(archive);
    const std::string text = message();
    EXPECT_NE(text.find("This Archive Is No SongBook Backup"), std::string::npos) << text;
    // Every member name must appear in the message inside double quotes.
    for (const std::string& m : c.members) EXPECT_NE(text.find("\"" + m + "\""), std::string::npos) << text;
    EXPECT_NE(text.find("Nothing Has Been Restored."), std::string::npos) << text;
    ASSERT_TRUE(d_.answer("OK"));
    EXPECT_TRUE(explorerShowing());
    EXPECT_NE(status(), "SongBook Successfully Restored");
    EXPECT_EQ(folderContents(books_), before);
    EXPECT_EQ(rt::currentFolder(), books_);
    d_.end();
    // Nor without the dialogs.
    std::string error;
    // Called again without the program, on the same archive, it must fail with the same text and
    // still write nothing.
    EXPECT_NE(ExtractSongBookBackup(archive, books_, error), 0);
    EXPECT_NE(error.find("This Archive Is No SongBook Backup"), std::string::npos) << error;
    EXPECT_EQ(folderContents(books_), before);
}

// Cases: a stray file beside a real pair, a third file, a file missing its partner, mismatched
// names, mixed version extensions, one name given twice in two letter cases, names that are only
// extensions, and an empty archive.
INSTANTIATE_TEST_SUITE_P(
    Archives, NoBackupTest,
    ::testing::Values(NoBackupCase{"DotfileBesideARealPair", {"Pop.2bk", ".bash_login", "Pop.2bd"}},
                      NoBackupCase{"AnotherSongBooksFile", {"Pop.2bk", "Pop.2bd", "Rock.2bk"}},
                      NoBackupCase{"ALoneListingFile", {"Pop.2bk"}},
                      NoBackupCase{"ALoneDiscFile", {"Pop.2bd"}},
                      NoBackupCase{"AMismatchedPair", {"Pop.2bk", "Rock.2bd"}},
                      NoBackupCase{"TwoVersionsMixed", {"Pop.2bk", "Pop.sbd"}},
                      NoBackupCase{"TheListingFileTwice", {"Pop.2bk", "Pop.2BK"}},
                      NoBackupCase{"NamesOnlyOfExtensions", {".2bk", ".2bd"}},
                      NoBackupCase{"APairOfOtherFiles", {"notes.txt", "notes.2bd"}},
                      NoBackupCase{"AnEmptyArchive", {}}),
    [](const auto& info) { return std::string(info.param.what); });

// What is a backup: one SongBook's two files of either version, extensions in any case.
TEST_F(BackupTest, EitherVersionsPairIsRestoredWhateverTheLetterCase) {
    // Both member orders, both extension sets, and mixed letter case in the extensions.
    const std::vector<std::vector<std::string>> backups = {
        {"Pop.2bk", "Pop.2bd"}, {"Pop.2BD", "Pop.2Bk"}, {"Old.sbk", "Old.sbd"}, {"Old.SBK", "Old.Sbd"}};
    for (const auto& pairOf : backups) {
        SCOPED_TRACE(pairOf[0] + " " + pairOf[1]);
        // Each case gets its own target folder, so files from one case cannot show up in the next.
        const std::string into = folder("into-" + pairOf[0] + pairOf[1]);
        const std::string archive = folder("backups") + "/ok.bkp";
        craftArchive(archive, {{pairOf[0], "first"}, {pairOf[1], "second"}});
        std::string error;
        ASSERT_EQ(ExtractSongBookBackup(archive, into, error), 0) << error;
        EXPECT_EQ(folderContents(into),
                  (std::map<std::string, std::string>{{pairOf[0], "first"}, {pairOf[1], "second"}}));
    }
}

// Every SongBook the program opens can be backed up, whatever bytes its name is made of, and
// comes back under the very same name.
TEST_F(BackupTest, ANameOfAnyBytesIsStoredAsItIsAndRestoredByteForByte) {
    // Covers plain ASCII, UTF-8, a single Latin-1 byte, and bytes that are valid in no encoding.
    const std::vector<std::pair<const char*, std::string>> names = {
        {"plain", "Pop"},
        {"UTF-8 with accents", "Caf\xC3\xA9 \xC3\x89t\xC3\xA9"},
        {"Latin-1, no UTF-8", "Caf\xE9"},
        {"bytes no encoding has", "Mix\xFF\xFE\x80.Night"},
    };
    for (const auto& [what, name] : names) {
        SCOPED_TRACE(what);
        const std::string from = folder(std::string("from-") + what), into = folder(std::string("into-") + what);
        pair(from, name);
        const std::string archive = folder("backups") + "/" + name + ".bkp";
        std::string error;
        ASSERT_EQ(WriteSongBookBackup(from + "/" + name + ".2bk", archive, "c", error), 0) << error;
        // Members take the SongBook's name byte for byte, with ".2bd" and ".2bk" appended.
        EXPECT_EQ(sortedMembers(archive), (std::vector<std::string>{name + ".2bd", name + ".2bk"}));
        ASSERT_EQ(ExtractSongBookBackup(archive, into, error), 0) << error;
        EXPECT_EQ(folderContents(into), (std::map<std::string, std::string>{{name + ".2bd", "discs of " + name + "\n"},
                                                                            {name + ".2bk", "listings of " + name + "\n"}}));
    }
}

TEST_F(BackupTest, ALargeRestoreShowsItsProgressAndCancelWritesNothing) {
    const std::string archive = folder("backups") + "/Big.bkp";
    // 24u << 20 is 24 MiB, enough for the restore to show its progress window before finishing.
    const std::string big(24u << 20, 'k'), small = "discs of Big";
    {
        int err = 0;
        zip_t* za = zip_open(archive.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
        ASSERT_NE(za, nullptr);
        // With the last argument 0, libzip does not free the buffers, which only have to outlive
        // zip_close; these are compressed with the default method.
        ASSERT_GE(zip_file_add(za, "Big.2bk", zip_source_buffer(za, big.data(), big.size(), 0), 0), 0);
        ASSERT_GE(zip_file_add(za, "Big.2bd", zip_source_buffer(za, small.data(), small.size(), 0), 0), 0);
        ASSERT_EQ(zip_close(za), 0);
    }
    start();
    restore(archive);
    ASSERT_EQ(d_.active()->title, "Restoring SongBook") << d_.windows();
    EXPECT_EQ(d_.text("?Percent"), "0% Completed");
    // Cancelling at 0% leaves the SongBooks folder empty.
    ASSERT_TRUE(d_.press("Cancel"));
    EXPECT_TRUE(explorerShowing()) << d_.windows();
    EXPECT_EQ(status(), "Restore Cancelled, Nothing Has Been Changed");
    EXPECT_EQ(folderContents(books_), (std::map<std::string, std::string>{}));

    // Left to run, it ends by itself with the SongBook restored.
    restore(archive);
    ASSERT_EQ(d_.active()->title, "Restoring SongBook") << d_.windows();
    // Up to 6000 rounds of a 10-unit wait and a 1 ms sleep, until the explorer shows again.
    for (int tick = 0; tick < 6000 && !explorerShowing(); ++tick) {
        ASSERT_TRUE(d_.wait(10));
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(explorerShowing()) << d_.windows();
    EXPECT_EQ(status(), "SongBook Successfully Restored") << message();
    EXPECT_EQ(std::filesystem::file_size(books_ + "/Big.2bk"), big.size());
    EXPECT_EQ(readText(books_ + "/Big.2bd"), small);
}

TEST_F(BackupTest, ArchiveWorkWithoutDialogs) {
    pair(books_, "Pop");
    const std::string archive = folder("backups") + "/Pop.bkp";
    std::string error;
    // A comment date of 7/4/2021 gives " 7/04/21", so two spaces follow "Dated:".
    ASSERT_EQ(WriteSongBookBackup(books_ + "/Pop.2bk", archive, SongBookBackupComment(rt::date(7, 4, 2021)), error), 0)
        << error;
    EXPECT_EQ(rt::zArchiveComment(archive), "Cantorelle V2 SongBook Maker Backup Dated:  7/04/21");
    const std::string target = folder("target");
    // A target with a trailing slash is accepted.
    ASSERT_EQ(ExtractSongBookBackup(archive, target + "/", error), 0) << error;
    EXPECT_EQ(readText(target + "/Pop.2bk"), "listings of Pop\n");
    EXPECT_EQ(readText(target + "/Pop.2bd"), "discs of Pop\n");
    // A file that is no archive is reported, not replaced.
    writeText(root_.file("not-a-zip.bkp"), "plain text");
    // The write fails, the error text is filled in, and the existing file keeps its contents.
    EXPECT_NE(WriteSongBookBackup(books_ + "/Pop.2bk", root_.file("not-a-zip.bkp"), "c", error), 0);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(readText(root_.file("not-a-zip.bkp")), "plain text");
}

}  // namespace
}  // namespace explorer_test
