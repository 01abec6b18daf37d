// Opening SongBooks of earlier versions: the previous version's pair is converted (its old
// files kept), and a listing file of the previous listing layout is repaired in place.
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "convert_fixture.h"
#include "support/child_process.h"

namespace convert_test {
namespace {

// Seventy discs, ZQ7000 to ZQ7069, each with alternate id 100 plus its index and maker 1 plus its
// index mod 4, carry 1,000 listings on Shelf A. Every listing must arrive, and the old listing
// bytes must survive under the .sxk name.
TEST_F(ConvertTest, AThousandListingsAndSeventyDiscsArriveWholeAndTheOldPairIsKept) {
    std::vector<OldListing> listings;
    std::vector<OldDisc> discs;
    for (int d = 0; d < 70; ++d) {
        const std::string disc = "ZQ" + std::to_string(7000 + d);
        discs.push_back({disc, std::to_string(100 + d), 1 + d % 4});
        const int tracks = d < 20 ? 15 : 14;  // 20 × 15 + 50 × 14 = 1,000
        for (int t = 1; t <= tracks; ++t)
            listings.push_back({"Chanson d'été " + std::to_string(d) + "-" + std::to_string(t),
                                "Zoë Artiste " + std::to_string(d % 9), disc, static_cast<unsigned>(t), "Shelf A",
                                rt::date(6, 1, 2003)});
    }
    ASSERT_EQ(listings.size(), 1000u);
    ASSERT_TRUE(fixture::writeOldSongBook(books_, "Old", listings, discs));
    // This is taken before opening, so the kept copy can be compared byte for byte.
    const std::string oldListings = bytesOf(file("Old.sbk"));

    openOld("Old");
    ASSERT_NE(d_.window("Converting SongBook"), nullptr) << d_.windows();
    // The conversion window shows 0% before any listing is converted.
    EXPECT_EQ(d_.text("?Percent"), "0% Completed");
    runConversion();
    ASSERT_NE(workspace("Old"), nullptr) << d_.windows();
    EXPECT_EQ(d_.status().front(), "Total Song Tracks: 1000");

    // Afterwards the old names are gone: the listing file lives on as .sxk and the disc file as
    // .sxd, beside the new .2bk and .2bd pair.
    EXPECT_FALSE(rt::fileExists(file("Old.sbk")));
    EXPECT_FALSE(rt::fileExists(file("Old.sbd")));
    EXPECT_EQ(bytesOf(file("Old.sxk")), oldListings);
    EXPECT_TRUE(rt::fileExists(file("Old.sxd")));
    // No listing gains a genre, and each keeps its location.
    EXPECT_EQ(rowsOf(file("Old.2bk"), "SELECT count(*) FROM data WHERE LOCATION = 'Shelf A' AND GENRE = ''"),
              std::vector<std::string>{"1000"});
    // Disc ZQ7069 is index 69, so its artist ends in 69 mod 9 = 6, and track 1 sorts first.
    EXPECT_EQ(rowsOf(file("Old.2bk"), "SELECT TITLE || '|' || ARTIST || '|' || DISKTRACKNO FROM data "
                                      "WHERE UNQDISKID = 'ZQ7069' ORDER BY DISKTRACKNO LIMIT 1"),
              std::vector<std::string>{"Chanson d'été 69-1|Zoë Artiste 6|1"});
    // Every disc with its custom id and brand.
    EXPECT_EQ(rowsOf(file("Old.2bd"), "SELECT count(*) FROM data"), std::vector<std::string>{"70"});
    // ZQ7013 is index 13, so its alternate id is 113 and its maker is 1 + 13 mod 4 = 2.
    EXPECT_EQ(rowsOf(file("Old.2bd"), "SELECT ALTDISKID || '/' || MAKEID FROM data WHERE UNQDISKID = 'ZQ7013'"),
              std::vector<std::string>{"113/2"});
    // SQLite's integrity check must pass on the new listing file.
    EXPECT_EQ(rowsOf(file("Old.2bk"), "PRAGMA integrity_check"), std::vector<std::string>{"ok"});
}

// A number without a disc becomes disc * with that number as its track. A disc id whose old disc
// record exists gets its two letters as maker code; an id without one gets none.
TEST_F(ConvertTest, ListingsAreTurnedIntoTheNewLayout) {
    ASSERT_TRUE(fixture::writeOldSongBook(
        books_, "Old",
        {
            {"Atlas", "Éloïse Brun", "CV0105", 2},            // a master disc: its maker code
            {"Homemade", "Ada Quill", "HM0001", 1},          // no master disc, no old disc record
            {"Loose One", "Bo Lindqvist", "17", 0},          // without a disc: number 17
            {"Loose Two", "Bo Lindqvist", "4", 0},
            {"Same Song", "Ferris Lane", "CV0105", 5},
            {"Same Song", "Ferris Lane", "CV0105", 5},       // exactly repeated: converted once
            {"Other Song", "Zoë Marchetti", "CV0105", 5},    // same place, other song
            {"Same Song", "Ada Quill", "CV0105", 5},         // same title by another artist: kept
        },
        {{"CV0105", "501", 3}}));
    openOld("Old");
    runConversion();
    // One message tells what was done to the repeated places.
    EXPECT_NE(message().find("2 listings shared a disc id and track with another song"), std::string::npos)
        << d_.windows();
    // The repeat count is given apart from the moved count, in the same message.
    EXPECT_NE(message().find("1 listing was the same song on the same disc and track twice"), std::string::npos);
    ASSERT_TRUE(d_.answer("OK")) << d_.error();
    ASSERT_NE(workspace("Old"), nullptr) << d_.windows();
    // Rows sort by disc and then by track as a number, so *-4 comes before *-17. At CV0105 track 5
    // the first Same Song stays and its exact repeat is gone. Other Song and the second Same Song
    // take 6 and 7, past the disc's highest track of 5, in file order.
    EXPECT_EQ(rowsOf(file("Old.2bk"), "SELECT UNQDISKID || '-' || DISKTRACKNO || ':' || MAKEID || ':' || TITLE "
                                      "FROM data ORDER BY UNQDISKID, DISKTRACKNO"),
              (std::vector<std::string>{"*-4::Loose Two", "*-17::Loose One", "CV0105-2:CV:Atlas",
                                        "CV0105-5:CV:Same Song", "CV0105-6:CV:Other Song", "CV0105-7:CV:Same Song",
                                        "HM0001-1::Homemade"}));
    // The disc records are a * record for the loose listings, the old CV0105 record with its
    // alternate id and maker, and a record for HM0001 with no alternate id, since it had no old
    // record.
    EXPECT_EQ(rowsOf(file("Old.2bd"), "SELECT UNQDISKID || '=' || ALTDISKID || '/' || MAKEID || '/' || MAKETYPE "
                                      "FROM data ORDER BY UNQDISKID"),
              (std::vector<std::string>{"*=*/1/", "CV0105=501/3/CV", "HM0001=/1/"}));
}

// Cancel at the first window leaves the old pair byte for byte, and nothing else appears in the
// folder.
TEST_F(ConvertTest, CancelLeavesTheOldPairAsItWasAndNoNewPair) {
    std::vector<OldListing> listings;
    for (int i = 1; i <= 300; ++i) listings.push_back({"Song " + std::to_string(i), "Ada Quill", "CV0105", static_cast<unsigned>(i)});
    ASSERT_TRUE(fixture::writeOldSongBook(books_, "Old", listings, {{"CV0105", "501"}}));
    const std::string listingBytes = bytesOf(file("Old.sbk")), discBytes = bytesOf(file("Old.sbd"));
    openOld("Old");
    ASSERT_TRUE(d_.press("Cancel")) << d_.error();
    EXPECT_FALSE(d_.running()) << d_.windows();
    EXPECT_EQ(bytesOf(file("Old.sbk")), listingBytes);
    EXPECT_EQ(bytesOf(file("Old.sbd")), discBytes);
    std::vector<std::string> left;
    // Every file left in the books folder is listed and sorted, to show that no new or renamed
    // file appeared.
    for (const auto& e : std::filesystem::directory_iterator(books_)) left.push_back(e.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"Old.sbd", "Old.sbk"}));
}

