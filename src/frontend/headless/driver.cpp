/*
 * Runs a program without a screen and works it the way a person would. It reads the window state
 * the program publishes (windows, their controls, and the requests it is waiting on), finds
 * controls by prompt, text, tooltip or name, and sends input events or answers. After each action
 * it settles, so the next read sees the program's reaction. Driver keeps state_ as the last
 * snapshot, which only refresh replaces. Every action returns bool; on false, fail leaves the
 * reason in error_. Target passes its window title to the Driver's *In methods, while Driver's own
 * actions pass null, which means the active window. start comes before any action, and end, also
 * called by the destructor unless an earlier end gave up, closes the program down.
 */
#include "frontend/headless/driver.h"

#include <algorithm>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <thread>

#include "runtime/report/print.h"
#include "runtime/text/text.h"

namespace headless {

// Everything from the first tab on is dropped. A single '&' is removed and "&&" becomes one '&';
// the result is trimmed and lower-cased. For example "Save &As\tCtrl+S" gives "save as", and "A &&
// B" gives "a & b".
std::string plainText(const std::string& text) {
    std::string s = text.substr(0, text.find('\t'));
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '&') {
            // The doubled mark stands for a literal '&'; a lone '&' adds nothing and is skipped by
            // the continue below.
            if (i + 1 < s.size() && s[i + 1] == '&') {
                out += '&';
                ++i;
            }
            continue;
        }
        out += s[i];
    }
    return rt::lower(rt::trim(out));
}

