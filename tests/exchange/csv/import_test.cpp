// The import driven as a host uses it: how each row of a file is classified, what the host
// sees of it, the correction form, the encodings read, and the round trip through an empty
// SongBook.
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "exchange_fixture.h"
#include "support/child_process.h"

namespace exchange_test {
namespace {

// Tests of the CSV listing import, driven through a headless host as a user would drive it. Each
// test writes an import file, opens it with startImport, importAll or the Import Listings dialog,
// and then reads what the host is shown: the message about rows left out, the conflict list, the
// summary and the correction form. It then finishes or cancels the import and checks the
// SongBook's listings and discs. The driver d_ and the file helpers come from ExchangeTest and are
// shared by every step, so the import must be finished and d_.end() must succeed before listings()
// or discs() are read. ImportInTmpTest points TMPDIR at a folder of the test's own so the import's
// work folders can be counted, and LargeImportTest builds a 600,000-row file for the progress,
// cancel and full-disc cases.
class ImportTest : public ExchangeTest {};

// One line of a file as the export writes it.
std::string row(const std::string& title, const std::string& custom, unsigned track, const std::string& disc,
                const std::string& date = " 1/05/04", int brand = 3) {
    // Builds the 11 fields in order: quoted title, "Artist", the custom id, the track unquoted,
    // the disc id, "Rock", an empty field, the first two characters of the disc id (all of it if
    // shorter, "" for an empty id), the brand unquoted, an empty field and the date, ending in CR
    // LF. For example, row("New Track", "1", 2, "SC100") gives "New
    // Track","Artist","1",2,"SC100","Rock","","SC",3,""," 1/05/04" followed by CR LF.
    return "\"" + title + "\",\"Artist\",\"" + custom + "\"," + std::to_string(track) + ",\"" + disc +
           "\",\"Rock\",\"\",\"" + disc.substr(0, std::min<std::size_t>(2, disc.size())) + "\"," +
           std::to_string(brand) + ",\"\",\"" + date + "\"\r\n";
}

TEST_F(ImportTest, EachKindOfRowHasItsOutcome) {
    // SC100 gets custom disc id 1 and brand 5, as the expected "SC100=1/SC/5" shows. Its listing
    // at track 1 makes SC100 the target of both the track clash and the custom-id clash below.
    addDisc("SC100", "1", 5);
    addListings({{"Old One", "Artist", "SC100", 1, "", "", "", rt::date(3, 1, 2020), "SC"}});

    struct Case {
        const char* kind;
        std::string line;
        const char* outcome;  // imported, conflict, left out
    };
    const std::vector<Case> cases = {
        {"a new listing", row("New Disc Song", "2", 1, "SC200"), "imported"},
        {"a new track of a disc of the SongBook", row("New Track", "1", 2, "SC100"), "imported"},
        {"a listing without disc id, under its custom id", row("Discless", "77", 0, ""), "imported"},
        {"the same listing again in the file", row("New Disc Song Again", "2", 1, "SC200"), "conflict"},
        {"a listing whose disc id and track are the SongBook's", row("Clash Track", "9", 1, "SC100"), "conflict"},
        {"a custom disc id of another disc of the SongBook", row("Clash Custom", "1", 1, "SC300"), "conflict"},
        {"a custom disc id another row brings", row("Clash In File", "2", 1, "SC400"), "conflict"},
        {"a row that cannot be read", "\"Only\",\"Five\",\"Fields\",1,\"SC500\"\r\n", "left out"},
        {"a track that is no number", "\"T\",\"A\",\"5\",x1,\"SC600\",\"\",\"\",\"SC\",1,\"\",\"\"\r\n", "left out"},
        {"a date that is no date", row("Bad Date", "6", 1, "SC700", "13/45/04"), "left out"},
        {"a line of one field", "\"Title Only\"", "left out"},
        {"a row with a twelfth field of text", "\"T\",\"A\",\"8\",1,\"SC800\",\"\",\"\",\"SC\",1,\"\",\"\",\"Extra\"\r\n",
         "left out"},
        {"a row with empty fields after the eleventh (a spreadsheet's column)",
         "\"Trailing Column\",\"Artist\",\"1\",3,\"SC100\",\"Rock\",\"\",\"SC\",5,\"\",\" 1/05/04\",,\"\"\r\n", "imported"},
    };
    std::string text;
    // The doubled line ends put an empty line between rows. This checks that empty lines are
    // skipped but still counted, which is what gives the line numbers in the expected message.
    for (const Case& c : cases) text += c.line + "\r\n";  // empty lines between are skipped
    writeText(file("in.csv"), text);

    std::string problems;
    // Passing &problems collects the message about rows left out. Unreadable rows and rows with
    // bad dates are counted separately, then listed by line.
    startImport(file("in.csv"), &problems);
    // What the host is told about the rows left out, by line.
    EXPECT_EQ(problems,
              "4 rows could not be read and will not be imported.\n"
              "1 row has an invalid date and will not be imported.\n\n"
              "Line 15: it has 5 fields instead of 11.\n"
              "Line 17: the track \"x1\" is not a number.\n"
              "Line 19: the date \"13/45/04\" is not a date.\n"
              "Line 21: it has 1 field instead of 11.\n"
              "Line 22: it has 12 fields instead of 11.");
    // The conflicts, by custom disc id and track.
    EXPECT_FALSE(d_.hidden("?ConflictList"));
    EXPECT_TRUE(d_.hidden("?NoConflictText"));
    EXPECT_EQ(conflictRows(), (std::vector<std::vector<std::string>>{{"Clash Custom", "Artist", "1", "1", "SC300"},
                                                                     {"New Disc Song Again", "Artist", "2", "1", "SC200"},
                                                                     {"Clash In File", "Artist", "2", "1", "SC400"},
                                                                     {"Clash Track", "Artist", "9", "1", "SC100"}}));
    // 4 ready, 4 conflicts and 5 left out make the 13 cases. The conflicts are not imported by
    // finishImport.
    EXPECT_EQ(d_.text("?Summary"), "4 listings ready to import, 4 conflicts, 5 rows left out (see the first message).");
    finishImport();
    // d_.end() must succeed before the SongBook is read back through listings() and discs().
    ASSERT_TRUE(d_.end());

    std::vector<std::string> imported;
    // Counting the table's own "imported" labels keeps them in step with the 4 listings the
    // summary reports.
    for (const Case& c : cases)
        if (std::string(c.outcome) == "imported") imported.push_back(c.kind);
    EXPECT_EQ(imported.size(), 4u);
    // Each entry is disc-track|title|artist|genre|field 7|field 8|date. The discless row is filed
    // under its custom id 77 with track 0. "Old One" keeps its 2020 date as " 3/01/20".
    EXPECT_EQ(listings(), (std::vector<std::string>{"77-0|Discless|Artist|Rock||| 1/05/04",
                                                    "SC100-1|Old One|Artist|||SC| 3/01/20",
                                                    "SC100-2|New Track|Artist|Rock||SC| 1/05/04",
                                                    "SC100-3|Trailing Column|Artist|Rock||SC| 1/05/04",
                                                    "SC200-1|New Disc Song|Artist|Rock||SC| 1/05/04"}));
    // New discs come with their custom id and brand; a disc already there stays as it was.
    EXPECT_EQ(discs(), (std::vector<std::string>{"77=77//3", "SC100=1/SC/5", "SC200=2//3"}));
}

// An empty file gives no rows and no conflicts, so the no-conflict text is shown instead of the
// list.
TEST_F(ImportTest, AFileWithoutConflictsSaysSoAndAnEmptyFileAddsNothing) {
    writeText(file("empty.csv"), "");
    startImport(file("empty.csv"));
    EXPECT_FALSE(d_.hidden("?NoConflictText"));
    EXPECT_EQ(d_.text("?NoConflictText"), "The Import File has been Analyzed and NO Conflicts Exist!");
    EXPECT_TRUE(d_.hidden("?ConflictList"));
    finishImport();
    ASSERT_TRUE(d_.end());
    EXPECT_TRUE(listings().empty());
}

// Every case must give the same listing whatever the file's bytes. The byte-order-mark case also
// has unquoted fields and a four-digit year, 1/5/2004, which comes back as " 1/05/04".
TEST_F(ImportTest, EncodingsAndLineEndsOfOtherProgramsAreRead) {
    struct Case {
        const char* name;
        std::string bytes;
        std::string listing;
    } cases[] = {
        {"a spreadsheet's CSV UTF-8 with byte-order mark and bare numbers",
         "\xEF\xBB\xBF" "Caf\xC3\xA9 Song,Zo\xC3\xAB,1,1,SC1,,,SC,1,,1/5/2004\r\n",
         "SC1-1|Caf\xC3\xA9 Song|Zo\xC3\xAB|||SC| 1/05/04"},
        {"Windows-1252 from the earlier Windows versions",
         "\"Caf\xE9 Song\",\"Zo\xEB\",\"1\",1,\"SC1\",\"\",\"\",\"SC\",1,\"\",\" 1/05/04\"\r\n",
         "SC1-1|Caf\xC3\xA9 Song|Zo\xC3\xAB|||SC| 1/05/04"},
        {"line feeds only", "\"Plain\",\"A\",\"1\",1,\"SC1\",\"\",\"X\",\"SC\",1,\"\",\"12/25/99\"\n",
         "SC1-1|Plain|A||X|SC|12/25/99"},
    };
    // The Windows-1252 case's single-byte letters must come back as the same UTF-8 title and
    // artist that the first case has.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The SongBook is emptied for each case, so the one expected listing is all there is.
        emptySongBook();
        writeText(file("in.csv"), c.bytes);
        importAll(file("in.csv"));
        EXPECT_EQ(listings(), std::vector<std::string>{c.listing});
    }
}

// Files as spreadsheets and Python's csv module write them, and rows at the edges of what a
// listing holds: what each becomes, and what the host is told of the rows left out.
TEST_F(ImportTest, RowsAtTheEdgesBecomeListingsOrAreNamed) {
    // Today is fixed for the date cases and reset with setToday(0) after the loop.
    rt::setToday(rt::date(6, 1, 2026));
    // Disc id SC1 through the empty tenth field. A row is then title, artist, custom id and track,
    // plus this tail, plus the date.
    const std::string tail = ",\"SC1\",\"\",\"\",\"SC\",1,\"\",";
    // Used as an unquoted track of 60,000 characters. The message quotes only its first 60,
    // followed by an ellipsis.
    const std::string longField(60000, '7');
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::string> listings;
        std::string problems;  // the message about rows left out ("" when none)
    } cases[] = {
        {"a line feed inside a quoted title", "\"Two\nLines\",\"A\",\"1\",1" + tail + "\" 1/05/04\"\n",
         {"SC1-1|Two Lines|A|||SC| 1/05/04"}, ""},
        {"CR LF inside quotes, and the next row counted after it",
         "\"Two\r\nLines\",\"A\",\"1\",1" + tail + "\" 1/05/04\"\r\n\"Next\",\"A\",\"1\",2" + tail + "\"99/99/99\"\r\n",
         {"SC1-1|Two Lines|A|||SC| 1/05/04"},
         "1 row has an invalid date and will not be imported.\n\nLine 3: the date \"99/99/99\" is not a date."},
        {"a line break inside quotes at the end of the file",
         "\"A\",\"B\",\"1\",1" + tail + "\" 1/05/04\"\r\n\"Tail\",\"A\",\"1\",2" + tail + "\" 1/05/04\n\"",
         {"SC1-1|A|B|||SC| 1/05/04", "SC1-2|Tail|A|||SC| 1/05/04"}, ""},
        {"a quote left open costs its own row only",
         "\"Open,\"A\",\"1\",1" + tail + "\" 1/05/04\"\r\n\"Fine\",\"A\",\"1\",2" + tail + "\" 1/05/04\"\r\n",
         {"SC1-2|Fine|A|||SC| 1/05/04"},
         "1 row could not be read and will not be imported.\n\nLine 1: a quote is not closed or the line is too long."},
        {"dates at and past their bounds",
         "\"A\",\"A\",\"1\",1" + tail + "\"12/31/2045\"\r\n\"B\",\"A\",\"1\",2" + tail + "\"1/1/2046\"\r\n" +
             "\"C\",\"A\",\"1\",3" + tail + "\" 1/05/123\"\r\n\"D\",\"A\",\"1\",4" + tail + "\"4294967297/1/2004\"\r\n" +
             "\"E\",\"A\",\"1\",5" + tail + "\" 1/01/46\"\r\n\"F\",\"A\",\"1\",6" + tail + "\"1/05/99999\"\r\n",
         {"SC1-1|A|A|||SC|12/31/45", "SC1-5|E|A|||SC| 1/01/46"},
         "4 rows have an invalid date and will not be imported.\n\n"
         "Line 2: the date \"1/1/2046\" is outside the years 1946 to 2045 that a two-digit year stands for.\n"
         "Line 3: the date \"1/05/123\" is not a date.\n"
         "Line 4: the date \"4294967297/1/2004\" is not a date.\n"
         "Line 6: the date \"1/05/99999\" is not a date."},
        {"mixed encodings: each line read in its own",
         "\"Caf\xC3\xA9\",\"Zo\xC3\xAB\",\"1\",1" + tail + "\" 1/05/04\"\r\n\"Caf\xE9\",\"Zo\xEB\",\"1\",2" + tail +
             "\" 1/05/04\"\r\n\"\xC3\x89t\xC3\xA9\",\"A\",\"1\",3" + tail + "\" 1/05/04\"\r\n",
         {"SC1-1|Caf\xC3\xA9|Zo\xC3\xAB|||SC| 1/05/04", "SC1-2|Caf\xC3\xA9|Zo\xC3\xAB|||SC| 1/05/04",
          "SC1-3|\xC3\x89t\xC3\xA9|A|||SC| 1/05/04"},
         ""},
        {"disc ids longer than the disc field: cut, two discs would become one",
         "\"A\",\"A\",\"1\",1,\"ABCDEFGHIJKLMNOP-A\",\"\",\"\",\"AB\",1,\"\",\" 1/05/04\"\r\n"
         "\"B\",\"A\",\"2\",1,\"ABCDEFGHIJKLMNOP-B\",\"\",\"\",\"AB\",1,\"\",\" 1/05/04\"\r\n"
         "\"C\",\"A\",\"CUSTOM-ID-0123456\",1,\"SC2\",\"\",\"\",\"SC\",1,\"\",\" 1/05/04\"\r\n"
         "\"D\",\"A\",\"3\",1,\"SC\xC3\x89T\xC3\x89-12345678  \",\"\",\"\",\"SC\",1,\"\",\" 1/05/04\"\r\n",
         {"SC\xC3\x89T\xC3\x89-12345678-1|D|A|||SC| 1/05/04"},
         "3 rows could not be read and will not be imported.\n\n"
         "Line 1: the disc id \"ABCDEFGHIJKLMNOP-A\" is longer than 15 characters.\n"
         "Line 2: the disc id \"ABCDEFGHIJKLMNOP-B\" is longer than 15 characters.\n"
         "Line 3: the custom disc id \"CUSTOM-ID-0123456\" is longer than 15 characters."},
        {"a bad field of 60,000 characters is quoted in part",
         "\"A\",\"A\",\"1\"," + longField + tail + "\" 1/05/04\"\r\n",
         {},
         "1 row could not be read and will not be imported.\n\nLine 1: the track \"" + std::string(60, '7') +
             "\u2026\" is not a number."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Among the dates, 12/31/2045 and 1/01/46 (1946) are inside the two-digit-year span.
        // 4294967297 is 2^32 + 1, which wrapped to 32 bits would read as month 1, and it is still
        // refused. In the disc id "SCÉTÉ-12345678" the trailing spaces are dropped: it is 14
        // characters but 16 bytes, so the 15 limit counts characters.
        emptySongBook();
        writeText(file("in.csv"), c.bytes);
        std::string problems;
        // An empty problems string is expected when no row is left out. The comparison is exact,
        // so any extra line fails the case.
        startImport(file("in.csv"), &problems);
        EXPECT_EQ(problems, c.problems);
        finishImport();
        ASSERT_TRUE(d_.end());
        EXPECT_EQ(listings(), c.listings);
    }
    rt::setToday(0);
}

// Imports whose work files lie in a temporary folder of the test's own.
class ImportInTmpTest : public ImportTest {
protected:
    // TMPDIR is saved as std::optional so that TearDown can tell "was unset" from "was set to
    // something" and restore either state.
    void SetUp() override {
        ImportTest::SetUp();
        std::filesystem::create_directory(file("tmp"));
        const char* old = std::getenv("TMPDIR");
        // std::getenv's pointer is copied into a string before setenv changes the variable.
        oldTmp_ = old ? std::optional<std::string>(old) : std::nullopt;
        ::setenv("TMPDIR", file("tmp").c_str(), 1);
    }
    // TMPDIR is put back before the base TearDown runs, so later tests do not write into this
    // test's folder.
    void TearDown() override {
        if (oldTmp_) ::setenv("TMPDIR", oldTmp_->c_str(), 1);
        else ::unsetenv("TMPDIR");
        ImportTest::TearDown();
    }
    // The work folders left in the temporary folder.
    std::vector<std::string> workFolders() { return fixture::namesIn(file("tmp")); }
    // The files in the one work folder.
    std::vector<std::string> workFiles() {
        // Gives no names unless exactly one work folder exists, so a stray or missing folder shows
        // up as an empty list.
        const auto folders = workFolders();
        return folders.size() == 1 ? fixture::namesIn(file("tmp/" + folders[0])) : std::vector<std::string>{};
    }
    // The title of the listing with a disc id and track ("" when there is none).
    static std::string titleOf(const std::string& disc, std::uint32_t track) {
        // Runs inside rt::runProgram with its own open and close of SBK. The buffer is cleared
        // before the key fields UNQDISKID and DISKTRACKNO are set, and the lookup uses KUNQDISKID.
        // A failed get leaves title "", and clearError keeps that error from reaching the next
        // call.
        std::string title;
        rt::runProgram([&] {
            SBK.open();
            SBK.clearBuffer();
            SBK.UNQDISKID = disc;
            SBK.DISKTRACKNO = track;
            SBK.get(SongBook::KUNQDISKID);
            if (rt::errorCode() == rt::NoError) title = SBK.TITLE.str();
            rt::clearError();
            SBK.close();
        });
        return title;
    }
    static long long listingCount() {
        // The number of records SBK reports, read in its own runProgram.
        long long n = 0;
        rt::runProgram([&] {
            SBK.open();
            n = SBK.records();
            SBK.close();
        });
        return n;
    }

