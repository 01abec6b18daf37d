/*
 * Tests how song book listings are chosen, reshaped and ordered for printing. The select helper is
 * the reference path: each listing passes PassesFileFilter and SelectEntry, then OrderEntries
 * sorts the queue and RemoveDuplicateSongs may thin it. The streaming SongBookSelection must
 * return exactly that queue whatever its run size. Other tests pin artist name turning and case,
 * brand ranks from preference pairs, date, duet and genre filters, song number text, and the disc
 * lookup that reads custom ids from the discs file.
 */
#include <gtest/gtest.h>

#include "printing/styles/ReadSongBookSelection.h"
#include "printing/styles/SelectSongBookEntries.h"

#include <random>

#include "data/globals.h"
#include "data/sbdiscs.h"
#include "data/songbook.h"
#include "runtime/error/error.h"
#include "runtime/record/record.h"
#include "runtime/thread/thread.h"
#include "support/data_fixture.h"
#include "support/temp_folder.h"

namespace {

// Builds a listing with a fixed date added. When no make is given, MAKEID comes from the disc id's
// first two characters through rt::upper, so disc "SC1001" gives make "SC" and disc "*" gives "*".
SongBookRecord listing(const std::string& title, const std::string& artist, const std::string& disc,
                       std::uint32_t track, const std::string& make = {}) {
    SongBookRecord r;
    r.TITLE = title;
    r.ARTIST = artist;
    r.UNQDISKID = disc;
    r.DISKTRACKNO = track;
    r.MAKEID = make.empty() ? rt::upper(disc.substr(0, 2)) : make;
    r.DATEADDED.day = rt::date(5, 1, 2004);
    return r;
}

// SelectEntry may return nothing, and such listings are dropped. Duplicates are removed only after
// ordering, so RemoveDuplicateSongs sees the queue in its final print order.
std::vector<SelectionEntry> select(const std::vector<SongBookRecord>& in, const PrintSettings& s) {
    std::vector<SelectionEntry> q;
    for (const auto& l : in)
        if (PassesFileFilter(l, s))
            if (auto e = SelectEntry(l, s)) q.push_back(*e);
    OrderEntries(q, s.titleOrder());
    if (s.RemoveDuplicates == 1) RemoveDuplicateSongs(q);
    return q;
}

// Reduces each entry to title, artist and disc, so an expected queue can be written as plain text.
std::vector<std::string> printed(const std::vector<SelectionEntry>& q) {
    std::vector<std::string> out;
    for (const auto& e : q) out.push_back(e.TITLE + " / " + e.ARTIST + " / " + e.UNQDISKID);
    return out;
}

// With NameFormat 1, "Last, First" becomes "First Last", but only for a plain two-part name. With
// NameFormat 0, a leading "The" followed by spaces moves to the end in title case. "Theodore", a
// bare "The", a tab separator and an accented "Thé" stay as stored. CaseStyle 2 upper-cases
// everything, including the UTF-8 "ë".
TEST(ArtistNames, TurningAndLeadingArticle) {
    struct Case {
        const char* stored;
        int nameFormat;
        int caseStyle;
        const char* printed;
    } cases[] = {
        {"Smith, John", 1, 1, "John Smith"},
        {"Smith,John", 1, 1, "John Smith"},
        {"Beatles, The", 1, 1, "Beatles, The"},
        {"Cher", 1, 1, "Cher"},
        {"Petty, Tom & The Heartbreakers", 1, 1, "Petty, Tom & The Heartbreakers"},
        {"Smith, John", 0, 1, "Smith, John"},
        {"The Beatles", 0, 1, "Beatles, The"},
        {"THE BEATLES", 0, 1, "BEATLES, The"},
        {"The Beatles", 0, 2, "BEATLES, THE"},
        {"  The Beatles", 0, 1, "Beatles, The"},
        {"Theodore", 0, 1, "Theodore"},
        {"The", 0, 1, "The"},
        {"tHe   Beatles", 0, 1, "Beatles, The"},
        {"The\tBand", 0, 1, "The\tBand"},
        {"Th\xC3\xA9 Band", 0, 1, "Th\xC3\xA9 Band"},
        {"Zoë Marchetti", 1, 2, "ZOË MARCHETTI"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        PrintSettings s;
        s.NameFormat = static_cast<std::uint16_t>(c.nameFormat);
        s.CaseStyle = static_cast<std::uint16_t>(c.caseStyle);
        auto e = SelectEntry(listing("Song", c.stored, "SC1001", 1), s);
        ASSERT_TRUE(e);
        EXPECT_EQ(e->ARTIST, c.printed);
    }
}

// The preference string is read as whole two-letter pairs. "CC" and "BP" appear in "SCCBPITH" only
// across a pair boundary, so they rank 11 like the unlisted "ZZ". An empty make ranks one past the
// pair count: 4 pairs give 5 and 8 give 9. The blank first pair in "  PI" puts PI at 2.
TEST(BrandRanks, WholePairsOnly) {
    struct Case {
        const char* make;
        const char* prefs;
        int rank;
    } cases[] = {
        {"SC", "SCCBPITH", 1}, {"CB", "SCCBPITH", 2}, {"TH", "SCCBPITH", 4}, {"CC", "SCCBPITH", 11},
        {"BP", "SCCBPITH", 11}, {"ZZ", "SCCBPITH", 11}, {"", "SCCBPITH", 5}, {"", "SCCBPITHZMNTQQRR", 9},
        {"PI", "  PI", 2}, {"RR", "SCCBPITHZMNTQQRR", 8},
    };
    for (const Case& c : cases) EXPECT_EQ(BrandRank(c.make, c.prefs), c.rank) << c.make << " in " << c.prefs;
}

TEST(Selection, WhatPrintsAndInWhatOrder) {
    std::vector<SongBookRecord> book = {
        listing("Hello", "Adele", "PI0001", 1),
        listing("Hello", "Adele", "SC0001", 2),
        listing("HELLO ", "ADELE ", "CB0001", 3),
        listing("Hello", "Adele", "ZZ0001", 4),
        listing("Rain", "Cole Avery", "TH0001", 1),
        listing("Rain", "Cole Avery", "CC0001", 2),
        listing("Atlas", "Éloïse Brun", "SC0002", 1),
        listing("Skipped", "Omitted Band", "SC0003", 1),
        listing("Lead Along", "Smith (W/Vocals)", "SC0004", 1),
        listing("Karaoke (w/vocals)", "Smith", "SC0004", 2),
        listing("Backing", "Jones w-vocal", "SC0004", 3),
        // The same title by another artist is another song: never a duplicate.
        listing("Hello", "Lionel Ritchie", "ZZ0005", 1),
    };
    // Marks "Skipped" as omitted, so it prints only when ignoreomits is set.
    book[7].PRINT = "X";
    // In the first case, with title order, "Hello" by Adele keeps SC0001, rank 1. "HELLO " by
    // "ADELE " on CB counts as the same song despite its case and trailing space. "Rain" keeps
    // TH0001 over the unlisted CC0001. Vocal removal drops listings whose artist carries a vocals
    // tag, but keeps the one tagged only in its title. In artist order, equal artists keep book
    // order, and "Éloïse" sorts after every plain letter.
    struct Case {
        const char* what;
        int removeDuplicates, ignoreOmits, removeVocals, sort;
        std::vector<std::string> expected;
    } cases[] = {
        {"duplicates removed by brand preference", 1, 0, 1, 1,
         {"Atlas / Éloïse Brun / SC0002", "Hello / Adele / SC0001", "Hello / Lionel Ritchie / ZZ0005",
          "Karaoke (w/vocals) / Smith / SC0004", "Rain / Cole Avery / TH0001"}},
        {"everything but the omitted listing, artist order", 0, 0, 0, 2,
         {"Hello / Adele / PI0001", "Hello / Adele / SC0001", "HELLO / ADELE / CB0001", "Hello / Adele / ZZ0001",
          "Rain / Cole Avery / TH0001", "Rain / Cole Avery / CC0001", "Backing / Jones w-vocal / SC0004",
          "Hello / Lionel Ritchie / ZZ0005", "Karaoke (w/vocals) / Smith / SC0004", "Lead Along / Smith (W/Vocals) / SC0004",
          "Atlas / Éloïse Brun / SC0002"}},
        {"omitted listings included on request", 1, 1, 1, 2,
         {"Hello / Adele / SC0001", "Rain / Cole Avery / TH0001", "Hello / Lionel Ritchie / ZZ0005",
          "Skipped / Omitted Band / SC0003",
          "Karaoke (w/vocals) / Smith / SC0004", "Atlas / Éloïse Brun / SC0002"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PrintSettings s;
        s.PrefCodes = "SCCBPITH";
        s.RemoveDuplicates = static_cast<std::uint16_t>(c.removeDuplicates);
        s.ignoreomits = static_cast<std::uint8_t>(c.ignoreOmits);
        s.RemoveVocals = static_cast<std::uint8_t>(c.removeVocals);
        s.PrintSort = static_cast<std::uint16_t>(c.sort);
        EXPECT_EQ(printed(select(book, s)), c.expected);
    }
}

// Entries one line each, with every field the rows use.
std::vector<std::string> whole(const std::vector<SelectionEntry>& q) {
    // Joins every field the rows use, so any difference from the reference shows in the failure
    // text, not just a difference in title or order.
    std::vector<std::string> out;
    for (const auto& e : q)
        out.push_back(e.TITLE + "|" + e.UPPERTITLE + "|" + e.ARTIST + "|" + e.UPPERARTIST + "|" + e.DISKTRACKNO + "|" +
                      e.UNQDISKID + "|" + e.GENRE + "|" + e.MAKEID + "|" + std::to_string(e.MAKEPREF) + "|" +
                      std::to_string(e.track));
    return out;
}

// The selection handed on one entry at a time, ordered in runs of any size that are merged
// as they are read back, is the very queue one sort of everything makes: the same entries,
// equal ones in reading order, the same duplicates gone, and counted beforehand.
TEST(Selection, OrderedInRunsAsInOneSort) {
    // A fixed seed gives the same book on every run.
    std::mt19937 rng(11);
    // Case variants, an empty title and artist, UTF-8 text and a turned name produce many ties and
    // duplicates across makes.
    const char* titles[] = {"Hello", "HELLO", "Rain", "\xC3\x89t\xC3\xA9", "Atlas", "", "Zebra Crossing"};
    const char* artists[] = {"Adele", "ADELE ", "The Beatles", "Beatles, The", "Smith, John", "Cole Avery",
                             "Zo\xC3\xAB (W/Vocals)", ""};
    const char* makes[] = {"SC", "CB", "PI", "ZZ", ""};
    std::vector<SongBookRecord> book;
    // Builds 2500 listings. The disc changes every 15 listings, tracks run 1 to 15, and every
    // thirteenth listing is marked omitted.
    for (int i = 0; i < 2500; ++i) {
        book.push_back(listing(titles[rng() % 7], artists[rng() % 8], "SC" + std::to_string(1000 + i / 15),
                               static_cast<std::uint32_t>(i % 15 + 1), makes[rng() % 5]));
        if (i % 13 == 0) book.back().PRINT = "X";
    }
    for (int sort : {1, 2})
        for (int duplicates : {0, 1})
            for (int names : {0, 1})
                for (std::size_t runBytes : {std::size_t{1} << 30, std::size_t{20000}, std::size_t{1}}) {
                    SCOPED_TRACE("sort " + std::to_string(sort) + " duplicates " + std::to_string(duplicates) +
                                 " names " + std::to_string(names) + " run " + std::to_string(runBytes));
                    PrintSettings s;
                    s.PrintSort = static_cast<std::uint16_t>(sort);
                    s.RemoveDuplicates = static_cast<std::uint16_t>(duplicates);
                    s.NameFormat = static_cast<std::uint16_t>(names);
                    s.RemoveVocals = 1;
                    s.PrefCodes = "CBSC";
                    const auto expected = select(book, s);
                    // The call order is add for every listing, then finish, then count and next.
                    // The count is checked before any entry is read back.
                    SongBookSelection selection(s, runBytes);
                    for (const auto& l : book) ASSERT_TRUE(selection.add(l));
                    ASSERT_TRUE(selection.finish()) << selection.error();
                    EXPECT_EQ(selection.count(), static_cast<long long>(expected.size()));
                    std::vector<SelectionEntry> got;
                    // next fills e and returns false once the queue is exhausted.
                    for (SelectionEntry e; selection.next(e);) got.push_back(e);
                    EXPECT_EQ(whole(got), whole(expected));
                }
}

TEST(Selection, FirstListingWithBlankTitleAndArtistIsKept) {
    PrintSettings s;
    s.RemoveDuplicates = 1;
    // Both blank listings share disc and title, so only the first survives duplicate removal,
    // leaving 2 entries.
    auto q = select({listing("", "", "SC0001", 1), listing("", "", "SC0001", 2), listing("A", "B", "SC0002", 1)}, s);
    EXPECT_EQ(q.size(), 2u);
}

TEST(Selection, DateDuetAndGenreFilters) {
    std::vector<SongBookRecord> book = {listing("Early", "A", "SC1", 1), listing("Inside", "B", "SC1", 2),
                                        listing("Late", "C", "SC1", 3)};
    book[0].DATEADDED.day = rt::date(1, 1, 2024);
    book[1].DATEADDED.day = rt::date(2, 1, 2024);
    book[2].DATEADDED.day = rt::date(3, 2, 2024);
    book[1].DUET = "X";
    book[2].DUET = "X";
    book[0].GENRE = "Rock";
    book[2].GENRE = "rock";
    // With FilterReport set, only two of the three dates fall within StartDate and EndDate. Adding
    // FilterDuets leaves only the in-range duet.
    PrintSettings s;
    s.FilterReport = 1;
    s.StartDate = rt::date(1, 1, 2024);
    s.EndDate = rt::date(3, 1, 2024);
    EXPECT_EQ(select(book, s).size(), 2u);
    s.FilterDuets = 1;
    EXPECT_EQ(printed(select(book, s)), std::vector<std::string>{"Inside / B / SC1"});
    // Resets the settings so the date and duet filters no longer apply to the genre check.
    s = PrintSettings{};
    // Genre matching here is case-sensitive: "rock" does not match "Rock".
    s.FilterGenre = 1;
    s.PrintGenre = "Rock";
    EXPECT_EQ(printed(select(book, s)), std::vector<std::string>{"Early / A / SC1"});
}

TEST(SongNumbers, DiscIdTrackAndHiddenColumn) {
    PrintSettings s;
    // alt supplies the disc part of the number, and the track is zero-padded to two digits after a
    // dash. Track 0 leaves alt alone. Disc "*" gives a bare "7" as a number or "07" as text. An
    // empty alt gives "-07", or nothing at track 0. A track of 4000000000 prints in full.
    struct Case {
        const char* disc;
        std::uint32_t track;
        const char* alt;
        bool asNumber;
        const char* number;
    } cases[] = {
        {"SC1001", 0, "101", false, "101"},   {"SC1001", 7, "101", false, "101-07"},
        {"SC1001", 12, "101", false, "101-12"}, {"SC1001", 123, "101", false, "101-123"},
        {"*", 7, "", true, "7"},              {"*", 7, "", false, "07"},
        {"GONE01", 7, "", false, "-07"},      {"GONE01", 0, "", false, ""},
        {"SC1001", 4000000000u, "101", false, "101-4000000000"},
    };
    for (const Case& c : cases) {
        auto e = SelectEntry(listing("T", "A", c.disc, c.track), s);
        ASSERT_TRUE(e);
        EXPECT_EQ(SongNumber(*e, c.alt, c.asNumber, s), c.number) << c.disc << " " << c.track;
    }
    auto e = SelectEntry(listing("T", "A", "SC1001", 7), s);
    EXPECT_EQ(MakeText(*e, s), "SC");
    // With SHOWSONGNUM and ShowMake set to 1, both the song number and the make text come out
    // empty.
    s.SHOWSONGNUM = 1;
    s.ShowMake = 1;
    EXPECT_EQ(SongNumber(*e, "101", false, s), "");
    EXPECT_EQ(MakeText(*e, s), "");
}

}  // namespace

// The custom id of each row's disc, in a SongBook with more discs than are read at the start,
// looked up past the number remembered: every disc finds its own, a missing disc finds none,
// and a disc that appears after the lookups began is found as the file has it.
TEST(Selection, DiscLookupFindsEveryDiscsCustomId) {
    constexpr int kDiscs = 40000;  // more than the 32,768 read at once
    // Each disc id is "ZX" plus a six-digit number, so every id has the same length and all ids
    // are distinct.
    auto disc = [](int d) { return "ZX" + std::to_string(100000 + d); };
    // Every seventh disc has an empty custom id, so a found disc can return the same "" as a
    // missing one.
    auto custom = [](int d) { return d % 7 == 0 ? std::string() : "Zo\xC3\xAB-" + std::to_string(d); };
    fixture::TempFolder tmp;
    // Points the program's data file names at the temporary folder, under the name "Discs".
    fixture::pointFileNamesAt(tmp.path(), "Discs");
    rt::runProgram([&] {
        SBK.create();
        SBD.create();
        SBK.open();
        SBD.open();
        // The logout call must succeed before disc records are written. It is made again before
        // the late disc is added.
        ASSERT_TRUE(rt::logout(10, {&SBD}));
        for (int d = 0; d < kDiscs; ++d) fixture::addDiscRecord(disc(d), custom(d), "ZX", 1);
        rt::commit();
        ASSERT_EQ(rt::errorCode(), 0) << rt::error();

        // One lookup is built here and reused across both rounds and the long scan, so answers
        // given after earlier lookups are checked too.
        DiscLookup altOf = SongBookDiscLookup();
        // Discs 32767 and 32768 sit on either side of the first batch read. The lowercase
        // "zx100001" must find disc 1's custom id.
        struct Case {
            std::string disc, custom;
        } cases[] = {
            {disc(0), custom(0)},  {disc(1), custom(1)},       {disc(32767), custom(32767)},
            {disc(32768), custom(32768)}, {disc(kDiscs - 1), custom(kDiscs - 1)}, {"ZX999999", ""},
            {"", ""},              {"zx100001", custom(1)},  // as the disc key compares: in any case
        };
        for (int round = 0; round < 2; ++round)
            for (const Case& c : cases) EXPECT_EQ(altOf(c.disc), c.custom) << c.disc << " round " << round;
        // More discs asked for than are remembered, many of them missing.
        for (int d = 0; d < 70000; ++d) {
            // Multiplying by 7919 and taking the remainder modulo 80000 spreads the requests over
            // twice the disc range. For example, d = 10 gives 79190, which is at least 40000, so
            // no disc has that id and "" is expected.
            const int at = (d * 7919) % (2 * kDiscs);
            const std::string want = at < kDiscs ? custom(at) : std::string();
            if (altOf(disc(at)) != want) {
                ADD_FAILURE() << disc(at);
                // Stops at the first mismatch so one fault does not produce thousands of failures.
                break;
            }
        }
        ASSERT_TRUE(rt::logout(10, {&SBD}));
        fixture::addDiscRecord("ZX999999", "Late", "ZX", 1);
        rt::commit();
        // The lookup built before the late disc was added still gives "" for a disc that was never
        // written.
        EXPECT_EQ(altOf("ZX999998"), "");
        EXPECT_EQ(SongBookDiscLookup()("ZX999999"), "Late");
        SBK.close();
        SBD.close();
    });
}