namespace {

using K = rt::ControlKind;
using WindowPtr = std::shared_ptr<const rt::WindowState>;

// Wraps a text in double quotes for the error messages built below.
std::string q(const std::string& s) { return "\"" + s + "\""; }

// An empty plain text never matches, so two blank captions do not count as the same, and an empty
// query matches nothing.
bool sameText(const std::string& a, const std::string& b) {
    std::string pa = plainText(a);
    return !pa.empty() && pa == plainText(b);
}

// Use names match with or without their "?", in any case.
bool sameName(const std::string& name, const std::string& what) {
    // For example "?Import", "import" and "IMPORT" all match one another. An empty name never
    // matches, even a lone "?" against "?".
    auto strip = [](const std::string& s) { return rt::lower(!s.empty() && s[0] == '?' ? s.substr(1) : s); };
    return !name.empty() && strip(name) == strip(what);
}

// A prompt matches with or without its closing colon.
bool samePrompt(const std::string& prompt, const std::string& what) {
    // Both sides are plain-texted first, so case and '&' marks are ignored too. Trailing colons
    // and blanks are cut, so the prompt "Mfg. Disc ID:" matches "mfg. disc id".
    std::string p = plainText(prompt), w = plainText(what);
    auto noColon = [](std::string s) {
        while (!s.empty() && (s.back() == ':' || s.back() == ' ')) s.pop_back();
        return s;
    };
    return !p.empty() && (p == w || noColon(p) == noColon(w));
}

// A linear search returning the first control with that id, or null; the pointer is only valid
// while the window state it points into is held.
const rt::Control* byId(const rt::WindowState& w, int id) {
    for (const auto& c : w.controls)
        if (c.id == id) return &c;
    return nullptr;
}

// Greyed or hidden as a person sees it: a control inside a greyed group is greyed too.
bool effectivelyEnabled(const rt::WindowState& w, const rt::Control& c) {
    const rt::Control* p = &c;
    // Walks up through the parents: a parent of 0, or a control naming itself as parent, ends the
    // walk. The depth cap of 32 also ends it on a longer loop of parents.
    for (int depth = 0; p && depth < 32; ++depth) {
        if (!p->enabled) return false;
        p = p->parent && p->parent != p->id ? byId(w, p->parent) : nullptr;
    }
    return true;
}

bool effectivelyHidden(const rt::WindowState& w, const rt::Control& c) {
    const rt::Control* p = &c;
    for (int depth = 0; p && depth < 32; ++depth) {
        if (p->hidden) return true;
        p = p->parent && p->parent != p->id ? byId(w, p->parent) : nullptr;
    }
    return false;
}

// Builds the kind's name, then the control's name if any, then its quoted text, or its quoted
// tooltip when it has no text; used in every error message about a control.
std::string describeControl(const rt::Control& c) {
    std::string s = rt::kindName(c.kind);
    if (!c.name.empty()) s += " " + c.name;
    if (!c.text.empty()) s += " " + q(c.text);
    else if (!c.tooltip.empty()) s += " " + q(c.tooltip);
    return s;
}

// Why a person could not use the control, or "" when they could.
std::string unusable(const rt::WindowState& w, const rt::Control& c) {
    // Hidden is tested before greyed, so a control that is both is reported as hidden.
    if (effectivelyHidden(w, c)) return describeControl(c) + " is hidden";
    if (!effectivelyEnabled(w, c)) return describeControl(c) + " is greyed";
    return {};
}

bool isKind(const rt::Control& c, std::initializer_list<K> kinds) {
    for (K k : kinds)
        if (c.kind == k) return true;
    return false;
}

// Controls that only decorate: a prompt labels the next control that is not one of these.
bool decoration(const rt::Control& c) {
    // Text, boxes, lines, images and groups are passed over when looking for what a prompt labels.
    return isKind(c, {K::Text, K::Box, K::Line, K::Image, K::Group});
}

// The field a prompt labels, or null.
const rt::Control* labelled(const rt::WindowState& w, std::size_t promptIndex) {
    // Starts just after the prompt in control order, skipping menus, menu items, separators and
    // decorations. The first other control is the labelled one, even if it is another prompt.
    for (std::size_t i = promptIndex + 1; i < w.controls.size(); ++i) {
        const rt::Control& c = w.controls[i];
        if (c.kind == K::Menu || c.kind == K::MenuItem || c.kind == K::Separator) continue;
        if (decoration(c)) continue;
        return &c;
    }
    return nullptr;
}

// Every control of the given kinds that matches `what` by prompt, text, tooltip or name, in
// that order of preference.
std::vector<const rt::Control*> matches(const rt::WindowState& w, const std::string& what,
                                        std::initializer_list<K> kinds) {
    // The kind filter and de-duplication live in add. A control found by both prompt and name
    // keeps its first, higher-ranked place, and a prompt labelling a control of another kind adds
    // nothing.
    std::vector<const rt::Control*> out;
    auto add = [&](const rt::Control* c) {
        if (!c || !isKind(*c, kinds)) return;
        for (auto* o : out)
            if (o == c) return;
        out.push_back(c);
    };
    for (std::size_t i = 0; i < w.controls.size(); ++i)
        if (w.controls[i].kind == K::Prompt && samePrompt(w.controls[i].text, what)) add(labelled(w, i));
    for (const auto& c : w.controls)
        if (sameText(c.text, what)) add(&c);
    for (const auto& c : w.controls)
        if (sameText(c.tooltip, what)) add(&c);
    for (const auto& c : w.controls)
        if (sameName(c.name, what)) add(&c);
    return out;
}

// The first control a person could use, or the first at all (for the error).
const rt::Control* pick(const rt::WindowState& w, const std::vector<const rt::Control*>& found) {
    // Prefers the first match a person could use. Otherwise it returns the first match, so the
    // caller's unusable call gives the reason; null only when nothing matched.
    for (auto* c : found)
        if (unusable(w, *c).empty()) return c;
    return found.empty() ? nullptr : found.front();
}

std::string windowName(const rt::WindowState& w) { return "window " + q(w.title); }

bool parseKey(const std::string& key, int& code) {
    // One printable character: its code point.
    auto decode = [](const std::string& s, int& cp) {
        // The lead byte gives the length: below 0x80 one byte, 110xxxxx two, 1110xxxx three,
        // 11110xxx four; anything else, or a key of another length, is no single character.
        auto b = static_cast<unsigned char>(s[0]);
        std::size_t n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
        if (n == 0 || s.size() != n) return false;
        // The lead byte keeps only its payload bits, and each continuation byte (10xxxxxx) adds
        // six more. For example "é" is 0xC3 0xA9: the lead gives 0x03, then (0x03 << 6) | 0x29 =
        // 0xE9.
        cp = n == 1 ? b : n == 2 ? b & 0x1F : n == 3 ? b & 0x0F : b & 0x07;
        for (std::size_t i = 1; i < n; ++i) {
            auto c = static_cast<unsigned char>(s[i]);
            if ((c >> 6) != 2) return false;
            cp = (cp << 6) | (c & 0x3F);
        }
        // Control characters below 0x20 and DEL are refused as characters and fall through to the
        // name table, where they match nothing.
        return cp >= 0x20 && cp != 0x7F;
    };
    // A single character wins first, so "+" is the plus key and " " is the space key, before
    // separators are stripped for the names.
    if (!key.empty() && key.size() <= 4 && decode(key, code)) return true;
    // Blanks, '-', '+' and '_' are removed after lower-casing, so "Ctrl+Enter", "ctrl-enter",
    // "CTRL ENTER" and "ctrl_enter" all look up "ctrlenter".
    std::string k;
    for (char ch : rt::lower(key))
        if (ch != ' ' && ch != '-' && ch != '+' && ch != '_') k += ch;
    static const std::map<std::string, int> names = {
        {"insert", rt::KeyInsert},       {"ins", rt::KeyInsert},
        {"delete", rt::KeyDelete},       {"del", rt::KeyDelete},
        {"ctrlenter", rt::KeyCtrlEnter}, {"enter", rt::KeyEnter},
        {"doubleclick", rt::KeyDoubleClick}, {"rightclick", rt::KeyRightClick},
        {"backspace", rt::KeyBackspace}, {"ctrlquote", rt::KeyCtrlQuote},
        {"escape", rt::KeyEscape},       {"esc", rt::KeyEscape},
        {"home", rt::KeyHome},           {"end", rt::KeyEnd},
        {"space", ' '},
        // The keys of an edit cell over a list row.
        {"up", rt::KeyUp},               {"down", rt::KeyDown},
        {"pageup", rt::KeyPageUp},       {"pgup", rt::KeyPageUp},
        {"pagedown", rt::KeyPageDown},   {"pgdn", rt::KeyPageDown},
        {"ctrlup", rt::KeyCtrlUp},       {"ctrldown", rt::KeyCtrlDown},
        {"ctrlpageup", rt::KeyCtrlPageUp}, {"ctrlpgup", rt::KeyCtrlPageUp},
        {"ctrlpagedown", rt::KeyCtrlPageDown}, {"ctrlpgdn", rt::KeyCtrlPageDown},
        {"ctrlhome", rt::KeyCtrlHome},   {"ctrlend", rt::KeyCtrlEnd},
        {"ctrlleft", rt::KeyCtrlLeft},   {"ctrlright", rt::KeyCtrlRight},
        {"ctrlinsert", rt::KeyCtrlInsert}, {"ctrlins", rt::KeyCtrlInsert},
        {"ctrldelete", rt::KeyCtrlDelete}, {"ctrldel", rt::KeyCtrlDelete},
    };
    auto it = names.find(k);
    if (it == names.end()) return false;
    code = it->second;
    return true;
}

// Every request kind except message boxes and pop-up menus counts as a dialog for dialog,
// dialogCancel and the lookups that use it.
bool isDialog(rt::RequestKind k) {
    return k != rt::RequestKind::Message && k != rt::RequestKind::Popup;
}

// Events as the front ends build them.
rt::EventData textEvent(int code, int control, std::string text) {
    rt::EventData e(code, control);
    e.text = std::move(text);
    // hasText marks the event as carrying text; valueEvent leaves it unset and carries a number
    // and key instead.
    e.hasText = true;
    return e;
}

rt::EventData valueEvent(int code, int control, long long value, int key = 0) {
    rt::EventData e(code, control);
    e.value = value;
    e.key = key;
    return e;
}

}  // namespace

// --- Target ---

