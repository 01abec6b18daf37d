// The AutoUpdate wizard against a loopback update server, as a host runs it.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "data/demo_catalogue.h"
#include "data/dmake.h"
#include "data/globals.h"
#include "data/karaoke.h"
#include "data/stitle.h"
#include "library/SearchMasterTracks.h"
#include "frontend/headless/driver.h"
#include "library/AutoUpdateWizard.h"
#include "library/DecompressUpdateFile.h"
#include "library/UpdateInstall.h"
#include "runtime/error/error.h"
#include "runtime/thread/thread.h"
#include "services/RegistryValue.h"
#include "support/data_fixture.h"
#include "support/loopback_http_server.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// Drives the AutoUpdate wizard through a headless driver against a loopback HTTP server, then
// checks the installation folder byte for byte. SetUp writes a demo catalogue into the
// installation and a second one, with an extra brand and three tracks, into a new-data folder, and
// records the master files' bytes. publish packs the new-data master files into update files and
// writes the update list beside them on the server. Each test points the registry's update server
// at the loopback address, starts the wizard and answers its messages. It then compares the
// requested paths, master files, ".BAK" copies, the registry's data-file version and the work
// folder. A table of ListCase rows feeds one parameterised test; PeakSize samples the work folder
// from a thread, and SecondProgram forks a second process that runs the wizard at the same time.
const char* const kMasters[] = {"MAIN.TPS", "DMAKE.TPS", "DISCS.TPS", "SARTIST.TPS", "STITLE.TPS"};
// The tail the wizard adds to a message when it refuses or rolls back before any master file is
// changed; tests compare whole messages with it, so its wording must match the wizard's exactly.
constexpr const char* kNothingInstalled =
    "AutoUpdate Error, nothing has been installed: the Main Tunelode data files have not been changed.";

// Reads the whole file in binary mode; a file that cannot be opened yields an empty string, so a
// missing file and an empty one compare the same.
std::string bytesOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Parent folders are created first so a path such as the server's "update/01/..." can be written
// into a fresh folder; an existing file is truncated and overwritten.
void writeBytes(const std::string& path, const std::string& bytes) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// The text before the first dot, "MAIN.TPS" giving "MAIN"; a name with no dot comes back whole,
// because find returns npos and substr then takes everything.
std::string stem(const std::string& file) { return file.substr(0, file.find('.')); }

// The files of a folder and their bytes, sub-folders as names ending in "/".
std::map<std::string, std::string> snapshot(const std::string& folder) {
    std::map<std::string, std::string> out;
    // Only the top level is read, so a work folder inside the installation shows up as one "name/"
    // key with no bytes; two snapshots compare equal only when names and bytes both match.
    for (const auto& e : fs::directory_iterator(folder)) {
        const std::string n = e.path().filename().string();
        out[e.is_directory() ? n + "/" : n] = e.is_directory() ? std::string() : bytesOf(e.path().string());
    }
    return out;
}

// Fields are initialised in declaration order, which config_ (built from root_) and http_ (serving
// server_'s folder) depend on.
class AutoUpdateTest : public ::testing::Test {
public:
    // Each catalogue is written inside rt::runProgram, and the result code is captured by
    // reference so an ASSERT can stop the test when writing fails.
    void SetUp() override {
        install_ = root_ / "install";
        newData_ = root_ / "newdata";
        fs::create_directories(install_);
        fs::create_directories(newData_);
        int rc = -1;
        rt::runProgram([&] { rc = WriteDemoCatalogue(install_); });
        ASSERT_EQ(rc, 0);
        // The new master data: the demo's, with a new brand and three tracks of it.
        rt::runProgram([&] {
            rc = WriteDemoCatalogue(newData_);
            if (rc) return;
            // The record files are pointed at the new-data folder before BRA, KAR and STI are
            // opened, so the brand, tracks and titles below go into the new data and not into the
            // installation.
            SetMasterFileNames(newData_);
            BRA.open();
            // Brand 99 is the brand code the three tracks below are filed under.
            fixture::addBrandRecord(99, "Zephyr Sing-Along");
            BRA.close();
            KAR.open();
            for (int t = 1; t <= 3; ++t)
                fixture::addMasterTrack("ZS0001", "0001", t, 99, "Zephyr Song " + std::to_string(t), "Éloïse Brun");
            KAR.close();
            STI.open();
            for (int t = 1; t <= 3; ++t) {
                STI.clearBuffer();
                STI.TITLE = "Zephyr Song " + std::to_string(t);
                STI.add();
            }
            STI.close();
        });
        ASSERT_EQ(rc, 0);
        // Only after the new data is complete are the file names pointed back at the installation,
        // which the wizard and installedTracks then read.
        fixture::pointFileNamesAt(install_);
        SongBookIsOpen = 0;
        // before_ keeps the bytes in kMasters order; expectMastersAsBefore and the ".BAK" checks
        // index it the same way.
        for (const char* m : kMasters) before_.push_back(bytesOf(install_ + "/" + m));
    }

    // Ends the driver so a wizard still open at the end of a test does not carry over into the
    // next one.
    void TearDown() override { d_.end(); }

