/*
 * Tests the headless script runner in two ways: in the test process, where splitWords and
 * runScript run against a SongList procedure registered for the suite, and through the built
 * cantorelle-script tool, started as a separate process with its own config folder. ScriptToolTest
 * finds the tool next to the running test binary and skips when it is absent. installDemo uses the
 * built installer to write the demo installation that the ProgramMain scenarios need. Each
 * scenario feeds a script on standard input, through run (a shell pipe) or runLimited (fork and
 * exec under a file-size limit), then checks the exit status, the printed windows and the files
 * the program wrote.
 */
#include "frontend/headless/script.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "frontend/headless/procedures.h"
#include "runtime/thread/thread.h"
#include "song_list.h"
#include "support/data_fixture.h"
#include "data/demo_catalogue.h"
#include "data/dmake.h"
#include "data/globals.h"
#include "data/karaoke.h"
#include "services/RegistryValue.h"
#include "support/loopback_http_server.h"
#include "support/old_songbooks.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// Each case is a line and the words it must split into. Blanks and tabs separate words, and double
// quotes group a word, which may be empty. Inside quotes a backslash escapes a quote or a
// backslash; outside quotes it is kept, as in C:\music. An empty line gives no words.
TEST(SplitWords, BlanksAndQuotes) {
    struct Case {
        const char* line;
        std::vector<std::string> words;
    };
    const Case cases[] = {
        {"press OK", {"press", "OK"}},
        {"  type   Title\t\"Dancing Quill\"  ", {"type", "Title", "Dancing Quill"}},
        {"answer \"&Entire Disc\"", {"answer", "&Entire Disc"}},
        {"type Title \"\"", {"type", "Title", ""}},
        {"expect \"say \\\"hi\\\" \\\\ bye\"", {"expect", "say \"hi\" \\ bye"}},
        {"type Path C:\\music", {"type", "Path", "C:\\music"}},
        {"menu \"&File\" &Open", {"menu", "&File", "&Open"}},
        {"", {}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> words;
        std::string error;
        ASSERT_TRUE(headless::splitWords(c.line, words, error)) << c.line;
        EXPECT_EQ(words, c.words) << c.line;
    }
    // A quote that is never closed is the one failing input: splitWords returns false and must
    // also fill in the error text.
    std::vector<std::string> words;
    std::string error;
    EXPECT_FALSE(headless::splitWords("type Title \"open", words, error));
    EXPECT_FALSE(error.empty());
}

class ScriptTest : public ::testing::Test {
protected:
    // Registered once for the whole suite, so that `start SongList` finds the procedure in every
    // case of StatusAndOutput.
    static void SetUpTestSuite() { headless::registerProcedure("SongList", SongList); }
};

// Table-driven. Each case gives a script, the status runScript must return, text that must appear
// in its output and text that must not. A notShown entry proves that a later line never ran:
// "expect failed" after an error, or "error" after quit.
TEST_F(ScriptTest, StatusAndOutput) {
    struct Case {
        const char* name;
        const char* script;
        int status;
        std::vector<const char*> shown;      // in the output
        std::vector<const char*> notShown;
    };
    const Case cases[] = {
        {"a run that holds", R"(# comments and blank lines are skipped

start SongList
expect "Song List"
type Title Quill
press &Find
expect "Found 1"
expect-not Waterlily
)", headless::kScriptOk, {}, {"window"}},
        {"ampersands need not be written", "start SongList\nexpect \"Show all\"\nexpect Find\n",
         headless::kScriptOk, {}, {}},
        {"windows prints", "start SongList\nwindows\n", headless::kScriptOk,
         {"window \"Song List\" frame", "  status: Ready\n"}, {}},
        {"expect that fails prints the windows", "start SongList\nexpect Bramblewood\npress Find\n",
         headless::kScriptExpectFailed, {"expect failed (line 2: expect Bramblewood)", "window \"Song List\""}, {}},
        {"expect-not that fails", "start SongList\nexpect-not Waterlily\n", headless::kScriptExpectFailed,
         {"\"Waterlily\" is shown"}, {}},
        {"a failed action stops with 2", "start SongList\npress Nope\nexpect Never\n", headless::kScriptError,
         {"error (line 2: press Nope)", "has no button or menu item \"Nope\"", "window \"Song List\""},
         {"expect failed"}},
        {"greyed", "start SongList\npress Save\n", headless::kScriptError, {"is greyed"}, {}},
        {"unknown command", "start SongList\nfrobnicate\n", headless::kScriptError,
         {"unknown command frobnicate"}, {}},
        {"unclosed quote", "start SongList\ntype Title \"Quill\n", headless::kScriptError,
         {"a quote is not closed"}, {}},
        {"unknown procedure", "start Nowhere\n", headless::kScriptError, {"no procedure Nowhere", "SongList"}, {}},
        {"wrong arguments", "start SongList\nselect\n", headless::kScriptError, {"usage: select [LIST] ROW"}, {}},
        {"not a number", "start SongList\nwait soon\n", headless::kScriptError, {"not a number: soon"}, {}},
        {"quit stops reading", "start SongList\nquit\npress Nope\n", headless::kScriptOk, {}, {"error"}},
        {"message box answered", R"(start SongList
press "Delete Listing"
expect "message \"Delete\""
expect "Entire Disc"
answer "Entire Disc"
expect "status: Delete: 2"
expect-not "message"
)", headless::kScriptOk, {}, {}},
        {"list, pop-up and timer", R"(start SongList
select 2
expect "> 2: Dancing Quill"
key - RightClick 3
popup Remove
expect "Popup 3"
wait 100
expect "Ticks: 1"
post 0x401
expect "User event 0x401"
)", headless::kScriptOk, {}, {}},
        {"dialogs and windows by title", R"(start SongList
menu &File &Open...
dialog /music/a.sbk
expect "Opened /music/a.sbk"
menu File Open...
dialog cancel
expect "Open cancelled"
press Edit...
in "Song List" press Find
)", headless::kScriptError, {"is blocked"}, {}},
        {"echo", "start SongList\nsettle\n", headless::kScriptOk, {"> start SongList\n> settle\n"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::istringstream in(c.script);
        std::ostringstream out;
        headless::ScriptOptions options;
        // Echo is turned on only for the case named "echo". That case expects each script line
        // printed back with a "> " prefix.
        options.echo = std::string(c.name) == "echo";
        // The whole output goes into the failure message, so a wrong status shows what the script
        // printed.
        EXPECT_EQ(headless::runScript(in, out, options), c.status) << out.str();
        for (const char* s : c.shown) EXPECT_NE(out.str().find(s), std::string::npos) << s << "\n" << out.str();
        for (const char* s : c.notShown) EXPECT_EQ(out.str().find(s), std::string::npos) << s << "\n" << out.str();
        // Whatever happened, the script leaves no program behind.
        EXPECT_FALSE(rt::programRunning());
    }
}

// The built tool, run as a person runs it. Skipped when it has not been built.
class ScriptToolTest : public ::testing::Test {
protected:
    // The running test binary is found through /proc/self/exe, and the tool sits in src under that
    // binary's grandparent folder. For example, build/tests/script_test gives
    // build/src/cantorelle-script.
    void SetUp() override {
        fs::path self = fs::read_symlink("/proc/self/exe");
        tool_ = self.parent_path().parent_path() / "src" / "cantorelle-script";
        // GTEST_SKIP in SetUp skips the test body, so every ScriptToolTest reports skipped rather
        // than failed on a build without the tool.
        if (!fs::exists(tool_)) GTEST_SKIP() << "cantorelle-script is not built at " << tool_;
        dir_ = tmp_.path();
        // This folder is passed as XDG_CONFIG_HOME on every tool run, so settings the tool or the
        // test write stay inside the temporary folder.
        fs::create_directories(dir_ / "config");
    }
    // Runs the tool on a script; returns its exit status.
    int run(const std::string& args, const std::string& script, std::string& output) {
        // The script goes to a file that the shell redirects into the tool's standard input. The
        // tool first changes into cwd_ when that is set, and 2>&1 brings error output into the
        // captured text.
        fs::path file = dir_ / "script.txt";
        std::ofstream(file) << script;
        std::string cmd = (cwd_.empty() ? std::string() : "cd '" + cwd_.string() + "' && ") + "XDG_CONFIG_HOME='" +
                          (dir_ / "config").string() + "' '" + tool_.string() + "' " + args + " < '" + file.string() +
                          "' 2>&1";
        FILE* p = ::popen(cmd.c_str(), "r");
        if (!p) return -1;
        char buf[4096];
        output.clear();
        while (std::size_t n = std::fread(buf, 1, sizeof buf, p)) output.append(buf, n);
        int st = ::pclose(p);
        // pclose gives a wait status. A normal exit is decoded into its exit code, and an end by a
        // signal is reported as -1.
        return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    }
    // The same with a file-size limit of `limit` bytes, started as a shell starts it (the
    // signal for a file past the limit at its default): its exit status, or 128 + the signal
    // that ended it.
    int runLimited(const std::string& script, long long limit, std::string& output) {
        const fs::path file = dir_ / "script.txt";
        std::ofstream(file) << script;
        int out[2];
        // The child writes both its standard output and its error output into the write end of
        // this pipe.
        if (::pipe(out) != 0) return -1;
        const pid_t pid = ::fork();
        if (pid < 0) return -1;
        if (pid == 0) {
            const int in = ::open(file.c_str(), O_RDONLY);
            // The distinct exit codes 120, 121 and 122 mark which setup step failed in the child,
            // and they lie outside the tool's own statuses 0 to 2.
            if (in < 0 || ::dup2(in, 0) < 0 || ::dup2(out[1], 1) < 0 || ::dup2(out[1], 2) < 0) _exit(120);
            ::close(out[0]);
            // Set to the default so that writing past the limit would kill the child with SIGXFSZ.
            // A default disposition carries across exec, so the tool starts with it.
            std::signal(SIGXFSZ, SIG_DFL);
            struct rlimit rl {};
            ::getrlimit(RLIMIT_FSIZE, &rl);
            rl.rlim_cur = static_cast<rlim_t>(limit);
            if (::setrlimit(RLIMIT_FSIZE, &rl) != 0) _exit(121);
            ::setenv("XDG_CONFIG_HOME", (dir_ / "config").c_str(), 1);
            ::execl(tool_.c_str(), tool_.c_str(), static_cast<char*>(nullptr));
            _exit(122);
        }
        ::close(out[1]);
        char buf[4096];
        output.clear();
        for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;) output.append(buf, static_cast<std::size_t>(n));
        ::close(out[0]);
        int st = 0;
        ::waitpid(pid, &st, 0);
        // Mirrors a shell: a child killed by SIGXFSZ reports 128 + SIGXFSZ, which the test below
        // compares against.
        return WIFEXITED(st) ? WEXITSTATUS(st) : WIFSIGNALED(st) ? 128 + WTERMSIG(st) : -1;
    }
    // A demo installation in dir_/inst, written by the built installer; false when it is not built.
    bool installDemo() {
        // The installer is looked for in the same build folder as the script tool.
        const fs::path installer = tool_.parent_path() / "cantorelle-install";
        if (!fs::exists(installer)) return false;
        const std::string install = "XDG_CONFIG_HOME='" + (dir_ / "config").string() + "' '" + installer.string() +
                                    "' '" + (dir_ / "inst").string() + "' > /dev/null 2>&1";
        // EXPECT rather than ASSERT: a failed install is recorded, but the function still returns
        // true and the test goes on.
        EXPECT_EQ(std::system(install.c_str()), 0);
        return true;
    }
    fixture::TempFolder tmp_{"cantorelle-script-test"};
    fs::path tool_, dir_;
    // The tool starts in the test's own folder unless a test sets this, as
    // TheDemoKeepsItsSongBooksInItsOwnFolder does.
    fs::path cwd_;  // where the tool starts ("": the test's own folder)
};

// Under a file-size limit the program says which file it cannot write, as on a full disc;
// the limit's signal does not end it.
TEST_F(ScriptToolTest, AFileSizeLimitGivesTheProgramsMessageNotASignal) {
    // The 2048-byte limit makes creating Big.2bk go past it. The test wants the program's own
    // "Unable to create" message and status 0, because the script still ran to its end.
    if (!installDemo()) GTEST_SKIP() << "cantorelle-install is not built";
    const std::string books = (dir_ / "books").string();
    fs::create_directories(books);
    std::string out;
    const int status = runLimited("start ProgramMain\npress Start\npress \"&Change Folder\"\ndialog \"" + books +
                                      "\"\npress \"&New SongBook\"\ntype ?GLO:SHORTSONGBOOKNAME Big\npress OK\nwindows\n",
                                  2048, out);
    // Checked before the status itself, so an end by the signal gets its own clearer message.
    EXPECT_NE(status, 128 + SIGXFSZ) << "ended by the file-size signal\n" << out;
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("Unable to create " + books + "/Big.2bk"), std::string::npos) << out;
}

TEST_F(ScriptToolTest, ExitStatuses) {
    struct Case {
        const char* args;
        const char* script;
        int status;
        const char* shown;
    };
    // The statuses are 0 for a script that holds, 1 for a failed expect and 2 for an error or a
    // bad option. In the second case, shown is empty; find("") returns 0, so that check always
    // passes.
    const Case cases[] = {
        {"--help", "", 0, "expect-not TEXT"},
        {"", "# nothing started\nexpect-not Anything\n", 0, ""},
        {"-", "expect Anything\n", 1, "expect failed"},
        {"", "start Nowhere\n", 2, "ProgramMain"},  // the program's procedures are known
        {"--bogus", "", 2, "unknown option --bogus"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.args) + " / " + c.script);
        std::string out;
        EXPECT_EQ(run(c.args, c.script, out), c.status) << out;
        EXPECT_NE(out.find(c.shown), std::string::npos) << out;
    }
}

}  // namespace

