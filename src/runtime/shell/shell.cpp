#include "runtime/shell/shell.h"

#include "runtime/files/folder.h"
#include "runtime/thread/thread.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <thread>

extern char** environ;

namespace rt {
namespace {

std::mutex shellMutex;
Launcher launcher;  // empty: the real one
std::vector<std::vector<std::string>> launched;

// Starts the command in its own session, in the runtime's current folder, and reaps it from
// a detached thread so that it never lingers as a zombie. The child's exit status, or -1 when
// it could not start, is set into `ended` when there is one.
void spawnDetached(const std::vector<std::string>& argv, std::shared_ptr<std::promise<int>> ended = {}) {
    auto notStarted = [&] {
        if (ended) ended->set_value(-1);
    };
    if (argv.empty()) return notStarted();
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    if (posix_spawn_file_actions_init(&actions) != 0) return notStarted();
    if (posix_spawnattr_init(&attr) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return notStarted();
    }
    std::string folder = currentFolder();
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);

    pid_t pid = 0;
    int rc = posix_spawnp(&pid, args[0], &actions, &attr, args.data(), environ);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return notStarted();
    std::thread([pid, ended] {
        int status = 0;
        pid_t r = 0;
        while ((r = ::waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
        }
        if (ended) ended->set_value(r == pid && WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    }).detach();
}

// A web address or other URL goes as it is; a file name is made absolute, since the child
// would otherwise resolve it against the process's folder, not the runtime's.
bool isUrl(const std::string& s) {
    size_t colon = s.find(':');
    if (colon == std::string::npos || colon < 2) return false;  // "C:" is no scheme
    for (size_t i = 0; i < colon; ++i) {
        char c = s[i];
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                  (i > 0 && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'));
        if (!ok) return false;
    }
    return true;
}

}  // namespace

void startCommand(const std::vector<std::string>& argv) {
    Launcher run;
    {
        std::lock_guard lock(shellMutex);
        launched.push_back(argv);
        run = launcher;
    }
    if (run)
        run(argv);
    else
        spawnDetached(argv);
}

bool shellOpen(const std::string& document) {
    std::string target = document;
    if (!target.empty() && !isUrl(target)) target = absolutePath(target);
    const std::vector<std::string> argv{"xdg-open", target};
    Launcher run;
    {
        std::lock_guard lock(shellMutex);
        launched.push_back(argv);
        run = launcher;
    }
    if (run) {
        run(argv);
        return true;
    }
    // The opener hands the document over and ends, with a status other than 0 when nothing
    // took it. One that stays longer than this runs what it opened itself: taken as opened.
    constexpr auto kOpenerLimit = std::chrono::seconds(5);
    auto ended = std::make_shared<std::promise<int>>();
    std::future<int> status = ended->get_future();
    // The program's other windows go on meanwhile; the wait ends by itself.
    WorkUnderWay waiting;
    WaitOutside outside;
    spawnDetached(argv, ended);
    return status.wait_for(kOpenerLimit) != std::future_status::ready || status.get() == 0;
}

void setLauncher(Launcher l) {
    std::lock_guard lock(shellMutex);
    launcher = std::move(l);
}

std::vector<std::vector<std::string>> launchedCommands() {
    std::lock_guard lock(shellMutex);
    return launched;
}

void clearLaunchedCommands() {
    std::lock_guard lock(shellMutex);
    launched.clear();
}

}  // namespace rt
