#include "runtime/zip/zip.h"

#include "runtime/files/file_util.h"
#include "runtime/files/folder.h"
#include "runtime/files/input_file.h"
#include "runtime/files/work_folder.h"
#include "runtime/text/text.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <zip.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <utility>

namespace rt {
namespace {

// Bounds of what one restore may write: no SongBook backup comes near them.
constexpr zip_uint64_t kMaxExtracted = 8ull << 30;
constexpr zip_uint64_t kRatioFloor = 256ull << 20;  // below this any ratio is fine
constexpr zip_uint64_t kMaxRatio = 100;
constexpr zip_uint64_t kSpareSpace = 16ull << 20;

struct Member {
    std::string source;  // absolute
    std::string name;    // as stored
};

struct ZipState {
    zip_t* za = nullptr;
    std::string path;
    bool fresh = false;  // written anew: what is there now goes
    std::vector<Member> ordered;
    std::string lastError;

    ~ZipState() { close(); }
    void close() {
        if (za) zip_discard(za);
        za = nullptr;
        path.clear();
        fresh = false;
        ordered.clear();
    }
};

thread_local ZipState zs;

int fail(std::string text) {
    zs.lastError = std::move(text);
    return 1;
}

std::string zipErrorText(int code) {
    zip_error_t e;
    zip_error_init_with_code(&e, code);
    std::string text = zip_error_strerror(&e);
    zip_error_fini(&e);
    return text;
}

std::string archiveErrorText(zip_t* za) { return zip_error_strerror(zip_get_error(za)); }

std::string bareName(const std::string& path) {
    std::string::size_type slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A member name that stays inside the folder it is extracted into: relative, without a
// drive, without any ".." step.
bool isSafeMemberName(const std::string& name) {
    if (name.empty() || name[0] == '/' || name[0] == '\\') return false;
    if (name.size() >= 2 && name[1] == ':') return false;
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find_first_of("/\\", start);
        if (end == std::string::npos) end = name.size();
        if (name.compare(start, end - start, "..") == 0 && end - start == 2) return false;
        start = end + 1;
    }
    return true;
}

std::string stripFolderEnd(std::string folder) {
    while (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
    return folder;
}

std::string realFolder(const std::string& folder) {
    char* real = ::realpath(folder.c_str(), nullptr);
    if (!real) return {};
    std::string s = real;
    ::free(real);
    return s;
}

bool isWithin(const std::string& path, const std::string& root) {
    if (path == root) return true;
    std::string head = root == "/" ? root : root + "/";
    return path.compare(0, head.size(), head) == 0;
}

// Creates the folders of a relative member path below root; the folder the member goes into,
// or "" when it would not lie below root.
std::string makeFolders(const std::string& root, const std::string& relFolder, int& err) {
    err = 0;
    std::string path = root;
    size_t start = 0;
    while (start < relFolder.size()) {
        size_t end = relFolder.find('/', start);
        if (end == std::string::npos) end = relFolder.size();
        std::string part = relFolder.substr(start, end - start);
        start = end + 1;
        if (part.empty() || part == ".") continue;
        path += "/" + part;
        if (::mkdir(path.c_str(), 0777) != 0 && errno != EEXIST) {
            err = errno;
            return {};
        }
    }
    // A link inside the folder must not lead the member elsewhere.
    std::string real = realFolder(path);
    if (real.empty()) {
        err = errno ? errno : ENOENT;
        return {};
    }
    if (!isWithin(real, root)) return {};
    return real;
}

// Whether the member's place lies below root as things stand: the deepest folder of its path
// that already exists, links resolved, must be root or below it.
bool landsInside(const std::string& root, const std::string& stored) {
    std::string rel = stored;
    for (char& c : rel)
        if (c == '\\') c = '/';
    std::string path = root;
    size_t start = 0;
    for (;;) {
        size_t end = rel.find('/', start);
        if (end == std::string::npos) break;  // the last part is the file itself
        std::string part = rel.substr(start, end - start);
        start = end + 1;
        if (part.empty() || part == ".") continue;
        struct stat st {};
        if (::lstat((path + "/" + part).c_str(), &st) != 0) break;
        path += "/" + part;
    }
    std::string real = realFolder(path);
    return !real.empty() && isWithin(real, root);
}

thread_local std::function<bool(unsigned long long, unsigned long long)> progressHook;

// The work folders of extractions ("folder/.restore-XXXXXX"). In one: the members unpacked,
// under their names relative to the target folder; the marker, written once every member is
// whole, from which on the extraction counts as done; the files replaced, kept aside.
constexpr const char* kWorkPrefix = ".restore";
constexpr const char* kMembers = ".members";
constexpr const char* kMarker = ".placing";
constexpr const char* kMarkerText = "Every member is whole; they go in place.\n";
constexpr const char* kAside = ".replaced";

std::function<void()>& stepHook() {
    static std::function<void()> hook;
    return hook;
}
void step() {
    if (stepHook()) stepHook()();
}

bool present(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// The files below a folder, relative to it, with every folder on the way synced.
int unpackedFiles(const std::string& folder, std::vector<std::string>& out) {
    out.clear();
    std::error_code ec;
    if (int e = syncFolder(folder)) return e;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (it->is_symlink(ec)) continue;
        if (it->is_directory(ec)) {
            if (int e = syncFolder(it->path().string())) return e;
        } else if (it->is_regular_file(ec)) {
            out.push_back(std::filesystem::relative(it->path(), folder, ec).string());
        }
    }
    return ec ? ec.value() : 0;
}

// One file put in place.
struct Placed {
    std::string from, to, aside;  // aside: where the file it replaced is kept ("" when none)
    bool moved = false;           // the replaced file was moved aside (no second link possible)
};

// Puts the file work/.members/rel in its place root/rel, keeping the file there aside first:
// a second link where the file system allows, so that the name never stands empty.
int placeOne(const std::string& work, const std::string& root, const std::string& rel, Placed& p, std::string& why) {
    const auto slash = rel.rfind('/');
    const std::string relFolder = slash == std::string::npos ? std::string() : rel.substr(0, slash);
    const std::string name = rel.substr(slash == std::string::npos ? 0 : slash + 1);
    int err = 0;
    const std::string into = makeFolders(root, relFolder, err);
    if (into.empty()) {
        why = "Cannot extract " + rel + ": " +
              (err ? std::string(std::strerror(err)) : std::string("it would lie outside the folder"));
        return err ? err : EINVAL;
    }
    p.from = work + "/" + kMembers + "/" + rel;
    p.to = into + "/" + name;
    if (present(p.to)) {
        const std::string asideRoot = work + "/" + kAside;
        if (::mkdir(asideRoot.c_str(), 0700) != 0 && errno != EEXIST) err = errno;
        const std::string asideFolder = err ? std::string() : makeFolders(asideRoot, relFolder, err);
        if (asideFolder.empty()) {
            why = "Cannot replace " + p.to + ": " + std::strerror(err ? err : EINVAL);
            return err ? err : EINVAL;
        }
        p.aside = asideFolder + "/" + name;
        // Kept already by a run that was cut off: the file at the name is still the old one.
        if (!present(p.aside)) {
            step();
            if (::link(p.to.c_str(), p.aside.c_str()) != 0) {
                step();
                if (::rename(p.to.c_str(), p.aside.c_str()) != 0) {
                    err = errno;
                    why = "Cannot replace " + p.to + ": " + std::strerror(err);
                    p.aside.clear();
                    return err;
                }
                p.moved = true;
            }
        }
    }
    step();
    if (::rename(p.from.c_str(), p.to.c_str()) != 0) {
        err = errno;
        why = "Cannot write " + p.to + ": " + std::strerror(err);
        return err;
    }
    return 0;
}

// Puts every unpacked member in place, the marker written: 0, or an errno value with `why`.
// `done` lists what was put in place, for an undo.
int placeAll(const std::string& work, const std::string& root, std::vector<Placed>& done, std::string& why) {
    std::vector<std::string> files;
    if (int e = unpackedFiles(work + "/" + kMembers, files)) {
        why = "Cannot write into " + work + ": " + std::strerror(e);
        return e;
    }
    for (const std::string& rel : files) {
        Placed p;
        const int e = placeOne(work, root, rel, p, why);
        if (e != 0 && p.moved) {
            // Not in place, and the old file moved aside: it goes back.
            ::rename(p.aside.c_str(), p.to.c_str());
        }
        if (e != 0) return e;
        done.push_back(p);
    }
    std::set<std::string> folders{root};
    for (const Placed& p : done) folders.insert(p.to.substr(0, p.to.rfind('/')));
    for (const std::string& f : folders)
        if (int e = syncFolder(f)) {
            why = "Cannot write into " + f + ": " + std::strerror(e);
            return e;
        }
    return 0;
}

// What was put in place goes back into the work folder and the files it replaced take their
// names again, newest first; the marker goes last, so that a kill meanwhile finishes the
// extraction instead. False when a step failed (the marker stays: the extraction is then
// finished by the next recovery).
bool undoPlacing(const std::string& work, const std::vector<Placed>& done) {
    bool ok = true;
    for (auto it = done.rbegin(); it != done.rend() && ok; ++it) {
        step();
        ok = ::rename(it->to.c_str(), it->from.c_str()) == 0;
        if (ok && !it->aside.empty()) {
            step();
            ok = ::rename(it->aside.c_str(), it->to.c_str()) == 0;
        }
    }
    if (!ok) return false;
    for (const Placed& p : done) syncFolder(p.to.substr(0, p.to.rfind('/')));
    step();
    return ::unlink((work + "/" + kMarker).c_str()) == 0 && syncFolder(work) == 0;
}

bool markerWritten(const std::string& work) {
    InputFile in;
    std::string text;
    return in.open(work + "/" + kMarker, 256) && in.readAll(text) && text == kMarkerText;
}

// Puts every file kept aside in a work folder back under its name in the target folder, where
// that name stands empty (an extraction of an earlier version of the program, cut off between
// moving a file aside and putting the new one in its place).
void putBackAside(const std::string& workFolder) {
    const std::filesystem::path aside = std::filesystem::path(workFolder) / kAside;
    const std::filesystem::path root = std::filesystem::path(workFolder).parent_path();
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(aside, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_regular_file(ec) || it->is_symlink(ec)) continue;
        const std::filesystem::path rel = std::filesystem::relative(it->path(), aside, ec);
        if (ec || rel.empty()) continue;
        const std::filesystem::path target = root / rel;
        struct stat st {};
        if (::lstat(target.c_str(), &st) != 0 && errno == ENOENT) renameNoReplace(it->path().string(), target.string());
    }
}

// An extraction cut off by a kill: with its marker, every member is whole and it is finished;
// without, nothing in the target folder was touched and it is dropped. False when it could
// not be finished (its work folder then stays for the next time).
bool finishCutOff(const std::string& workFolder) {
    const std::string root = workFolder.substr(0, workFolder.rfind('/'));
    if (markerWritten(workFolder)) {
        std::vector<Placed> done;
        std::string why;
        if (placeAll(workFolder, root, done, why) != 0) return false;
        step();
        if (::unlink((workFolder + "/" + kMarker).c_str()) != 0 || syncFolder(workFolder) != 0) return false;
        return true;
    }
    putBackAside(workFolder);
    return true;
}

struct ExtractProgress {
    zip_uint64_t done = 0, total = 0;
    bool advance(zip_uint64_t n) {
        done += n;
        return !progressHook || progressHook(done, total);
    }
};

int extractMember(zip_t* za, zip_uint64_t index, const std::string& root, const std::string& stored,
                  zip_uint64_t announced, ExtractProgress& progress) {
    std::string rel = stored;
    for (char& c : rel)
        if (c == '\\') c = '/';
    bool isFolder = rel.back() == '/';
    std::string::size_type slash = isFolder ? rel.find_last_not_of('/') : rel.rfind('/');
    std::string relFolder, name;
    if (isFolder) {
        relFolder = slash == std::string::npos ? std::string() : rel.substr(0, slash + 1);
    } else {
        relFolder = slash == std::string::npos ? std::string() : rel.substr(0, slash);
        name = slash == std::string::npos ? rel : rel.substr(slash + 1);
    }
    int err = 0;
    std::string folder = makeFolders(root, relFolder, err);
    if (folder.empty())
        return fail("Cannot extract " + stored + ": " +
                    (err ? std::string(std::strerror(err)) : std::string("it would lie outside the folder")));
    if (isFolder || name == ".") return 0;

    zip_file_t* zf = zip_fopen_index(za, index, 0);
    if (!zf) return fail("Cannot read " + stored + ": " + archiveErrorText(za));
    TempFile tmp;
    std::string target = folder + "/" + name;
    if (int e = tmp.create(target, 0666)) {
        zip_fclose(zf);
        return fail("Cannot write " + target + ": " + std::strerror(e));
    }
    char buf[1 << 16];
    zip_uint64_t written = 0;
    for (;;) {
        zip_int64_t n = zip_fread(zf, buf, sizeof buf);
        if (n < 0) {
            std::string text = zip_error_strerror(zip_file_get_error(zf));
            zip_fclose(zf);
            return fail("Cannot read " + stored + ": " + text);
        }
        if (n == 0) break;
        // The sizes were checked against the disc before anything was written: a member
        // that holds more than it announced is damaged or made to fill the disc.
        if (static_cast<zip_uint64_t>(n) > announced - written) {
            zip_fclose(zf);
            return fail("Cannot read " + stored + ": it holds more than the archive announces");
        }
        if (int e = writeAll(tmp.fd(), buf, static_cast<size_t>(n))) {
            zip_fclose(zf);
            return fail("Cannot write " + target + ": " + std::strerror(e));
        }
        written += static_cast<zip_uint64_t>(n);
        if (!progress.advance(static_cast<zip_uint64_t>(n))) {
            zip_fclose(zf);
            return fail("Cancelled");
        }
    }
    if (int e = zip_fclose(zf)) return fail("Cannot read " + stored + ": " + zipErrorText(e));
    if (int e = tmp.seal()) return fail("Cannot write " + target + ": " + std::strerror(e));
    step();
    if (int e = tmp.commit(true)) return fail("Cannot write " + target + ": " + std::strerror(e));
    return 0;
}

std::string megabytes(zip_uint64_t bytes) { return std::to_string((bytes + (1u << 20) - 1) >> 20) + " MB"; }

// Reads every member's name and announced size and says why the archive must not be extracted
// into root ("" when it may): a name leading outside the folder, more than the disc holds,
// or more than any backup can hold (a small archive announcing gigabytes).
std::string checkMembers(zip_t* za, const std::string& archivePath, const std::string& root,
                         std::vector<ZipMember>& members) {
    members.clear();
    const zip_int64_t count = zip_get_num_entries(za, 0);
    zip_uint64_t total = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(za, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW, &st) != 0 || !(st.valid & ZIP_STAT_NAME) ||
            !(st.valid & ZIP_STAT_SIZE))
            return "Cannot read the archive: " + archiveErrorText(za);
        // An archive holding any name that leads outside the folder is refused as a whole.
        if (!isSafeMemberName(st.name) || !landsInside(root, st.name))
            return std::string("Refused to extract ") + st.name + ": the name leads outside the folder";
        members.push_back({st.name, st.size});
        total = st.size > kMaxExtracted - total ? kMaxExtracted + 1 : total + st.size;
    }
    struct stat as {};
    const zip_uint64_t archiveSize = ::stat(archivePath.c_str(), &as) == 0 ? static_cast<zip_uint64_t>(as.st_size) : 0;
    if (total > kMaxExtracted || (total > kRatioFloor && total / kMaxRatio > archiveSize))
        return "Refused to extract " + archivePath + ": its members would take " +
               (total > kMaxExtracted ? "more than " + megabytes(kMaxExtracted) : megabytes(total)) +
               ", far more than a backup of this size can hold";
    struct statvfs fs {};
    if (::statvfs(root.c_str(), &fs) == 0) {
        const zip_uint64_t space = static_cast<zip_uint64_t>(fs.f_bavail) * fs.f_frsize;
        if (total + kSpareSpace > space)
            return "Cannot extract into " + root + ": its members need " + megabytes(total) + " and only " +
                   megabytes(space) + " are free";
    }
    return {};
}