    // The update of the new data on the server, its list's first version `version`; `extra`
    // lines are added to the list; `names` are the update files' names (else "MAIN.UPD" ...).
    void publish(long long version, const std::string& extra = {}, bool lowerCase = false,
                 const std::vector<std::string>& names = {}) {
        std::string list;
        for (std::size_t i = 0; i < std::size(kMasters); ++i) {
            const char* m = kMasters[i];
            // Each size column is the packed file's real length, so the list and the served files
            // agree unless a test changes one of them afterwards.
            const std::string packed = PackUpdateBlocks(bytesOf(newData_ + "/" + m), 8000);
            std::string oldName = m, newName = names.empty() ? stem(m) + ".UPD" : names[i];
            if (lowerCase)
                for (std::string* n : {&oldName, &newName})
                    for (char& ch : *n) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
            writeBytes(server_ / ("update/01/" + newName), packed);
            list += "\"UPDATE\",\"" + std::to_string(version) + "\",\"" + oldName + "\",\"" + newName + "\"," +
                    std::to_string(packed.size()) + "\n";
        }
        // The extra lines go after the five regular ones and are not packed or served.
        writeBytes(server_ / "update/01/autoupdate2.inf", list + extra);
    }
    // The list again, with the sizes of the update files the server now holds.
    void relist(long long version) {
        std::string list;
        for (const char* m : kMasters)
            list += "\"UPDATE\",\"" + std::to_string(version) + "\",\"" + m + "\",\"" + stem(m) + ".UPD\"," +
                    std::to_string(fs::file_size(server_ / ("update/01/" + stem(m) + ".UPD"))) + "\n";
        writeBytes(server_ / "update/01/autoupdate2.inf", list);
    }

    // The wizard takes the server address from this registry setting, so every test must call this
    // before starting it.
    void pointAt(const std::string& url) {
        WriteRegistryValue("Settings", "UpdateServer", RegistryProgramPath, url);
    }

    // Starts the wizard and presses Next; downloads then run until something asks.
    void next() {
        // An ASSERT inside this helper only returns from the helper, so the calling test goes on
        // after a failure here.
        ASSERT_TRUE(d_.start(AutoUpdateWizard)) << d_.error();
        ASSERT_TRUE(d_.press("&Next >>")) << d_.error();
        runDownloads();
    }
    void runDownloads() {
        // Returns once the download window has closed or a request is pending, or after 3000 wait
        // steps.
        for (int i = 0; i < 3000 && d_.window("Data File AutoUpdate") && !d_.request(); ++i)
            ASSERT_TRUE(d_.wait(1)) << d_.error();
    }
    std::string message() {
        auto r = d_.request();
        // Empty unless the pending request is a message, so an expected text fails when nothing,
        // or another kind of request, is pending.
        return r && r->kind == rt::RequestKind::Message ? r->text : std::string();
    }
    void expectMastersAsBefore() {
        for (std::size_t i = 0; i < std::size(kMasters); ++i)
            EXPECT_EQ(bytesOf(install_ + "/" + kMasters[i]), before_[i]) << kMasters[i];
    }
    // Reads the installed track file read-only; -1 means opening it failed, which keeps a missing
    // or unreadable file apart from an empty one.
    long long installedTracks() {
        long long n = -1;
        rt::runProgram([&] {
            KAR.open(rt::ReadOnly);
            n = rt::errorCode() == rt::NoError ? KAR.records() : -1;
            KAR.close();
        });
        return n;
    }

    fixture::TempFolder root_;
    fixture::ScopedConfigHome config_{root_ / "config"};
    std::string install_, newData_;
    // The loopback server serves this folder, so files that publish writes here are what the
    // wizard downloads.
    fixture::TempFolder server_{"cantorelle-update-server"};
    fixture::LoopbackHttpServer http_{server_.path()};
    std::vector<std::string> before_;
    headless::Driver d_;
    // The wizard window's title, used to address its controls through d_.in.
    static std::string kTitle() { return "AutoUpdate by Brambury"; }
};

// The expected message shows that a list at version 456 counts as current for the freshly written
// demo installation; the ".BAK" files show that answering No leaves even old copies as they were.
TEST_F(AutoUpdateTest, CurrentDataAskOnlyTheListAndChangeNothing) {
    publish(456);
    // The copies an earlier update kept.
    for (const char* m : kMasters) writeBytes(install_ + "/" + stem(m) + ".BAK", "kept by an earlier update: Zoë");
    const auto before = snapshot(install_);
    pointAt(http_.url());
    next();
    EXPECT_EQ(message(), "Your Data Files are Current.\n\nDo you still wish to continue?") << d_.windows();
    ASSERT_TRUE(d_.answer("&No")) << d_.error();
    // Time for whatever the answer set going: a download would come and an install follow.
    runDownloads();
    // Gives any late request up to 200 more steps to appear before the test checks that none did.
    for (int i = 0; i < 200 && !d_.request(); ++i) ASSERT_TRUE(d_.wait(1)) << d_.error();
    EXPECT_EQ(d_.request(), nullptr) << d_.windows();
    EXPECT_EQ(d_.window("Data File AutoUpdate"), nullptr) << "a download is under way";
    // Only the list was fetched, so declining stopped the wizard before any update file was
    // requested.
    EXPECT_EQ(http_.paths(), std::vector<std::string>{"/update/01/autoupdate2.inf"});
    expectMastersAsBefore();
    EXPECT_TRUE(snapshot(install_) == before) << "the installation changed; .BAK files included";
    EXPECT_NE(d_.window("AutoUpdate by Brambury"), nullptr) << "the wizard stays open";
}

// The first page must keep Back disabled, and pressing it must fail, while Next stays usable.
TEST_F(AutoUpdateTest, TheWelcomePageOffersNoStepBack) {
    ASSERT_TRUE(d_.start(AutoUpdateWizard)) << d_.error();
    const auto back = d_.control("?Back");
    ASSERT_TRUE(back);
    EXPECT_FALSE(back->enabled);
    EXPECT_FALSE(d_.press("<< &Back"));
    EXPECT_TRUE(d_.control("?Next")->enabled);
}