// Where a new pair of the same name exists, No keeps and opens it, and Yes converts over it.
// Either way the old listing file is set aside as .sxk.
TEST_F(ConvertTest, AnExistingNewPairIsKeptUnlessTheHostAgreesToReplaceIt) {
    for (const char* answer : {"&No", "&Yes"}) {
        SCOPED_TRACE(answer);
        // Each answer starts from an empty books folder, so the first round's files do not carry
        // over.
        std::filesystem::remove_all(books_);
        std::filesystem::create_directories(books_);
        makeSongBook("Old", {{"Kept Song", "Ada Quill", "MX2201", 1}}, {{"MX2201", "102"}});
        ASSERT_TRUE(fixture::writeOldSongBook(books_, "Old", {{"Converted Song", "Bo Lindqvist", "CV0105", 1}}, {}));
        // The explorer lists both; the old one is chosen.
        ASSERT_TRUE(d_.start(BrowseSongBook)) << d_.error();
        const auto listed = d_.rows("?LIST");
        ASSERT_EQ(listed.size(), 2u) << d_.windows();
        ASSERT_TRUE(d_.select("?LIST", 2)) << d_.error();
        ASSERT_TRUE(d_.press("&Open Selected SongBook")) << d_.error();
        // The first Yes agrees to the question asked before the overwrite one.
        ASSERT_TRUE(d_.answer("&Yes")) << d_.error();
        EXPECT_EQ(message(), "New Version of SongBook Already Exists!\n\nDo you wish to overwrite this SongBook?")
            << d_.windows();
        ASSERT_TRUE(d_.answer(answer)) << d_.error();
        // Only Yes converts, so only then is there a conversion to run.
        if (std::string(answer) == "&Yes") runConversion();
        ASSERT_NE(workspace("Old"), nullptr) << d_.windows();
        EXPECT_EQ(rowsOf(file("Old.2bk"), "SELECT TITLE FROM data"),
                  std::vector<std::string>{std::string(answer) == "&No" ? "Kept Song" : "Converted Song"});
        EXPECT_TRUE(rt::fileExists(file("Old.sxk")));
        EXPECT_FALSE(rt::fileExists(file("Old.sbk")));
        // This ends the run, so the next answer starts its own.
        ASSERT_TRUE(d_.end());
    }
}

