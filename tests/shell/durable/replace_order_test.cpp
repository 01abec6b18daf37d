// Every writer that puts a file in the place of another (or a new one where there was none):
// the new file is on the disc before it takes its name, and the name is on the disc before the
// writer says it is done. A power cut in between loses neither the old file nor a "saved" one.
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "data/karaoke.h"
#include "exchange/HtmlPageSet.h"
#include "library/DecompressUpdateFile.h"
#include "library/UpdateInstall.h"
#include "library/UpdateList.h"
#include "printing/PrintDesignFile.h"
#include "runtime/files/csv.h"
#include "runtime/files/file_util.h"
#include "runtime/files/folder.h"
#include "runtime/files/ini.h"
#include "runtime/files/line_file.h"
#include "runtime/report/render/render.h"
#include "runtime/report/report.h"
#include "runtime/zip/zip.h"
#include "services/RegistryValue.h"
#include "shell/ConvertOldSongBook.h"
#include "shell/SongBookFileNames.h"
#include "shell/convert/convert_fixture.h"
#include "support/file_op_log.h"

namespace replace_order_test {
namespace {

namespace fs = std::filesystem;
namespace rep = rt::report;
using fixture::readText;
using fixture::writeText;

// Declared ahead of its definition because each Writer holds functions that take the fixture by
// reference.
class ReplaceOrderTest;

// One case of the parameterised test: the files a writer finds, the write itself, and one name the
// file-operation log must show it giving inside the watched folder.
struct Writer {
    // Printed by PrintTo below, so it is the label gtest shows for this case in its output.
    const char* name;
    // Where it writes: "install", "books" or "config" (the program's setup folder).
    const char* folder;
    // Runs before the log starts, so files made here are not checked; an empty function means the
    // folder is used as the fixture leaves it.
    std::function<void(ReplaceOrderTest&)> before;  // what is there before (not watched)
    // The only step that runs while the FileOpLog watches the folder; its ASSERTs end the lambda,
    // and the caller's ASSERT_NO_FATAL_FAILURE ends the test.
    std::function<void(ReplaceOrderTest&)> write;
    // Relative to the watched folder and compared as a whole string against log.named(), so a file
    // in a subfolder is given with that folder, as in "web/index.htm".
    const char* named;  // a name the writer gives, under the folder
};

// gtest looks this overload up to print a Writer parameter; only the name is printed.
void PrintTo(const Writer& w, std::ostream* os) { *os << w.name; }

// Adds folder lookups, access to the driver and the root folder, and helpers that update and
// program cases share, on top of the conversion fixture.
class ReplaceOrderTest : public convert_test::ConvertTest, public ::testing::WithParamInterface<Writer> {
public:
    // Joins a name onto the SongBooks folder with "/", so in("") gives that folder with a trailing
    // slash.
    std::string in(const std::string& name) const { return books_ + "/" + name; }
    std::string installFolder() const { return install_; }
    // The "config" writers are watched in this "cantorelle" subfolder, not in config_ itself.
    std::string configFolder() const { return config_.path() + "/cantorelle"; }
    headless::Driver& driver() { return d_; }
    fixture::TempFolder& root() { return root_; }

    // The update of every master file by itself, downloaded into the work folder.
    std::vector<UpdateFileToInstall> downloadUpdate() {
        // Each entry pairs a master file's name with the name of its .UPD file in the work folder,
        // which is the form InstallUpdate takes.
        std::vector<UpdateFileToInstall> files;
        // Makes the work folder and any missing parents first; if it already exists, nothing
        // changes.
        fs::create_directories(UpdateWorkFolder(install_));
        for (const char* m : kUpdatableMasterFiles) {
            const std::string master = m, stem = master.substr(0, master.find('.'));
            // The update holds the master file's own current contents packed into update blocks,
            // so installing it replaces each master with equal data.
            writeText(UpdateWorkFolder(install_) + "/" + stem + ".UPD", PackUpdateBlocks(readText(install_ + "/" + m)));
            files.push_back({m, stem + ".UPD"});
        }
        return files;
    }