TEST_F(AutoUpdateTest, ADataUpdateKeepsTheOldFilesAndInstallsTheNewOnes) {
    publish(459);
    // The trailing slash must not double up in the requested paths checked below.
    pointAt(http_.url() + "/");
    next();
    ASSERT_NE(d_.window("AutoUpdate Successful"), nullptr) << d_.windows();
    // Update files are fetched in the list's order, one request each.
    EXPECT_EQ(http_.paths(), (std::vector<std::string>{"/update/01/autoupdate2.inf", "/update/01/MAIN.UPD",
                                                        "/update/01/DMAKE.UPD", "/update/01/DISCS.UPD",
                                                        "/update/01/SARTIST.UPD", "/update/01/STITLE.UPD"}));
    // Asked for fresh copies, not a cache's.
    EXPECT_EQ(http_.requests().front().header("Cache-Control"), "no-cache");
    // Each old master file must survive as its ".BAK" copy, and each installed file must equal the
    // new data exactly.
    for (std::size_t i = 0; i < std::size(kMasters); ++i) {
        EXPECT_EQ(bytesOf(install_ + "/" + stem(kMasters[i]) + ".BAK"), before_[i]) << kMasters[i];
        EXPECT_EQ(bytesOf(install_ + "/" + kMasters[i]), bytesOf(newData_ + "/" + kMasters[i])) << kMasters[i];
    }
    EXPECT_EQ(ReadRegistryValue("Version", "DataFile", "", RegistryProgramPath), "459");
    // The list went into the update's work folder, and went with it.
    EXPECT_FALSE(fs::exists(install_ + "/autoupdate.lst"));
    EXPECT_FALSE(fs::exists(UpdateWorkFolder(install_)));
    ASSERT_TRUE(d_.press("Finished")) << d_.error();
    // Pressing Finished on the success page closes the wizard.
    EXPECT_FALSE(d_.running()) << d_.windows();
    // The installed track file must be readable and hold 459 records once the new data is in.
    EXPECT_EQ(installedTracks(), 459);
}

// The server sends MAIN.UPD one byte short of its length; declining the retry must leave the
// masters untouched and create no ".BAK".
TEST_F(AutoUpdateTest, AFileOneByteShortAsksToRetryAndNoLeavesEverything) {
    publish(459);
    http_.fault("/update/01/MAIN.UPD", fixture::HttpFault::OneByteShort);
    pointAt(http_.url());
    next();
    // The short transfer may be reported as an aborted connection first.
    if (message().rfind("Auto Update Error: ", 0) == 0) {
        ASSERT_TRUE(d_.answer("OK")) << d_.error();
    }
    EXPECT_EQ(message(), "AutoUpdate has experienced an error accessing\nthe necessary Update Files.\n\nDo you wish to "
                         "Retry?")
        << d_.windows();
    ASSERT_TRUE(d_.answer("&No")) << d_.error();
    expectMastersAsBefore();
    for (const char* m : kMasters) EXPECT_FALSE(fs::exists(install_ + "/" + stem(m) + ".BAK")) << m;
}

TEST_F(AutoUpdateTest, AListThatIsNotThereOrAServerThatIsDownIsSaidSo) {
    struct Case {
        bool down;
        const char* text;
    } cases[] = {{false, "Auto Update Error: File not found on server"}, {true, "Auto Update Error: Cannot connect"}};
    // The cases share one fixture and run in order: the missing list comes first, because the
    // second case stops the server for good.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        if (c.down) http_.stop();
        else http_.fault("/update/01/autoupdate2.inf", fixture::HttpFault::NotFound);
        pointAt(http_.url());
        next();
        // The reason, and the file it happened to.
        EXPECT_EQ(message(), c.text + std::string("\n") + http_.url("/update/01/autoupdate2.inf")) << d_.windows();
        ASSERT_TRUE(d_.answer("OK")) << d_.error();
        EXPECT_NE(message().find("Do you wish to Retry?"), std::string::npos) << d_.windows();
        ASSERT_TRUE(d_.answer("&No")) << d_.error();
        // Declining the retry on the list itself ends the wizard, unlike a failed update file,
        // after which the table's cases expect the wizard to stay open.
        EXPECT_FALSE(d_.running()) << "declining the list's retry closes the wizard";
        expectMastersAsBefore();
    }
}

// A damaged DISCS.UPD must be refused during decompression and leave no change behind: masters,
// registry version and work folder.
TEST_F(AutoUpdateTest, ACorruptBlockPutsTheOriginalsBack) {
    publish(459);
    // A damaged byte in the middle of the third file's first block.
    std::string discs = bytesOf(server_ / "update/01/DISCS.UPD");
    discs[60] = static_cast<char>(discs[60] ^ 0x55);
    writeBytes(server_ / "update/01/DISCS.UPD", discs);
    pointAt(http_.url());
    next();
    // One message: the real file, the reason, and that nothing was touched.
    EXPECT_EQ(message(), "Error uncompressing " + UpdateWorkFolder(install_) + "/DISCS.UPD:\nInput Data Corrupted\n\n" +
                             kNothingInstalled)
        << d_.windows();
    ASSERT_TRUE(d_.answer("OK")) << d_.error();
    EXPECT_EQ(d_.request(), nullptr) << d_.windows();
    EXPECT_EQ(d_.window("AutoUpdate Successful"), nullptr);
    expectMastersAsBefore();
    // The default "none" comes back only when no version has been written, which shows the
    // registry was never touched.
    EXPECT_EQ(ReadRegistryValue("Version", "DataFile", "none", RegistryProgramPath), "none");
    EXPECT_FALSE(fs::exists(UpdateWorkFolder(install_))) << "the downloads stayed behind";
}

