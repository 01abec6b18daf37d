// Opening a SongBook: new SongBooks, older ones, damaged ones, and the layout updates.
#include <cstdint>
#include <filesystem>
#include <iterator>
#include <fstream>
#include <functional>
#include <sstream>

#include "workspace_fixture.h"

namespace workspace_test {
namespace {

// Reads the whole file as raw bytes, so that a before/after comparison catches any change at all,
// line endings included.
std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The stream is a temporary, so it is flushed and closed at the end of this statement, and the
// file is whole before the next step reads it.
void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

using OpenTest = WorkspaceTest;

// A SongBook made from the explorer's New item gets both of its files at once, and the two globals
// point at them. Closing the workspace ends the run and blanks them again.
TEST_F(OpenTest, ANewSongBookOpensEmptyWithGettingStarted) {
    ASSERT_TRUE(d_.start(BrowseSongBook)) << d_.error();
    ASSERT_TRUE(d_.press("&New SongBook")) << d_.error();
    ASSERT_TRUE(d_.type("?GLO:SHORTSONGBOOKNAME", "Songs"));
    ASSERT_TRUE(d_.press("OK")) << d_.error();
    EXPECT_TRUE(rt::fileExists(listingFile("Songs")));
    EXPECT_TRUE(rt::fileExists(listingFile("Songs", "2bd")));
    EXPECT_EQ(SongBookFileName.str(), listingFile("Songs"));
    EXPECT_EQ(SBDiscsFileName.str(), listingFile("Songs", "2bd"));
    EXPECT_EQ(SongBookIsOpen, 1);
    // Getting Started over the workspace, which is open already.
    ASSERT_NE(d_.control("Getting Started...."), std::nullopt) << d_.windows();
    ASSERT_NE(workspace(), nullptr) << d_.windows();
    ASSERT_TRUE(d_.press("OK, let's proceed...."));
    EXPECT_EQ(d_.active()->title, workspaceTitle());
    EXPECT_TRUE(d_.rows().empty());
    EXPECT_EQ(d_.status(), std::vector<std::string>{"Total Song Tracks: 0"});

    // With no other window left, closing the SongBook ends the run rather than going back to the
    // explorer.
    ASSERT_TRUE(d_.press("Close SongBook")) << d_.error();
    EXPECT_FALSE(d_.running());
    EXPECT_TRUE(SongBookFileName.blank());
    EXPECT_EQ(SongBookIsOpen, 0);
}

// Sample listings are present, so the only window is the workspace itself, with no Getting Started
// box over it.
TEST_F(OpenTest, ASongBookWithListingsShowsNoGettingStarted) {
    makeSongBook("Songs", sampleListings(), sampleDiscs());
    openWorkspace("Songs");
    EXPECT_EQ(d_.active()->title, workspaceTitle()) << d_.windows();
    EXPECT_EQ(d_.state().windows.size(), 1u) << d_.windows();
}

// Cancel in the explorer opens nothing, and the run ends with no SongBook recorded as open.
TEST_F(OpenTest, CancellingTheExplorerEndsTheWorkspaceAtOnce) {
    makeSongBook("Songs", sampleListings(), sampleDiscs());
    ASSERT_TRUE(d_.start(BrowseSongBook));
    ASSERT_TRUE(d_.press("Cancel")) << d_.error();
    EXPECT_FALSE(d_.running()) << d_.windows();
    EXPECT_TRUE(SongBookFileName.blank());
    EXPECT_EQ(SongBookIsOpen, 0);
}

// listed is the name the explorer shows for the pair and that the test chooses there.
struct OlderCase {
    const char* file;  // listing file of the older pair in the SongBook folder
    const char* listed;
};

class OlderSongBookTest : public OpenTest, public ::testing::WithParamInterface<OlderCase> {};

// Each answer gets a fresh run over the same two files, and both answers must leave them byte for
// byte as they were.
TEST_P(OlderSongBookTest, AsksForTheConversionAndLeavesTheFilesAsTheyWere) {
    const std::string listing = books_ + "/" + GetParam().file;
    std::string disc = listing;
    // The disc file's name follows the listing's case: "Old.sbk" gives "Old.sbd" and "Old.SBK"
    // gives "Old.SBD", while any other last letter stays as it is.
    disc.back() = disc.back() == 'K' ? 'D' : disc.back() == 'k' ? 'd' : disc.back();
    writeBytes(listing, "older listings");
    writeBytes(disc, "older discs");
    // The files hold plain text rather than a real older SongBook, so "&Yes" reaches the
    // damaged-file message instead of a conversion.
    for (const char* answer : {"&No", "&Yes"}) {
        SCOPED_TRACE(answer);
        ASSERT_TRUE(d_.start(BrowseSongBook));
        chooseInExplorer(GetParam().listed);
        const auto box = d_.request();
        ASSERT_TRUE(box && box->kind == rt::RequestKind::Message) << d_.windows();
        EXPECT_EQ(box->title, "File Conversion Necessary");
        EXPECT_EQ(box->text,
                  "This SongBook was created with an earlier\nversion of Cantorelle Plus.\n\nThe songbook must be "
                  "converted to the new format.\n\nProceed?");
        EXPECT_EQ(box->icon, rt::Icon::Question);
        EXPECT_EQ(box->buttons, (std::vector<std::string>{"&Yes", "&No"}));
        EXPECT_EQ(box->defaultValue, rt::BtnYes);
        ASSERT_TRUE(d_.answer(answer));
        if (std::string(answer) == "&Yes") {
            // These are no SongBook files of the earlier version: said so, and nothing is touched.
            EXPECT_NE(message().find("is damaged or is not a SongBook file of the earlier version"), std::string::npos)
                << d_.windows();
            ASSERT_TRUE(d_.answer("OK"));
        }
        EXPECT_FALSE(d_.running()) << d_.windows();
        EXPECT_EQ(readBytes(listing), "older listings");
        EXPECT_EQ(readBytes(disc), "older discs");
        // Neither answer may leave a new-format listing under the chosen name.
        EXPECT_FALSE(rt::fileExists(books_ + "/" + GetParam().listed + ".2bk"));
        EXPECT_TRUE(SongBookFileName.blank());
        EXPECT_EQ(SongBookIsOpen, 0);
    }
}

// Test names come from the part after "Old.": "sbk", "SBK" and "Sbk" stay distinct, as the
// generator requires.
INSTANTIATE_TEST_SUITE_P(Extensions, OlderSongBookTest,
                         ::testing::Values(OlderCase{"Old.sbk", "Old"}, OlderCase{"Old.SBK", "Old"},
                                           OlderCase{"Old.Sbk", "Old"}),
                         [](const auto& i) { return std::string(i.param.file).substr(4); });

// Only the ending counts. A name that merely starts with or contains "sbk" stays a current
// SongBook, trailing blanks after ".sbk" are ignored, and "xsbk" with no dot still counts. The
// SongBook named "sbkfan" then opens normally.
TEST_F(OpenTest, SbkElsewhereInTheNameIsNoOlderSongBook) {
    for (const char* name : {"/k/sbk-night.2bk", "/k/sbkfan.2bk", "/k/x.2bk"}) EXPECT_FALSE(IsOlderSongBookName(name)) << name;
    for (const char* name : {"/k/x.sbk", "/k/x.SBK", "/k/x.sbk  ", "/k/xsbk"}) EXPECT_TRUE(IsOlderSongBookName(name)) << name;
    makeSongBook("sbkfan", sampleListings(), sampleDiscs());
    openWorkspace("sbkfan");
    EXPECT_EQ(d_.active()->title, listingFile("sbkfan")) << d_.windows();
}

// Only the layout value in meta changes, so the file is still a valid database whose layout the
// repair does not know.
TEST_F(OpenTest, AListingFileOfAnUnknownOlderLayoutIsLeftAsItWas) {
    makeSongBook("Songs", sampleListings(), sampleDiscs());
    // A SongBook listing file all the same, written by a version with fields no repair knows.
    ASSERT_EQ(fixture::execSql(listingFile("Songs"), "UPDATE meta SET value = value || ';older' WHERE name = 'layout'"),
              0);
    // Taken after the SQL edit, so the comparison below shows only what the failed open would have
    // changed.
    const std::string before = readBytes(listingFile("Songs"));
    ASSERT_TRUE(d_.start(BrowseSongBook));
    chooseInExplorer("Songs");
    EXPECT_EQ(message(), "File Repair ERROR 1:Invalid Record Declaration") << d_.windows();
    ASSERT_TRUE(d_.answer("OK"));
    EXPECT_NE(message().find("could not be brought to the current layout"), std::string::npos) << d_.windows();
    ASSERT_TRUE(d_.answer("OK"));
    EXPECT_FALSE(d_.running()) << d_.windows();
    EXPECT_EQ(readBytes(listingFile("Songs")), before);
    EXPECT_TRUE(SongBookFileName.blank());
}

// Files under a SongBook's name that are no SongBook files: each is named as damaged (never
// as an older layout, which would be converted), left as it was, and the host is told that a
// backup brings the SongBook back; the program goes on. Damaged keys alone are rebuilt when
// the host agrees.
struct DamagedCase {
    // name is the suffix of the test name, and it must be unique among the cases.
    const char* name;
    const char* file;  // "2bk" or "2bd"
    // Called once the pair exists, with the chosen file's path and the fixture's install_. None of
    // the shown cases uses the second argument.
    std::function<void(const std::string& file, const std::string& install)> damage;
};

// xorshift32 from a fixed seed: every run writes the same bytes, so a failure can be repeated.
std::string randomBytes(std::size_t n) {
    std::string s;
    std::uint32_t x = 2463534242u;
    for (std::size_t i = 0; i < n; ++i) {
        x ^= x << 13, x ^= x >> 17, x ^= x << 5;
        s += static_cast<char>(x & 0xFF);
    }
    return s;
}

// Four cases spoil the listing file and two the disc file. Each of them must be refused as
// damaged, never offered as an older layout.
const DamagedCase kDamaged[] = {
    {"ZeroBytes", "2bk", [](const std::string& f, const std::string&) { writeBytes(f, ""); }},
    {"RandomBytes", "2bk", [](const std::string& f, const std::string&) { writeBytes(f, randomBytes(20000)); }},
    {"Truncated", "2bk",
     [](const std::string& f, const std::string&) {
         // A file of a table and its keys is several pages long; the first three stay.
         const std::string whole = readBytes(f);
         // The file must be longer than five 4096-byte pages (20480 bytes), so that keeping 12288
         // bytes really cuts it short.
         ASSERT_GT(whole.size(), 4096u * 5);
         writeBytes(f, whole.substr(0, 4096 * 3));
     }},
    {"MasterFileUnderTheName", "2bk",
     [](const std::string& f, const std::string&) {
         // A valid database of a different kind under the SongBook's name, unlike the pure garbage
         // of the cases above.
         std::filesystem::copy_file(KaraokeFileName.str(), f, std::filesystem::copy_options::overwrite_existing);
     }},
    {"DiscFileZeroBytes", "2bd", [](const std::string& f, const std::string&) { writeBytes(f, ""); }},
    {"DiscFileRandomBytes", "2bd", [](const std::string& f, const std::string&) { writeBytes(f, randomBytes(5000)); }},
};

// Derives from WorkspaceTest directly. OpenTest is the same type.
class DamagedFileTest : public WorkspaceTest, public ::testing::WithParamInterface<DamagedCase> {};

TEST_P(DamagedFileTest, IsNamedAsDamagedAndLeftAsItWas) {
    makeSongBook("Songs", sampleListings(), sampleDiscs());
    const std::string file = listingFile("Songs", GetParam().file);
    GetParam().damage(file, install_);
    // The snapshot is taken after the damage, so any later write to the file by the open attempt
    // shows up as a difference.
    const std::string before = readBytes(file);
    ASSERT_TRUE(d_.start(BrowseSongBook));
    chooseInExplorer("Songs");
    const auto box = d_.request();
    ASSERT_TRUE(box) << d_.windows();
    EXPECT_EQ(box->title, "Unable to Open SongBook");
    // The message names the full path of the damaged file, so it changes with the case's file
    // kind.
    EXPECT_EQ(box->text, "The file " + file + " is damaged or is not a SongBook file.\n\nIt has not been changed. " +
                             "A backup of the SongBook can bring it back: choose Restore SongBook in the SongBook " +
                             "File Explorer.");
    ASSERT_TRUE(d_.answer("OK"));
    EXPECT_FALSE(d_.running()) << "the workspace ends: " << d_.windows();
    EXPECT_TRUE(readBytes(file) == before);
    EXPECT_TRUE(SongBookFileName.blank());
    EXPECT_EQ(SongBookIsOpen, 0);
}

// Names each instance after its case, e.g.
// "Files/DamagedFileTest.IsNamedAsDamagedAndLeftAsItWas/Truncated".
INSTANTIATE_TEST_SUITE_P(Files, DamagedFileTest, ::testing::ValuesIn(kDamaged),
                         [](const auto& i) { return std::string(i.param.name); });

// The listing file and the disc file each lose one named index in turn. Answering Yes must bring
// the index back and let the workspace open and sort.
TEST_F(OpenTest, DamagedKeysAreRebuiltWhenTheHostAgrees) {
    for (const char* file : {"2bk", "2bd"}) {
        SCOPED_TRACE(file);
        makeSongBook("Songs", sampleListings(), sampleDiscs());
        // The title key belongs to the listing file, and the alternate disc id key belongs to the
        // disc file.
        const std::string index = std::string(file) == "2bk" ? "key_KTITLE" : "key_KALTDISKID";
        ASSERT_EQ(fixture::execSql(listingFile("Songs", file), "DROP INDEX " + index), 0);
        ASSERT_TRUE(d_.start(BrowseSongBook));
        chooseInExplorer("Songs");
        const auto box = d_.request();
        ASSERT_TRUE(box) << d_.windows();
        EXPECT_EQ(box->title, "Invalid Key");
        EXPECT_EQ(box->text, listingFile("Songs", file) + " key file is invalid.  Do you want to rebuild the key?");
        ASSERT_TRUE(d_.answer("Yes"));
        ASSERT_NE(workspace(), nullptr) << d_.windows();
        // Sorting by Disk ID uses the disc file's key, so the rebuilt key is exercised as well as
        // recreated.
        ASSERT_TRUE(d_.press("Disk ID")) << d_.error();
        EXPECT_EQ(d_.rows().size(), 7u);
        // sqlite_schema holds one row per index, so the count is "1" only once the rebuild has
        // created the index again.
        EXPECT_EQ(fixture::queryColumn(listingFile("Songs", file),
                                       "SELECT count(*) FROM sqlite_schema WHERE name = '" + index + "'"),
                  std::vector<std::string>{"1"});
        d_.end();
    }
}

// Any other failure to open the disc file is the system's own, with its number.
TEST_F(OpenTest, ADiscFileThatWillNotOpenEndsTheProgram) {
    makeSongBook("Songs", sampleListings(), sampleDiscs());
    // A folder with the disc file's name exists but cannot be opened as a file, which takes the
    // open down the system-error path rather than the missing-file one.
    std::filesystem::remove(listingFile("Songs", "2bd"));
    std::filesystem::create_directory(listingFile("Songs", "2bd"));
    ASSERT_TRUE(d_.start(BrowseSongBook));
    chooseInExplorer("Songs");
    const auto box = d_.request();
    ASSERT_TRUE(box) << d_.windows();
    EXPECT_EQ(box->title, "Program ERROR!");
    EXPECT_EQ(box->icon, rt::Icon::Hand);
    EXPECT_EQ(box->text, "Program Error #90\nUnable to open " + listingFile("Songs", "2bd") +
                             ", Program will be terminated");
    ASSERT_TRUE(d_.answer("OK"));
    EXPECT_FALSE(d_.running());
    // The program ends straight after this box, with no damaged-file or missing-file message after
    // it.
    EXPECT_TRUE(d_.state().requests.empty()) << "no further message";
}

// A missing disc file is made anew, empty, and the SongBook still opens with all of its listings.
TEST_F(OpenTest, AMissingDiscFileIsCreatedAndTheHostToldTheCustomIdsAreLost) {
    makeSongBook("Songs", sampleListings(), sampleDiscs());
    std::filesystem::remove(listingFile("Songs", "2bd"));
    ASSERT_TRUE(d_.start(BrowseSongBook));
    chooseInExplorer("Songs");
    const auto box = d_.request();
    ASSERT_TRUE(box) << d_.windows();
    EXPECT_EQ(box->title, "Disc File Missing");
    EXPECT_EQ(box->text, "The disc file " + listingFile("Songs", "2bd") + " was missing and has been made anew, " +
                             "empty.\n\nThe custom disc ids of this SongBook's discs are lost. A backup of the " +
                             "SongBook can bring them back: choose Restore SongBook in the SongBook File Explorer.");
    ASSERT_TRUE(d_.answer("OK"));
    EXPECT_TRUE(rt::fileExists(listingFile("Songs", "2bd")));
    ASSERT_NE(workspace(), nullptr) << d_.windows();
    EXPECT_EQ(d_.rows().size(), 7u);
    // The third column shows a disc's custom id. With the disc file recreated empty, no row has
    // one.
    EXPECT_EQ(d_.rows()[0][2], "") << "no custom disc ids without disc records";
}

// Upper-case extensions must be found as they are. Opening must neither lower-case them nor create
// a new empty pair beside them.
TEST_F(OpenTest, APairNamedInUpperCaseOpensItsOwnFiles) {
    makeSongBook("Songs", sampleListings(), sampleDiscs());
    std::filesystem::rename(listingFile("Songs"), listingFile("LOUD", "2BK"));
    std::filesystem::rename(listingFile("Songs", "2bd"), listingFile("LOUD", "2BD"));
    ASSERT_TRUE(d_.start(BrowseSongBook)) << d_.error();
    chooseInExplorer("LOUD");
    EXPECT_EQ(rt::clip(SongBookFileName), listingFile("LOUD", "2BK"));
    EXPECT_EQ(rt::clip(SBDiscsFileName), listingFile("LOUD", "2BD"));
    EXPECT_EQ(d_.rows().size(), 7u) << d_.windows();
    EXPECT_FALSE(rt::fileExists(listingFile("LOUD"))) << "no second, empty SongBook";
}

// brands holds each disc's brand number before the open, and after holds the number expected once
// the workspace has opened it.
struct LayoutCase {
    const char* name;
    std::vector<int> brands;
    std::vector<int> after;
};

class DiscLayoutTest : public OpenTest, public ::testing::WithParamInterface<LayoutCase> {};

// Disc i gets id "CV01" followed by 10+i and alternate id 200+i. In "ZerosAndOthers", disc 0
// starts with brand 0 and is expected back as "CV0110=200/1".
TEST_P(DiscLayoutTest, ZeroBrandsBecomeOneWhenNoDiscHasBrandOne) {
    std::vector<Disc> discs;
    std::vector<std::string> expected;
    for (std::size_t i = 0; i < GetParam().brands.size(); ++i) {
        const std::string id = "CV01" + std::to_string(10 + i), alt = std::to_string(200 + i);
        discs.push_back({id, alt, GetParam().brands[i]});
        expected.push_back(id + "=" + alt + "/" + std::to_string(GetParam().after[i]));
    }
    makeSongBook("Songs", sampleListings(), discs);
    openWorkspace("Songs");
    // The second open checks that the update is done once. A disc set to 1 must not make the zeros
    // of later opens change again.
    EXPECT_EQ(discsOf("Songs"), expected);
    // Opened again, nothing changes any more.
    ASSERT_TRUE(d_.press("Close SongBook"));
    openWorkspace("Songs");
    EXPECT_EQ(discsOf("Songs"), expected);
}

// Zeros become 1 only when no disc already has brand 1, and "OneAlreadyThere" keeps its zeros
// because one disc has it. "Empty" checks that a SongBook with no discs opens unchanged.
INSTANTIATE_TEST_SUITE_P(
    Brands, DiscLayoutTest,
    ::testing::Values(LayoutCase{"ZerosAndOthers", {0, 5, 0, 3}, {1, 5, 1, 3}},
                      LayoutCase{"OneAlreadyThere", {0, 1, 0}, {0, 1, 0}}, LayoutCase{"Empty", {}, {}}),
    [](const auto& i) { return std::string(i.param.name); });

// The brand file, shared by all SongBooks, gets zeros where MAKEID was 1 or 3. Opening any
// SongBook must turn every zero into 1, including rows that were 3 before.
TEST_F(OpenTest, ZeroBrandNumbersOfTheBrandFileBecomeOne) {
    ASSERT_EQ(fixture::execSql(DMakeFileName.str(), "UPDATE data SET MAKEID = 0 WHERE MAKEID IN (1, 3)"), 0);
    const auto before = fixture::queryColumn(DMakeFileName.str(), "SELECT MAKEID FROM data ORDER BY rowid");
    makeSongBook("Songs", sampleListings(), sampleDiscs());
    openWorkspace("Songs");
    auto expected = before;
    for (auto& v : expected)
        if (v == "0") v = "1";
    EXPECT_EQ(fixture::queryColumn(DMakeFileName.str(), "SELECT MAKEID FROM data ORDER BY rowid"), expected);
    // Guards against an UPDATE that matched no row, which would make the equality above prove
    // nothing.
    EXPECT_NE(expected, before);
}

}  // namespace
}  // namespace workspace_test