// While another holder keeps the new listing file open, agreeing to overwrite brings a message and
// the run stops. All four files stay as they were, and no .sxk or .sxd appears.
TEST_F(ConvertTest, ANewPairInUseElsewhereIsNotReplaced) {
    makeSongBook("Old", {{"Kept Song", "Ada Quill", "MX2201", 1}}, {{"MX2201", "102"}});
    ASSERT_TRUE(fixture::writeOldSongBook(books_, "Old", {{"Converted Song", "Bo Lindqvist", "CV0105", 1}}, {}));
    const std::string kept = bytesOf(file("Old.2bk")), old = bytesOf(file("Old.sbk"));
    fixture::HeldOpen other(file("Old.2bk"));
    ASSERT_TRUE(other.held());
    ASSERT_TRUE(d_.start(BrowseSongBook)) << d_.error();
    ASSERT_TRUE(d_.select("?LIST", 2)) << d_.error();
    ASSERT_TRUE(d_.press("&Open Selected SongBook")) << d_.error();
    ASSERT_TRUE(d_.answer("&Yes")) << d_.error();
    ASSERT_TRUE(d_.answer("&Yes")) << d_.error();  // "SongBook Exists": overwrite
    EXPECT_EQ(message(), "The SongBook File Old.2bk Is in Use by Another Program.\n\nClose It There Before You Replace It.");
    ASSERT_TRUE(d_.answer("OK")) << d_.error();
    EXPECT_FALSE(d_.running()) << d_.windows();
    EXPECT_EQ(bytesOf(file("Old.2bk")), kept);
    EXPECT_EQ(bytesOf(file("Old.sbk")), old);
    EXPECT_EQ(namesHere(), (std::vector<std::string>{"Old.2bd", "Old.2bk", "Old.sbd", "Old.sbk"}));
}

// Listings of the old file whose disc and track repeat: only the colliding listing moves, to
// the next free track after the highest its disc has anywhere in the old file; the same song
// on the same disc and track is kept once.
struct CollisionCase {
    // Shown as the test's name, so it must be a valid test identifier.
    const char* name;
    std::vector<OldListing> old;        // in the old file's order
    std::vector<std::string> expected;  // "DISC-TRACK Title/Artist" by disc and track
    // How many listings the closing message should say were moved, and how many it should say were
    // dropped as exact repeats.
    int moved = 0, repeated = 0;
    // Each moved listing as the closing message names it: "Title (Artist): DISC-TRACK to
    // DISC-TRACK", from its old place to its new one.
    std::vector<std::string> moves = {};
};