namespace {

TEST_F(ScriptToolTest, ProgramMainOnADemoInstallationShowsTheFrameAndQuickStart) {
    if (!installDemo()) GTEST_SKIP() << "cantorelle-install is not built";

    std::string out;
    // The expected text is the frame's title. The `windows` line prints the menus and buttons
    // checked just below.
    EXPECT_EQ(run("", "start ProgramMain\nwindows\nexpect \"Cantorelle V2 SongBook Maker PLUS 2.6.2232C\"\n", out), 0)
        << out;
    for (const char* shown : {"menu \"&File\"", "item \"&Open\"", "item \"&AutoUpdate Wizard\"", "menu \"&Help\"",
                              "button ?Start \"Start\"", "SongBook File Explorer", "Perform Main Tunelode AutoUpdate"})
        EXPECT_NE(out.find(shown), std::string::npos) << shown << "\n" << out;

    // The second run reuses out; run clears it first, so only this run's output is searched.
    EXPECT_EQ(run("", "start ProgramMain\nexpect \"No Such Window Text\"\n", out), 1) << out;
    EXPECT_NE(out.find("expect failed"), std::string::npos) << out;
}

}  // namespace

namespace {

// A new host starts the demo from the folder they unpacked the program in: the explorer starts
// in the demo's own SongBook folder, and the first SongBook lands there, not where the program
// was started.
TEST_F(ScriptToolTest, TheDemoKeepsItsSongBooksInItsOwnFolder) {
    if (!installDemo()) GTEST_SKIP() << "cantorelle-install is not built";
    cwd_ = dir_ / "checkout";
    fs::create_directories(cwd_);
    // The installer writes this SongBooks folder. The explorer is expected to open in it, and the
    // new SongBook is expected to land there.
    const fs::path books = dir_ / "inst" / "SongBooks";
    ASSERT_TRUE(fs::is_directory(books));
    std::string out;
    EXPECT_EQ(run("", "start ProgramMain\npress Start\nexpect \"" + books.string() +
                          "\"\npress \"&New SongBook\"\ntype ?GLO:SHORTSONGBOOKNAME Friday\npress OK\n"
                          "press \"OK, let's proceed....\"\nexpect \"Total Song Tracks: 0\"\n",
                  out),
              0)
        << out;
    EXPECT_TRUE(fs::exists(books / "Friday.2bk")) << out;
    EXPECT_TRUE(fs::exists(books / "Friday.2bd")) << out;
    EXPECT_TRUE(fs::is_empty(cwd_)) << "the program wrote into the folder it was started from";
}

}  // namespace

