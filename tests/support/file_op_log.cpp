#include "support/file_op_log.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <set>
#include <sstream>
#include <utility>

namespace {

using Inode = std::pair<dev_t, ino_t>;

enum class Op { Sync, Rename, Link };

struct Call {
    Op op;
    Inode inode{};         // the file synced, or the one renamed or linked
    bool regular = false;  // that file is a plain file
    std::string from, to;  // paths (a sync: the file's path)
    Inode folder{};        // the target's folder
};

struct State {
    std::mutex mu;
    bool on = false;
    std::string root;            // with a trailing slash
    std::set<Inode> before;      // the plain files under root when the log began
    std::vector<Call> calls;
};

State& state() {
    static State* s = new State;  // outlives every static that might sync or rename
    return *s;
}

std::string fdPath(int fd) {
    char buf[PATH_MAX];
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t n = ::readlink(link.c_str(), buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
}

// `path` made absolute against the folder `dirfd` stands for, without "." and "..".
std::string absoluteAt(int dirfd, const char* path) {
    std::string p = path ? path : "";
    if (p.empty() || p[0] != '/') {
        std::string base;
        if (dirfd == AT_FDCWD) {
            char buf[PATH_MAX];
            base = ::getcwd(buf, sizeof buf) ? buf : "";
        } else {
            base = fdPath(dirfd);
        }
        p = base + "/" + p;
    }
    return std::filesystem::path(p).lexically_normal().string();
}

bool under(const State& s, const std::string& path) { return path.compare(0, s.root.size(), s.root) == 0; }

Inode inodeOf(const struct stat& st) { return {st.st_dev, st.st_ino}; }

void noteSync(int fd) {
    State& s = state();
    std::lock_guard lock(s.mu);
    if (!s.on) return;
    struct stat st {};
    if (::fstat(fd, &st) != 0) return;
    s.calls.push_back({Op::Sync, inodeOf(st), S_ISREG(st.st_mode), fdPath(fd), {}, {}});
}

// What a rename or link is about to move, taken before the call: lstat of the source.
struct Moving {
    bool known = false;
    struct stat st {};
};

Moving beforeMove(int dirfd, const char* from) {
    Moving m;
    const State& s = state();
    if (!s.on) return m;  // read without the lock: a stale answer only skips or adds one lstat
    m.known = ::fstatat(dirfd, from, &m.st, AT_SYMLINK_NOFOLLOW) == 0;
    return m;
}

void noteMove(Op op, const Moving& m, int fromDir, const char* from, int toDir, const char* to) {
    State& s = state();
    std::lock_guard lock(s.mu);
    if (!s.on || !m.known) return;
    Call c{op, inodeOf(m.st), S_ISREG(m.st.st_mode), absoluteAt(fromDir, from), absoluteAt(toDir, to), {}};
    if (!under(s, c.to) && !under(s, c.from)) return;
    struct stat folder {};
    if (::stat(std::filesystem::path(c.to).parent_path().c_str(), &folder) == 0) c.folder = inodeOf(folder);
    s.calls.push_back(std::move(c));
}

template <class F>
F real(const char* name) {
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

// The C library's calls, noted on their way through (with the C library's exception
// specifications: the names and links never throw, the syncs are cancellation points).
extern "C" {

int fsync(int fd) {
    static const auto next = real<int (*)(int)>("fsync");
    const int rc = next(fd);
    if (rc == 0) noteSync(fd);
    return rc;
}

int fdatasync(int fd) {
    static const auto next = real<int (*)(int)>("fdatasync");
    const int rc = next(fd);
    if (rc == 0) noteSync(fd);
    return rc;
}

int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned int flags) noexcept {
    static const auto next = real<int (*)(int, const char*, int, const char*, unsigned int)>("renameat2");
    const Moving m = beforeMove(fromDir, from);
    const int rc = next(fromDir, from, toDir, to, flags);
    if (rc == 0) noteMove(Op::Rename, m, fromDir, from, toDir, to);
    return rc;
}

int renameat(int fromDir, const char* from, int toDir, const char* to) noexcept {
    static const auto next = real<int (*)(int, const char*, int, const char*)>("renameat");
    const Moving m = beforeMove(fromDir, from);
    const int rc = next(fromDir, from, toDir, to);
    if (rc == 0) noteMove(Op::Rename, m, fromDir, from, toDir, to);
    return rc;
}

int rename(const char* from, const char* to) noexcept {
    static const auto next = real<int (*)(const char*, const char*)>("rename");
    const Moving m = beforeMove(AT_FDCWD, from);
    const int rc = next(from, to);
    if (rc == 0) noteMove(Op::Rename, m, AT_FDCWD, from, AT_FDCWD, to);
    return rc;
}

int linkat(int fromDir, const char* from, int toDir, const char* to, int flags) noexcept {
    static const auto next = real<int (*)(int, const char*, int, const char*, int)>("linkat");
    const Moving m = beforeMove(fromDir, from);
    const int rc = next(fromDir, from, toDir, to, flags);
    if (rc == 0) noteMove(Op::Link, m, fromDir, from, toDir, to);
    return rc;
}

int link(const char* from, const char* to) noexcept {
    static const auto next = real<int (*)(const char*, const char*)>("link");
    const Moving m = beforeMove(AT_FDCWD, from);
    const int rc = next(from, to);
    if (rc == 0) noteMove(Op::Link, m, AT_FDCWD, from, AT_FDCWD, to);
    return rc;
}

}  // extern "C"

namespace fixture {

FileOpLog::FileOpLog(const std::string& root) {
    State& s = state();
    std::set<Inode> before;
    std::error_code ec;
    const std::string top = std::filesystem::weakly_canonical(root, ec).string();
    for (auto it = std::filesystem::recursive_directory_iterator(top, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        struct stat st {};
        if (::lstat(it->path().c_str(), &st) == 0 && S_ISREG(st.st_mode)) before.insert(inodeOf(st));
    }
    std::lock_guard lock(s.mu);
    s.root = top + "/";
    s.before = std::move(before);
    s.calls.clear();
    s.on = true;
}

FileOpLog::~FileOpLog() {
    State& s = state();
    std::lock_guard lock(s.mu);
    s.on = false;
    s.calls.clear();
}

std::string FileOpLog::faults() const {
    State& s = state();
    std::lock_guard lock(s.mu);
    std::string out;
    for (std::size_t i = 0; i < s.calls.size(); ++i) {
        const Call& c = s.calls[i];
        if (c.op == Op::Sync || !under(s, c.to)) continue;
        // Only a name that stays must be on the disc: one the writer took away again (a work
        // name, a link kept for an undo) may be lost with no harm.
        struct stat now {};
        if (::lstat(c.to.c_str(), &now) != 0) continue;
        const char* what = c.op == Op::Rename ? "renamed" : "linked";
        auto synced = [&](const Inode& inode, std::size_t from, std::size_t to) {
            for (std::size_t j = from; j < to; ++j)
                if (s.calls[j].op == Op::Sync && s.calls[j].inode == inode) return true;
            return false;
        };
        if (c.regular && !s.before.count(c.inode) && !synced(c.inode, 0, i))
            out += c.from + " " + what + " to " + c.to + " before it was synced\n";
        if (!synced(c.folder, i + 1, s.calls.size()))
            out += "the folder of " + c.to + " not synced after " + c.from + " was " + what + " to it\n";
    }
    return out;
}

std::vector<std::string> FileOpLog::named() const {
    State& s = state();
    std::lock_guard lock(s.mu);
    std::vector<std::string> out;
    for (const Call& c : s.calls)
        if (c.op != Op::Sync && under(s, c.to)) out.push_back(c.to.substr(s.root.size()));
    return out;
}

std::string FileOpLog::all() const {
    State& s = state();
    std::lock_guard lock(s.mu);
    std::ostringstream out;
    for (const Call& c : s.calls) {
        if (c.op == Op::Sync) {
            out << "sync " << c.from << "\n";
        } else {
            out << (c.op == Op::Rename ? "rename " : "link ") << c.from << " -> " << c.to << "\n";
        }
    }
    return out.str();
}

}  // namespace fixture