// An archive to read is read only when it is a file: libzip would wait on a FIFO or seek a
// device. Null with `problem` set otherwise.
zip_t* readArchive(const std::string& path, int flags, std::string& problem) {
    problem = inputFileProblem(path);
    if (!problem.empty()) return nullptr;
    int code = 0;
    zip_t* za = zip_open(path.c_str(), flags, &code);
    if (!za) problem = zipErrorText(code);
    return za;
}

int openArchive(const std::string& archive, int flags) {
    zs.lastError.clear();
    zs.close();
    std::string path = absolutePath(archive);
    int code = 0;
    std::string problem;
    zip_t* za = flags & ZIP_CREATE ? zip_open(path.c_str(), flags, &code) : readArchive(path, flags, problem);
    if (!za) return fail("Cannot open " + path + ": " + (problem.empty() ? zipErrorText(code) : problem));
    zs.za = za;
    zs.path = path;
    zs.fresh = (flags & ZIP_TRUNCATE) != 0;
    return 0;
}

// libzip rewrites an archive into a temporary file of its own and renames that over it, without
// flushing either. So it rewrites a work copy beside the archive instead (empty for a new
// archive), which goes in place flushed (putInPlace). Points the open archive at the copy: 0,
// or an errno value (`problem` says more when libzip refused the copy).
int openWorkCopy(TempFile& work, std::string& problem) {
    struct stat st {};
    const bool existing = !zs.fresh && ::stat(zs.path.c_str(), &st) == 0;
    if (int e = work.create(zs.path, existing ? st.st_mode & 0777 : 0666)) return e;
    if (existing) {
        const int in = ::open(zs.path.c_str(), O_RDONLY | O_CLOEXEC);
        if (in < 0) return errno;
        const int e = copyStream(in, work.fd());
        ::close(in);
        if (e) return e;
    }
    int code = 0;
    zip_t* za = zip_open(work.path().c_str(), existing ? 0 : ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!za) {
        problem = zipErrorText(code);
        return EIO;
    }
    zip_discard(zs.za);
    zs.za = za;
    return 0;
}

