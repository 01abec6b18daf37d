/*
 * Test file-system helpers. TempFolder wraps a runtime WorkFolder made under
 * rt::temporaryFolder(), and removeLeftoverTempFolders sweeps old ones from there.
 * ScopedConfigHome and ScopedTmpDir set XDG_CONFIG_HOME or TMPDIR in their constructors and
 * restore the previous state in their destructors. Since TMPDIR is the runtime's temporary folder,
 * a live ScopedTmpDir changes where later TempFolders are made.
 */
#include "support/temp_folder.h"

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace fixture {

TempFolder::TempFolder(const std::string& prefix) { work_.make(rt::temporaryFolder(), prefix); }

int removeLeftoverTempFolders(int idleSeconds) {
    const auto now = std::filesystem::file_time_type::clock::now();
    // The predicate returns true to spare a folder: one whose write time cannot be read, or one
    // written less than idleSeconds ago. With the default 3600, a folder last changed ten minutes
    // ago is kept.
    return rt::WorkFolder::removeLeftovers(rt::temporaryFolder(), "cantorelle-test", {}, [&](const std::string& p) {
        std::error_code ec;
        const auto changed = std::filesystem::last_write_time(p, ec);
        return ec || now - changed < std::chrono::seconds(idleSeconds);
    });
}

ScopedConfigHome::ScopedConfigHome() {
    // own_ is declared before path_, so the owned folder exists when path_ takes its path and
    // outlives the environment change.
    own_.emplace();
    path_ = own_->path();
    point();
}

ScopedConfigHome::ScopedConfigHome(std::string folder) : path_(std::move(folder)) {
    point();
}

void ScopedConfigHome::point() {
    // had_ records whether the variable was set at all, so the destructor can unset it rather than
    // set it to an empty value.
    if (const char* v = std::getenv("XDG_CONFIG_HOME")) {
        had_ = true;
        old_ = v;
    }
    ::setenv("XDG_CONFIG_HOME", path_.c_str(), 1);
}

ScopedConfigHome::~ScopedConfigHome() {
    if (had_)
        ::setenv("XDG_CONFIG_HOME", old_.c_str(), 1);
    else
        ::unsetenv("XDG_CONFIG_HOME");
}

void writeText(const std::string& path, const std::string& text) {
    // Binary mode writes the text byte for byte, with no newline translation; an unopenable path
    // writes nothing and is not reported.
    std::ofstream(path, std::ios::binary) << text;
}

std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> namesIn(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    // The error_code overload makes a folder that cannot be opened yield an empty list instead of
    // throwing.
    for (const auto& e : std::filesystem::directory_iterator(folder, ec)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

ScopedTmpDir::ScopedTmpDir(const std::string& folder) {
    // old_ stays empty when TMPDIR was unset, which tells the destructor to unset it rather than
    // restore a value.
    if (const char* v = std::getenv("TMPDIR")) old_ = v;
    ::setenv("TMPDIR", folder.c_str(), 1);
}

ScopedTmpDir::~ScopedTmpDir() {
    if (old_)
        ::setenv("TMPDIR", old_->c_str(), 1);
    else
        ::unsetenv("TMPDIR");
}

}  // namespace fixture
