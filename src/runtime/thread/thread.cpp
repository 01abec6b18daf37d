/*
 * Runs program threads under one shared Core, in which a baton mutex lets a single program thread
 * run program code at a time. startThreadImpl registers a ThreadRec, counts it busy and starts an
 * OS thread. That thread's threadMain takes the baton, runs the procedure, then unregisters it
 * and, if thread 1 ended while others live, sets halting and wakes the rest. waitFor releases the
 * baton and lowers busy while a thread sleeps, and wake raises busy again. finishRun joins OS
 * threads until none remain, then clears the run's state. Timers fire from the ticker on the
 * steady clock, or from advanceClock on the virtual one.
 */
#include "runtime/thread/thread.h"

#include <csignal>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <exception>
#include <utility>

#include "runtime/thread/core.h"
#include "runtime/window/frontend.h"

thread_local std::int32_t CallRequest = 0;
thread_local std::int32_t CallResponse = 0;
thread_local std::int32_t CallRequestOption = 0;

namespace rt {
namespace core {
namespace {
// Set only inside threadMain while the procedure runs, so self() is null on any other thread.
thread_local ThreadRec* tSelf = nullptr;
std::thread programThread;
std::atomic<bool> programActive{false};
std::thread ticker;
std::atomic<bool> tickerStop{false};
}  // namespace

Core& core() {
    static Core c;
    return c;
}

ThreadRec* self() { return tSelf; }

// Callers hold c.m. Only a waiting thread adds itself back to busy, so waking it twice counts it
// once.
void wake(ThreadRec* t) {
    Core& c = core();
    if (t->waiting) {
        t->waiting = false;
        ++c.busy;
    }
    t->cv.notify_all();
}

void wakeWatchers() {
    for (auto& [no, t] : core().threads)
        if (t->watching && t.get() != tSelf) wake(t.get());
}

// The listener is copied and called with c.m released, so it may call functions that lock c.m;
// listenerCalls lets a waiter on listenerIdle know that no call is in progress.
void callListener(std::unique_lock<std::mutex>& lk) {
    Core& c = core();
    ChangeListener l = c.listener;
    if (!l) return;
    ++c.listenerCalls;
    lk.unlock();
    l();
    lk.lock();
    if (--c.listenerCalls == 0) c.listenerIdle.notify_all();
}

void notifyChanged() {
    std::unique_lock lk(core().m);
    callListener(lk);
}

// Lock order is baton, then c.m, as in threadMain. After waking, c.m is dropped before the baton
// is retaken, so a thread holding the baton and wanting c.m cannot deadlock with this one.
bool waitFor(const std::function<bool()>& ready) {
    Core& c = core();
    ThreadRec* t = tSelf;
    publishAll();
    std::unique_lock lk(c.m);
    // A thread is woken for any of its windows (or a request); it waits on until what it
    // waits for is there.
    for (;;) {
        if (c.halting) {
            // Throwing while another exception propagates would end the process through
            // std::terminate.
            if (std::uncaught_exceptions() > 0) return false;
            throw ProgramEnd{};
        }
        if (ready()) return true;
        t->waiting = true;
        --c.busy;
        wakeWatchers();
        c.settled.notify_all();
        // The baton is released before the listener runs and before the wait, so another thread
        // can run meanwhile.
        c.baton.unlock();
        callListener(lk);
        t->cv.wait(lk, [&] { return !t->waiting || c.halting; });
        // wake left waiting untouched here, so this thread restores its own busy count.
        if (t->waiting) {  // woken by the program's end
            t->waiting = false;
            ++c.busy;
        }
        lk.unlock();
        c.baton.lock();
        lk.lock();
    }
}

void fireTimers(long long now);

namespace {
void threadMain(std::shared_ptr<ThreadRec> t, Procedure p) {
    Core& c = core();
    // Blocks until the running thread gives up the baton, so the procedure never runs alongside
    // other program code.
    c.baton.lock();
    tSelf = t.get();
    try {
        p();
    } catch (const ProgramEnd&) {
    } catch (const std::exception& e) {
        std::fprintf(stderr, "cantorelle: thread %d ended by an error: %s\n", t->no, e.what());
    }
    // Windows still open belong to objects that outlived the procedure; they are gone now.
    {
        std::lock_guard lk(c.m);
        c.threads.erase(t->no);
        --c.busy;
        core::wakeWatchers();
        // Only the end of thread 1 halts the others; any other thread just leaves.
        if (t->no == 1 && !c.threads.empty()) {
            // The first thread ended: the program ends, the others unwind.
            c.halting = true;
            for (auto& [no, other] : c.threads) wake(other.get());
        }
        c.settled.notify_all();
    }
    tSelf = nullptr;
    c.baton.unlock();
    notifyChanged();
}

void tickerMain() {
    using namespace std::chrono;
    while (!tickerStop.load()) {
        // Polls every 10 ms and fires due timers under c.m.
        std::this_thread::sleep_for(milliseconds(10));
        std::lock_guard lk(core().m);
        fireTimers(clockHundredths());
    }
}
}  // namespace

int startThreadImpl(Procedure p, bool first) {
    Core& c = core();
    std::lock_guard lk(c.m);
    // The first thread bypasses the limit; otherwise at most kMaxStartedThreads + 1 = 64 threads
    // live at once.
    if (!first && static_cast<int>(c.threads.size()) >= kMaxStartedThreads + 1) return 0;
    if (c.halting) return 0;
    auto t = std::make_shared<ThreadRec>();
    t->no = c.nextThread++;
    c.threads[t->no] = t;
    // busy is raised before the OS thread exists, so a settle in between cannot see the program
    // idle.
    ++c.busy;
    c.osThreads.emplace_back(threadMain, t, std::move(p));
    return t->no;
}

}  // namespace core

int startThread(Procedure procedure, std::size_t) { return core::startThreadImpl(std::move(procedure), false); }

int thread() { return core::self() ? core::self()->no : 0; }
bool isProgramThread() { return core::self() != nullptr; }

int threadCount() {
    std::lock_guard lk(core::core().m);
    return static_cast<int>(core::core().threads.size());
}

void halt(const std::string& msg) {
    // The message is shown only by the first halt; a halt during unwinding stays silent.
    if (!msg.empty() && !halted()) message(msg, "Halt", Icon::Hand, BtnOk);
    {
        auto& c = core::core();
        std::lock_guard lk(c.m);
        c.halting = true;
        for (auto& [no, t] : c.threads) core::wake(t.get());
    }
    throw ProgramEnd{};
}

bool halted() {
    std::lock_guard lk(core::core().m);
    return core::core().halting;
}

namespace {
void beginRun(Procedure main) {
    auto& c = core::core();
    core::resetForRun();
    {
        std::lock_guard lk(c.m);
        c.running = true;
    }
    if (!c.virtualClock) {
        core::tickerStop = false;
        core::ticker = std::thread(core::tickerMain);
    }
    core::startThreadImpl(std::move(main), true);
}

void finishRun() {
    auto& c = core::core();
    std::vector<std::thread> done;
    // Threads started while others were being joined add new OS threads, so joining repeats until
    // both lists are empty.
    for (;;) {
        std::unique_lock lk(c.m);
        c.settled.wait(lk, [&] { return c.threads.empty(); });
        done.swap(c.osThreads);
        if (done.empty() && c.threads.empty()) break;
        lk.unlock();
        for (auto& th : done) th.join();
        done.clear();
    }
    if (core::ticker.joinable()) {
        core::tickerStop = true;
        core::ticker.join();
    }
    {
        std::lock_guard lk(c.m);
        c.running = false;
        c.openWindows.clear();
        c.published.clear();
        c.requests.clear();
        ++c.serial;
        c.settled.notify_all();
    }
    core::notifyChanged();
}
}  // namespace

void runProgram(Procedure main) {
    beginRun(std::move(main));
    finishRun();
}

void startProgram(Procedure main) {
    joinProgram();
    core::programActive = true;
    // Thread 1 exists when this returns, so settle() right after waits for it.
    beginRun(std::move(main));
    core::programThread = std::thread([] {
        finishRun();
        core::programActive = false;
    });
}

void prepareProcess() { std::signal(SIGXFSZ, SIG_IGN); }

void joinProgram() {
    if (core::programThread.joinable()) core::programThread.join();
}

bool programRunning() {
    std::lock_guard lk(core::core().m);
    return core::core().running;
}

long long clockHundredths() {
    auto& c = core::core();
    if (c.virtualClock) return c.vclock;
    using namespace std::chrono;
    // Milliseconds divided by 10, e.g. 12345 ms gives 1234 hundredths.
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count() / 10;
}

bool useVirtualClock(bool on) {
    std::lock_guard lk(core::core().m);
    return std::exchange(core::core().virtualClock, on);
}

// Example: vclock 100, advance 50, a timer due at 120 and then every 50: vclock becomes 120, the
// timer fires and settles; the next due time 170 exceeds 150, so vclock stops at 150.
void advanceClock(long long hundredths) {
    auto& c = core::core();
    long long target;
    {
        std::lock_guard lk(c.m);
        target = c.vclock + hundredths;
    }
    // Each timer tick is served before the clock moves on, so timer-driven work is exact.
    for (;;) {
        {
            std::lock_guard lk(c.m);
            long long due = core::nextTimerDue();
            if (due < 0 || due > target) {
                c.vclock = target;
                break;
            }
            if (due > c.vclock) c.vclock = due;
            core::fireTimers(c.vclock);
        }
        settle();
    }
}

// Has effect only on a program thread; views are published and the listener told before the baton
// goes.
WaitOutside::WaitOutside() : active_(core::self() != nullptr) {
    if (!active_) return;
    core::publishAll();
    core::notifyChanged();
    core::core().baton.unlock();
}

WaitOutside::~WaitOutside() {
    if (active_) core::core().baton.lock();
}

// The count, not a flag, lets several objects nest; the destructor notifies settled so a waiting
// driver rechecks.
WorkUnderWay::WorkUnderWay() {
    std::lock_guard lk(core::core().m);
    ++core::core().workUnderWay;
}

WorkUnderWay::~WorkUnderWay() {
    std::lock_guard lk(core::core().m);
    --core::core().workUnderWay;
    core::core().settled.notify_all();
}

bool workUnderWay() {
    std::lock_guard lk(core::core().m);
    return core::core().workUnderWay > 0;
}

}  // namespace rt