// The work copy libzip has written, flushed, takes the archive's name; then the folder is
// flushed. 0 or an errno value.
int putInPlace(const std::string& work, const std::string& archive) {
    const int fd = ::open(work.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // An archive without members is no file at all: libzip removed the copy.
        if (errno != ENOENT) return errno;
        if (::unlink(archive.c_str()) != 0 && errno != ENOENT) return errno;
        return syncFolder(archive.substr(0, archive.rfind('/') + 1));
    }
    int err = ::fsync(fd) == 0 ? 0 : errno;
    if (::close(fd) != 0 && err == 0) err = errno;
    if (err) return err;
    if (::rename(work.c_str(), archive.c_str()) != 0) return errno;
    return syncFolder(archive.substr(0, archive.rfind('/') + 1));
}

}  // namespace

int zCreateNewZip(const std::string& archive) { return openArchive(archive, ZIP_CREATE | ZIP_TRUNCATE); }

int zOpenZipFile(const std::string& archive) { return openArchive(archive, 0); }

int zOrderFile(const std::string& source, const std::string& storedName, int /*flags*/) {
    zs.lastError.clear();
    if (!zs.za) return fail("No archive is open");
    std::string src = absolutePath(source);
    struct stat st {};
    if (::stat(src.c_str(), &st) != 0) return fail("Cannot open " + src + ": " + std::strerror(errno));
    if (!S_ISREG(st.st_mode)) return fail("Cannot open " + src + ": not a file");
    if (::access(src.c_str(), R_OK) != 0) return fail("Cannot open " + src + ": " + std::strerror(errno));
    std::string name = storedName.empty() ? bareName(src) : storedName;
    if (!isSafeMemberName(name) || name.back() == '/' || name.back() == '\\')
        return fail("Invalid name for a member: " + name);
    for (Member& m : zs.ordered) {
        if (m.name == name) {
            m.source = src;
            return 0;
        }
    }
    zs.ordered.push_back({src, name});
    return 0;
}

