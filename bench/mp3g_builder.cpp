// The MP3+G builder over large song trees: 10,000, 100,000 and 300,000 ".zip" files (100 to a
// folder, names with accents), each built into an empty SongBook (the scan, then the key rebuild
// the window does), beside adding the same listings and discs in the same order straight into
// an empty SongBook in one transaction, with the same rebuild: what the record files alone
// cost. Runs alternate ours / direct; `find` listing the tree is shown for scale. The builder's
// pauses return at once, so their wait is not measured. Each size is measured twice: as the
// machine is, and beside one busy process per core (a loaded machine must not make the build
// do more work). Limits, in both: at most 1.3 x the direct adding at each size, and the ratio
// flat (the largest at most 1.25 x the smallest), both of the elapsed times. The processor
// time of the same runs is shown beside them: on a shared machine the share each run gets
// varies more than the work it does. Sizes under 100,000 files run more rounds (roundsFor). Exits 2 when a limit is not held. Run by hand:
// mp3g_builder [runs] [files ...]
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bench_support.h"
#include "data/data_files.h"
#include "exchange/Mp3gSongBookBuilder.h"
#include "runtime/error/error.h"
#include "runtime/thread/thread.h"

namespace {

using bench::Clock;
using bench::msSince;

constexpr long kFilesPerFolder = 100;
constexpr double kLimit = 1.3, kFlatLimit = 1.25;

// One busy process per core while it lives, each ended with it (and by an alarm, should this
// process die without ending them).
class BusyCores {
public:
    BusyCores() {
        const unsigned n = std::max(1u, std::thread::hardware_concurrency());
        std::fflush(stdout);
        for (unsigned i = 0; i < n; ++i) {
            const pid_t pid = ::fork();
            if (pid == 0) {
                ::prctl(PR_SET_PDEATHSIG, SIGKILL);
                ::alarm(3600);
                volatile unsigned long spin = 0;
                for (;;) spin = spin + 1UL;
            }
            if (pid > 0) pids_.push_back(pid);
        }
    }
    ~BusyCores() {
        for (pid_t pid : pids_) ::kill(pid, SIGKILL);
        for (pid_t pid : pids_) ::waitpid(pid, nullptr, 0);
    }
    std::size_t count() const { return pids_.size(); }

private:
    std::vector<pid_t> pids_;
};

// Runs `once`, adding the processor time this process spent on it (all its threads, in ms).
template <class F>
bool timedCpu(std::vector<double>& into, const F& once) {
    const auto now = [] {
        timespec t{};
        ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
    };
    const double start = now();
    const bool ok = once();
    into.push_back(now() - start);
    return ok;
}

// Rounds for a size: at least `runs`, and for smaller trees as many more as keep a size's
// rounds about as long as those of 100,000 files (at most 5 x), so that the share of a busy
// machine a short run happens to get does not decide its median (nor the flatness).
int roundsFor(int runs, long files) {
    const long more = files > 0 ? 100000 / files : 1;
    return static_cast<int>(std::max<long>(runs, runs * std::clamp<long>(more, 1, 5)));
}

std::string loadAverage() {
    std::ifstream in("/proc/loadavg");
    std::string one, five, fifteen;
    in >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

struct Song {
    std::string disc, title, artist;
    std::uint32_t track = 0;
};

// The tree, and its songs in the order the builder reads them (folders and files by name).
std::vector<Song> makeTree(const std::string& top, long files) {
    std::vector<std::pair<std::string, std::vector<std::pair<std::string, Song>>>> folders;
    const long count = (files + kFilesPerFolder - 1) / kFilesPerFolder;
    for (long f = 0; f < count; ++f) {
        const std::string folder = "Volume " + std::to_string(f) + " Été";
        std::filesystem::create_directories(top + "/" + folder);
        std::vector<std::pair<std::string, Song>> names;
        for (long i = f; i < files; i += count) {
            Song s;
            s.disc = "ZX" + std::to_string(100000 + i / 15);
            s.track = static_cast<std::uint32_t>(i % 15 + 1);
            s.artist = "Zoë Artiste " + std::to_string(i % 997);
            s.title = "Chanson d'été " + std::to_string(i);
            const std::string name = s.disc + "-" + std::to_string(s.track) + " - " + s.artist + " - " + s.title + ".zip";
            std::ofstream(top + "/" + folder + "/" + name);
            names.emplace_back(name, std::move(s));
        }
        std::sort(names.begin(), names.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        folders.emplace_back(folder, std::move(names));
    }
    std::sort(folders.begin(), folders.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Song> order;
    for (auto& [folder, names] : folders)
        for (auto& [name, song] : names) order.push_back(std::move(song));
    return order;
}

double findOnce(const std::string& top) {
    const std::string cmd = "find '" + top + "' -type f -iname '*.zip' > /dev/null";
    const auto t0 = Clock::now();
    if (std::system(cmd.c_str()) != 0) std::fprintf(stderr, "find failed\n");
    return msSince(t0);
}

// A new, empty SongBook pair book.2bk/.2bd, open on the calling thread.
void openNewSongBook(const std::string& book) {
    SongBookFileName = book + ".2bk";
    SBDiscsFileName = book + ".2bd";
    SBK.create();
    SBD.create();
    SBK.open();
    SBD.open();
}

void removeSongBook(const std::string& book) {
    std::filesystem::remove(book + ".2bk");
    std::filesystem::remove(book + ".2bd");
}

// One build into a new, empty SongBook: the scan, then the key rebuild the window does.
// False when it did not add every song.
bool buildOnce(const std::string& top, const std::string& book, long files) {
    long added = 0;
    rt::runProgram([&] {
        openNewSongBook(book);
        Mp3gScan scan;
        scan.subFolders = true;
        scan.pause = [](const std::string&) { return Mp3gScan::Pause::Go; };
        scan.run(top);
        SBK.close();
        SBK.buildKeys();
        added = rt::errorCode() ? -1 : scan.added;
        if (!scan.failure.empty()) std::fprintf(stderr, "the build failed: %s\n", scan.failure.c_str());
        SBD.close();
    });
    removeSongBook(book);
    if (added != files) std::fprintf(stderr, "the builder added %ld of %ld songs\n", added, files);
    return added == files;
}

// The same listings and discs in the same order, written straight into a new SongBook in
// one transaction over both files, then the same key rebuild.
bool addOnce(const std::string& book, const std::vector<Song>& songs) {
    int failed = 0;
    rt::runProgram([&] {
        openNewSongBook(book);
        if (!rt::logout(10, {&SBK, &SBD})) failed = rt::errorCode();
        std::string lastDisc;
        for (const Song& s : songs) {
            if (s.disc != lastDisc) {
                SBD.clearBuffer();
                SBD.UNQDISKID = s.disc;
                SBD.get(SBDiscs::KUNQDISKID);
                if (rt::errorCode() == rt::RecordNotFound) {
                    SBD.clearBuffer();
                    SBD.UNQDISKID = s.disc;
                    SBD.ALTDISKID = s.disc;
                    SBD.MAKEID = 1;
                    SBD.add();
                }
                if (rt::errorCode()) failed = rt::errorCode();
                lastDisc = s.disc;
            }
            SBK.clearBuffer();
            SBK.TITLE = s.title;
            SBK.ARTIST = s.artist;
            SBK.UNQDISKID = s.disc;
            SBK.DISKTRACKNO = s.track;
            SBK.MAKEID = s.disc.substr(0, 2);
            SBK.DATEADDED = rt::today();
            SBK.add();
            if (rt::errorCode()) failed = rt::errorCode();
        }
        rt::commit();
        if (rt::errorCode()) failed = rt::errorCode();
        SBK.close();
        SBK.buildKeys();
        if (rt::errorCode()) failed = rt::errorCode();
        SBD.close();
    });
    removeSongBook(book);
    if (failed) std::fprintf(stderr, "adding directly failed: %d\n", failed);
    return failed == 0;
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::atoi(argv[1]) : 5;
    std::vector<long> sizes;
    for (int i = 2; i < argc; ++i) sizes.push_back(std::atol(argv[i]));
    if (sizes.empty()) sizes = {10000, 100000, 300000};
    char tmpl[] = "/tmp/cantorelle-bench-XXXXXX";
    if (!::mkdtemp(tmpl)) return 1;
    const std::string root = tmpl;
    bool held = true;
    static const char* kWays[] = {"as the machine is", "beside one busy process per core"};
    std::vector<double> ratios[2];
    for (long files : sizes) {
        const std::string top = root + "/songs" + std::to_string(files);
        const std::vector<Song> songs = makeTree(top, files);
        std::printf("\n%ld song files in %ld folders\n", files, (files + kFilesPerFolder - 1) / kFilesPerFolder);
        for (int way = 0; way < 2; ++way) {
            std::optional<BusyCores> busy;
            if (way == 1) busy.emplace();
            std::printf("%s%s (load average %s; %d rounds)\n", kWays[way],
                        busy ? (" (" + std::to_string(busy->count()) + ")").c_str() : "", loadAverage().c_str(),
                        roundsFor(runs, files));
            int r = 0;
            std::vector<double> cpu[2];
            const auto both = bench::alternate(
                roundsFor(runs, files), [&] { return timedCpu(cpu[0], [&] { return buildOnce(top, root + "/run" + std::to_string(r), files); }); },
                [&] { return timedCpu(cpu[1], [&] { return addOnce(root + "/add" + std::to_string(r++), songs); }); });
            held = bench::reportLimit("  scan and key rebuild:", both, kLimit, {}, "added directly") && held;
            // The processor time of the same runs (the warm-ups left out): the work each did,
            // whatever share of the machine it was given. Shown, not limited.
            for (auto& c : cpu)
                if (!c.empty()) c.erase(c.begin());
            bench::report("  the same, processor time:", bench::figureOf(cpu[0]), bench::figureOf(cpu[1]), {},
                          "added directly");
            ratios[way].push_back(bench::ratioOf(both));
        }
        std::vector<double> finds;
        for (int i = 0; i < 3; ++i) finds.push_back(findOnce(top));
        std::printf("(find -type f -iname '*.zip': median %.1f ms)\n", bench::figureOf(finds).median);
        std::filesystem::remove_all(top);
    }
    for (int way = 0; way < 2 && ratios[way].size() >= 2; ++way) {
        const auto [lo, hi] = std::minmax_element(ratios[way].begin(), ratios[way].end());
        const double spread = *lo > 0 ? *hi / *lo : 0;
        const bool flat = spread > 0 && spread <= kFlatLimit;
        std::printf("%sratio %s from %.2f to %.2f across the sizes: %.2f (limit %.2f)%s\n", way ? "" : "\n",
                    kWays[way], *lo, *hi, spread, kFlatLimit, flat ? "" : " EXCEEDED");
        held = held && flat;
    }
    std::filesystem::remove_all(root);
    return held ? 0 : 2;
}