    // Runs `work` as the program, its windows left to run until it has ended.
    void runAsProgram(const std::function<void()>& work) {
        ASSERT_TRUE(d_.start(work)) << d_.error();
        // Gives the program at most 20000 rounds. In each round, any message box that appears
        // counts as a failure and is dismissed so the run can go on; otherwise the driver waits
        // once.
        for (int i = 0; i < 20000 && d_.running(); ++i) {
            if (auto r = d_.request()) {
                ADD_FAILURE() << r->title << ": " << r->text;
                ASSERT_TRUE(d_.dismiss()) << d_.error();
            } else {
                ASSERT_TRUE(d_.wait(1)) << d_.error();
            }
        }
        // If the program is still running after all the rounds, the failure lists its open
        // windows.
        ASSERT_FALSE(d_.running()) << d_.windows();
        d_.end();
    }
};

// A global because convertOld is handed to the driver as a plain function with no arguments; the
// Conversion writer sets it just before starting the driver.
std::string oldListingFile;  // the old SongBook the conversion converts

// Sets the two global SongBook names that ConvertOldSongBook reads, deriving the disc file's name
// from the listing file's, and then runs the conversion.
void convertOld() {
    SongBookFileName = oldListingFile;
    SBDiscsFileName = SongBookDiscFile(oldListingFile);
    ConvertOldSongBook();
}

// The log's name and fault checks stand for the order this test's name states: a sync before the
// rename and a folder sync after it.
TEST_P(ReplaceOrderTest, TheFileIsSyncedBeforeItsRenameAndItsFolderAfter) {
    const Writer& w = GetParam();
    if (w.before) {
        ASSERT_NO_FATAL_FAILURE(w.before(*this));
    }
    // Any folder word other than "install" or "config" falls through to the SongBooks folder.
    const std::string folder = std::string(w.folder) == "install" ? installFolder()
                               : std::string(w.folder) == "config" ? configFolder()
                                                                    : books_;
    std::vector<std::string> named;
    std::string faults, all;
    {
        fixture::FileOpLog log(folder);
        ASSERT_NO_FATAL_FAILURE(w.write(*this));
        named = log.named();
        faults = log.faults();
        all = log.all();
    }
    // The full log text is printed on either failure, so the order of operations can be read.
    EXPECT_NE(std::find(named.begin(), named.end(), w.named), named.end()) << all;
    // An empty fault text is the pass condition; any fault the log reports fails the case.
    EXPECT_EQ(faults, "") << all;
}

INSTANTIATE_TEST_SUITE_P(
    Writers, ReplaceOrderTest,
    ::testing::Values(
        Writer{"SetupFile", "books",
               [](ReplaceOrderTest& t) { writeText(t.in("Songs.psf"), "[Print]\r\nStyle=1\r\n"); },
               [](ReplaceOrderTest& t) {
                   // Changes one existing value and adds one new value in a file that already
                   // exists; putIniValues returns 0 on success.
                   ASSERT_EQ(rt::putIniValues({{"Print", "Style", "3"}, {"Print", "Fonts", "2"}}, t.in("Songs.psf")), 0);
               },
               "Songs.psf"},
        Writer{"PrintDesignFile", "books", {},
               [](ReplaceOrderTest& t) { ASSERT_EQ(WriteDesignFile(PrintSettings{}, t.in("Design.psf")), 0); },
               "Design.psf"},
        Writer{"RegistryValue", "config", {},
               [](ReplaceOrderTest&) {
                   // The value holds non-ASCII letters and an apostrophe. The write lands in
                   // registry.ini under the config folder.
                   WriteRegistryValue("General", "LastSongBook", RegistryProgramPath, "Zoë's Songs");
               },
               "registry.ini"},
        Writer{"CopiedFile", "books",
               [](ReplaceOrderTest& t) {
                   writeText(t.in("Songs.txt"), "Chanson d'été\n");
                   writeText(t.in("Copy.txt"), "old\n");
               },
               [](ReplaceOrderTest& t) { ASSERT_EQ(rt::copyFile(t.in("Songs.txt"), t.in("Copy.txt"), true), 0); },
               "Copy.txt"},
        Writer{"LineFile", "books", [](ReplaceOrderTest& t) { writeText(t.in("page.htm"), "old page"); },
               [](ReplaceOrderTest& t) {
                   rt::LineFile f;
                   // The page already exists from before(), so create here replaces it; close is
                   // checked as well, not only create.
                   ASSERT_EQ(f.create(t.in("page.htm")), 0);
                   f.write("<HTML>Zoë</HTML>");
                   ASSERT_EQ(f.close(), 0);
               },
               "page.htm"},
        Writer{"CsvFile", "books", [](ReplaceOrderTest& t) { writeText(t.in("Songs.csv"), "old\r\n"); },
               [](ReplaceOrderTest& t) {
                   rt::CsvWriter w;
                   ASSERT_EQ(w.create(t.in("Songs.csv")), 0);
                   rt::CsvLine l;
                   l.text("Chanson d'été").number(1);
                   w.write(l);
                   // Nothing is checked until commit, so its result is the outcome of the write.
                   ASSERT_EQ(w.commit(true), 0);
               },
               "Songs.csv"},
        Writer{"WebPages", "books",
               [](ReplaceOrderTest& t) {
                   fs::create_directories(t.in("web"));
                   writeText(t.in("web/A.htm"), "old page");
               },
               [](ReplaceOrderTest& t) {
                   // Each page is a TempFile created for its final name, filled with the 13 bytes
                   // of "<HTML></HTML>" and then moved into the set; commit gives them their names
                   // together.
                   HtmlPageSetWrite set;
                   set.start(t.in("web"));
                   for (const char* name : {"A.htm", "B.htm", "index.htm"}) {
                       rt::TempFile page;
                       ASSERT_EQ(page.create(t.in(std::string("web/") + name)), 0);
                       ASSERT_EQ(rt::writeAll(page.fd(), "<HTML></HTML>", 13), 0);
                       // index.htm goes in through addIndex and the other pages through addPage;
                       // the expected name is the index.
                       if (std::string(name) == "index.htm") {
                           set.addIndex(std::move(page));
                       } else {
                           set.addPage(std::move(page));
                       }
                   }
                   ASSERT_TRUE(set.commit());
               },
               "web/index.htm"},
        Writer{"PdfPrint", "books", [](ReplaceOrderTest& t) { writeText(t.in("Songs.pdf"), "old"); },
               [](ReplaceOrderTest& t) {
                   // A one-row report is laid out into a page queue first, and writePdf then
                   // replaces the existing Songs.pdf from that queue.
                   rep::PageQueue pages;
                   rep::Report report;
                   report.setPages(pages);
                   auto& row = report.detail(270, 115);
                   row.add(rep::Text(125, 94, 3063, 150, "Chanson d'été").withFont(rep::font("Arial", 10)));
                   ASSERT_TRUE(report.print(row));
                   ASSERT_TRUE(report.close());
                   std::string why;
                   ASSERT_TRUE(rep::render::writePdf(pages, t.in("Songs.pdf"), "Songs", why)) << why;
               },
               "Songs.pdf"},
        Writer{"RecordFile", "books", {},
               [](ReplaceOrderTest& t) {
                   // Starts at -1 so the check fails if the lambda never ran.
                   int error = -1;
                   // The error code is read inside runProgram, straight after SBK.create(). The
                   // global name is cleared before leaving, so it does not stay set after the
                   // case.
                   rt::runProgram([&] {
                       SongBookFileName = t.in("New.2bk");
                       SBK.create();
                       error = rt::errorCode();
                       SongBookFileName.clear();
                   });
                   ASSERT_EQ(error, rt::NoError);
               },
               "New.2bk"},
        Writer{"Backup", "books",
               [](ReplaceOrderTest& t) {
                   // The listing and disc files are filled with 100000 and 30000 filler bytes, and
                   // an old backup is there for the zip writer to replace.
                   writeText(t.in("Pop.2bk"), std::string(100000, 'k'));
                   writeText(t.in("Pop.2bd"), std::string(30000, 'd'));
                   writeText(t.in("Pop.bkp"), "old backup");
               },
               [](ReplaceOrderTest& t) {
                   // Each step runs only while rc is still 0, so the first failing code is kept
                   // and the library's last error text is printed with it.
                   int rc = rt::zCreateNewZip(t.in("Pop.bkp"));
                   if (rc == 0) rc = rt::zOrderFile(t.in("Pop.2bk"), "Pop.2bk", 0);
                   if (rc == 0) rc = rt::zOrderFile(t.in("Pop.2bd"), "Pop.2bd", 0);
                   if (rc == 0) rc = rt::zCompressFiles("", "", 3, 0, 0, "", 0);
                   if (rc == 0) rc = rt::zCloseZipFile();
                   ASSERT_EQ(rc, 0) << rt::zGetLastErrorAsText();
               },
               "Pop.bkp"},
        Writer{"Restore", "books",
               [](ReplaceOrderTest& t) {
                   // The archive is built in the root folder, outside the watched SongBooks
                   // folder, so only the extraction's files are in scope.
                   const std::string saved = t.root() / "Pop.bkp";
                   writeText(t.root() / "Pop.2bk", std::string(100000, 'k'));
                   writeText(t.root() / "Pop.2bd", std::string(30000, 'd'));
                   int rc = rt::zCreateNewZip(saved);
                   if (rc == 0) rc = rt::zOrderFile(t.root() / "Pop.2bk", "Pop.2bk", 0);
                   if (rc == 0) rc = rt::zOrderFile(t.root() / "Pop.2bd", "Pop.2bd", 0);
                   if (rc == 0) rc = rt::zCompressFiles("", "", 3, 0, 0, "", 0);
                   if (rc == 0) rc = rt::zCloseZipFile();
                   ASSERT_EQ(rc, 0) << rt::zGetLastErrorAsText();
                   // An older listing file is left in place so the extraction replaces a file
                   // rather than only creating one.
                   writeText(t.in("Pop.2bk"), "old listings");
               },
               [](ReplaceOrderTest& t) {
                   int rc = rt::zOpenZipFile(t.root() / "Pop.bkp");
                   // Extracts every member into the SongBooks folder; in("") supplies the trailing
                   // slash.
                   if (rc == 0) rc = rt::zExtractAll(t.in(""), "", 1, 0, 0, 0, 0);
                   if (rc == 0) rc = rt::zCloseZipFile();
                   ASSERT_EQ(rc, 0) << rt::zGetLastErrorAsText();
               },
               "Pop.2bk"},
        Writer{"DecompressedUpdateFile", "install",
               [](ReplaceOrderTest& t) {
                   // The update file is packed from the current DISCS.TPS, so it decompresses to
                   // the same data.
                   writeText(t.installFolder() + "/DISCS.UPD", PackUpdateBlocks(readText(t.installFolder() + "/DISCS.TPS")));
               },
               [](ReplaceOrderTest& t) {
                   const std::string folder = t.installFolder();
                   int result = -1;
                   ASSERT_NO_FATAL_FAILURE(t.runAsProgram(
                       [&] { result = DecompressUpdateFile(folder + "/DISCS.UPD", folder + "/DISCS.NEW"); }));
                   // This case expects DecompressUpdateFile to return 1, not 0.
                   ASSERT_EQ(result, 1);
               },
               "DISCS.NEW"},
        Writer{"UpdateInstall", "install", {},
               [](ReplaceOrderTest& t) {
                   // The update files are written before the log checks anything in the install
                   // folder, but they are made inside write(), so their writes are logged too.
                   const std::vector<UpdateFileToInstall> files = t.downloadUpdate();
                   const std::string folder = t.installFolder();
                   UpdateInstall done;
                   ASSERT_NO_FATAL_FAILURE(t.runAsProgram([&] {
                       // The master file names are set from the install folder before the install
                       // runs.
                       SetMasterFileNames(folder);
                       done = InstallUpdate(folder, files);
                   }));
                   ASSERT_TRUE(done.ok) << done.problem;
               },
               "MAIN.TPS"},
        Writer{"Conversion", "books",
               [](ReplaceOrderTest& t) {
                   // The old SongBook "Old" has two songs on one disc, ABC1, whose entry is "501".
                   ASSERT_TRUE(fixture::writeOldSongBook(t.in(""), "Old",
                                                         {{"Alpha", "Ada", "ABC1", 1}, {"Bravo", "Bo", "ABC1", 1}},
                                                         {{"ABC1", "501"}}));
               },
               [](ReplaceOrderTest& t) {
                   // Read by convertOld once the driver starts it.
                   oldListingFile = t.in("Old.sbk");
                   headless::Driver& d = t.driver();
                   ASSERT_TRUE(d.start(convertOld)) << d.error();
                   // Waits, for at most 20000 rounds, while the program runs and its "Converting
                   // SongBook" window is open.
                   for (int i = 0; i < 20000 && d.running() && d.window("Converting SongBook"); ++i)
                       ASSERT_TRUE(d.wait(1)) << d.error();
                   // The closing message, once the conversion is done.
                   if (d.request()) {
                       ASSERT_TRUE(d.dismiss()) << d.error();
                   }
                   d.end();
               },
               "Old.2bk"}));

}  // namespace
}  // namespace replace_order_test