// The closing message the host reads for a case: every line of it.
std::string closingMessage(const CollisionCase& c) {
    // Builds the expected text: the moved paragraph with one line per move, then after a blank
    // line the repeat sentence. Each uses singular or plural by its count, and both counts at 0
    // give empty text.
    std::string text;
    if (c.moved > 0) {
        text = std::to_string(c.moved) + (c.moved == 1 ? " listing" : " listings") +
               " shared a disc id and track with another song and got the next free track of their disc:";
        for (const std::string& m : c.moves) text += "\n" + m;
    }
    if (c.repeated > 0) {
        // The blank line separates the two paragraphs only when both are present.
        if (!text.empty()) text += "\n\n";
        text += std::to_string(c.repeated) +
                (c.repeated == 1 ? " listing was the same song on the same disc and track twice and was converted once."
                                 : " listings were the same song on the same disc and track twice and were converted once.");
    }
    return text;
}

// Lets failure output name the case rather than dump its bytes.
void PrintTo(const CollisionCase& c, std::ostream* os) { *os << c.name; }

// Brings ConvertTest's folder and helpers to each parameter.
class CollisionTest : public ConvertTest, public ::testing::WithParamInterface<CollisionCase> {};

TEST_P(CollisionTest, OnlyWhatCollidedChanges) {
    const CollisionCase& c = GetParam();
    ASSERT_TRUE(fixture::writeOldSongBook(books_, "Old", c.old, {}));
    const Seen seen = openAsHost("Old");
    ASSERT_TRUE(seen.opened) << seen.all();
    EXPECT_EQ(rowsOf(file("Old.2bk"), "SELECT UNQDISKID || '-' || DISKTRACKNO || ' ' || TITLE || '/' || ARTIST "
                                      "FROM data ORDER BY UNQDISKID, DISKTRACKNO"),
              c.expected);
    // Only the start of each sentence is sought, with its count and the matching singular or
    // plural form. So said is false for a count of 0, whichever form is built.
    const std::string moved = std::to_string(c.moved) + (c.moved == 1 ? " listing shared" : " listings shared");
    const std::string repeated =
        std::to_string(c.repeated) + (c.repeated == 1 ? " listing was the same song" : " listings were the same song");
    EXPECT_EQ(seen.said(moved), c.moved > 0) << seen.all();
    EXPECT_EQ(seen.said(repeated), c.repeated > 0) << seen.all();
    // Without moves or repeats, no closing message follows the first question.
    if (c.moved == 0 && c.repeated == 0) {
        EXPECT_EQ(seen.messages.size(), 1u) << seen.all();  // the question alone
    } else {
        ASSERT_EQ(seen.messages.size(), 2u) << seen.all();  // the question and the closing message
        EXPECT_EQ(seen.messages.back(), closingMessage(c));
    }
}