    std::optional<std::string> oldTmp_;
};

// A large file is analysed behind a progress window that "Cancel" stops (its analysis takes a
// good deal longer than the first 200 ms that go by without a window); its rows wait in a
// temporary file once they are many.
class LargeImportTest : public ImportInTmpTest {
protected:
    void SetUp() override {
        ImportInTmpTest::SetUp();
        std::string text;
        // Row i gets custom id 1000 + i/15, track i%15 + 1 and disc SC(10000 + i/15). Every 15
        // rows therefore share one disc and its custom id, giving 40,000 discs with no clash. For
        // example, i = 300007 gives 300007/15 = 20000 remainder 7, so disc SC30000, track 8.
        for (int i = 0; i < kRows; ++i)
            text += row("Chanson d'\xC3\xA9t\xC3\xA9 " + std::to_string(i), std::to_string(1000 + i / 15),
                        static_cast<unsigned>(i % 15 + 1), "SC" + std::to_string(10000 + i / 15));
        writeText(file("large.csv"), text);
    }

    // Large enough for the analysis to outlast the first 200 ms and show the progress window.
    static constexpr int kRows = 600000;
};

TEST_F(LargeImportTest, TheAnalysisShowsProgressAndImportsEveryRow) {
    ASSERT_TRUE(d_.start(ImportListings));
    ASSERT_TRUE(d_.dialog(file("large.csv")));
    ASSERT_TRUE(d_.window("Analyzing Import File")) << d_.windows();
    // One work folder exists while the analysis runs.
    EXPECT_EQ(workFolders().size(), 1u);
    // Polls up to 1000 times for the progress window to close before expecting the import window.
    for (int i = 0; i < 1000 && d_.window("Analyzing Import File"); ++i) d_.wait(1);
    ASSERT_TRUE(d_.window(kImportTitle)) << d_.windows();
    EXPECT_FALSE(d_.hidden("?NoConflictText"));
    EXPECT_EQ(d_.text("?Summary"), "600000 listings ready to import.");
    ASSERT_TRUE(d_.in(kImportTitle).press("Import Listings"));
    for (int i = 0; i < 1000 && d_.window("Importing Listings"); ++i) d_.wait(1);
    ASSERT_FALSE(d_.window(kImportTitle)) << d_.windows();
    ASSERT_TRUE(d_.end());
    // The work folder is removed once the import is done.
    EXPECT_TRUE(workFolders().empty());
    EXPECT_EQ(listingCount(), kRows);
    // Rows read back from the temporary file and from memory, whole.
    EXPECT_EQ(titleOf("SC10000", 1), "Chanson d'\xC3\xA9t\xC3\xA9 0");
    // i = 599999 gives 599999/15 = 39999 remainder 14, so disc SC49999, track 15, the file's last
    // row.
    EXPECT_EQ(titleOf("SC30000", 8), "Chanson d'\xC3\xA9t\xC3\xA9 300007");
    EXPECT_EQ(titleOf("SC49999", 15), "Chanson d'\xC3\xA9t\xC3\xA9 599999");
}

TEST_F(LargeImportTest, CancelDuringTheAnalysisImportsNothing) {
    ASSERT_TRUE(d_.start(ImportListings));
    ASSERT_TRUE(d_.dialog(file("large.csv")));
    // Cancel is pressed while the analysis runs. Neither window may stay, no listing is written
    // and the work folder goes.
    ASSERT_TRUE(d_.in("Analyzing Import File").press("Cancel")) << d_.windows();
    EXPECT_FALSE(d_.window("Analyzing Import File"));
    EXPECT_FALSE(d_.window(kImportTitle)) << d_.windows();
    ASSERT_TRUE(d_.end());
    EXPECT_TRUE(listings().empty());
    EXPECT_TRUE(workFolders().empty());
}

// A disc of its own for every row: past some 170,000 rows what the rows claim no longer fits
// the share of memory it is given and goes to a work file; a clash is found wherever the row it
// clashes with keeps its claims, and a corrected row then claims in the file too.
TEST_F(ImportInTmpTest, ClashesAreFoundAlsoOnceTheClaimsLieInAFile) {
    constexpr int kRows = 200000;
    std::string text;
    // Row i claims disc SC(100000 + i) track 1 and custom id C(100000 + i), so all 200,000 claims
    // differ.
    for (int i = 0; i < kRows; ++i)
        text += row("Song " + std::to_string(i), "C" + std::to_string(100000 + i), 1, "SC" + std::to_string(100000 + i));
    // "Again First" and "Again Last" reuse the discs and tracks of rows 0 and 199990. "Custom
    // First" and "Custom Last" reuse the custom ids of rows 5 and 199995. The two "New Track" rows
    // add track 2 to a disc under that disc's own custom id, which is allowed. "Twice Late Again"
    // repeats "Twice Late". That gives 5 conflicts and 200,003 rows ready.
    text += row("Again First", "X1", 1, "SC100000") + row("Again Last", "X2", 1, "SC299990") +
            row("Custom First", "C100005", 1, "SN1") + row("Custom Last", "C299995", 1, "SN2") +
            row("New Track Last", "C299996", 2, "SC299996") + row("New Track First", "C100007", 2, "SC100007") +
            row("Twice Late", "Y", 1, "SN3") + row("Twice Late Again", "Y", 1, "SN3");
    writeText(file("many.csv"), text);

    startImport(file("many.csv"));
    const auto files = workFiles();
    // "ImportKeys" in the work folder shows the claims went to a file.
    EXPECT_NE(std::find(files.begin(), files.end(), "ImportKeys"), files.end()) << ::testing::PrintToString(files);
    EXPECT_EQ(d_.text("?Summary"), "200003 listings ready to import, 5 conflicts.");
    // The conflicts are listed by custom id: C100005, C299995, X1, X2, Y.
    EXPECT_EQ(conflictRows(), (std::vector<std::vector<std::string>>{{"Custom First", "Artist", "C100005", "1", "SN1"},
                                                                     {"Custom Last", "Artist", "C299995", "1", "SN2"},
                                                                     {"Again First", "Artist", "X1", "1", "SC100000"},
                                                                     {"Again Last", "Artist", "X2", "1", "SC299990"},
                                                                     {"Twice Late Again", "Artist", "Y", "1", "SN3"}}));
    // The last clash corrected onto a free track; then the same track again is a clash.
    ASSERT_TRUE(d_.select("?ConflictList", 4));
    // Entry 4 (the list counts from 1) is "Again Last". Track 2 of SC299990 is free, so it goes
    // in.
    ASSERT_TRUE(d_.press("&Correct"));
    EXPECT_EQ(d_.text("?Problem"), "This Track Already Exists in the Open SongBook");
    ASSERT_TRUE(d_.type("?BAD:DISKTRACKNO", "2"));
    ASSERT_TRUE(d_.press("Import"));
    ASSERT_EQ(conflictRows().size(), 4u);
    // After that removal, entry 3 is "Again First". It is moved onto SC299990 track 2, now claimed
    // by the corrected row, so Import beeps and the problem stays.
    ASSERT_TRUE(d_.select("?ConflictList", 3));
    ASSERT_TRUE(d_.press("&Correct"));
    ASSERT_TRUE(d_.type("?BAD:DISKTRACKNO", "2"));
    ASSERT_TRUE(d_.type("?BAD:UNQDISKID", "SC299990"));
    d_.clearBeeps();
    ASSERT_TRUE(d_.press("Import"));
    EXPECT_FALSE(d_.beeps().empty());
    EXPECT_EQ(d_.text("?Problem"), "This Track Already Exists in the Open SongBook");
    ASSERT_TRUE(d_.press("Do Not Import"));
    ASSERT_EQ(conflictRows().size(), 3u);

    finishImport();
    ASSERT_TRUE(d_.end());
    EXPECT_TRUE(workFolders().empty());
    // 200,003 ready rows plus the one corrected row make 200,004. The three conflicts still listed
    // are not imported.
    EXPECT_EQ(listingCount(), kRows + 4);
    EXPECT_EQ(titleOf("SC100000", 1), "Song 0");
    EXPECT_EQ(titleOf("SC299990", 1), "Song 199990");
    EXPECT_EQ(titleOf("SC299990", 2), "Again Last");
    EXPECT_EQ(titleOf("SC299996", 2), "New Track Last");
    EXPECT_EQ(titleOf("SC100007", 2), "New Track First");
    EXPECT_EQ(titleOf("SN3", 1), "Twice Late");
    // "Custom First" was never imported, so disc SN1 has no track 1.
    EXPECT_EQ(titleOf("SN1", 1), "");
}

// The disc fills up while the rows are analysed: the host is told why, nothing is imported and
// the work folder goes.
TEST_F(LargeImportTest, AFullDiscDuringTheAnalysisIsReportedAndImportsNothing) {
    // The fixture's own host is ended first, because the child process drives an import of its own
    // with its own headless::Driver.
    ASSERT_TRUE(d_.end());
    const std::string said = fixture::inChild(
        [&] {
            // 1 << 20 is 1,048,576, passed to inChild. The report expected below ends in "File too
            // large", the text for a write refused for size.
            headless::Driver d;
            if (!d.start(ImportListings) || !d.dialog(file("large.csv"))) return "no import: " + d.error();
            for (int i = 0; i < 1000 && d.window("Analyzing Import File"); ++i) d.wait(1);
            const auto r = d.request();
            // The first message after the analysis is returned. When no message came, the open
            // windows are described instead, so a failure shows what was on screen.
            const std::string text = r ? r->text : "no message: " + d.windows();
            if (r) d.answer("OK");
            const bool window = d.window(kImportTitle) != nullptr;
            d.end();
            return text + (window ? "|the import window is open" : "");
        },
        1 << 20);
    // rfind(prefix, 0) == 0 checks that the text starts with the prefix.
    EXPECT_EQ(said.rfind("The import file could not be analyzed: The import's work files could not be written.  Error: "
                         "A temporary file in ",
                         0),
              0u)
        << said;
    EXPECT_NE(said.find("could not be written: File too large."), std::string::npos) << said;
    EXPECT_TRUE(listings().empty());
    EXPECT_TRUE(workFolders().empty());
}

TEST_F(ImportTest, AFileThatWillNotOpenIsReported) {
    ASSERT_TRUE(d_.start(ImportListings));
    ASSERT_TRUE(d_.dialog(file("none.csv")));
    // Error 2 with its system text, from opening a path that does not exist.
    EXPECT_EQ(message(), "Unable to Open Import File!\nError: 2 No such file or directory");
    ASSERT_TRUE(d_.answer("OK"));
    EXPECT_FALSE(d_.window(kImportTitle));
}

// What is no file is refused when it is chosen, with the reason, and the dialog asks again:
// nothing waits on a FIFO or reads /dev/zero without end.
TEST_F(ImportTest, AFifoADeviceOrAFolderIsRefusedWhenChosen) {
    // A FIFO and a folder named like CSV files, with /dev/zero as a device, cover each kind of
    // path that is not a regular file.
    ASSERT_EQ(::mkfifo(file("pipe.csv").c_str(), 0600), 0);
    std::filesystem::create_directory(file("folder.csv"));
    struct Case {
        std::string path;
        const char* reason;
    } cases[] = {
        {file("pipe.csv"), "It is a named pipe (FIFO), not a file: only files are read."},
        {"/dev/zero", "It is a device, not a file: only files are read."},
        {file("folder.csv"), "It is a folder, not a file."},
    };
    ASSERT_TRUE(d_.start(ImportListings));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // The same session is used for every case. After each refusal, the open dialog must come
        // back preset to the refused path before the next case chooses.
        ASSERT_TRUE(d_.dialog(c.path)) << d_.error();
        EXPECT_EQ(message(), "This file cannot be read:\n" + c.path + "\n\n" + c.reason);
        ASSERT_TRUE(d_.answer("OK"));
        // The dialog again, from the refused name.
        auto r = d_.request();
        ASSERT_TRUE(r && r->kind == rt::RequestKind::OpenFile) << d_.windows();
        EXPECT_EQ(r->path, c.path);
    }
    // A file then is read as ever.
    writeText(file("in.csv"), row("Song", "1", 1, "SC100"));
    // A regular file chosen after the refusals imports normally.
    ASSERT_TRUE(d_.dialog(file("in.csv")));
    ASSERT_TRUE(d_.window(kImportTitle)) << d_.windows();
    finishImport();
    ASSERT_TRUE(d_.end());
    EXPECT_EQ(listings(), std::vector<std::string>{"SC100-1|Song|Artist|Rock||SC| 1/05/04"});
}