namespace {

// A host brings a SongBook of the earlier version: opened from the explorer, converted, shown.
TEST_F(ScriptToolTest, AnOldSongBookIsConvertedWhenOpened) {
    if (!installDemo()) GTEST_SKIP() << "cantorelle-install is not built";
    fs::create_directories(dir_ / "books");
    // An earlier-version SongBook with three listings and one disc record, written straight into
    // the books folder.
    ASSERT_TRUE(fixture::writeOldSongBook((dir_ / "books").string(), "Old Gigs",
                                          {{"Atlas", "Éloïse Brun", "CV0105", 2},
                                           {"Theory of Rain", "Ada Quill", "CV0105", 3},
                                           {"Loose One", "Bo Lindqvist", "17", 0}},
                                          {{"CV0105", "501", 2}}));
    std::string out;
    // Row 1 of the explorer's list is selected and opened. Yes is answered to the conversion
    // prompt, and wait 10 gives the conversion time before the listing count is checked.
    EXPECT_EQ(run("", "start ProgramMain\npress Start\npress \"&Change Folder\"\ndialog \"" + (dir_ / "books").string() +
                          "\"\nselect ?LIST 1\npress \"&Open Selected SongBook\"\nexpect \"File Conversion Necessary\"\n"
                          "answer &Yes\nwait 10\nexpect \"Total Song Tracks: 3\"\nexpect \"Theory of Rain\"\n",
                  out),
              0)
        << out;
    // After conversion both Old Gigs.2bk and Old Gigs.sxk are in the books folder.
    EXPECT_TRUE(fs::exists(dir_ / "books" / "Old Gigs.2bk"));
    EXPECT_TRUE(fs::exists(dir_ / "books" / "Old Gigs.sxk"));
}

}  // namespace