// Worked numbers: Bravo goes to ABC1-10 because Zulu at track 9 counts even though it comes later.
// Bravo and Charlie take 3 and 4 in turn. An id in other letter case joins ABC1 but keeps its own
// letters. Loose listings collide by number, so Other goes past 40 to *-41. A repeat of a moved
// listing counts as repeated, not as moved again. The closing lambda names each test after its
// case.
INSTANTIATE_TEST_SUITE_P(
    Places, CollisionTest,
    ::testing::Values(
        CollisionCase{"OnlyTheCollidingListingMoves",
                      {{"Alpha", "Ada", "ABC1", 1}, {"Bravo", "Bo", "ABC1", 1}, {"Charlie", "Cy", "ABC1", 2},
                       {"Delta", "Di", "ABC1", 3}, {"Écho", "Élie", "ABC1", 4}},
                      {"ABC1-1 Alpha/Ada", "ABC1-2 Charlie/Cy", "ABC1-3 Delta/Di", "ABC1-4 Écho/Élie",
                       "ABC1-5 Bravo/Bo"},
                      1,
                      0,
                      {"Bravo (Bo): ABC1-1 to ABC1-5"}},
        CollisionCase{"TheHighestTrackIsTheWholeOldFilesEvenWhenItComesLater",
                      {{"Alpha", "Ada", "ABC1", 1}, {"Bravo", "Bo", "ABC1", 1}, {"Zulu", "Zoë", "ABC1", 9}},
                      {"ABC1-1 Alpha/Ada", "ABC1-9 Zulu/Zoë", "ABC1-10 Bravo/Bo"},
                      1,
                      0,
                      {"Bravo (Bo): ABC1-1 to ABC1-10"}},
        CollisionCase{"TheSameTitleByAnotherArtistIsKeptAndMoved",
                      {{"Rain", "Ada", "ABC1", 1}, {"Rain", "Bo", "ABC1", 1}},
                      {"ABC1-1 Rain/Ada", "ABC1-2 Rain/Bo"},
                      1,
                      0,
                      {"Rain (Bo): ABC1-1 to ABC1-2"}},
        CollisionCase{"AnotherTitleByTheSameArtistIsKeptAndMoved",
                      {{"Rain", "Ada", "ABC1", 1}, {"Snow", "Ada", "ABC1", 1}},
                      {"ABC1-1 Rain/Ada", "ABC1-2 Snow/Ada"},
                      1,
                      0,
                      {"Snow (Ada): ABC1-1 to ABC1-2"}},
        CollisionCase{"AnExactRepeatIsKeptOnce",
                      {{"Rain", "Ada", "ABC1", 1}, {"Rain", "Ada", "ABC1", 1}, {"Snow", "Bo", "ABC1", 2}},
                      {"ABC1-1 Rain/Ada", "ABC1-2 Snow/Bo"},
                      0, 1},
        CollisionCase{"RepeatsOfAMovedListingAreKeptOnce",
                      {{"Rain", "Ada", "ABC1", 1}, {"Snow", "Bo", "ABC1", 1}, {"Snow", "Bo", "ABC1", 1}},
                      {"ABC1-1 Rain/Ada", "ABC1-2 Snow/Bo"},
                      1, 1,
                      {"Snow (Bo): ABC1-1 to ABC1-2"}},
        CollisionCase{"CollisionsOnOneDiscTakeTheNextFreeTracksInTurn",
                      {{"Alpha", "Ada", "ABC1", 1}, {"Bravo", "Bo", "ABC1", 1}, {"Charlie", "Cy", "ABC1", 1},
                       {"Delta", "Di", "ABC1", 2}},
                      {"ABC1-1 Alpha/Ada", "ABC1-2 Delta/Di", "ABC1-3 Bravo/Bo", "ABC1-4 Charlie/Cy"},
                      2,
                      0,
                      {"Bravo (Bo): ABC1-1 to ABC1-3", "Charlie (Cy): ABC1-1 to ABC1-4"}},
        CollisionCase{"OtherDiscsKeepTheirNumbers",
                      {{"Alpha", "Ada", "ABC1", 1}, {"Bravo", "Bo", "ABC1", 1}, {"Charlie", "Cy", "XYZ9", 1},
                       {"Delta", "Di", "XYZ9", 2}},
                      {"ABC1-1 Alpha/Ada", "ABC1-2 Bravo/Bo", "XYZ9-1 Charlie/Cy", "XYZ9-2 Delta/Di"},
                      1,
                      0,
                      {"Bravo (Bo): ABC1-1 to ABC1-2"}},
        CollisionCase{"ListingsWithoutADiscCollideByTheirNumbers",
                      {{"Loose", "Ada", "17", 0}, {"Other", "Bo", "17", 0}, {"Third", "Cy", "40", 0}},
                      {"*-17 Loose/Ada", "*-40 Third/Cy", "*-41 Other/Bo"},
                      1,
                      0,
                      {"Other (Bo): *-17 to *-41"}},
        CollisionCase{"ADiscIdInOtherLetterCaseIsTheSameDisc",
                      {{"Alpha", "Ada", "ABC1", 1}, {"Bravo", "Bo", "abc1", 1}, {"Charlie", "Cy", "ABC1", 2}},
                      {"ABC1-1 Alpha/Ada", "ABC1-2 Charlie/Cy", "abc1-3 Bravo/Bo"},
                      1,
                      0,
                      {"Bravo (Bo): abc1-1 to abc1-3"}},
        CollisionCase{"NothingCollides",
                      {{"Alpha", "Ada", "ABC1", 2}, {"Bravo", "Bo", "ABC1", 1}},
                      {"ABC1-1 Bravo/Bo", "ABC1-2 Alpha/Ada"}}),
    [](const auto& info) { return std::string(info.param.name); });