TEST_F(ImportTest, ConflictsAreCorrectedDroppedOrDeleted) {
    addDisc("SC100", "1");
    // A listing date of 0 shows as an empty last field in listings().
    addListings({{"Old One", "Artist", "SC100", 1, "", "", "", 0, "SC"}});
    writeText(file("in.csv"), row("Track Clash", "1", 1, "SC100") + row("Custom Clash", "1", 1, "SC300") +
                                  row("Drop Me", "1", 1, "SC400") + row("Delete Me", "1", 1, "SC500"));
    startImport(file("in.csv"));
    // All four rows carry custom id 1. Row 1 clashes on SC100 track 1, and the others clash on
    // custom id 1, which belongs to SC100.
    ASSERT_EQ(conflictRows().size(), 4u);
    const char* form = "Cantorelle V2 SongBook Maker - Import Song Listings";

    // The track clash: its disc id and track can be changed; the custom id stays.
    // All four carry custom disc id 1 and track 1, so they keep the file's order.
    ASSERT_TRUE(d_.select("?ConflictList", 1));
    ASSERT_EQ(conflictRows()[0][0], "Track Clash");
    ASSERT_TRUE(d_.press("&Correct"));
    EXPECT_EQ(d_.text("?Problem"), "This Track Already Exists in the Open SongBook");
    EXPECT_EQ(d_.text("?Advice"), "Recommend: Do Not Import Listing or Assign New Mfr. Disc ID.");
    EXPECT_TRUE(d_.enabled("?BAD:DISKTRACKNO"));
    // For a track clash the track can be edited and the custom id cannot. The custom-id clash
    // below has it the other way round.
    EXPECT_FALSE(d_.enabled("?BAD:ALTDISKID"));
    // Import with the values still clashing: a beep, the form stays.
    d_.clearBeeps();
    // The values still clash, so Import beeps and the form stays open, as its title shows.
    ASSERT_TRUE(d_.press("Import"));
    EXPECT_FALSE(d_.beeps().empty());
    EXPECT_EQ(d_.active()->title, form);
    ASSERT_TRUE(d_.type("?BAD:DISKTRACKNO", "2"));
    ASSERT_TRUE(d_.press("Import"));
    EXPECT_EQ(conflictRows().size(), 3u);

    // The custom id clash: Cancel with a change asks whether to keep it.
    ASSERT_TRUE(d_.select("?ConflictList", 1));
    ASSERT_EQ(conflictRows()[0][0], "Custom Clash");
    ASSERT_TRUE(d_.press("&Correct"));
    EXPECT_EQ(d_.text("?Problem"), "Custom Disc ID Already Exists");
    EXPECT_EQ(d_.text("?Advice"), "Recommend: Renumber Disc");
    EXPECT_FALSE(d_.enabled("?BAD:DISKTRACKNO"));
    // Custom id 3 belongs to no disc, so the corrected row is free.
    ASSERT_TRUE(d_.type("?BAD:ALTDISKID", "3"));
    ASSERT_TRUE(d_.press("Cancel"));
    EXPECT_EQ(message(), "Do you want to save the changes to this record?");
    ASSERT_TRUE(d_.answer("Yes"));  // acts as OK: the row is free now, so it goes in
    EXPECT_EQ(conflictRows().size(), 2u);

    // Do Not Import in the form, and Delete in the list.
    ASSERT_TRUE(d_.select("?ConflictList", 1));
    ASSERT_EQ(conflictRows()[0][0], "Drop Me");
    ASSERT_TRUE(d_.press("&Correct"));
    // Do Not Import drops the row from the list without a message. Delete asks for confirmation
    // first.
    ASSERT_TRUE(d_.press("Do Not Import"));
    ASSERT_EQ(conflictRows().size(), 1u);
    ASSERT_TRUE(d_.select("?ConflictList", 1));
    ASSERT_TRUE(d_.press("&Delete"));
    EXPECT_EQ(message(), "You've selected to delete the highlighted record.  Press OK to confirm deletion of this record.");
    ASSERT_TRUE(d_.answer("OK"));
    EXPECT_TRUE(conflictRows().empty());
    // With the list empty, Correct has nothing to act on.
    EXPECT_FALSE(d_.enabled("&Correct"));

    finishImport();
    ASSERT_TRUE(d_.end());
    EXPECT_EQ(listings(), (std::vector<std::string>{"SC100-1|Old One|Artist|||SC|", "SC100-2|Track Clash|Artist|Rock||SC| 1/05/04",
                                                    "SC300-1|Custom Clash|Artist|Rock||SC| 1/05/04"}));
    // SC300 is a new disc with custom id 3 as corrected, the row's brand 3 and no middle field.
    // SC100 keeps its own values.
    EXPECT_EQ(discs(), (std::vector<std::string>{"SC100=1/SC/1", "SC300=3//3"}));
}

