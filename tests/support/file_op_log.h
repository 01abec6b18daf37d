#pragma once
// The calls that decide whether a replaced file survives a power cut, as the program made them:
//
//     fixture::FileOpLog log(dir.path());   // from now on, under dir
//     writeTheFile();
//     EXPECT_EQ(log.faults(), "") << log.all();
//
// A test program that uses the log has its own fsync, fdatasync, rename, renameat, renameat2,
// link and linkat over the C library's (whoever calls them: the program's code, SQLite, the
// standard library); they note each call that succeeded while a log lives, then do what the C
// library does.
#include <string>
#include <vector>

namespace fixture {

class FileOpLog {
public:
    explicit FileOpLog(const std::string& root);
    ~FileOpLog();
    FileOpLog(const FileOpLog&) = delete;
    FileOpLog& operator=(const FileOpLog&) = delete;

    // What breaks the order, one line each, "" when nothing does. Of the names under root that
    // a rename or link gave and that are still there: one given to a file that was not under
    // root when the log began (one the writer wrote) before that file was synced; one whose
    // folder was not synced after it was given.
    std::string faults() const;
    // The names given under root (the targets of renames and links), in order.
    std::vector<std::string> named() const;
    // Every call noted, one line each, for a failure's message.
    std::string all() const;
};

}  // namespace fixture