class RepairTest : public ConvertTest {};

// A listing file with the new name but the previous layout is repaired where it lies. Track 65535
// survives, MAKEID takes the disc id's first two letters (or * for disc *), and no CONV0001 file
// is left.
TEST_F(RepairTest, AListingFileOfThePreviousLayoutIsRepairedInPlace) {
    ASSERT_TRUE(fixture::writePreviousLayoutListings(
        file("Songs.2bk"), {{"Atlas", "Éloïse Brun", "CV0105", 2, "Pop", "X", ""},
                            {"Theory of Rain", "Ada Quill", "MX2201", 65535, "", "", "X"},
                            {"Other Side", "Bo Lindqvist", "*", 7}}));
    makeDiscFileOnly();
    ASSERT_TRUE(d_.start(BrowseSongBook)) << d_.error();
    chooseInExplorer("Songs");
    ASSERT_NE(workspace("Songs"), nullptr) << d_.windows();
    EXPECT_EQ(d_.status().front(), "Total Song Tracks: 3");
    EXPECT_EQ(rowsOf(file("Songs.2bk"), "SELECT TITLE || '|' || UNQDISKID || '|' || DISKTRACKNO || '|' || GENRE || '|' || "
                                        "DUET || PRINT || '|' || MAKEID FROM data ORDER BY TITLE"),
              (std::vector<std::string>{"Atlas|CV0105|2|Pop|X|CV", "Other Side|*|7|||*",
                                        "Theory of Rain|MX2201|65535||X|MX"}));
    EXPECT_FALSE(rt::fileExists(file("CONV0001")));
}

// Three thousand listings make a file large enough that a size limit of half of it stops the
// repair partway. The file must then match its old bytes exactly, with no CONV0001 left.
TEST_F(RepairTest, ARepairThatFailsHalfwayLeavesTheFileAsItWas) {
    std::vector<fixture::PreviousListing> listings;
    for (int i = 1; i <= 3000; ++i)
        listings.push_back({"A fairly long song title number " + std::to_string(i), "Artist " + std::to_string(i % 50),
                            "CV" + std::to_string(1000 + i / 10), static_cast<unsigned>(i % 10 + 1)});
    ASSERT_TRUE(fixture::writePreviousLayoutListings(file("Songs.2bk"), listings));
    makeDiscFileOnly();
    // The disk fills up halfway through the copy: writes past half the listing file's size fail.
    const auto size = std::filesystem::file_size(file("Songs.2bk"));
    struct rlimit old {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    // Writing past RLIMIT_FSIZE raises SIGXFSZ, which by default ends the process. With the signal
    // ignored, the write fails with an error the repair must handle instead.
    const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit half = old;
    half.rlim_cur = size / 2;
    const std::string before = bytesOf(file("Songs.2bk"));
    ASSERT_TRUE(d_.start(BrowseSongBook)) << d_.error();
    // The limit is set only after the driver starts, so only the repair's writes meet it. Both the
    // limit and the signal are put back right after the choice.
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &half), 0);
    chooseInExplorer("Songs");
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldSignal);
    // rfind from position 0 checks that the message starts with the error text.
    EXPECT_EQ(message().rfind("File Repair ERROR 6:", 0), 0u) << d_.windows();
    ASSERT_TRUE(d_.answer("OK")) << d_.error();
    // A second message follows the error before the run stops.
    EXPECT_NE(message().find("could not be brought to the current layout"), std::string::npos) << d_.windows();
    ASSERT_TRUE(d_.answer("OK")) << d_.error();
    EXPECT_FALSE(d_.running()) << d_.windows();
    EXPECT_EQ(bytesOf(file("Songs.2bk")), before);
    EXPECT_FALSE(rt::fileExists(file("CONV0001")));
}

}  // namespace
}  // namespace convert_test