bool Target::press(const std::string& text) { return d_.pressIn(&title_, text); }
bool Target::menu(const std::vector<std::string>& path) { return d_.menuIn(&title_, path); }
bool Target::type(const std::string& f, const std::string& t) { return d_.typeIn(&title_, f, t); }
bool Target::check(const std::string& n) { return d_.checkIn(&title_, n, -1); }
bool Target::setCheck(const std::string& n, bool on) { return d_.checkIn(&title_, n, on ? 1 : 0); }
bool Target::choose(const std::string& o, const std::string& r) { return d_.chooseIn(&title_, o, r); }
bool Target::select(const std::string& l, int row) { return d_.selectIn(&title_, l, row); }
bool Target::key(const std::string& l, const std::string& k, int row) { return d_.keyIn(&title_, l, k, row); }
bool Target::scroll(const std::string& l, const std::string& h) { return d_.scrollIn(&title_, l, h); }
bool Target::drag(const std::string& l, int thumb) { return d_.dragIn(&title_, l, thumb); }
bool Target::close() { return d_.closeIn(&title_); }

// --- the program ---

Driver::Driver() : clockWasVirtual_(rt::useVirtualClock(true)) { refresh(); }

Driver::~Driver() {
    // The destructor ends the program unless an earlier end already had to stop it by force, then
    // hands back to useVirtualClock the value it returned when the constructor switched it on.
    if (!gaveUp_ && !end()) std::fprintf(stderr, "headless: %s\n", error_.c_str());
    rt::useVirtualClock(clockWasVirtual_);
}

// Always returns false, so callers can write return fail(...) and keep the reason for the caller
// to read.
bool Driver::fail(std::string why) {
    error_ = std::move(why);
    return false;
}

bool Driver::succeed() {
    error_.clear();
    return true;
}

void Driver::refresh() { state_ = rt::published(); }

bool Driver::running() const { return rt::programRunning(); }

