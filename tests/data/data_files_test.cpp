/*
 * Tests for the song-book data files, each run as a headless program. They check which fields make
 * a listing or a disc unique, and how the title and genre keys order records. They also check how
 * HighestTrackOf reads a disc's top track from the current, the old and an empty listing file, and
 * where file names come from. Each test first points the file names into its own temporary folder,
 * then gives run() a body that fills local vectors. The vectors are checked only after the program
 * has finished.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "data/data_files.h"
#include "data/listing_tracks.h"
#include "data/oldsongbook.h"
#include "frontend/headless/driver.h"
#include "runtime/error/error.h"
#include "support/data_fixture.h"

namespace {

class DataFilesTest : public ::testing::Test {
protected:
    // Runs before each test, so every file a test creates lands in that test's own temporary
    // folder; the name test below expects the song-book name to come out as the folder's Test.2bk.
    void SetUp() override { fixture::pointFileNamesAt(dir.path()); }
    // Starts the body in a headless driver and, once it returns, expects no request to be left
    // waiting. A message raised by a failing file call would show up here. An ASSERT in this
    // helper leaves only the helper, not the whole test.
    void run(const std::function<void()>& body) {
        headless::Driver d;
        ASSERT_TRUE(d.start(body)) << d.error();
        EXPECT_FALSE(d.request());
    }
    fixture::TempFolder dir;
};

// Clears the buffer first so that no field, such as a DATEADDED set for an earlier listing,
// carries over into the next add. The genre defaults to blank so that callers can leave it out.
void listing(const char* title, const char* artist, const char* disc, std::uint32_t track,
             const char* genre = "") {
    SBK.clearBuffer();
    SBK.TITLE = title;
    SBK.ARTIST = artist;
    SBK.UNQDISKID = disc;
    SBK.DISKTRACKNO = track;
    SBK.GENRE = genre;
}

// The second add differs in title and artist and only in the letter case of its disc, yet the test
// expects DuplicateKey. The third add differs only in track and is accepted. The error code is
// read straight after each add, before the next call can replace it.
TEST_F(DataFilesTest, ListingIdentityIsDiscAndTrack) {
    std::vector<int> codes;
    run([&] {
        SBK.create();
        SBK.open();
        listing("Neon Orchard", "Kofi Mensah-Hart", "CV0101", 3);
        SBK.add();
        codes.push_back(rt::errorCode());
        listing("Something Else Entirely", "Juniper Vale", "cv0101", 3);
        SBK.add();
        codes.push_back(rt::errorCode());
        listing("Neon Orchard", "Kofi Mensah-Hart", "CV0101", 4);
        SBK.add();
        codes.push_back(rt::errorCode());
        SBK.close();
    });
    EXPECT_EQ(codes, (std::vector<int>{0, rt::DuplicateKey, 0}));
}

// The one reading of a disc's highest track, over the current and the old listing layout.
TEST_F(DataFilesTest, HighestTrackOfADiscMatchesItsIdAsTheKeyDoes) {
    const struct {
        const char* disc;
        std::uint32_t highest;
    } cases[] = {
        {"CV0101", 12}, {"cv0101", 12}, {"CV0101   ", 12},  // letter case and trailing blanks aside
        {"CV010", 0},                                     // a shorter id sorting just before
        {"CV01010", 0},                                   // a longer one sorting just after
        {"CV01011", 40},                                  // a longer one of its own
        {"AA", 0},                                        // before every listing
        {"ZZ", 0},                                        // after every listing
        {"*", 7},                                         // the discless listings
        {"MX2201", 4294967295u},                          // the largest track there is
        {"ÉLAN", 3}, {"élan", 3},                         // accented letters compare as the key does
    };
    // One result per case from each of three files: the current layout, the old layout, and the
    // current file made again with no listings.
    std::vector<std::uint32_t> current, old, emptyFile;
    run([&] {
        SBK.create();
        SBK.open();
        // CV0101 is stored under two letter cases with tracks 1, 12 and 5, so its highest is 12
        // either way. CV0100 and CV01011 are neighbours on each side of it in key order. The two
        // discless listings have tracks 2 and 7.
        const std::pair<const char*, std::uint32_t> listings[] = {
            {"CV0101", 1}, {"CV0101", 12}, {"cv0101", 5}, {"CV01011", 40}, {"CV0100", 30}, {"*", 2}, {"*", 7},
            {"MX2201", 4294967295u}, {"MX2201", 1}, {"Élan", 3},
        };
        for (const auto& [disc, track] : listings) {
            listing("Neon Orchard", "Kofi Mensah-Hart", disc, track);
            SBK.add();
            ASSERT_EQ(rt::errorCode(), rt::NoError) << disc << "-" << track;
        }
        for (const auto& c : cases) {
            current.push_back(HighestTrackOf(SBK, c.disc));
            // A disc with no listings must come back as 0 without setting an error.
            EXPECT_EQ(rt::errorCode(), rt::NoError) << c.disc;
        }
        SBK.close();

        // The old layout keeps 16-bit tracks and may repeat a disc and track.
        OldSongBookFileName = dir.path() + "/Old.sbk";
        SBK1.create();
        SBK1.open();
        // The same disc and track pair appears twice here and both adds must succeed. 65535 is the
        // 16-bit counterpart of the current layout's 4294967295.
        const std::pair<const char*, std::uint16_t> oldListings[] = {
            {"CV0101", 12}, {"CV0101", 12}, {"CV01011", 40}, {"*", 7}, {"MX2201", 65535}, {"Élan", 3},
        };
        for (const auto& [disc, track] : oldListings) {
            SBK1.clearBuffer();
            SBK1.TITLE = "Neon Orchard";
            SBK1.UNQDISKID = disc;
            SBK1.DISKTRACKNO = track;
            SBK1.add();
            ASSERT_EQ(rt::errorCode(), rt::NoError) << disc << "-" << track;
        }
        for (const auto& c : cases) old.push_back(HighestTrackOf(SBK1, c.disc));
        SBK1.close();

        // Made anew with nothing added, so the test expects every case to give 0.
        SBK.create();
        SBK.open();
        for (const auto& c : cases) emptyFile.push_back(HighestTrackOf(SBK, c.disc));
        EXPECT_EQ(rt::errorCode(), rt::NoError);
        SBK.close();
    });
    ASSERT_EQ(current.size(), std::size(cases));
    ASSERT_EQ(old.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const std::string disc = cases[i].disc;
        EXPECT_EQ(current[i], cases[i].highest) << disc;
        // The old file must agree with the current one for every case except MX2201, where the
        // 32-bit maximum becomes the 16-bit maximum 65535.
        EXPECT_EQ(old[i], cases[i].highest == 4294967295u ? 65535u : cases[i].highest) << disc;
        EXPECT_EQ(emptyFile[i], 0u) << disc;
    }
}

// CV0101 with custom id 102 is accepted even though the disc id repeats. MX2201 with custom id 101
// is rejected because that custom id is already taken.
TEST_F(DataFilesTest, CustomDiscIdIsUniqueButDiscIdsMayRepeat) {
    std::vector<int> codes;
    run([&] {
        SBD.create();
        SBD.open();
        for (auto [disc, custom] : {std::pair{"CV0101", "101"}, {"CV0101", "102"}, {"MX2201", "101"}}) {
            SBD.clearBuffer();
            SBD.UNQDISKID = disc;
            SBD.ALTDISKID = custom;
            SBD.add();
            codes.push_back(rt::errorCode());
        }
        SBD.close();
    });
    EXPECT_EQ(codes, (std::vector<int>{0, 0, rt::DuplicateKey}));
}

TEST_F(DataFilesTest, KeysOrderIgnoringCaseAndLeaveOutBlankFields) {
    std::vector<std::string> byTitle, byGenre;
    run([&] {
        SBK.create();
        SBK.open();
        listing("abc", "Marchetti", "CV0101", 2, "Pop");
        SBK.DATEADDED = rt::date(3, 1, 2024);
        SBK.add();
        listing("ABC", "brun", "CV0101", 1);
        SBK.add();
        listing("Abc", "Brun", "CV0102", 1, "pop");
        SBK.add();
        listing("ABD", "Aaron", "CV0102", 2, "Ballads");
        SBK.add();
        SBK.set(SongBook::KTITLE);
        // Walks the key in order until next sets a nonzero error code at the end of the key.
        for (SBK.next(); rt::errorCode() == 0; SBK.next())
            byTitle.push_back(SBK.TITLE.str() + "/" + SBK.ARTIST.str() + "/" + SBK.UNQDISKID.str());
        SBK.set(SongBook::KGENRE);
        for (SBK.next(); rt::errorCode() == 0; SBK.next()) byGenre.push_back(SBK.GENRE.str());
        SBK.close();
    });
    // Equal titles in any case sort together, then by artist (any case), then by track.
    EXPECT_EQ(byTitle, (std::vector<std::string>{"ABC/brun/CV0101", "Abc/Brun/CV0102",
                                                 "abc/Marchetti/CV0101", "ABD/Aaron/CV0102"}));
    // The listing added without a genre is missing from the genre key, so three listings come back
    // from four adds. "Pop" and "pop" both stay as separate entries.
    EXPECT_EQ(byGenre, (std::vector<std::string>{"Ballads", "Pop", "pop"}));
}

// Changing SongBookFileName inside the same program run changes what name() reports without any
// reopen.
TEST_F(DataFilesTest, FileNamesComeFromTheNameVariablesAtOpenTime) {
    std::string first, second;
    run([&] {
        first = SBK.name();
        SongBookFileName = dir.file("Other.2bk");
        second = SBK.name();
    });
    EXPECT_EQ(first, dir.file("Test.2bk"));
    EXPECT_EQ(second, dir.file("Other.2bk"));
}

// A plain test with no driver: these variables can be read outside a program run.
TEST(ProgramWideVariables, ProductAndVersion) {
    EXPECT_EQ(ProductTitle.str(), "Cantorelle V2 SongBook Maker PLUS");
    EXPECT_EQ(ProgramVersion.str(), "2.6.2232");
    // A deep Linux path survives whole.
    const std::string deep = "/" + std::string(900, 'd') + "/Karaoke Night.2bk";
    SongBookFileName = deep;
    EXPECT_EQ(SongBookFileName.str(), deep);
    // Cleared so that no later test inherits this name.
    SongBookFileName.clear();
}

}  // namespace