TEST_F(ImportTest, LeftConflictsAreConfirmedAndCancelImportsNothing) {
    addDisc("SC100", "1");
    addListings({{"Old One", "Artist", "SC100", 1, "", "", "", 0, "SC"}});
    writeText(file("in.csv"), row("Clash", "1", 1, "SC100") + row("Fine", "2", 1, "SC200"));
    startImport(file("in.csv"));
    ASSERT_TRUE(d_.in(kImportTitle).press("Import Listings"));
    // Pressing Import Listings with conflicts left asks before going on.
    EXPECT_EQ(message(), "Conflicting Listing Still Exist!\nIf you continue these listing will NOT be Imported.\n\n"
                         "Do you wish to continue?");
    // Answering No leaves the import window open.
    ASSERT_TRUE(d_.answer("No"));
    EXPECT_TRUE(d_.window(kImportTitle));
    ASSERT_TRUE(d_.in(kImportTitle).press("Cancel"));
    EXPECT_FALSE(d_.window(kImportTitle));
    ASSERT_TRUE(d_.end());
    // Cancel in the import window writes nothing, so only "Old One" remains.
    EXPECT_EQ(listings().size(), 1u);
}

TEST_F(ImportTest, AFailureOnTheWayLeavesTheSongBookAsItWas) {
    writeText(file("in.csv"), row("One", "1", 1, "SC100") + row("Two", "1", 2, "SC100") + row("Three", "7", 1, "SC300"));
    startImport(file("in.csv"));
    // Meanwhile another station gives custom disc id 7 to another disc.
    ASSERT_EQ(fixture::execSql(SBDiscsFileName.str(), "INSERT INTO data(UNQDISKID, MAKETYPE, MAKEID, ALTDISKID) "
                                                      "VALUES('SC999', 'SC', 1, '7')"),
              0);
    // The SQL insert has given custom id 7 to SC999 since the analysis, so row 3 now clashes when
    // it is written.
    ASSERT_TRUE(d_.in(kImportTitle).press("Import Listings"));
    // The wait gives the import time to run to the failure.
    d_.wait(20);
    const std::string text = message();
    EXPECT_NE(text.find("The import stopped: Line 3 (SC300-1): its Custom Disc ID 7 is used by another disc."),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("0 listings were added to the SongBook; the other 3 listings were not."), std::string::npos)
        << text;
    ASSERT_TRUE(d_.answer("OK"));
    ASSERT_TRUE(d_.end());
    // Rows 1 and 2 are not in the SongBook either, as the message's "0 listings were added"
    // states. Only the disc inserted by SQL remains.
    EXPECT_TRUE(listings().empty());
    EXPECT_EQ(discs(), std::vector<std::string>{"SC999=7/SC/1"});
}

