/*
 * File and folder operations resolved against a process-wide current folder kept apart from the
 * process's working folder, plus a per-user config folder. Relative names are joined to that
 * folder and normalised lexically. The operations that return an int pass their errno through
 * finish(), which clears or sets the thread's runtime error. listDirectory filters by a * and ?
 * pattern, sorts by name and reports sizes only for the entries it looks up; copyFile writes
 * through a TempFile, so the target only appears once complete.
 */
#include "runtime/files/folder.h"

#include "runtime/error/error.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <mutex>

#include "runtime/files/file_util.h"

namespace rt {
namespace {

// Guards current and currentSet.
std::mutex currentMutex;
std::string current;  // empty until first asked: then the process's working folder
bool currentSet = false;

std::string processFolder() {
    std::string buf(PATH_MAX, '\0');
    // A working folder that cannot be read falls back to the root.
    if (::getcwd(buf.data(), buf.size()) == nullptr) return "/";
    // Trims the buffer to the length getcwd wrote.
    buf.resize(std::char_traits<char>::length(buf.c_str()));
    return buf;
}

std::string normalise(const std::string& path) {
    // lexically_normal settles "." and ".." without the disk, e.g. "/a/./b/../c/" gives "/a/c/",
    // then trailing slashes go, keeping a lone "/".
    std::string s = std::filesystem::path(path).lexically_normal().string();
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return s.empty() ? std::string(".") : s;
}

// ASCII letters only.
char lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

bool matchFrom(const char* p, const char* n) {
    // Iterative * matching with one back-tracking point: linear enough for file names.
    const char* star = nullptr;
    const char* resume = nullptr;
    while (*n) {
        // On a mismatch after a star, the star takes one more name character and matching resumes,
        // e.g. "*.txt" against "a.b.txt" retries from "b" and then from "txt".
        if (*p == '?' || (*p != '*' && *p != '\0' && lower(*p) == lower(*n))) {
            ++p;
            ++n;
        } else if (*p == '*') {
            star = p++;
            resume = n;
        } else if (star) {
            p = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    while (*p == '*') ++p;
    return *p == '\0';
}

int finish(int err) {
    if (err == 0)
        clearError();
    else
        setFileSystemError(err);
    return err;
}

}  // namespace

std::string configFolder() {
    std::string base;
    // XDG_CONFIG_HOME counts only when absolute; else HOME, or "/tmp" when HOME is unset or empty.
    if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x == '/') {
        base = x;
    } else {
        const char* home = std::getenv("HOME");
        base = std::string(home && *home ? home : "/tmp") + "/.config";
    }
    std::string folder = normalise(base + "/cantorelle");
    std::error_code ec;
    // A folder that cannot be made is still returned; the error is ignored.
    std::filesystem::create_directories(folder, ec);
    return folder;
}

std::string currentFolder() {
    std::lock_guard lock(currentMutex);
    if (!currentSet) {
        // The working folder is read once; a later change of it is not seen here.
        current = processFolder();
        currentSet = true;
    }
    return current;
}

void setCurrentFolder(const std::string& folder) {
    // Resolved before locking: absolutePath may call currentFolder, which takes the same
    // non-recursive mutex.
    std::string abs = absolutePath(folder);
    std::lock_guard lock(currentMutex);
    current = abs;
    currentSet = true;
}

std::string absolutePath(const std::string& name) {
    if (!name.empty() && name[0] == '/') return normalise(name);
    std::string base = currentFolder();
    if (name.empty()) return base;
    return normalise(base + "/" + name);
}

bool fileExists(const std::string& name) {
    struct stat st {};
    return ::stat(absolutePath(name).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool folderExists(const std::string& name) {
    struct stat st {};
    return ::stat(absolutePath(name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool matchesPattern(const std::string& name, const std::string& pattern) {
    // An empty pattern, "*" and "*.*" match every name.
    if (pattern.empty() || pattern == "*" || pattern == "*.*") return true;
    if (matchFrom(pattern.c_str(), name.c_str())) return true;
    // As on Windows, a trailing ".*" also matches names without an extension.
    if (pattern.size() > 2 && pattern.compare(pattern.size() - 2, 2, ".*") == 0 &&
        name.find('.') == std::string::npos)
        return matchFrom(pattern.substr(0, pattern.size() - 2).c_str(), name.c_str());
    return false;
}

std::vector<DirEntry> listDirectory(const std::string& folder, const std::string& pattern, FileSizes sizes) {
    std::vector<DirEntry> out;
    std::string dir = absolutePath(folder);
    DIR* d = ::opendir(dir.c_str());
    if (!d) {
        finish(errno);
        return out;
    }
    int dfd = ::dirfd(d);
    while (dirent* e = ::readdir(d)) {
        std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        if (!matchesPattern(name, pattern)) continue;
        DirEntry de;
        // The folder's own word on what an entry is spares a look-up per entry; links, and
        // entries of file systems that do not say, are looked up.
        const bool known = e->d_type == DT_DIR || (e->d_type == DT_REG && sizes == FileSizes::Unread);
        if (known) {
            de.isFolder = e->d_type == DT_DIR;
        } else {
            struct stat own {};
            if (::fstatat(dfd, e->d_name, &own, AT_SYMLINK_NOFOLLOW) != 0) continue;  // vanished
            de.isLink = S_ISLNK(own.st_mode);
            struct stat st = own;
            // A link is followed for its target's type and size, while isLink stays true.
            if (de.isLink && ::fstatat(dfd, e->d_name, &st, 0) != 0) continue;  // dangling link
            // Sockets, devices and other special files are left out.
            if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) continue;
            de.isFolder = S_ISDIR(st.st_mode);
            de.size = de.isFolder ? 0 : static_cast<long long>(st.st_size);
        }
        de.name = std::move(name);
        // Avoids "//" under the root.
        de.path = dir == "/" ? "/" + de.name : dir + "/" + de.name;
        out.push_back(std::move(de));
    }
    ::closedir(d);
    // Directory order is arbitrary on Linux; callers that act on the first of several
    // matches need the same answer every time.
    std::sort(out.begin(), out.end(), [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
    clearError();
    return out;
}

int copyFile(const std::string& from, const std::string& to, bool replace) {
    std::string src = absolutePath(from);
    std::string dst = absolutePath(to);
    int in = ::open(src.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return finish(errno);
    struct stat st {};
    if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        // A failed fstat leaves st zeroed, so errno is taken; a folder gives EISDIR; other special
        // files take errno, or EINVAL when it is 0.
        int err = S_ISDIR(st.st_mode) ? EISDIR : errno;
        ::close(in);
        return finish(err ? err : EINVAL);
    }
    // Fails before copying anything; commit(false) checks again when renaming.
    if (!replace && ::access(dst.c_str(), F_OK) == 0) {
        ::close(in);
        return finish(EEXIST);
    }
    TempFile tmp;
    // The copy gets the source's permission bits, less the umask.
    int err = tmp.create(dst, st.st_mode & 0777);
    if (err == 0) err = copyStream(in, tmp.fd());
    ::close(in);
    if (err == 0) err = tmp.commit(replace);
    return finish(err);
}

int renameFile(const std::string& from, const std::string& to) {
    // Never replaces an existing target.
    return finish(renameNoReplace(absolutePath(from), absolutePath(to)));
}

int removeFile(const std::string& name) {
    return finish(::unlink(absolutePath(name).c_str()) == 0 ? 0 : errno);
}

int createFolder(const std::string& name) {
    // 0777 less the umask.
    return finish(::mkdir(absolutePath(name).c_str(), 0777) == 0 ? 0 : errno);
}

std::string longPath(const std::string& name) {
    std::filesystem::path p(absolutePath(name));
    std::error_code ec;
    // weakly_canonical resolves links along the part of the path that exists; on error the
    // absolute path is returned.
    std::filesystem::path canon = std::filesystem::weakly_canonical(p, ec);
    if (ec) return p.string();
    return normalise(canon.string());
}

// Gives the same result as longPath.
std::string shortPath(const std::string& name) { return longPath(name); }

}  // namespace rt