int zCompressFiles(const std::string&, const std::string&, int level, int, int, const std::string& comment, int) {
    zs.lastError.clear();
    if (!zs.za) return fail("No archive is open");
    const std::string path = zs.path;
    TempFile work;
    std::string problem;
    if (int e = openWorkCopy(work, problem)) {
        zs.close();
        return fail("Cannot write " + path + ": " + (problem.empty() ? std::string(std::strerror(e)) : problem));
    }
    zip_t* za = zs.za;
    zip_uint32_t deflateLevel = level >= 1 && level <= 9 ? static_cast<zip_uint32_t>(level) : 0;
    for (const Member& m : zs.ordered) {
        zip_source_t* src = zip_source_file(za, m.source.c_str(), 0, -1);
        if (!src) {
            std::string text = archiveErrorText(za);
            zs.close();
            return fail("Cannot read " + m.source + ": " + text);
        }
        // A member of the same name is replaced, not added a second time. A name that is no
        // UTF-8 (a file named in Latin-1) is stored as its bytes without the UTF-8 mark, and
        // read back raw, byte for byte.
        const zip_flags_t encoding = isValidUtf8(m.name) ? ZIP_FL_ENC_UTF_8 : ZIP_FL_ENC_CP437;
        zip_int64_t index = zip_file_add(za, m.name.c_str(), src, ZIP_FL_OVERWRITE | encoding);
        if (index < 0) {
            zip_source_free(src);
            std::string text = archiveErrorText(za);
            zs.close();
            return fail("Cannot add " + m.name + ": " + text);
        }
        if (zip_set_file_compression(za, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, deflateLevel) != 0) {
            std::string text = archiveErrorText(za);
            zs.close();
            return fail("Cannot compress " + m.name + ": " + text);
        }
    }
    if (comment.size() > 0xffff) {
        zs.close();
        return fail("The archive comment is too long");
    }
    if (zip_set_archive_comment(za, comment.empty() ? nullptr : comment.c_str(),
                                static_cast<zip_uint16_t>(comment.size())) != 0) {
        std::string text = archiveErrorText(za);
        zs.close();
        return fail("Cannot set the archive comment: " + text);
    }
    if (zip_close(za) != 0) {
        std::string text = archiveErrorText(za);
        zs.close();
        return fail("Cannot write " + path + ": " + text);
    }
    zs.za = nullptr;
    zs.ordered.clear();
    const int placed = putInPlace(work.path(), path);
    work.discard();  // its name is the archive's now, or the copy goes
    if (placed != 0) {
        zs.close();
        return fail("Cannot write " + path + ": " + std::strerror(placed));
    }
    // The archive stays open for whatever the caller does next.
    int code = 0;
    zs.za = zip_open(path.c_str(), 0, &code);
    zs.path = zs.za ? path : std::string();
    return 0;
}

