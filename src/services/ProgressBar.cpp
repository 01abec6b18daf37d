/*
 * Keeps a window's progress bar and its percentage text in step, remembering the last percentage
 * shown so that both are redrawn only on a change. step turns done and total into a percentage for
 * show, which clamps and draws; complete marks 100 as shown.
 */
#include "services/ProgressBar.h"

#include <algorithm>

#include "runtime/text/text.h"

ProgressBar::ProgressBar(rt::Window& w, int bar, int text, std::string ending)
    : w_(w), bar_(bar), text_(text), ending_(std::move(ending)) {
    w_.setValue(bar_, "0");
    w_.setText(text_, "0" + ending_);
}

bool ProgressBar::step(long long done, long long total) {
    if (shown_ >= 100) return false;
    // Done is clamped into 0..total before scaling: 50 of 200 gives 25, and 300 of 200 gives 100.
    const long long percent = total > 0 ? std::clamp<long long>(done, 0, total) * 100 / total : 100;
    return show(static_cast<int>(percent));
}

bool ProgressBar::show(int percent) {
    percent = std::clamp(percent, 0, 100);
    if (percent == shown_) return false;
    shown_ = percent;
    w_.setValue(bar_, std::to_string(percent));
    w_.setText(text_, rt::rightAligned(percent, 3) + ending_);
    return true;
}

void ProgressBar::showText(const std::string& text) { w_.setText(text_, text); }

void ProgressBar::complete(const std::string& text) {
    // Setting 100 here makes later step calls return false without drawing.
    shown_ = 100;
    w_.setValue(bar_, "100");
    w_.setText(text_, text);
}