TEST_F(AutoUpdateTest, AnUnsafeNameRefusesTheWholeList) {
    // Each bad name goes in as a sixth line on top of a valid list; the whole list must be refused
    // before any update file is downloaded.
    for (const char* bad : {"../../evil.UPD", "sub/MAIN.UPD", "MAIN.TPS", "A-NAME-FAR-TOO-LONG-FOR-IT.UPD"}) {
        SCOPED_TRACE(bad);
        publish(459, std::string("\"UPDATE\",\"459\",\"MAIN.TPS\",\"") + bad + "\",10\n");
        // Earlier iterations' requests are cleared so the path check below sees only this run.
        http_.clearRequests();
        pointAt(http_.url());
        next();
        EXPECT_NE(message().find("Nothing has been downloaded or changed."), std::string::npos) << d_.windows();
        ASSERT_TRUE(d_.answer("OK")) << d_.error();
        EXPECT_EQ(http_.paths(), std::vector<std::string>{"/update/01/autoupdate2.inf"});
        expectMastersAsBefore();
        // The driver is ended between names so next() starts a fresh wizard.
        ASSERT_TRUE(d_.end());
    }
}

// One update list of the table: how the server and the installation are set up, what the
// wizard then asks (each message's start, or with a leading "*" a part of it, "{url}" and
// "{work}" standing for the server's address and the update's work folder; and the answer
// given: a button, or "<default>" for Enter; "<cancel>" presses Cancel while the list comes
// in), and whether the installation ends wholly updated or byte for byte as it was. Files of
// the installation other than the master files and their ".BAK" never change.
struct ListCase {
    const char* name;
    // Runs before the installation's snapshot is taken, setting up the server and any installation
    // files the case needs.
    std::function<void(AutoUpdateTest&)> serve;
    // Pairs of expected message and answer, handled strictly in order.
    std::vector<std::pair<std::string, std::string>> asks;
    // True when the installation must end with the new masters and their ".BAK" copies; false when
    // it must end byte for byte as before.
    bool updated;
    // The driver must still be running at the end exactly when updated or this flag is true.
    bool wizardStaysOpen;
    std::uintmax_t workBound = 0;  // the most the work folder may hold at any moment (0: any)
};

// The bytes under a folder now (0 when it is not there).
std::uintmax_t bytesUnder(const std::string& folder) {
    std::uintmax_t n = 0;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code sizeError;
        if (it->is_regular_file(sizeError)) n += std::max<std::uintmax_t>(0, it->file_size(sizeError));
    }
    return n;
}