int zExtractAll(const std::string& folder, const std::string&, int, int, int, int, int) {
    zs.lastError.clear();
    if (!zs.za) return fail("No archive is open");
    std::string target = absolutePath(stripFolderEnd(folder));
    std::string root = realFolder(target);
    if (root.empty() || !folderExists(root)) return fail("Cannot extract into " + target + ": no such folder");

    std::vector<ZipMember> members;
    if (std::string why = checkMembers(zs.za, zs.path, root, members); !why.empty()) return fail(why);

    // An extraction cut off by a kill is finished or dropped first.
    WorkFolder::removeLeftovers(root, kWorkPrefix, finishCutOff);
    // Everything is unpacked into a folder of its own inside the target first. Only when every
    // member came out whole is the marker written, and the members put in place: a failure
    // before leaves the folder as it was, a kill after is finished by the next recovery.
    WorkFolder work;
    if (int e = work.make(root, kWorkPrefix)) return fail("Cannot extract into " + root + ": " + std::strerror(e));
    const std::string unpacked = work.file(kMembers);
    if (::mkdir(unpacked.c_str(), 0700) != 0) return fail("Cannot extract into " + root + ": " + std::strerror(errno));

    ExtractProgress progress;
    for (const ZipMember& m : members) progress.total += m.size;
    for (std::size_t i = 0; i < members.size(); ++i)
        if (int rc = extractMember(zs.za, i, unpacked, members[i].name, members[i].size, progress)) return rc;

    {
        TempFile marker;
        int e = marker.create(work.file(kMarker), 0600);
        if (e == 0) e = writeAll(marker.fd(), kMarkerText, std::strlen(kMarkerText));
        if (e == 0) e = marker.seal();
        if (e == 0) step();
        if (e == 0) e = marker.commit(false);
        if (e == 0) e = syncFolder(work.path());
        if (e != 0) return fail("Cannot extract into " + root + ": " + std::strerror(e));
    }
    std::vector<Placed> done;
    std::string why;
    if (placeAll(work.path(), root, done, why) != 0) {
        undoPlacing(work.path(), done);
        return fail(why);
    }
    step();
    int e = ::unlink(work.file(kMarker).c_str()) == 0 ? 0 : errno;
    if (e == 0) e = syncFolder(work.path());
    if (e != 0) return fail("Cannot extract into " + root + ": " + std::strerror(e));
    return 0;
}