namespace {

// A host's own disc with two tracks, then a multi-listing edit over the disc.
TEST_F(ScriptToolTest, AnOwnDiscWithTwoTracksAndAMultiListingEdit) {
    if (!installDemo()) GTEST_SKIP() << "cantorelle-install is not built";
    fs::create_directories(dir_ / "books");
    // A custom disc 701 is added with two tracks: Yes after the first asks for another track, and
    // No after the second stops. A right-click on row 1 then opens the multi-listing edit for disc
    // 701, which tags all its listings as Duet.
    const std::string script =
        "start ProgramMain\npress Start\npress \"&Change Folder\"\ndialog \"" + (dir_ / "books").string() +
        "\"\npress \"&New SongBook\"\ntype ?GLO:SHORTSONGBOOKNAME Mine\npress OK\npress \"OK, let's proceed....\"\n"
        "menu &SongBook \"Add &Track(s)\"\npress ?AddDisc\n"
        "check \"Select this option if this is a Custom, One-of-a-Kind Disc\"\ntype ?SBD:ALTDISKID 701\npress Ok\n"
        "type ?SBK:TITLE \"First Light\"\ntype ?SBK:ARTIST \"Ada Quill\"\npress \"Add Track\"\nanswer &Yes\n"
        "type ?SBK:TITLE \"Second Wind\"\ntype ?SBK:ARTIST \"Bo Lindqvist\"\npress \"Add Track\"\nanswer &No\n"
        "expect \"Total Song Tracks: 2\"\n"
        "key - RightClick 1\npopup \"Perform Multi-Listing Edit on Disc ID: 701\"\n"
        "check \"Tag ALL Listings Matching the Above Criteria as Duet\"\npress \"Perform Multi-Listing Edit\"\n"
        "answer &Yes\nwait 5\nwindows\n";
    std::string out;
    EXPECT_EQ(run("", script, out), 0) << out;
    // The query joins track number, title and DUET for each row, so "X" on both rows shows the
    // edit reached both tracks of the disc.
    EXPECT_EQ(fixture::queryColumn((dir_ / "books" / "Mine.2bk").string(),
                                   "SELECT DISKTRACKNO || TITLE || DUET FROM data ORDER BY DISKTRACKNO"),
              (std::vector<std::string>{"1First LightX", "2Second WindX"}));
}

}  // namespace