// The most a folder held while the object lived, looked at every millisecond or so.
class PeakSize {
public:
    // The thread starts here, while the object is still being built; because watcher_ is the last
    // field, folder_, stop_ and peak_ are already initialised when it first runs.
    explicit PeakSize(std::string folder) : folder_(std::move(folder)), watcher_([this] {
        while (!stop_) {
            peak_ = std::max<std::uintmax_t>(peak_, bytesUnder(folder_));
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
    }) {}
    ~PeakSize() { stop(); }
    // Sets the flag, joins the thread and returns the peak; the joinable check lets both an
    // explicit stop and the destructor call it.
    std::uintmax_t stop() {
        stop_ = true;
        if (watcher_.joinable()) watcher_.join();
        return peak_;
    }

private:
    std::string folder_;
    std::atomic<bool> stop_{false};
    std::atomic<std::uintmax_t> peak_{0};
    std::thread watcher_;
};

// An update file of zeros: `blocks` blocks of 119 bytes that each expand to the largest
// block, 63,000 bytes.
std::string zeroBomb(int blocks) {
    const std::string one = PackUpdateBlocks(std::string(kUpdateBlockExpanded, '\0'), kUpdateBlockExpanded);
    std::string more = one;
    more[34] = 'X';
    std::string out;
    for (int i = 1; i < blocks; ++i) out += more;
    return out + one;
}

// Builds one list line from its parts, taking the version as given, so "2.7.1" is possible.
// listLine("459", "MAIN.TPS", "MAIN2.UPD", 10) gives "UPDATE","459","MAIN.TPS","MAIN2.UPD",10 with
// the quotes and a newline.
std::string listLine(const std::string& version, const std::string& oldFile, const std::string& newFile,
                     std::size_t size) {
    return "\"UPDATE\",\"" + version + "\",\"" + oldFile + "\",\"" + newFile + "\"," + std::to_string(size) + "\n";
}

// Combines the fixture with a ListCase parameter, so each table row gets a fresh installation and
// server.
class UpdateListTable : public AutoUpdateTest, public ::testing::WithParamInterface<ListCase> {};

// The start of the retry question, compared as a message prefix.
constexpr const char* kRetry = "AutoUpdate has experienced an error accessing";
constexpr const char* kListPath = "/update/01/autoupdate2.inf";

const ListCase kListCases[] = {
    {"AMasterFileNamedTwice",
     [](AutoUpdateTest& t) {
         // A sixth line that names MAIN.TPS again, with a different update file.
         t.publish(459, listLine("459", "MAIN.TPS", "MAIN2.UPD", 10));
     },
     {{"The update list replaces MAIN.TPS twice", "OK"}}, false, true},
    {"OneUpdateFileForTwoMasterFiles",
     [](AutoUpdateTest& t) {
         t.publish(459);
         // The whole list is replaced by two lines whose update file names differ only in case;
         // the expected message shows that such names count as the same file.
         fixture::writeText(t.server_ / "update/01/autoupdate2.inf",
                            listLine("459", "MAIN.TPS", "MAIN.UPD", 10) + listLine("459", "DISCS.TPS", "main.upd", 10));
     },
     {{"The update list names the update file main.upd twice", "OK"}}, false, true},
    {"TheGenresAsTheTarget",
     [](AutoUpdateTest& t) { t.publish(459, listLine("459", "GENRE.TPS", "GENRE.UPD", 10)); },
     {{"The update list would replace a file that is not a Main Tunelode data file: GENRE.TPS", "OK"}}, false, true},
    {"TheBrandCodesAsTheTarget",
     [](AutoUpdateTest& t) { t.publish(459, listLine("459", "MAKEID.TPS", "MAKEID.UPD", 10)); },
     {{"The update list would replace a file that is not a Main Tunelode data file: MAKEID.TPS", "OK"}}, false,
     true},
    {"TheGenresAsTheUpdateFile",
     [](AutoUpdateTest& t) {
         t.publish(459);
         // The list's only line would download its update file under the name of an installed
         // file.
         fixture::writeText(t.server_ / "update/01/autoupdate2.inf", listLine("459", "MAIN.TPS", "GENRE.TPS", 10));
     },
     {{"The update list would download over an installed file: GENRE.TPS", "OK"}}, false, true},
    {"LowerCaseNames", [](AutoUpdateTest& t) { t.publish(459, {}, true); }, {}, true, false},
    {"AListCutOff",
     [](AutoUpdateTest& t) {
         t.publish(459);
         // The connection closes partway through the list, and declining the retry ends the
         // wizard.
         t.http_.fault(kListPath, fixture::HttpFault::CloseMidBody);
     },
     {{"Auto Update Error: Connection Aborted", "OK"}, {kRetry, "&No"}}, false, false},
    {"CancelDuringTheList",
     [](AutoUpdateTest& t) {
         t.publish(459);
         // The list never finishes, so the case can press Cancel while it is still coming in.
         t.http_.fault(kListPath, fixture::HttpFault::Stall);
     },
     {{"<cancel>", ""}, {"The update list was cancelled before it came in whole.", "OK"}}, false, true},
    {"AnEndlessList",
     [](AutoUpdateTest& t) {
         t.publish(459);
         // The list keeps coming past any sensible length and must be cut off as too large.
         t.http_.fault(kListPath, fixture::HttpFault::Endless);
     },
     {{"Auto Update Error: File larger than expected", "OK"}, {kRetry, "&No"}}, false, false},
    {"AnUpdateFileLongerThanTheListSays",
     [](AutoUpdateTest& t) {
         t.publish(459);
         // DISCS.UPD keeps coming past the size the list gives for it.
         t.http_.fault("/update/01/DISCS.UPD", fixture::HttpFault::Endless);
     },
     {{"Auto Update Error: File larger than expected", "OK"}, {kRetry, "&No"}}, false, true},
    {"AnUpdateFileOfAnotherLayout",
     [](AutoUpdateTest& t) {
         // The genre file replaces the new STITLE.TPS before packing, so STITLE.UPD holds a valid
         // record file of the wrong layout.
         fs::copy_file(t.install_ + "/GENRE.TPS", t.newData_ + "/STITLE.TPS", fs::copy_options::overwrite_existing);
         t.publish(459);
     },
     {{"Error uncompressing {work}/STITLE.UPD:\nIt does not hold a STITLE.TPS of this program: its record layout",
       "OK"}},
     false, true},
    {"AnUpdateFileThatIsNoRecordFile",
     [](AutoUpdateTest& t) {
         // DMAKE.UPD will then hold plain text rather than a record file.
         writeBytes(t.newData_ + "/DMAKE.TPS", "Brambury brand list, not a record file: Zoë, Ñandú, Øresund");
         t.publish(459);
     },
     {{"Error uncompressing {work}/DMAKE.UPD:\nIt does not hold a DMAKE.TPS of this program: it is no record file.",
       "OK"}},
     false, true},
    {"AListNamingTheHostsFiles",
     [](AutoUpdateTest& t) {
         // The host's notes, a SongBook pair, a print design and a logo beside the program.
         const std::vector<std::string> names = {"notes.txt", "Friday.2bk", "Friday.2bd", "Show.psf", "logo.jpg"};
         // The host's own files are written into the installation, and their names are used as
         // update file names; they must come through unchanged, which shows downloads never land
         // in the installation folder.
         for (const std::string& n : names) writeBytes(t.install_ + "/" + n, "the host's " + n + ": Zoë's show");
         t.publish(459, {}, false, names);
     },
     {}, true, false},
    {"AZlibBombAsTheMainFile",
     [](AutoUpdateTest& t) {
         t.publish(459);
         writeBytes(t.server_ / "update/01/MAIN.UPD", zeroBomb(3000));  // 357 KB that expand to 189 MB
         // The size column is rewritten to match the bomb, so the list's size check alone does not
         // refuse the file; the work-folder bound of 8 MiB (8,388,608 bytes) is far below the 189
         // MB it would expand to.
         t.relist(459);
     },
     {{"Error uncompressing {work}/MAIN.UPD:\nIt does not hold a MAIN.TPS of this program: it is no record file.\n\n" +
           std::string(kNothingInstalled),
       "OK"}},
     false, true, 8u << 20},
    {"AnUpdateFileNameWithABlank",
     [](AutoUpdateTest& t) {
         // An update file name containing a blank must download and install like any other.
         t.publish(459, {}, false, {"MAIN 2026.UPD", "DMAKE.UPD", "DISCS.UPD", "SARTIST.UPD", "STITLE.UPD"});
     },
     {}, true, false},
    {"TheSameFailureTwiceIsNotRetriedByEnter",
     [](AutoUpdateTest& t) {
         t.publish(459);
         // The first Enter on the retry question retries, as the repeated message shows; after the
         // same failure comes again, Enter must not retry a second time.
         t.http_.fault("/update/01/DISCS.UPD", fixture::HttpFault::NotFound);
     },
     {{"Auto Update Error: File not found on server\n{url}/update/01/DISCS.UPD", "OK"},
      {kRetry, "<default>"},
      {"Auto Update Error: File not found on server\n{url}/update/01/DISCS.UPD", "OK"},
      {kRetry, "<default>"}},
     false, true},
    {"ARevisionOnlyList",
     [](AutoUpdateTest& t) {
         t.publish(459);
         // The list names only a program file, with a dotted version, so it offers a program
         // revision and holds no data files.
         fixture::writeText(t.server_ / "update/01/autoupdate2.inf",
                            listLine("2.7.1", "CANTORELLE.EXE", "CANTO271.PGM", 10));
     },
     {{"A New Program Revision Exists!", "OK"}, {"This update holds no Main Tunelode data files.", "OK"}}, false,
     true},
};

// Lets gtest print a parameter by its name instead of by its bytes.
void PrintTo(const ListCase& c, std::ostream* os) { *os << c.name; }

// A master search window left open across an update reads the new master files.
TEST_F(AutoUpdateTest, AnOpenMasterSearchWindowReadsTheNewFilesAfterAnUpdate) {
    publish(459);
    pointAt(http_.url());
    // The wizard runs on its own rt thread while the search window runs on the driver's program
    // thread, so both are open at once.
    ASSERT_TRUE(d_.start([] {
        rt::startThread(AutoUpdateWizard);
        SearchMasterTracks();
    })) << d_.error();
    auto search = [&](const std::string& text) {
        auto in = d_.in("Search Main Tunelode");
        ASSERT_TRUE(in.type("?SearchField", text)) << d_.error();
        ASSERT_TRUE(in.press("&Search")) << d_.error();
    };
    auto titles = [&] {
        std::vector<std::string> out;
        if (auto c = d_.control("Search Main Tunelode", "?TitleList"))
            for (const auto& r : c->rows) out.push_back(r.cells.at(0).text);
        return out;
    };
    // Before the update, the new tracks must not be found.
    search("zephyr song");
    EXPECT_TRUE(titles().empty()) << d_.windows();

    ASSERT_TRUE(d_.in(kTitle()).press("&Next >>")) << d_.error();
    runDownloads();
    ASSERT_NE(d_.window("AutoUpdate Successful"), nullptr) << d_.windows();
    ASSERT_TRUE(d_.in("AutoUpdate Successful").press("Finished")) << d_.error();

    search("zephyr song");
    // No pending request means the search raised no error about reading a closed file.
    EXPECT_EQ(d_.request(), nullptr) << "the search window reads no closed file: " << d_.windows();
    EXPECT_EQ(titles(), (std::vector<std::string>{"Zephyr Song 1", "Zephyr Song 2", "Zephyr Song 3"}));
    const auto discs = d_.control("Search Main Tunelode", "?TitleDiscList");
    ASSERT_TRUE(discs);
    ASSERT_FALSE(discs->rows.empty());
    // The singer shown for the first track must be the one the new data gave it.
    EXPECT_EQ(discs->rows[0].cells.at(1).text, "Éloïse Brun");
}

// What an earlier run left in its work folder (a cut-off download) goes with the next run; a
// file in the installation folder is the host's whatever its name, even one named like an
// update file of the list.
TEST_F(AutoUpdateTest, LeftoversOfAnEarlierRunAreRemovedAndNothingElse) {
    publish(459);
    // A MAIN.UPD in the installation folder belongs to the host, even though it has an update
    // file's name, and must survive the update.
    writeBytes(install_ + "/MAIN.UPD", "the host's own MAIN.UPD");
    writeBytes(install_ + "/Notes for the show.txt", "Bring the blue microphone");
    // A half-written file in the work folder stands for an earlier run that was cut off.
    writeBytes(UpdateWorkFolder(install_) + "/DMAKE.UPD", "half a downl");
    pointAt(http_.url());
    next();
    // The interruption is reported first, and only the message's opening is compared.
    EXPECT_EQ(message().substr(0, 50), "An AutoUpdate of the Main Tunelode was interrupted") << d_.windows();
    ASSERT_TRUE(d_.answer("OK")) << d_.error();
    runDownloads();
    ASSERT_NE(d_.window("AutoUpdate Successful"), nullptr) << d_.windows();
    EXPECT_EQ(bytesOf(install_ + "/MAIN.UPD"), "the host's own MAIN.UPD");
    EXPECT_FALSE(fs::exists(UpdateWorkFolder(install_)));
    EXPECT_EQ(bytesOf(install_ + "/Notes for the show.txt"), "Bring the blue microphone");
}

// A file the server does not have leaves no empty update file behind, and nothing installed.
TEST_F(AutoUpdateTest, AnUpdateFileNotOnTheServerLeavesNoFileBehind) {
    publish(459);
    http_.fault("/update/01/SARTIST.UPD", fixture::HttpFault::NotFound);
    const auto before = snapshot(install_);
    pointAt(http_.url());
    next();
    EXPECT_EQ(message(), "Auto Update Error: File not found on server\n" + http_.url("/update/01/SARTIST.UPD"))
        << d_.windows();
    ASSERT_TRUE(d_.answer("OK")) << d_.error();
    EXPECT_NE(message().find("Do you wish to Retry?"), std::string::npos) << d_.windows();
    ASSERT_TRUE(d_.answer("&No")) << d_.error();
    auto after = snapshot(install_);
    // Prints how many files more the installation holds than before.
    EXPECT_TRUE(after == before) << "left behind: " << after.size() - before.size() << " files";
    expectMastersAsBefore();
}

// Another program on the same installation: forked before this one starts (only the test's
// thread lives on in it), it waits for go() and then runs its body; said() is what it reported.
class SecondProgram {
public:
    // Forks in the constructor, before the driver starts, so the child holds only the test's
    // thread. If a pipe cannot be made, no child is forked, and go and said then do nothing and
    // return nothing.
    explicit SecondProgram(const std::function<std::string()>& body) {
        if (::pipe(go_) != 0 || ::pipe(out_) != 0) return;
        pid_ = ::fork();
        // The child closes the pipe ends it does not use and blocks until go writes a byte. If the
        // parent closes its end first, the read returns 0 and the body still runs.
        if (pid_ == 0) {
            ::close(go_[1]);
            ::close(out_[0]);
            char c;
            // Reads interrupted by a signal are repeated, so the child does not start early.
            while (::read(go_[0], &c, 1) < 0 && errno == EINTR) {
            }
            const std::string said = body();
            // Writes in a loop because a pipe write may take only part of the text; an error other
            // than an interrupt gives up.
            for (std::size_t at = 0; at < said.size();) {
                const ssize_t n = ::write(out_[1], said.data() + at, said.size() - at);
                if (n <= 0 && errno != EINTR) break;
                if (n > 0) at += static_cast<std::size_t>(n);
            }
            ::_exit(0);
        }
        ::close(go_[0]);
        ::close(out_[1]);
    }
    // Kills a child whose report was never read, then reaps it through said.
    ~SecondProgram() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            said();
        }
    }
    // Writes the single byte the child waits for; the negation and void cast discard the unused
    // result.
    void go() { (void)!::write(go_[1], "g", 1); }
    std::string said() {
        std::string out;
        char buf[4096];
        // Reads until end of file, which comes once the child has exited, because the parent
        // closed its own write end in the constructor.
        for (ssize_t n; (n = ::read(out_[0], buf, sizeof buf)) != 0;) {
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) break;
            out.append(buf, static_cast<std::size_t>(n));
        }
        int status = 0;
        if (pid_ > 0) ::waitpid(pid_, &status, 0);
        // Cleared after reaping so a second call, or the destructor, does not wait on the child
        // again.
        pid_ = -1;
        return out;
    }