TEST_F(ImportTest, CancelInTheProgressWindowSaysWhatWasAdded) {
    writeText(file("in.csv"), row("One", "1", 1, "SC100") + row("Two", "1", 2, "SC100"));
    startImport(file("in.csv"));
    ASSERT_TRUE(d_.in(kImportTitle).press("Import Listings"));
    // Before the first step runs.
    ASSERT_TRUE(d_.in("Importing Listings").press("Cancel")) << d_.windows();
    // Cancel came before any step ran, so both listings are counted as not added.
    EXPECT_EQ(message(), "Import cancelled.\n\n0 listings were added to the SongBook; the other 2 listings were not.");
    ASSERT_TRUE(d_.answer("OK"));
    ASSERT_TRUE(d_.end());
    EXPECT_TRUE(listings().empty());
}

TEST_F(ImportTest, ASongBookThatCannotBeWrittenIsReportedWithWhatWasAdded) {
    writeText(file("in.csv"), row("One", "1", 1, "SC100") + row("Two", "1", 2, "SC100"));
    startImport(file("in.csv"));
    {
        // The lock is held for this block only and is released before d_.end(), so the SongBook
        // can be read afterwards.
        fixture::FileLock lock(SongBookFileName.str());
        ASSERT_TRUE(lock.held());
        ASSERT_TRUE(d_.in(kImportTitle).press("Import Listings"));
        // The driver gets longer to settle while the import meets the held lock.
        d_.setSettleTimeout(30000);
        d_.wait(20);
        const std::string text = message();
        EXPECT_NE(text.find("The import stopped: The SongBook could not be locked for writing."), std::string::npos)
            << text;
        EXPECT_NE(text.find("0 listings were added to the SongBook; the other 2 listings were not."), std::string::npos)
            << text;
        ASSERT_TRUE(d_.answer("OK"));
    }
    ASSERT_TRUE(d_.end());
    EXPECT_TRUE(listings().empty());
    // No disc is left behind either, even though both rows bring the new disc SC100.
    EXPECT_TRUE(discs().empty());
}

