/*
 * Exercises the runtime's folder and file helpers against a fresh temporary folder per test:
 * pattern listings, relative names resolved against the runtime's own current folder, errno
 * reporting from rename, copy, create and remove, canonical paths, and the config folder. The
 * FolderTest fixture saves the runtime's current folder in SetUp and restores it in TearDown, so a
 * test that calls setCurrentFolder does not leak into later tests. Each test builds its files with
 * writeText and standard filesystem calls, then compares the helpers' results and the runtime's
 * error codes with fixed expectations.
 */
#include "runtime/error/error.h"
#include "runtime/files/folder.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <set>
#include <thread>

using fixture::namesIn;
using fixture::readText;
using fixture::TempFolder;
using fixture::writeText;

namespace {

class FolderTest : public ::testing::Test {
protected:
    void SetUp() override { saved_ = rt::currentFolder(); }
    void TearDown() override { rt::setCurrentFolder(saved_); }
    TempFolder tmp;
    // Built from tmp's path, so it must stay declared after tmp: members are initialised in
    // declaration order.
    fixture::ScopedConfigHome config{tmp / "config"};
    std::string saved_;
};

TEST_F(FolderTest, ListingMatchesPatternInAnyCaseAndIncludesFolders) {
    // Every file holds five bytes, the size each listed file must report below.
    for (const char* f : {"a.2bk", "b.SBK", "c.2bd", "d.2bkx", "noext", "e.bk", "f.22bk"}) writeText(tmp / f, "12345");
    // A folder whose name matches the file patterns, to show that folders are listed alongside
    // files.
    std::filesystem::create_directory(tmp / "x.2bk");
    std::filesystem::create_directory(tmp / "y.dir");

    struct Case {
        const char* pattern;
        std::set<std::string> expected;
    } cases[] = {
        {"*.?bk", {"a.2bk", "b.SBK", "x.2bk"}},
        {"*.SBK", {"b.SBK"}},
        {"?.2b?", {"a.2bk", "c.2bd", "x.2bk"}},
        {"*.*", {"a.2bk", "b.SBK", "c.2bd", "d.2bkx", "noext", "e.bk", "f.22bk", "x.2bk", "y.dir"}},
        {"no*.*", {"noext"}},
        {"*bk", {"a.2bk", "b.SBK", "e.bk", "f.22bk", "x.2bk"}},
        {"zz*", {}},
    };
    // For example, "*.?bk" matches b.SBK although the case differs, and x.2bk because it is a
    // folder, but not d.2bkx or f.22bk, since ? stands for exactly one character. "*.*" also
    // matches noext, so the dot in a pattern does not require an extension.
    for (const Case& c : cases) {
        std::set<std::string> got;
        for (const rt::DirEntry& e : rt::listDirectory(tmp.path(), c.pattern)) {
            got.insert(e.name);
            EXPECT_EQ(e.path, tmp / e.name);
            EXPECT_EQ(e.isFolder, e.name == "x.2bk" || e.name == "y.dir") << e.name;
            // Folder sizes aren't checked; only plain files must report the five bytes written.
            if (!e.isFolder) {
                EXPECT_EQ(e.size, 5);
            }
        }
        EXPECT_EQ(got, c.expected) << c.pattern;
    }
}

TEST_F(FolderTest, ListingIsInNameOrderAndMarksLinks) {
    // Directory order is arbitrary; whoever takes the first of several matches must get the
    // same one every time.
    std::vector<std::string> names;
    // The names sort as text (s0, s1, s10, s11, ..., s2), not as numbers, so the expected order
    // comes from sorting the strings.
    for (int i = 0; i < 20; ++i) names.push_back("s" + std::to_string(i) + ".2bk");
    for (const std::string& n : names) writeText(tmp / n, "");
    std::sort(names.begin(), names.end());
    std::filesystem::create_directory(tmp.path() + "/real");
    // link points at real; both count as folders, but only link may carry isLink.
    std::filesystem::create_directory_symlink(tmp.path() + "/real", tmp.path() + "/link");
    std::vector<std::string> listed;
    for (const rt::DirEntry& e : rt::listDirectory(tmp.path(), "*.2bk")) listed.push_back(e.name);
    EXPECT_EQ(listed, names);
    const auto folders = rt::listDirectory(tmp.path(), "*");
    std::vector<std::string> links;
    for (const rt::DirEntry& e : folders)
        if (e.isFolder) links.push_back(e.name + (e.isLink ? "@" : ""));
    // link comes before real because the listing is in name order.
    EXPECT_EQ(links, (std::vector<std::string>{"link@", "real"}));
}

TEST_F(FolderTest, ListingWithoutSizesTellsEachKindAsTheFullListingDoes) {
    writeText(tmp / "song.zip", "12345");
    std::filesystem::create_directory(tmp / "folder");
    std::filesystem::create_directory_symlink(tmp / "folder", tmp / "folder-link");
    std::filesystem::create_symlink(tmp / "song.zip", tmp / "song-link.zip");
    // A link to a file that was never created.
    std::filesystem::create_symlink(tmp / "gone.zip", tmp / "dangling.zip");
    // A named pipe whose name matches the pattern but is still left out of the listing.
    ASSERT_EQ(::mkfifo((tmp / "pipe.zip").c_str(), 0600), 0);

    struct Case {
        const char* name;
        bool isFolder, isLink;
        long long size;  // with sizes read
    } cases[] = {
        {"folder", true, false, 0},
        {"folder-link", true, true, 0},
        {"song-link.zip", false, true, 5},
        {"song.zip", false, false, 5},
    };
    // Both modes must agree on name, path and kind; only the size may differ.
    for (rt::FileSizes sizes : {rt::FileSizes::Read, rt::FileSizes::Unread}) {
        const std::vector<rt::DirEntry> listed = rt::listDirectory(tmp.path(), "*", sizes);
        EXPECT_EQ(rt::errorCode(), 0);
        // Dangling links and pipes are never listed.
        ASSERT_EQ(listed.size(), std::size(cases));
        // Entries are compared by index, so the listing must come out in the name order of the
        // table.
        for (std::size_t i = 0; i < listed.size(); ++i) {
            const rt::DirEntry& e = listed[i];
            const Case& c = cases[i];
            EXPECT_EQ(e.name, c.name);
            EXPECT_EQ(e.path, tmp / c.name);
            EXPECT_EQ(e.isFolder, c.isFolder) << c.name;
            EXPECT_EQ(e.isLink, c.isLink) << c.name;
            // A plain file's size is left unread when asked; a link's is read to know its kind.
            const bool unread = sizes == rt::FileSizes::Unread && !c.isLink;
            // For example, with Unread, song.zip expects 0 and song-link.zip expects 5; folders
            // expect 0 in both modes.
            EXPECT_EQ(e.size, unread ? 0 : c.size) << c.name;
        }
    }
}

TEST_F(FolderTest, RelativeNamesResolveAgainstTheRuntimeFolderNotTheProcessFolder) {
    char before[PATH_MAX];
    ASSERT_NE(::getcwd(before, sizeof before), nullptr);
    // Changes only the runtime's current folder; the process working directory captured above must
    // be unchanged at the end.
    rt::setCurrentFolder(tmp.path());
    writeText(tmp / "song.2bk", "x");

    EXPECT_EQ(rt::absolutePath("song.2bk"), tmp / "song.2bk");
    // sub is never created, so the .. must be folded without visiting sub.
    EXPECT_EQ(rt::absolutePath("sub/../song.2bk"), tmp / "song.2bk");
    EXPECT_EQ(rt::absolutePath("/etc/hosts"), "/etc/hosts");
    EXPECT_TRUE(rt::fileExists("song.2bk"));
    EXPECT_FALSE(rt::folderExists("song.2bk"));
    // An empty folder name lists the runtime's current folder.
    EXPECT_EQ(rt::listDirectory("", "*.2bk").size(), 1u);

    std::string seen;
    // A new thread sees the same folder, so the setting is not held per thread.
    std::thread([&] { seen = rt::currentFolder(); }).join();
    EXPECT_EQ(seen, tmp.path());

    char after[PATH_MAX];
    ASSERT_NE(::getcwd(after, sizeof after), nullptr);
    EXPECT_STREQ(before, after);
}

TEST_F(FolderTest, RenameNeverReplacesAnExistingFile) {
    writeText(tmp / "a.2bk", "first");
    writeText(tmp / "b.2bk", "second");
    // The errno value is both returned and recorded: errorCode() becomes FileSystemError and
    // fileErrorCode() holds EEXIST.
    EXPECT_EQ(rt::renameFile(tmp / "a.2bk", tmp / "b.2bk"), EEXIST);
    EXPECT_EQ(rt::errorCode(), rt::FileSystemError);
    EXPECT_EQ(rt::fileErrorCode(), EEXIST);
    EXPECT_EQ(readText(tmp / "a.2bk"), "first");
    EXPECT_EQ(readText(tmp / "b.2bk"), "second");

    // A successful call resets errorCode() to 0.
    EXPECT_EQ(rt::renameFile(tmp / "a.2bk", tmp / "c.2bk"), 0);
    EXPECT_EQ(rt::errorCode(), 0);
    EXPECT_FALSE(rt::fileExists(tmp / "a.2bk"));
    EXPECT_EQ(readText(tmp / "c.2bk"), "first");

    EXPECT_EQ(rt::renameFile(tmp / "missing", tmp / "d.2bk"), ENOENT);
}

TEST_F(FolderTest, CopyReplacesOnlyWhenAskedAndLeavesNoTemporaryFile) {
    std::string big(300000, 'x');
    // A letter every seventh byte, so a truncated or shifted copy differs from the source.
    for (size_t i = 0; i < big.size(); i += 7) big[i] = char('a' + i % 26);
    writeText(tmp / "src.2bk", big);
    writeText(tmp / "dst.2bk", "old");
    ::chmod((tmp / "src.2bk").c_str(), 0640);

    // Without the replace flag, an existing destination gives EEXIST and is left untouched.
    EXPECT_EQ(rt::copyFile(tmp / "src.2bk", tmp / "dst.2bk"), EEXIST);
    EXPECT_EQ(readText(tmp / "dst.2bk"), "old");

    EXPECT_EQ(rt::copyFile(tmp / "src.2bk", tmp / "dst.2bk", true), 0);
    EXPECT_EQ(readText(tmp / "dst.2bk"), big);
    EXPECT_EQ(rt::copyFile(tmp / "src.2bk", tmp / "new.2bk"), 0);
    EXPECT_EQ(readText(tmp / "new.2bk"), big);
    EXPECT_EQ(std::filesystem::status(tmp / "new.2bk").permissions() & std::filesystem::perms::others_read,
              std::filesystem::perms::none);

    EXPECT_EQ(rt::copyFile(tmp / "missing.2bk", tmp / "other.2bk"), ENOENT);
    EXPECT_EQ(rt::errorCode(), rt::FileSystemError);
    // Only the three real files remain: the copies leave no temporary name behind, and the failed
    // copy creates no other.2bk.
    EXPECT_EQ(namesIn(tmp.path()), (std::vector<std::string>{"dst.2bk", "new.2bk", "src.2bk"}));
}

TEST_F(FolderTest, CreateAndRemoveReportErrno) {
    EXPECT_EQ(rt::createFolder(tmp / "sub"), 0);
    EXPECT_TRUE(rt::folderExists(tmp / "sub"));
    EXPECT_EQ(rt::createFolder(tmp / "sub"), EEXIST);
    // The parent "no" doesn't exist, and createFolder doesn't make it.
    EXPECT_EQ(rt::createFolder(tmp / "no/such"), ENOENT);
    writeText(tmp / "f", "");
    EXPECT_EQ(rt::removeFile(tmp / "f"), 0);
    EXPECT_EQ(rt::removeFile(tmp / "f"), ENOENT);
    EXPECT_EQ(rt::fileErrorCode(), ENOENT);
}

TEST_F(FolderTest, LongPathIsCanonical) {
    std::filesystem::create_directory(tmp / "real");
    std::filesystem::create_directory_symlink(tmp / "real", tmp / "link");
    // canonical also resolves any links in tmp's own path, so the comparison holds wherever the
    // temporary folder lies.
    std::string real = std::filesystem::canonical(tmp / "real").string();
    EXPECT_EQ(rt::longPath(tmp / "link"), real);
    // x.2bk doesn't exist, yet the path still resolves, with that name kept at the end of the
    // canonical folder.
    EXPECT_EQ(rt::longPath(tmp / "link/../link/x.2bk"), real + "/x.2bk");
    EXPECT_EQ(rt::shortPath(tmp / "link"), real);
}

TEST_F(FolderTest, ConfigFolderLiesUnderXdgConfigHomeAndIsCreated) {
    // config redirects the config home to tmp/config; configFolder() names a subfolder there and
    // creates it.
    EXPECT_EQ(rt::configFolder(), tmp / "config/cantorelle");
    EXPECT_TRUE(std::filesystem::is_directory(tmp / "config/cantorelle"));
}

}  // namespace