bool Driver::start(rt::Procedure procedure) {
    // Only one program at a time; the caller must end the running one first.
    if (rt::programRunning()) return fail("a program is running already");
    // A program that ran earlier and has ended is joined before the new start. Beeps from the
    // earlier run are cleared so beeps() reports only this one.
    rt::joinProgram();
    rt::clearBeeps();
    rt::startProgram(std::move(procedure));
    started_ = true;
    // Until its first thread exists the program has nothing to settle; wait for it.
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(settleTimeoutMs_);
    // Polls every 100 microseconds for at most settleTimeoutMs_. A program that ends before any
    // thread appears also leaves the loop, and settle then handles its closing.
    while (rt::threadCount() == 0 && rt::programRunning()) {
        if (std::chrono::steady_clock::now() > until) return fail("the program did not start");
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    return settle();
}

bool Driver::settle() {
    // One deadline covers the whole tick loop below, so work that never finishes cannot hold the
    // driver past settleTimeoutMs_.
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(settleTimeoutMs_);
    bool ok = rt::settle(settleTimeoutMs_);
    // Work that goes on between the ticks of its window's timer (pages being drawn) leaves the
    // program busy though every thread waits: time runs on, a tick at a time, until that work
    // is done or the program asks something.
    bool working = false;
    // Ticking stops as soon as a request appears, because the program then waits for an answer
    // rather than for time.
    while (ok && (working = rt::workUnderWay()) && rt::published().requests.empty() && rt::programRunning()) {
        if (std::chrono::steady_clock::now() > until) {
            ok = false;
            break;
        }
        // One unit of the virtual clock, a hundredth as wait counts it, then the threads get to
        // react before the next tick.
        rt::advanceClock(1);
        ok = rt::settle(settleTimeoutMs_);
    }
    // Once the last thread has ended, the program still closes down; wait for that too.
    until = std::chrono::steady_clock::now() + std::chrono::milliseconds(settleTimeoutMs_);
    // On timeout ok turns false and the loop leaves after one more short sleep; the message below
    // then blames a running thread unless the tick loop ran.
    while (ok && rt::threadCount() == 0 && rt::programRunning()) {
        if (std::chrono::steady_clock::now() > until) ok = false;
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    refresh();
    if (!ok)
        return fail("the program did not settle within " + std::to_string(settleTimeoutMs_) + " ms (" +
                    (working ? "its work under way did not end" : "a thread keeps running") + ")");
    // Once the program reports it has ended, it is joined here and started_ cleared, so a later
    // start or end finds nothing left over.
    if (!state_.running && started_) {
        rt::joinProgram();
        started_ = false;
    }
    return succeed();
}

bool Driver::end() {
    // Nothing started and nothing running: there is nothing to end, and the error is cleared.
    if (!started_ && !rt::programRunning()) return succeed();
    // A person ends a program by dismissing what it asks (a box's default may delete or
    // overwrite) and closing its windows; a program that asks again and again gets the
    // box's default after a while, then its first choice.
    for (int round = 0; round < 200 && rt::programRunning(); ++round) {
        if (!settle()) break;
        if (!state_.running) break;
        if (!state_.requests.empty()) {
            const rt::Request& r = *state_.requests.back();
            rt::Answer a;
            if (r.kind == rt::RequestKind::Message) {
                const int escape = rt::escapeValue(r);
                // Worked example: in rounds 0–49 a box with a cancelling button gets its escape
                // value. In rounds 50–99 it gets its default value. From round 100 it gets its
                // first value, or the default when it lists none. Requests other than message
                // boxes get an empty Answer.
                a.value = round < 50 && escape          ? escape
                          : round < 100 || r.values.empty() ? r.defaultValue
                                                            : r.values.front();
            }
            rt::answer(r.id, a);
            continue;
        }
        bool sent = false;
        // Windows are tried newest first, and only one not blocked by a modal window gets the
        // close event; after one is sent the round ends.
        for (auto it = state_.windows.rbegin(); it != state_.windows.rend() && !sent; ++it)
            if (!(*it)->modalBlocked) sent = rt::input((*it)->id, rt::EventData(rt::EvCloseWindow));
        if (!sent) {
            // Nothing to close or answer: the program waits outside the window system.
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    // A last settle lets a program that just closed its final window finish shutting down before
    // the check below.
    settle();
    bool stopped = false;
    // Still running after the rounds: the program is stopped and joined at once so the next start
    // works, and end reports failure.
    if (rt::programRunning()) {
        // A program that will not close is ended at once, so the next start works.
        rt::stopProgram();
        rt::joinProgram();
        stopped = true;
    }
    if (stopped) {
        started_ = false;
        refresh();
        // gaveUp_ keeps the destructor from running end a second time on a program already stopped
        // by force.
        gaveUp_ = true;
        return fail("the program did not end when its windows were closed");
    }
    gaveUp_ = false;
    rt::joinProgram();
    started_ = false;
    refresh();
    return succeed();
}

// --- what a person sees ---

std::string Driver::windows() const { return describe(state_); }

// The window the program marks active; failing that, the newest window not blocked by a modal one;
// null when there is none.
WindowPtr Driver::active() const {
    for (const auto& w : state_.windows)
        if (w->id == state_.active) return w;
    for (auto it = state_.windows.rbegin(); it != state_.windows.rend(); ++it)
        if (!(*it)->modalBlocked) return *it;
    return nullptr;
}

// An exact plain-text match wins, newest first. Then a containment match is tried, so "Import"
// finds a longer title containing it. An empty title finds nothing in the first pass and the
// newest window in the second.
WindowPtr Driver::window(const std::string& title) const {
    for (auto it = state_.windows.rbegin(); it != state_.windows.rend(); ++it)
        if (sameText((*it)->title, title)) return *it;
    std::string want = plainText(title);
    for (auto it = state_.windows.rbegin(); it != state_.windows.rend(); ++it)
        if (plainText((*it)->title).find(want) != std::string::npos) return *it;
    return nullptr;
}

// The first Frame window in the list, or null; used for MDI menus, status and post.
WindowPtr Driver::frame() const {
    for (const auto& w : state_.windows)
        if (w->kind == rt::WindowKind::Frame) return w;
    return nullptr;
}

std::vector<std::string> Driver::titles() const {
    std::vector<std::string> out;
    for (const auto& w : state_.windows) out.push_back(w->title);
    return out;
}

namespace {
// Every control kind, so control, enabled and hidden can look up anything by prompt, text, tooltip
// or name.
const std::initializer_list<K> kAnyKind = {
    K::Button, K::Entry, K::Text, K::Prompt, K::Check, K::Option, K::Radio, K::Combo, K::DropList,
    K::Spin, K::List, K::Sheet, K::Tab, K::Image, K::Box, K::Line, K::Progress, K::Group, K::Menu,
    K::MenuItem, K::Separator, K::ToolButton, K::Page};
}

// Returns a copy of the best-ranked match even if it is hidden or greyed, unlike the actions,
// which prefer a usable one through pick.
std::optional<rt::Control> Driver::control(const std::string& what) const {
    WindowPtr w = active();
    if (!w) return std::nullopt;
    auto found = matches(*w, what, kAnyKind);
    if (found.empty()) return std::nullopt;
    return *found.front();
}

std::optional<rt::Control> Driver::control(const std::string& title, const std::string& what) const {
    WindowPtr w = window(title);
    if (!w) return std::nullopt;
    auto found = matches(*w, what, kAnyKind);
    if (found.empty()) return std::nullopt;
    return *found.front();
}

std::string Driver::value(const std::string& what) const {
    auto c = control(what);
    return c ? c->value : std::string();
}

std::string Driver::text(const std::string& what) const {
    auto c = control(what);
    return c ? c->text : std::string();
}

// With no active window, or no match, the answer is false.
bool Driver::enabled(const std::string& what) const {
    WindowPtr w = active();
    if (!w) return false;
    auto found = matches(*w, what, kAnyKind);
    return !found.empty() && effectivelyEnabled(*w, *found.front());
}

// With no active window, or no match, the answer is true, so a missing control counts as hidden.
bool Driver::hidden(const std::string& what) const {
    WindowPtr w = active();
    if (!w) return true;
    auto found = matches(*w, what, kAnyKind);
    return found.empty() || effectivelyHidden(*w, *found.front());
}

namespace {
// A list by name, or the first one a person sees when no name is given.
const rt::Control* listOf(const rt::WindowState& w, const std::string& list, std::string& why) {
    // With no name, the first list not hidden is taken. A named list goes through pick, so a
    // usable one is preferred over an earlier hidden one.
    if (list.empty()) {
        for (const auto& c : w.controls)
            if (c.kind == K::List && !effectivelyHidden(w, c)) return &c;
        why = windowName(w) + " shows no list";
        return nullptr;
    }
    const rt::Control* c = pick(w, matches(w, list, {K::List}));
    if (!c) why = windowName(w) + " has no list " + q(list);
    return c;
}
}  // namespace

// Like listOf, but keeps the reason through fail so the action calling it can simply return false.
bool Driver::findList(const rt::WindowState& w, const std::string& list, const rt::Control*& out) {
    std::string why;
    out = listOf(w, list, why);
    return out ? true : fail(why);
}

std::vector<std::vector<std::string>> Driver::rows(const std::string& list) const {
    std::vector<std::vector<std::string>> out;
    WindowPtr w = active();
    std::string why;
    const rt::Control* c = w ? listOf(*w, list, why) : nullptr;
    if (!c) return out;
    for (const auto& r : c->rows) {
        std::vector<std::string> cells;
        for (const auto& cell : r.cells) cells.push_back(cell.text);
        out.push_back(std::move(cells));
    }
    return out;
}

// The list's own selected value, or 0 when the active window shows no such list.
int Driver::selectedRow(const std::string& list) const {
    WindowPtr w = active();
    std::string why;
    const rt::Control* c = w ? listOf(*w, list, why) : nullptr;
    return c ? c->selected : 0;
}

std::vector<std::string> Driver::headers(const std::string& list) const {
    std::vector<std::string> out;
    WindowPtr w = active();
    std::string why;
    const rt::Control* c = w ? listOf(*w, list, why) : nullptr;
    if (c)
        for (const auto& col : c->columns) out.push_back(col.header);
    return out;
}

std::vector<std::string> Driver::status() const {
    // The active window's status is used only if one of its parts is non-empty. Otherwise the
    // frame's status is used, and then the active window's blank parts or an empty vector.
    auto has = [](const WindowPtr& w) {
        if (!w) return false;
        for (const auto& s : w->status)
            if (!s.empty()) return true;
        return false;
    };
    WindowPtr a = active();
    if (has(a)) return a->status;
    WindowPtr f = frame();
    if (f) return f->status;
    return a ? a->status : std::vector<std::string>{};
}

std::shared_ptr<const rt::Request> Driver::request() const {
    // requests keeps the newest last, so back() is the request most recently put up.
    return state_.requests.empty() ? nullptr : state_.requests.back();
}

std::vector<std::shared_ptr<const rt::Request>> Driver::requests() const { return state_.requests; }

std::vector<rt::BeepKind> Driver::beeps() const { return rt::beeps(); }
void Driver::clearBeeps() { rt::clearBeeps(); }

// --- what a person does ---

bool Driver::target(const std::string* title, WindowPtr& out) {
    // A null title means the active window. The error names the missing title or says that no
    // window takes input.
    out = title ? window(*title) : active();
    if (!out) return fail(title ? "no window " + q(*title) : std::string("no window takes the input"));
    return true;
}

bool Driver::usable(const rt::WindowState& w) {
    if (!state_.running) return fail("the program has ended");
    // A window blocked by a newer modal window of its thread refuses input, as it would for a
    // person.
    if (w.modalBlocked) return fail(windowName(w) + " is blocked by a newer window of its thread");
    return true;
}

bool Driver::send(const rt::WindowState& w, const rt::EventData& e, const std::string& what) {
    if (!usable(w)) return false;
    // input false means the window would not take the event. Otherwise settle runs so state_ shows
    // the result, and its outcome becomes the action's.
    if (!rt::input(w.id, e)) return fail(what + ": " + windowName(w) + " does not take input");
    return settle();
}

bool Driver::pressIn(const std::string* title, const std::string& text) {
    WindowPtr w;
    if (!target(title, w)) return false;
    std::vector<std::pair<WindowPtr, const rt::Control*>> found;
    // Buttons, tool buttons, menu items and pages can all be pressed by their text, prompt,
    // tooltip or name.
    auto collect = [&](const WindowPtr& win) {
        for (auto* c : matches(*win, text, {K::Button, K::ToolButton, K::MenuItem, K::Page}))
            found.emplace_back(win, c);
    };
    collect(w);
    // An MDI child's frame keeps the menus and the toolbar a person also reaches.
    WindowPtr f = frame();
    // An MDI child also searches its frame, which holds the menus and toolbar a person reaches
    // from inside the child.
    if (w->kind == rt::WindowKind::MdiChild && f && f != w) collect(f);
    if (found.empty()) return fail(windowName(*w) + " has no button or menu item " + q(text));
    // A button showing on the window before a menu item of the same text ("Search" and the
    // menu's "&Search"): that is what a person presses.
    std::stable_partition(found.begin(), found.end(),
                          [](const auto& f) { return f.second->kind != K::MenuItem; });
    // After the partition, non-menu controls come first in their found order. The first usable one
    // is pressed; if none is usable, the reason comes from the first found.
    for (auto& [win, c] : found)
        if (unusable(*win, *c).empty())
            return send(*win, rt::EventData(rt::EvAccepted, c->id), "press " + q(text));
    return fail(unusable(*found.front().first, *found.front().second));
}

bool Driver::menuIn(const std::string* title, const std::vector<std::string>& path) {
    // An empty path names nothing and is refused before any window is looked at.
    if (path.empty()) return fail("menu: no items given");
    WindowPtr w;
    if (!target(title, w)) return false;
    std::vector<WindowPtr> owners{w};
    WindowPtr f = frame();
    // The MDI frame is tried after the child window itself.
    if (w->kind == rt::WindowKind::MdiChild && f && f != w) owners.push_back(f);
    std::string why;
    for (const auto& win : owners) {
        const rt::Control* cur = nullptr;
        std::string walked;
        bool ok = true;
        for (std::size_t i = 0; i < path.size() && ok; ++i) {
            const rt::Control* next = nullptr;
            for (const auto& c : win->controls) {
                if (c.kind != K::Menu && c.kind != K::MenuItem) continue;
                const rt::Control* parent = c.parent ? byId(*win, c.parent) : nullptr;
                // A top entry has no parent, or a parent that is not a Menu.
                bool top = !parent || parent->kind != K::Menu;
                // Level 0 accepts only top entries; each later level accepts only children of the
                // control found one level up. That control is never null here, because a failed
                // step ends the loop.
                if (i == 0 ? !top : c.parent != cur->id) continue;
                if (sameText(c.text, path[i])) {
                    next = &c;
                    break;
                }
            }
            // The path walked so far, for example "File > Save", is kept for the error and the
            // send.
            walked += (walked.empty() ? "" : " > ") + path[i];
            if (!next) {
                why = windowName(*win) + " has no menu " + q(walked);
                ok = false;
            } else if (std::string u = unusable(*win, *next); !u.empty()) {
                why = u;
                ok = false;
            } else if (i + 1 == path.size() && next->kind != K::MenuItem) {
                why = q(walked) + " opens a menu; name one of its items";
                ok = false;
            } else if (i + 1 < path.size() && next->kind != K::Menu) {
                why = q(walked) + " is an item, not a menu";
                ok = false;
            }
            cur = next;
        }
        if (ok) return send(*win, rt::EventData(rt::EvAccepted, cur->id), "menu " + q(walked));
        // A menu that exists in this window but is greyed, or of the wrong kind, fails at once.
        // Only a missing menu moves on to try the frame, whose reason then replaces this one.
        if (why.find("has no menu") == std::string::npos) return fail(why);
    }
    return fail(why);
}

bool Driver::typeIn(const std::string* title, const std::string& field, const std::string& text) {
    WindowPtr w;
    if (!target(title, w)) return false;
    // Only text-taking controls count as fields: entries, combos, spins and drop lists.
    const rt::Control* c = pick(*w, matches(*w, field, {K::Entry, K::Combo, K::Spin, K::DropList}));
    if (!c) return fail(windowName(*w) + " has no field " + q(field));
    if (std::string u = unusable(*w, *c); !u.empty()) return fail(u);
    if (c->readOnly) return fail(describeControl(*c) + " is read-only");
    std::string value = text;
    // A drop list matches each choice case-insensitively, either in full or by the part before a
    // tab, and sends the whole choice. For example, text "large" against choice "Large\t3" sends
    // "Large\t3".
    if (c->kind == K::DropList && !c->choices.empty()) {
        // A drop list only takes one of its choices.
        bool found = false;
        for (const auto& ch : c->choices)
            if (rt::equalNoCase(ch, text) || rt::equalNoCase(ch.substr(0, ch.find('\t')), text)) {
                value = ch;
                found = true;
                break;
            }
        if (!found) return fail(describeControl(*c) + " offers no choice " + q(text));
    }
    return send(*w, textEvent(rt::EvAccepted, c->id, value),
                "type into " + q(field));
}

bool Driver::checkIn(const std::string* title, const std::string& name, int on) {
    WindowPtr w;
    if (!target(title, w)) return false;
    const rt::Control* c = pick(*w, matches(*w, name, {K::Check}));
    if (!c) return fail(windowName(*w) + " has no check box " + q(name));
    if (std::string u = unusable(*w, *c); !u.empty()) return fail(u);
    // "1" is checked. An on of -1 toggles; 0 or 1 sets, and nothing is sent when the box is
    // already in that state.
    bool now = c->value == "1";
    if (on >= 0 && now == (on == 1)) return succeed();
    return send(*w,
                textEvent(rt::EvAccepted, c->id, now ? "0" : "1"),
                "check " + q(name));
}

bool Driver::chooseIn(const std::string* title, const std::string& option, const std::string& radio) {
    WindowPtr w;
    if (!target(title, w)) return false;
    std::vector<const rt::Control*> groups;
    // With no option name, every option group and sheet of the window is searched in control
    // order.
    if (option.empty()) {
        for (const auto& c : w->controls)
            if (c.kind == K::Option || c.kind == K::Sheet) groups.push_back(&c);
    } else {
        groups = matches(*w, option, {K::Option, K::Sheet});
    }
    if (groups.empty()) return fail(windowName(*w) + " has no option group " + q(option));
    for (const rt::Control* g : groups) {
        // A sheet's members are tabs and an option group's members are radios; other children are
        // not counted.
        K member = g->kind == K::Sheet ? K::Tab : K::Radio;
        // n is the 1-based place among the group's members in control order. For example, matching
        // the third radio sends "3", and a tab also sends 3 as its value.
        int n = 0;
        for (const auto& c : w->controls) {
            if (c.parent != g->id || c.kind != member) continue;
            ++n;
            if (!sameText(c.text, radio) && !sameName(c.name, radio)) continue;
            // The group is checked before the member, so a greyed group is reported even when its
            // radio looks enabled.
            if (std::string u = unusable(*w, *g); !u.empty()) return fail(u);
            if (std::string u = unusable(*w, c); !u.empty()) return fail(u);
            rt::EventData e = textEvent(rt::EvAccepted, g->id, std::to_string(n));
            // Tabs report their choice as a new selection, as sheets do.
            if (g->kind == K::Sheet) {
                e.code = rt::EvNewSelection;
                e.value = n;
            }
            return send(*w, e, "choose " + q(radio));
        }
    }
    // No group had such a member; the error names the first group searched.
    return fail(describeControl(*groups.front()) + " has no choice " + q(radio));
}

bool Driver::selectIn(const std::string* title, const std::string& list, int row) {
    WindowPtr w;
    if (!target(title, w)) return false;
    const rt::Control* c = nullptr;
    if (!findList(*w, list, c)) return false;
    if (std::string u = unusable(*w, *c); !u.empty()) return fail(u);
    // Rows are counted from 1, so a list of 5 rows takes rows 1 to 5.
    if (row < 1 || row > static_cast<int>(c->rows.size()))
        return fail(describeControl(*c) + " shows " + std::to_string(c->rows.size()) + " rows, not row " +
                    std::to_string(row));
    return send(*w, valueEvent(rt::EvNewSelection, c->id, row),
                "select row " + std::to_string(row));
}

bool Driver::keyIn(const std::string* title, const std::string& list, const std::string& key, int row) {
    int code = 0;
    // The key is parsed before any window is looked at, so an unknown key fails whatever the
    // window state.
    if (!parseKey(key, code)) return fail("no key " + q(key));
    WindowPtr w;
    if (!target(title, w)) return false;
    const rt::Control* c = nullptr;
    // Home and End alone move in the text of an edit cell over a list row, as in a field:
    // the cell keeps them and the program hears nothing (their Ctrl forms are the cell's keys).
    if ((code == rt::KeyHome || code == rt::KeyEnd) && !list.empty() && list != "-")
        if (const rt::Control* f = pick(*w, matches(*w, list, {K::Entry}))) {
            // Only an entry whose parent is a list is an edit cell. Home or End there is accepted
            // and nothing is sent; in any other entry it goes on below.
            const rt::Control* over = f->parent ? byId(*w, f->parent) : nullptr;
            if (over && over->kind == K::List) {
                if (std::string u = unusable(*w, *f); !u.empty()) return fail(u);
                return succeed();
            }
        }
    // A list name of "-" skips the field lookups below and goes straight to the list.
    if ((code == rt::KeyEnter || rt::isCellKey(code)) && !list.empty() && list != "-") {
        // Enter in a field: what was typed is the program's, then the key. The keys that move
        // through a list reach the program from an edit cell over one of its rows.
        if (const rt::Control* f = pick(*w, matches(*w, list, {K::Entry, K::Combo, K::Spin}))) {
            if (std::string u = unusable(*w, *f); !u.empty()) return fail(u);
            if (rt::isCellKey(code)) {
                const rt::Control* over = f->parent ? byId(*w, f->parent) : nullptr;
                if (f->kind != K::Entry || !over || over->kind != K::List)
                    return fail(describeControl(*f) + " is no edit cell over a list: " + q(key) + " is a cell's key");
            }
            // The field gets the key with value 0; no row is involved.
            return send(*w, valueEvent(rt::EvAlertKey, f->id, 0, code), "key " + q(key));
        }
    }
    // A cell key that did not reach an edit cell above is refused instead of being sent to the
    // list.
    if (rt::isCellKey(code)) return fail(q(key) + " is a key of an edit cell over a list; a list itself scrolls");
    if (!findList(*w, list, c)) return false;
    if (std::string u = unusable(*w, *c); !u.empty()) return fail(u);
    // A row given that is not the one selected is selected first, as a click would do, which sends
    // its own event and settles.
    if (row > 0 && row != c->selected) {
        // A click on a row highlights it before the key reaches the program.
        int id = c->id;
        if (!selectIn(title, list, row)) return false;
        // state_ was replaced by the selection, so the window and list are fetched again from the
        // new snapshot before the key is sent.
        if (!target(title, w)) return false;
        c = byId(*w, id);
        if (!c) return fail("the list went away after selecting row " + std::to_string(row));
    }
    // The value carries the row asked for, or 0 or less when none was given.
    return send(*w, valueEvent(rt::EvAlertKey, c->id, row, code),
                "key " + q(key));
}

bool Driver::scrollIn(const std::string* title, const std::string& list, const std::string& how) {
    // Blanks, '-' and '_' are removed after lower-casing, so "Page Up" and "page-down" match; '+'
    // is kept here.
    std::string h;
    for (char ch : rt::lower(how))
        if (ch != ' ' && ch != '-' && ch != '_') h += ch;
    static const std::map<std::string, int> codes = {
        {"up", rt::EvScrollUp},     {"down", rt::EvScrollDown}, {"pageup", rt::EvPageUp},
        {"pagedown", rt::EvPageDown}, {"top", rt::EvScrollTop}, {"bottom", rt::EvScrollBottom}};
    auto it = codes.find(h);
    if (it == codes.end()) return fail("no scroll " + q(how) + " (up, down, pageup, pagedown, top, bottom)");
    WindowPtr w;
    if (!target(title, w)) return false;
    const rt::Control* c = nullptr;
    if (!findList(*w, list, c)) return false;
    if (std::string u = unusable(*w, *c); !u.empty()) return fail(u);
    return send(*w, rt::EventData(it->second, c->id), "scroll " + how);
}

bool Driver::dragIn(const std::string* title, const std::string& list, int thumb) {
    // The thumb is a position from 0 to 100, checked before any window is looked at.
    if (thumb < 0 || thumb > 100) return fail("a thumb lies between 0 and 100, not " + std::to_string(thumb));
    WindowPtr w;
    if (!target(title, w)) return false;
    const rt::Control* c = nullptr;
    if (!findList(*w, list, c)) return false;
    if (std::string u = unusable(*w, *c); !u.empty()) return fail(u);
    // Only a list showing a vertical scroll bar can be dragged.
    if (!c->vscroll) return fail(describeControl(*c) + " shows no scroll bar");
    return send(*w, valueEvent(rt::EvScrollDrag, c->id, thumb),
                "drag to " + std::to_string(thumb));
}

bool Driver::closeIn(const std::string* title) {
    WindowPtr w;
    if (!target(title, w)) return false;
    return send(*w, rt::EventData(rt::EvCloseWindow), "close");
}

bool Driver::press(const std::string& text) { return pressIn(nullptr, text); }
bool Driver::menu(const std::vector<std::string>& path) { return menuIn(nullptr, path); }
bool Driver::type(const std::string& f, const std::string& t) { return typeIn(nullptr, f, t); }
bool Driver::check(const std::string& n) { return checkIn(nullptr, n, -1); }
bool Driver::setCheck(const std::string& n, bool on) { return checkIn(nullptr, n, on ? 1 : 0); }
bool Driver::choose(const std::string& o, const std::string& r) { return chooseIn(nullptr, o, r); }
bool Driver::select(const std::string& l, int row) { return selectIn(nullptr, l, row); }
bool Driver::key(const std::string& l, const std::string& k, int row) { return keyIn(nullptr, l, k, row); }
bool Driver::scroll(const std::string& l, const std::string& h) { return scrollIn(nullptr, l, h); }
bool Driver::drag(const std::string& l, int thumb) { return dragIn(nullptr, l, thumb); }
bool Driver::close() { return closeIn(nullptr); }

std::shared_ptr<const rt::Request> Driver::newestRequest(bool (*kind)(rt::RequestKind)) const {
    // Searches newest first for a request of the given kind, so an older box under a newer dialog
    // can still be answered.
    for (auto it = state_.requests.rbegin(); it != state_.requests.rend(); ++it)
        if (kind((*it)->kind)) return *it;
    return nullptr;
}

bool Driver::answerRequest(const rt::Request& r, const rt::Answer& a) {
    // answer false means the request has already gone, for example answered by the program itself.
    if (!rt::answer(r.id, a)) return fail("the request is no longer waiting");
    return settle();
}

bool Driver::answer(const std::string& button) {
    auto r = newestRequest([](rt::RequestKind k) { return k == rt::RequestKind::Message; });
    if (!r) return fail("no message box is showing");
    for (std::size_t i = 0; i < r->buttons.size(); ++i)
        if (sameText(r->buttons[i], button)) {
            rt::Answer a;
            // A box without its own values answers by 1-based place. For example, buttons "Yes",
            // "No" with no values: "No" answers 2.
            a.value = i < r->values.size() ? r->values[i] : static_cast<int>(i + 1);
            return answerRequest(*r, a);
        }
    std::string all;
    for (const auto& b : r->buttons) all += (all.empty() ? "" : ", ") + q(b);
    return fail("the message box has no button " + q(button) + " (it shows " + all + ")");
}

bool Driver::popup(int item) {
    auto r = newestRequest([](rt::RequestKind k) { return k == rt::RequestKind::Popup; });
    if (!r) return fail("no pop-up menu is showing");
    int n = 0;
    // Separators ("-") are not counted. n ends as the count of real items; a '~' prefix marks a
    // greyed item, refused only when it is the one asked for.
    for (const auto& it : r->items) {
        if (it == "-") continue;
        if (++n != item) continue;
        if (!it.empty() && it[0] == '~') return fail("pop-up item " + q(it.substr(1)) + " is greyed");
    }
    // The range check lets 0 through as well as 1 to n, and that number is sent as the answer.
    if (item < 0 || item > n) return fail("the pop-up menu has " + std::to_string(n) + " items, not " +
                                          std::to_string(item));
    rt::Answer a;
    a.value = item;
    return answerRequest(*r, a);
}

bool Driver::popup(const std::string& item) {
    // A text that reads as a decimal or hex number is taken as a position, so it is never matched
    // against item texts.
    if (const auto number = rt::parseNumber(item, rt::NumberBase::DecimalOrHex)) return popup(static_cast<int>(*number));
    auto r = newestRequest([](rt::RequestKind k) { return k == rt::RequestKind::Popup; });
    if (!r) return fail("no pop-up menu is showing");
    int n = 0;
    for (const auto& it : r->items) {
        if (it == "-") continue;
        ++n;
        // The '~' is stripped for matching, so a greyed item is found by its text and then refused
        // by popup(n).
        std::string text = !it.empty() && it[0] == '~' ? it.substr(1) : it;
        if (sameText(text, item)) return popup(n);
    }
    return fail("the pop-up menu has no item " + q(item));
}

bool Driver::dialog(const std::string& path) {
    auto r = newestRequest(isDialog);
    if (!r) return fail("no dialog is asking");
    rt::Answer a;
    // ok is set for every kind; dialogCancel answers instead with an Answer left at its defaults.
    a.ok = true;
    switch (r->kind) {
    case rt::RequestKind::Color: {
        const auto v = rt::parseNumber(path, rt::NumberBase::DecimalOrHex);
        // A colour is a number from 0 to 0xFFFFFF, decimal or hex.
        if (!v || *v < 0 || *v > 0xFFFFFF) return fail("no colour " + q(path));
        a.color = static_cast<std::uint32_t>(*v);
        break;
    }
    case rt::RequestKind::Font: {
        // "Name,size[,bold][,italic]"
        rt::Font f;
        std::size_t start = 0;
        int part = 0;
        for (;;) {
            std::size_t comma = path.find(',', start);
            // Each comma-separated part is trimmed. For example "Arial, 12, bold" gives the name
            // "Arial", size 12 and weight 700. Empty parts are skipped, and only the second part
            // is tried as a size.
            std::string p = rt::trim(path.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
            const auto size = part == 1 ? rt::parseNumber(p, rt::NumberBase::DecimalOrHex) : std::nullopt;
            if (part == 0) f.name = p;
            else if (size) f.size = static_cast<int>(*size);
            else if (rt::equalNoCase(p, "bold")) f.weight = 700;
            else if (rt::equalNoCase(p, "italic")) f.italic = true;
            else if (!p.empty()) return fail("no font " + q(path) + " (Name,size[,bold][,italic])");
            ++part;
            if (comma == std::string::npos) break;
            start = comma + 1;
        }
        a.font = f;
        break;
    }
    case rt::RequestKind::Printer:
        // A printer by its name; a path (or the PDF printer's own name) prints to a file, as
        // choosing "Print to File (PDF)" and typing the file does.
        if (path.empty()) return fail("a printer dialog answer needs a printer's name or a file");
        // A path containing '/' or the PDF printer's name prints to a file; for the PDF name the
        // path stays empty. Any other text, such as "Office", is a printer's name with toFile
        // false.
        a.toFile = path.find('/') != std::string::npos || path == rt::report::kPdfPrinter;
        a.path = path == rt::report::kPdfPrinter ? std::string() : path;
        break;
    default:
        // File and other dialogs need the chosen path; an empty one is refused rather than sent.
        if (path.empty()) return fail("a dialog answer needs a path");
        a.path = path;
        break;
    }
    return answerRequest(*r, a);
}

bool Driver::confirm(const std::shared_ptr<const rt::Request>& r, const std::string& dialog,
                     const std::function<void(rt::Answer&)>& fill) {
    // Takes the newest request of one kind, sets ok, and lets fill set the rest before answering.
    if (!r) return fail("no " + dialog + " is asking");
    rt::Answer a;
    a.ok = true;
    fill(a);
    return answerRequest(*r, a);
}

bool Driver::printToFile(const std::string& file) {
    return confirm(newestRequest([](rt::RequestKind k) { return k == rt::RequestKind::Printer; }), "printer dialog",
                   [&](rt::Answer& a) {
                       a.toFile = true;
                       a.path = file;
                   });
}

bool Driver::chooseColor(std::uint32_t color) {
    return confirm(newestRequest([](rt::RequestKind k) { return k == rt::RequestKind::Color; }), "colour dialog",
                   [&](rt::Answer& a) { a.color = color; });
}

bool Driver::chooseFont(const rt::Font& font) {
    return confirm(newestRequest([](rt::RequestKind k) { return k == rt::RequestKind::Font; }), "font dialog",
                   [&](rt::Answer& a) { a.font = font; });
}

bool Driver::dialogCancel() {
    auto r = newestRequest(isDialog);
    if (!r) return fail("no dialog is asking");
    // An Answer left at its defaults, with ok unset, stands for the dialog's cancel.
    return answerRequest(*r, rt::Answer{});
}

bool Driver::dismiss() {
    auto r = request();
    if (!r) return fail("nothing is asking");
    rt::Answer a;
    if (r->kind == rt::RequestKind::Message) {
        // A message box gets the value of its cancelling button, and 0 means it has none. Other
        // requests get an Answer left at its defaults.
        a.value = rt::escapeValue(*r);
        if (!a.value) return fail("the message box has no button that cancels: answer one of its buttons");
    }
    return answerRequest(*r, a);
}

bool Driver::post(int event) {
    WindowPtr f = frame();
    if (!f) return fail("no frame window to post to");
    // Posts to the frame window's thread; fails when there is no frame.
    return postTo(event, f->thread);
}

bool Driver::postTo(int event, int thread) {
    if (!state_.running) return fail("the program has ended");
    // postToThread false means that thread has no window to take the event.
    if (!rt::postToThread(event, thread))
        return fail("thread " + std::to_string(thread) + " has no window to take event " + rt::eventName(event));
    return settle();
}

bool Driver::wait(long long hundredths) {
    // Time is counted in hundredths of the virtual clock.
    if (hundredths < 0) return fail("time does not run backwards");
    // One hundredth at a time, letting the program serve each timer before the next comes due.
    for (long long t = 0; t < hundredths; ++t) {
        rt::advanceClock(1);
        // Each hundredth lets due timers run before the next. When a settle fails, the full settle
        // runs, which records the reason and ends the wait.
        if (!rt::settle(settleTimeoutMs_)) return settle();
    }
    return settle();
}

bool Driver::activate(const std::string& title) {
    WindowPtr w = window(title);
    if (!w) return fail("no window " + q(title));
    if (!usable(*w)) return false;
    // The window must be found and usable before it is activated; the settle then lets the program
    // react to the change.
    if (!rt::activate(w->id)) return fail(windowName(*w) + " cannot be made active");
    return settle();
}

}  // namespace headless