private:
    int go_[2] = {-1, -1}, out_[2] = {-1, -1};
    pid_t pid_ = -1;
};

// The wizard run as a host runs it: Next, every message answered with Enter, Finished at the
// end. What it was asked, one message after the other.
std::string hostRunsTheWizard(headless::Driver& d) {
    std::string said;
    if (!d.start(AutoUpdateWizard) || !d.press("&Next >>")) return "could not start: " + d.error();
    for (int asked = 0; asked < 10 && d.running(); ++asked) {
        for (int i = 0; i < 3000 && d.window("Data File AutoUpdate") && !d.request(); ++i) d.wait(1);
        if (const auto r = d.request()) {
            said += r->text + "\n--\n";
            for (std::size_t i = 0; i < r->values.size(); ++i)
                if (r->values[i] == r->defaultValue) d.answer(r->buttons[i]);
        } else if (d.window("AutoUpdate Successful")) {
            said += "AutoUpdate Successful\n--\n";
            d.in("AutoUpdate Successful").press("Finished");
        } else {
            // Neither a message nor the success page means the wizard has nothing more to show.
            break;
        }
    }
    d.end();
    return said;
}

// A second program that starts an update while the first one's list is still coming in is
// told so and changes nothing; the first installs the whole update, from its own list.
TEST_F(AutoUpdateTest, TwoWizardsOnOneInstallationNeverInstallHalfAnUpdate) {
    publish(459);
    // The list arrives slowly, so the second program can start while it is still coming in.
    http_.fault("/update/01/autoupdate2.inf", fixture::HttpFault::SlowLines);
    pointAt(http_.url());
    SecondProgram second([this] { return hostRunsTheWizard(d_); });

    ASSERT_TRUE(d_.start(AutoUpdateWizard)) << d_.error();
    ASSERT_TRUE(d_.press("&Next >>")) << d_.error();
    // A line or two of the list is in.
    for (int i = 0; i < 3000 && d_.text("?BYTESRECEIVEDSTRING").rfind("0 of", 0) == 0; ++i)
        ASSERT_TRUE(d_.wait(1)) << d_.error();
    ASSERT_NE(d_.window("Data File AutoUpdate"), nullptr) << d_.windows();
    // Only now does the second program start its wizard, while the first is still downloading.
    second.go();
    runDownloads();
    ASSERT_NE(d_.window("AutoUpdate Successful"), nullptr) << d_.windows();
    const std::string said = second.said();

    EXPECT_NE(said.find("Another Cantorelle is updating the Main Tunelode in " + install_ + " right now."),
              std::string::npos)
        << said;
    // The second program must not reach the success page.
    EXPECT_EQ(said.find("Successful"), std::string::npos) << said;
    for (std::size_t i = 0; i < std::size(kMasters); ++i) {
        EXPECT_EQ(bytesOf(install_ + "/" + kMasters[i]), bytesOf(newData_ + "/" + kMasters[i])) << kMasters[i];
        EXPECT_EQ(bytesOf(install_ + "/" + stem(kMasters[i]) + ".BAK"), before_[i]) << kMasters[i];
    }
    // A single list request shows the second program gave up before asking the server for
    // anything.
    EXPECT_EQ(http_.paths(), (std::vector<std::string>{"/update/01/autoupdate2.inf", "/update/01/MAIN.UPD",
                                                        "/update/01/DMAKE.UPD", "/update/01/DISCS.UPD",
                                                        "/update/01/SARTIST.UPD", "/update/01/STITLE.UPD"}))
        << "the second program fetched something";
    EXPECT_FALSE(fs::exists(install_ + "/autoupdate.lst"));
    ASSERT_TRUE(d_.press("Finished")) << d_.error();
    EXPECT_EQ(installedTracks(), 459);
    EXPECT_FALSE(fs::exists(UpdateWorkFolder(install_)));
}