TEST_F(ImportTest, ARoundTripThroughAnEmptySongBookGivesBackEveryListingAndDisc) {
    // A SongBook of every disc of the demo master database, with custom ids, genres, duets,
    // dates and some accents.
    const DemoCatalogue c = BuildDemoCatalogue();
    rt::runProgram([&] {
        SBD.open();
        // Disc i gets custom id C(100 + i), the first two characters of its disc id as its code,
        // and its brand.
        for (std::size_t i = 0; i < c.discs.size(); ++i)
            fixture::addDiscRecord(c.discs[i].discId, "C" + std::to_string(100 + i), c.discs[i].discId.substr(0, 2),
                                   c.discs[i].brand);
        SBD.close();
    });
    std::vector<Listing> ls;
    int n = 0;
    for (const auto& t : c.tracks) {
        // n counts from 1. Every 7th title gets accents, every 3rd listing the genre Rock, and
        // every 5th and 4th an "X" in two fields. The date is month 1 + n%12, day 1 + n%28 and
        // year 1985 + n%40. Days stay at 28 or less, so each date exists, and the years 1985 to
        // 2024 lie inside 1946 to 2045. For example, n = 7 gives an accented title, 8/8/1992, no
        // genre and no X.
        ++n;
        ls.push_back({n % 7 == 0 ? t.title + " \xC3\xA9t\xC3\xA9" : t.title, t.artist, t.discId,
                      static_cast<std::uint32_t>(t.track), n % 3 == 0 ? "Rock" : "", n % 5 == 0 ? "X" : "",
                      n % 4 == 0 ? "X" : "", rt::date(1 + n % 12, 1 + n % 28, 1985 + n % 40), t.discId.substr(0, 2)});
    }
    addListings(ls);
    const auto listingsBefore = listings();
    const auto discsBefore = discs();
    // The whole SongBook is written to all.csv before the file names are repointed.
    exportAll(file("all.csv"));

    // The file names now lead to new files under the test's folder, so the import starts from an
    // empty SongBook.
    fixture::pointFileNamesAt(dir_.path(), "Empty");
    emptySongBook();
    importAll(file("all.csv"));
    EXPECT_EQ(listings(), listingsBefore);
    // Every disc with its custom id and brand; the manufacturer code is not in the file.
    const auto discsAfter = discs();
    ASSERT_EQ(discsAfter.size(), discsBefore.size());
    // Each disc must come back with only its middle field emptied. For example, "XY1=C100/XY/2"
    // must become "XY1=C100//2": the text up to the first '/' and the text after the last '/' are
    // kept.
    for (std::size_t i = 0; i < discsBefore.size(); ++i) {
        const std::string& b = discsBefore[i];
        const std::size_t slash = b.find('/');
        EXPECT_EQ(discsAfter[i], b.substr(0, slash) + "//" + b.substr(b.rfind('/') + 1));
    }
    // The round trip must have carried more than 100 listings.
    EXPECT_GT(listingsBefore.size(), 100u);
}

}  // namespace
}  // namespace exchange_test
