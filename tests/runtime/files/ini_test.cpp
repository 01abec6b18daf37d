/*
 * Checks the INI helpers: reading through getIni and getIniValues, writing through putIni and
 * putIniValues, where a file is placed, and how things that are not regular files are handled. The
 * get and put suites are parameterised by tables of cases. Each case gives a starting content (or
 * none), a section, a key and the expected value or exact file bytes, and caseName turns its
 * description into the test name. Each case runs in its own temporary folder with a redirected
 * config home, writes the starting file, calls the helper, and compares the result.
 */
#include "runtime/files/folder.h"
#include "runtime/files/ini.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include <cctype>

using fixture::namesIn;
using fixture::readText;
using fixture::TempFolder;
using fixture::writeText;

namespace {

// Marks a case whose file is never written.
const char* const kNoFile = nullptr;

// The case's description as a test name.
template <class Case>
std::string caseName(const ::testing::TestParamInfo<Case>& info) {
    std::string name;
    // Replaces each character other than a letter or digit with _, since gtest names must be made
    // of those; for example, "CRLF file" becomes CRLF_file. The cast to unsigned char keeps
    // isalnum defined for bytes above 0x7F.
    for (const char* p = info.param.name; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
}

struct GetCase {
    const char* name;
    const char* content;  // nullptr: no file
    const char* section;
    const char* key;
    const char* deflt;
    const char* expected;
};

// For example, "[ a ]\n  Width =  300  " read with section "a" and key "width" gives "300", so
// blanks around section names, keys and values are trimmed.
const GetCase getCases[] = {
    {"section and key in any case", "[GettingStarted]\nXPosit=10\n", "gettingstarted", "xposit", "0", "10"},
    {"missing key gives the default", "[a]\nx=1\n", "a", "y", "0", "0"},
    {"missing section gives the default", "[a]\nx=1\n", "b", "x", "dflt", "dflt"},
    {"missing file gives the default", kNoFile, "a", "x", "dflt", "dflt"},
    {"default loses trailing blanks", kNoFile, "a", "x", "No   ", "No"},
    {"empty value is not missing", "[a]\nx=\n", "a", "x", "dflt", ""},
    {"value holding '='", "[a]\nurl=http://h/?a=b&c=d\n", "a", "url", "", "http://h/?a=b&c=d"},
    {"blanks around key and value", "[ a ]\n  Width =  300  \n", "a", "width", "", "300"},
    {"quoted value", "[a]\nx=\" padded \"\n", "a", "x", "", " padded "},
    {"CRLF file", "[a]\r\nx=5\r\ny=6\r\n", "a", "x", "", "5"},
    {"key of another section not taken", "[a]\nx=1\n[b]\ny=2\n", "a", "y", "none", "none"},
    {"first of two keys wins", "[a]\nx=1\nx=2\n", "a", "x", "", "1"},
    {"duplicate section searched too", "[a]\nx=1\n[b]\n[A]\nz=3\n", "a", "z", "", "3"},
    {"comment line is not a key", "[a]\n;x=1\nx=2\n", "a", "x", "", "2"},
};

class IniGet : public ::testing::TestWithParam<GetCase> {};

TEST_P(IniGet, Reads) {
    TempFolder tmp;
    fixture::ScopedConfigHome config{tmp / "config"};
    const GetCase& c = GetParam();
    std::string file = tmp / "test.ini";
    if (c.content) writeText(file, c.content);
    EXPECT_EQ(rt::getIni(c.section, c.key, c.deflt, file), c.expected);
    // Read beside other keys in one pass, the same value.
    const std::vector<std::string> several = rt::getIniValues(c.section, {"NoSuchKey", c.key, "x"}, c.deflt, file);
    // There is one result per key asked, in the order asked, so the middle entry belongs to this
    // case's key.
    ASSERT_EQ(several.size(), 3u);
    EXPECT_EQ(several[1], c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, IniGet, ::testing::ValuesIn(getCases), caseName<GetCase>);

struct PutCase {
    const char* name;
    const char* before;  // nullptr: no file
    const char* section;
    const char* key;
    const char* value;
    const char* after;
};

// Holds a comment line and a blank line that every write must keep exactly as they are.
const char* const kSample = "; placement of dialogs\n[A]\nx=1\ny=2\n\n[B]\nx=9\n";

// A write keeps the file's line endings, the spelling of a key already there and any indent before
// it, but drops the blanks around =: "  x = 1" with value 2 becomes "  x=2". A new key goes after
// the section's last key and before a blank line. A new section goes at the end, after a newline
// is added if the file lacked one.
const PutCase putCases[] = {
    {"replace keeps the rest byte for byte", kSample, "A", "x", "5",
     "; placement of dialogs\n[A]\nx=5\ny=2\n\n[B]\nx=9\n"},
    {"trailing blanks removed", kSample, "B", "x", "Yes   ", "; placement of dialogs\n[A]\nx=1\ny=2\n\n[B]\nx=Yes\n"},
    {"any case replaces, keeps the file's spelling", kSample, "a", "Y", "7",
     "; placement of dialogs\n[A]\nx=1\ny=7\n\n[B]\nx=9\n"},
    {"new key at the end of its section", kSample, "A", "z", "3",
     "; placement of dialogs\n[A]\nx=1\ny=2\nz=3\n\n[B]\nx=9\n"},
    {"new key in the last section", kSample, "B", "w", "4", "; placement of dialogs\n[A]\nx=1\ny=2\n\n[B]\nx=9\nw=4\n"},
    {"new section appended", kSample, "C", "k", "v", "; placement of dialogs\n[A]\nx=1\ny=2\n\n[B]\nx=9\n[C]\nk=v\n"},
    {"no final newline", "[A]\nx=1", "A", "y", "2", "[A]\nx=1\ny=2\n"},
    {"no final newline, new section", "[A]\nx=1", "B", "y", "2", "[A]\nx=1\n[B]\ny=2\n"},
    {"CRLF kept", "[A]\r\nx=1\r\n", "A", "y", "2", "[A]\r\nx=1\r\ny=2\r\n"},
    {"CRLF replace", "[A]\r\nx=1\r\n", "A", "x", "2", "[A]\r\nx=2\r\n"},
    {"value holding '='", "[A]\n", "A", "q", "a=b", "[A]\nq=a=b\n"},
    {"missing file created", nullptr, "RenameSongBook", "XPosit", "120", "[RenameSongBook]\nXPosit=120\n"},
    {"empty section header only", "[A]\n", "A", "x", "1", "[A]\nx=1\n"},
    {"indented key keeps its indent", "[A]\n  x = 1\n", "A", "x", "2", "[A]\n  x=2\n"},
    {"key of duplicate section replaced in place", "[A]\nx=1\n[B]\n[a]\nz=3\n", "A", "z", "4",
     "[A]\nx=1\n[B]\n[a]\nz=4\n"},
    {"new key goes to the first of duplicate sections", "[A]\nx=1\n[B]\n[a]\nz=3\n", "A", "n", "5",
     "[A]\nx=1\nn=5\n[B]\n[a]\nz=3\n"},
};

class IniPut : public ::testing::TestWithParam<PutCase> {};

TEST_P(IniPut, Writes) {
    TempFolder tmp;
    fixture::ScopedConfigHome config{tmp / "config"};
    const PutCase& c = GetParam();
    std::string file = tmp / "test.ini";
    if (c.before) writeText(file, c.before);
    rt::putIni(c.section, c.key, c.value, file);
    EXPECT_EQ(readText(file), c.after);
    std::string stored = c.value;
    while (!stored.empty() && stored.back() == ' ') stored.pop_back();
    EXPECT_EQ(rt::getIni(c.section, c.key, "missing", file), stored);
    EXPECT_EQ(namesIn(tmp.path()), std::vector<std::string>{"test.ini"}) << "temporary file left";
}

INSTANTIATE_TEST_SUITE_P(Cases, IniPut, ::testing::ValuesIn(putCases), caseName<PutCase>);

TEST(IniLocation, BareNameLiesInConfigFolderRelativeNameInCurrentFolder) {
    TempFolder tmp;
    fixture::ScopedConfigHome config{tmp / "config"};
    std::string saved = rt::currentFolder();
    rt::setCurrentFolder(tmp.path());
    std::filesystem::create_directory(tmp / "sub");

    // A bare name with no folder part goes to the config folder, not the current folder.
    rt::putIni("gettingstarted", "Maximize", "No", "songbook.ini");
    EXPECT_EQ(readText(tmp / "config/cantorelle/songbook.ini"), "[gettingstarted]\nMaximize=No\n");
    EXPECT_FALSE(std::filesystem::exists(tmp / "songbook.ini"));

    // A name with a folder part is relative to the runtime's current folder.
    rt::putIni("s", "k", "v", "sub/setup.ini");
    EXPECT_EQ(readText(tmp / "sub/setup.ini"), "[s]\nk=v\n");
    // Section and key are matched in any case.
    EXPECT_EQ(rt::getIni("S", "K", "", "sub/setup.ini"), "v");
    // Restored by hand, since this test has no fixture with a TearDown.
    rt::setCurrentFolder(saved);
}

TEST(IniLocation, WritesThroughALinkKeepTheLink) {
    TempFolder tmp;
    fixture::ScopedConfigHome config{tmp / "config"};
    writeText(tmp / "real.ini", "[a]\nx=1\n");
    std::filesystem::create_symlink(tmp / "real.ini", tmp / "link.ini");
    // The write reaches real.ini through the link instead of replacing link.ini with a regular
    // file.
    rt::putIni("a", "x", "2", tmp / "link.ini");
    EXPECT_TRUE(std::filesystem::is_symlink(tmp / "link.ini"));
    EXPECT_EQ(readText(tmp / "real.ini"), "[a]\nx=2\n");
}

}  // namespace

namespace {

// A setup file chosen by the host may be anything: what is no file reads as empty (nothing
// waits on a FIFO or reads a device), and a write does not put one key in place of it.
TEST(Ini, WhatIsNoFileIsNeitherReadNorReplaced) {
    TempFolder dir;
    // A FIFO, which would block a reader until a writer appeared.
    ASSERT_EQ(::mkfifo((dir / "pipe.psf").c_str(), 0600), 0);
    std::filesystem::create_directory(dir / "folder.psf");
    // For a pipe, a device and a folder alike, getIni gives the default and putIniValues reports a
    // nonzero result.
    for (const std::string& path : {dir / "pipe.psf", std::string("/dev/zero"), dir / "folder.psf"}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(rt::getIni("Version", "Version", "none", path), "none");
        EXPECT_NE(rt::putIniValues({{"Version", "Version", "Print Setup"}}, path), 0);
    }
    // putIni gives no result to check here, so the pipe must simply still be a pipe afterwards.
    rt::putIni("Version", "Version", "Print Setup", dir / "pipe.psf");
    EXPECT_TRUE(std::filesystem::is_fifo(dir / "pipe.psf"));
}

}  // namespace