TEST_P(UpdateListTable, InstallsWhollyOrNotAtAllAndNeverSaysSuccessAfterAFailure) {
    const ListCase& c = GetParam();
    c.serve(*this);
    const auto before = snapshot(install_);
    pointAt(http_.url());
    // Sampling starts before the wizard so no write into the work folder is missed.
    PeakSize work(UpdateWorkFolder(install_));
    ASSERT_TRUE(d_.start(AutoUpdateWizard)) << d_.error();
    ASSERT_TRUE(d_.press("&Next >>")) << d_.error();
    std::vector<std::string> seen;
    for (const auto& [text, answer] : c.asks) {
        SCOPED_TRACE(text);
        if (text == "<cancel>") {
            // The list comes in part by part; Cancel while it does.
            for (int i = 0; i < 500 && d_.text("?BYTESRECEIVEDSTRING").rfind("0 of", 0) == 0; ++i)
                ASSERT_TRUE(d_.wait(1)) << d_.error();
            ASSERT_NE(d_.window("Data File AutoUpdate"), nullptr) << d_.windows();
            ASSERT_TRUE(d_.press("&Cancel")) << d_.error();
            continue;
        }
        runDownloads();
        seen.push_back(message());
        std::string want = text;
        for (const auto& [mark, value] : {std::pair<std::string, std::string>{"{url}", http_.url()},
                                          std::pair<std::string, std::string>{"{work}", UpdateWorkFolder(install_)}})
            for (std::size_t at; (at = want.find(mark)) != std::string::npos;) want.replace(at, mark.size(), value);
        if (want.starts_with("*")) {
            EXPECT_NE(seen.back().find(want.substr(1)), std::string::npos) << d_.windows();
        } else {
            // A prefix comparison, so a message shorter than the expected text fails.
            EXPECT_EQ(seen.back().substr(0, want.size()), want) << d_.windows();
        }
        if (answer == "<default>") {
            const auto r = d_.request();
            ASSERT_TRUE(r) << d_.windows();
            std::string button;
            for (std::size_t i = 0; i < r->values.size(); ++i)
                if (r->values[i] == r->defaultValue) button = r->buttons[i];
            ASSERT_TRUE(d_.answer(button)) << d_.error();
        } else {
            ASSERT_TRUE(d_.answer(answer)) << d_.error();
        }
    }
    runDownloads();
    // Any request beyond the listed ones fails the case.
    EXPECT_EQ(d_.request(), nullptr) << "asked more: " << d_.windows();
    for (const std::string& m : seen) {
        EXPECT_EQ(m.find("successfully"), std::string::npos) << m;
        // Refused lists change nothing, so no message may claim that files were restored.
        EXPECT_EQ(m.find("restored"), std::string::npos) << "nothing was touched: " << m;
    }
    EXPECT_EQ(d_.running(), c.updated || c.wizardStaysOpen) << d_.windows();
    const std::uintmax_t peak = work.stop();
    if (c.workBound) {
        EXPECT_LE(peak, c.workBound) << "written before the file was refused";
    }

    auto after = snapshot(install_);
    EXPECT_EQ(after.count("autoupdate.lst"), 0u) << "the list was left in the installation folder";
    // A work folder left inside the installation would appear as the key "autoupdate-work/".
    EXPECT_EQ(after.count("autoupdate-work/"), 0u) << "work files were left";
    if (!c.updated) {
        EXPECT_EQ(d_.window("AutoUpdate Successful"), nullptr);
        EXPECT_TRUE(after == before) << "the installation changed";
        EXPECT_EQ(ReadRegistryValue("Version", "DataFile", "none", RegistryProgramPath), "none");
        return;
    }
    ASSERT_NE(d_.window("AutoUpdate Successful"), nullptr) << d_.windows();
    for (std::size_t i = 0; i < std::size(kMasters); ++i) {
        // Reading a missing name through operator[] gives an empty string, so a missing master
        // file or ".BAK" fails the check instead of throwing.
        EXPECT_EQ(after[kMasters[i]], bytesOf(newData_ + "/" + kMasters[i])) << kMasters[i];
        EXPECT_EQ(after[stem(kMasters[i]) + ".BAK"], before_[i]) << kMasters[i];
        after.erase(kMasters[i]);
        after.erase(stem(kMasters[i]) + ".BAK");
    }
    auto rest = before;
    for (const char* m : kMasters) rest.erase(m);
    // Apart from the masters and their copies, the installation must be exactly as before.
    EXPECT_TRUE(after == rest) << "files other than the master files changed or were added";
    EXPECT_EQ(ReadRegistryValue("Version", "DataFile", "", RegistryProgramPath), "459");
}

// Instances are named after ListCase::name, so each name must be unique and made only of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Lists, UpdateListTable, ::testing::ValuesIn(kListCases),
                         [](const ::testing::TestParamInfo<ListCase>& i) { return std::string(i.param.name); });

}  // namespace