namespace workspace_test {
namespace {

// The print windows a workspace starts on threads of their own print from its SongBook: when
// the workspace closes, each closes with it instead of staying open over a SongBook that is
// gone and then refusing to print.
struct StartedWindowCase {
    // name is also the test name suffix and what PrintTo shows.
    const char* name;
    std::vector<std::string> menu;  // the workspace's menu item that starts it
    const char* title;              // a part of its window's title
};

// Lets gtest show the case by name in its messages instead of dumping the struct's bytes.
void PrintTo(const StartedWindowCase& c, std::ostream* os) { *os << c.name; }

// The workspace runs on a thread beside a frame that keeps running, so a workspace that closes
// does not end the run. The frame window stays there to be checked.
class BesideAFrameTest : public OpenTest {
protected:
    // Posted to the frame: it starts one more workspace, as its Open item does.
    static constexpr int kOpenAnother = 0x4F0;

    // As in the program, the workspace runs on a thread beside the frame's, which goes on.
    void openBesideAFrame() {
        makeSongBook("Songs", sampleListings(), sampleDiscs());
        // The frame's loop starts a workspace thread at once, then starts another each time
        // kOpenAnother is posted to it. The run lasts as long as the frame accepts events.
        ASSERT_TRUE(d_.start([] {
            rt::Window frame("Frame", rt::WindowKind::Frame, -1, -1, 400, 300);
            frame.open();
            rt::startThread(BrowseSongBook);
            while (frame.accept()) {
                if (frame.code() == kOpenAnother) rt::startThread(BrowseSongBook);
            }
        })) << d_.error();
        chooseInExplorer("Songs");
        ASSERT_NE(workspace(), nullptr) << d_.windows();
    }
};

class StartedWindowTest : public BesideAFrameTest, public ::testing::WithParamInterface<StartedWindowCase> {};

TEST_P(StartedWindowTest, ClosesWithTheWorkspaceThatStartedIt) {
    openBesideAFrame();
    // An ASSERT inside openBesideAFrame returns only from that helper, so the test must stop here
    // itself.
    if (HasFatalFailure()) return;
    ASSERT_TRUE(d_.in(workspaceTitle()).menu(GetParam().menu)) << d_.error();
    ASSERT_TRUE(d_.window(GetParam().title)) << d_.windows();
    ASSERT_TRUE(d_.in(workspaceTitle()).press("Close SongBook")) << d_.error();
    EXPECT_EQ(workspace(), nullptr) << d_.windows();
    EXPECT_FALSE(d_.window(GetParam().title)) << d_.windows();
    // The stream part is only evaluated when the expectation fails, that is when a request exists,
    // so text is read only when the request is there.
    EXPECT_FALSE(d_.request()) << d_.request()->text;
    // The frame outlives the workspace: the run goes on after the SongBook closes.
    EXPECT_TRUE(d_.window("Frame")) << d_.windows();
    EXPECT_EQ(SongBookIsOpen, 0);
}

INSTANTIATE_TEST_SUITE_P(
    PrintWindows, StartedWindowTest,
    ::testing::Values(
        StartedWindowCase{"LabelSetup", {"&Print", "Print Disc &Labels"}, "Custom CD Label Maker - Setup"},
        StartedWindowCase{"RequestCardSetup", {"&Print", "Print &Request Cards"}, "Song Request Card Setup"},
        StartedWindowCase{"ManagementReportsMenu", {"&Print", "Print Management Reports"}, "Management Reports Menu"},
        StartedWindowCase{"SongBookDesigner", {"&Print", "&Print SongBook"}, "SongBook Designer"}),
    [](const auto& i) { return std::string(i.param.name); });

// A report whose destination is being asked when the workspace closes prints nothing: the
// SongBook's files are not opened by a blank name (which ended the program) and the host is
// told why.
struct ReportRunCase {
    const char* name;
    std::vector<std::string> menu;  // starts the print window
    const char* window;             // a part of its title
    const char* print;              // its button that runs the report
};

void PrintTo(const ReportRunCase& c, std::ostream* os) { *os << c.name; }

class ReportRunTest : public BesideAFrameTest, public ::testing::WithParamInterface<ReportRunCase> {};

// The report's Print opens the destination question. The SongBook closes while that question is
// still open, and the answer given after the close must print nothing.
TEST_P(ReportRunTest, StopsWhenTheSongBookClosesWhileItsDestinationIsAsked) {
    openBesideAFrame();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(d_.in(workspaceTitle()).menu(GetParam().menu)) << d_.error();
    ASSERT_TRUE(d_.in(GetParam().window).press(GetParam().print)) << d_.error();
    ASSERT_TRUE(d_.window("Report Destination")) << d_.windows();
    ASSERT_TRUE(d_.in(workspaceTitle()).press("Close SongBook")) << d_.error();
    ASSERT_EQ(workspace(), nullptr) << d_.windows();
    ASSERT_TRUE(d_.in("Report Destination").press("Ok")) << d_.error();
    EXPECT_EQ(message(), "The SongBook has been closed.\nOpen it again to print from it.") << d_.windows();
    ASSERT_TRUE(d_.answer("OK")) << d_.windows();
    EXPECT_FALSE(d_.request()) << d_.windows();
    EXPECT_FALSE(d_.window("Preview")) << d_.windows();
    EXPECT_FALSE(d_.window(GetParam().window)) << d_.windows();
    EXPECT_TRUE(d_.running());
    EXPECT_TRUE(d_.window("Frame")) << d_.windows();
    // Nothing but the SongBook's own two files.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(books_), std::filesystem::directory_iterator()), 2);
}

// Nor does it print another SongBook opened meanwhile in its place.
TEST_F(BesideAFrameTest, AReportPrintsNoSongBookOpenedAfterItsOwnClosed) {
    // Made before the run starts, so the explorer that kOpenAnother starts lists it beside
    // "Songs".
    makeSongBook("Other", sampleListings(), sampleDiscs());
    openBesideAFrame();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(d_.in(workspaceTitle()).menu({"&Print", "Print Management Reports"})) << d_.error();
    ASSERT_TRUE(d_.in("Management Reports Menu").press("?PRINTINVENTORY")) << d_.error();
    ASSERT_TRUE(d_.window("Report Destination")) << d_.windows();
    ASSERT_TRUE(d_.in(workspaceTitle()).press("Close SongBook")) << d_.error();
    // Starts a second workspace through the frame, as its Open item does, while the first report
    // still waits for its destination.
    ASSERT_TRUE(d_.post(kOpenAnother)) << d_.error();
    chooseInExplorer("Other");
    ASSERT_NE(workspace("Other"), nullptr) << d_.windows();
    ASSERT_TRUE(d_.in("Report Destination").press("Ok")) << d_.error();
    EXPECT_EQ(message(), "The SongBook has been closed.\nOpen it again to print from it.") << d_.windows();
    ASSERT_TRUE(d_.answer("OK")) << d_.windows();
    // Neither the report's progress window nor its preview appears, so nothing is read from
    // "Other" in place of the closed SongBook.
    EXPECT_FALSE(d_.window("Generating Report")) << d_.windows();
    EXPECT_FALSE(d_.window("Preview")) << d_.windows();
    EXPECT_FALSE(d_.window("Management Reports Menu")) << d_.windows();
    EXPECT_NE(workspace("Other"), nullptr) << d_.windows();
}

// Two buttons of the Management Reports Menu and the request card setup's Print each run a report
// that asks for a destination first.
INSTANTIATE_TEST_SUITE_P(
    Reports, ReportRunTest,
    ::testing::Values(
        ReportRunCase{"SongTrackListing", {"&Print", "Print Management Reports"}, "Management Reports Menu",
                      "?PRINTTRACKLISTING"},
        ReportRunCase{"DiscInventory", {"&Print", "Print Management Reports"}, "Management Reports Menu",
                      "?PRINTINVENTORY"},
        ReportRunCase{"RequestSlips", {"&Print", "Print &Request Cards"}, "Song Request Card Setup", "&Print"}),
    [](const auto& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace workspace_test