std::string zExtractionProblem(const std::string& archive, const std::string& folder) {
    const std::string path = absolutePath(archive);
    std::string problem;
    zip_t* za = readArchive(path, ZIP_RDONLY, problem);
    if (!za) return "Cannot open " + path + ": " + problem;
    std::string root = realFolder(absolutePath(stripFolderEnd(folder)));
    std::vector<ZipMember> members;
    std::string why = root.empty() ? "Cannot extract into " + folder + ": no such folder"
                                   : checkMembers(za, path, root, members);
    zip_discard(za);
    return why;
}

bool zArchiveMembers(const std::string& archive, std::vector<ZipMember>& out) {
    out.clear();
    std::string problem;
    zip_t* za = readArchive(absolutePath(archive), ZIP_RDONLY, problem);
    if (!za) return false;
    bool ok = true;
    const zip_int64_t count = zip_get_num_entries(za, 0);
    for (zip_int64_t i = 0; i < count && ok; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(za, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW, &st) != 0 || !(st.valid & ZIP_STAT_NAME) ||
            !(st.valid & ZIP_STAT_SIZE))
            ok = false;
        else
            out.push_back({st.name, st.size});
    }
    zip_discard(za);
    return ok;
}

int zFinishCutOffExtractions(const std::string& folder) {
    const std::string root = realFolder(absolutePath(stripFolderEnd(folder)));
    if (root.empty()) return 0;
    return WorkFolder::removeLeftovers(root, kWorkPrefix, finishCutOff);
}