namespace {

// A host updates the master database from an update server: the update is packed from a changed
// demo database by the update tool, served, and installed from Quick Start.
TEST_F(ScriptToolTest, AnUpdateBuiltWithThePackerIsInstalledFromQuickStart) {
    if (!installDemo()) GTEST_SKIP() << "cantorelle-install is not built";
    const fs::path packer = tool_.parent_path() / "cantorelle-pack-update";
    if (!fs::exists(packer)) GTEST_SKIP() << "cantorelle-pack-update is not built";
    // The changed database: the demo's with a new brand.
    const std::string changed = (dir_ / "changed").string();
    fs::create_directories(changed);
    int rc = -1;
    // The catalogue work runs inside rt::runProgram so the program's data files can be opened. A
    // nonzero rc from WriteDemoCatalogue skips the edits, and the ASSERT below stops the test.
    rt::runProgram([&] {
        rc = WriteDemoCatalogue(changed);
        if (rc) return;
        // The master file names point at the changed folder before BRA and KAR are opened, so the
        // new brand 99 and its track ZS0001 are written into that copy.
        SetMasterFileNames(changed);
        BRA.open();
        fixture::addBrandRecord(99, "Zephyr Sing-Along");
        BRA.close();
        KAR.open();
        fixture::addMasterTrack("ZS0001", "0001", 1, 99, "Zephyr Song", "Éloïse Brun");
        KAR.close();
    });
    ASSERT_EQ(rc, 0);
    const std::string site = (dir_ / "site").string();
    // The packer turns the changed catalogue folder into the update site folder that the loopback
    // server serves.
    ASSERT_EQ(std::system(("'" + packer.string() + "' '" + changed + "' '" + site + "' > /dev/null 2>&1").c_str()), 0);
    fixture::LoopbackHttpServer server(site);
    {
        // Inside its own block, so the UpdateServer setting goes into the config folder the tool
        // will read, and the scope closes before the tool runs.
        fixture::ScopedConfigHome config((dir_ / "config").string());
        WriteRegistryValue("Settings", "UpdateServer", RegistryProgramPath, server.url());
    }
    fs::create_directories(dir_ / "books");
    std::string out;
    // wait 300 gives the update time to finish. A new SongBook's Add Disc(s) list then shows
    // Zephyr Sing-Along, which only the installed update can supply.
    EXPECT_EQ(run("", "start ProgramMain\npress AutoUpdate\npress \"&Next >>\"\nwait 300\n"
                      "expect \"AutoUpdate has completed successfully!\"\npress Finished\n"
                      "press Start\npress \"&Change Folder\"\ndialog \"" + (dir_ / "books").string() +
                      "\"\npress \"&New SongBook\"\ntype ?GLO:SHORTSONGBOOKNAME Gigs\npress OK\n"
                      "press \"OK, let's proceed....\"\nmenu &SongBook \"&Add Disc(s)\"\n"
                      "expect \"Zephyr Sing-Along\"\n",
                  out),
              0)
        << out;
    // The server must have recorded exactly six request paths during the run.
    EXPECT_EQ(server.paths().size(), 6u);
}

}  // namespace