void zSetExtractStepHook(std::function<void()> hook) { stepHook() = std::move(hook); }

void zSetExtractProgress(std::function<bool(unsigned long long, unsigned long long)> report) {
    progressHook = std::move(report);
}

int zCloseZipFile() {
    zs.lastError.clear();
    zs.close();
    return 0;
}

std::string zGetLastErrorAsText() { return zs.lastError; }

std::string zArchiveComment(const std::string& archive) {
    std::string problem;
    zip_t* za = readArchive(absolutePath(archive), ZIP_RDONLY, problem);
    if (!za) return {};
    int len = 0;
    const char* c = zip_get_archive_comment(za, &len, 0);
    std::string comment = c ? std::string(c, static_cast<size_t>(len)) : std::string();
    zip_discard(za);
    return comment;
}

std::vector<std::string> zMemberNames(const std::string& archive) {
    std::vector<std::string> names;
    std::string problem;
    zip_t* za = readArchive(absolutePath(archive), ZIP_RDONLY, problem);
    if (!za) return names;
    zip_int64_t count = zip_get_num_entries(za, 0);
    for (zip_int64_t i = 0; i < count; ++i)
        if (const char* n = zip_get_name(za, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW)) names.emplace_back(n);
    zip_discard(za);
    return names;
}

}  // namespace rt
