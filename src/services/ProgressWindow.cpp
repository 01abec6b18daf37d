/*
 * Builds and drives a dialog that reports a long run: a progress bar with its percentage text,
 * Details and Done buttons hidden until the end, and one label and value pair per counter placed
 * below the window's first height. The ProgressBar is held in an optional so that setPercentSuffix
 * can rebuild it. step redraws the window only when the bar's step returns true. finished reveals
 * the buttons, serve handles their presses, and showDetails grows the window to tallHeight_.
 */
#include "services/ProgressWindow.h"

#include <algorithm>

#include "runtime/text/text.h"

ProgressWindow::ProgressWindow(std::string title, const std::string& workCaption,
                               const std::vector<Counter>& counters)
    : w_("Progress...", rt::WindowKind::Dialog, -1, -1, kWidth, kShortHeight), title_(std::move(title)) {
    progress_ = w_.add(rt::ControlKind::Progress, "?Progress", "", 8, 8, kWidth - 16, 10);
    const int work = w_.group("?AddingGroup", workCaption, 6, 22, kWidth - 12, 30);
    percent_ = w_.text("?Percent", "", 14, 36, 80, 10);
    w_.edit(percent_).parent = work;
    // The bar is made only after the progress and percent controls exist, because it takes their
    // ids.
    bar_.emplace(w_, progress_, percent_);
    details_ = w_.button("?Details", "&Details >>", kWidth - 72, 33, 60, 14);
    w_.edit(details_).parent = work;
    // Details and Done stay hidden until finished() unhides them.
    w_.hide(details_);
    done_ = w_.button("?Done", "&Done", kWidth - 66, 56, 60, 14);
    w_.edit(done_).isDefault = true;
    w_.hide(done_);

    // Below the area shown at first: the counters.
    // Room under the last line as above the first: no counter runs into the frame.
    const int groupHeight = 16 + 10 * static_cast<int>(counters.size());
    // The group starts 2 below kShortHeight, outside the window's first height; with two counters
    // groupHeight is 36 and the rows sit at y 90 and 100.
    const int group = w_.group("?DetailsGroup", "Details", 6, kShortHeight + 2, kWidth - 12, groupHeight);
    int y = kShortHeight + 14;
    for (const Counter& c : counters) {
        const int p = w_.text("?" + c.name + ":Prompt", c.label, 14, y, 120, 10);
        w_.edit(p).parent = group;
        const int n = w_.text("?" + c.name, "0", 138, y, 40, 10);
        w_.edit(n).parent = group;
        counters_.push_back(n);
        y += 10;
    }
    // With two counters this gives 76 + 2 + 36 + 4 = 118, the height that showDetails sets.
    tallHeight_ = kShortHeight + 2 + groupHeight + 4;
}

void ProgressWindow::setPercentSuffix(std::string suffix) { bar_.emplace(w_, progress_, percent_, std::move(suffix)); }

void ProgressWindow::open() {
    w_.open();
    w_.setTitle(title_);
    w_.display();
}

void ProgressWindow::setCount(std::size_t n, long long value) {
    // An n past the last counter is ignored, so nothing is written.
    if (n < counters_.size()) w_.setText(counters_[n], rt::str(value));
}

void ProgressWindow::showPercent(int percent) { bar_->show(percent); }

void ProgressWindow::step(std::size_t done, std::size_t total) {
    if (bar_->step(static_cast<long long>(done), static_cast<long long>(total))) w_.display();
}

void ProgressWindow::showDetails() { w_.setGeometry(w_.x(), w_.y(), w_.width(), tallHeight_); }

void ProgressWindow::finished() {
    w_.unhide(done_);
    w_.unhide(details_);
    w_.select(done_);
}

int ProgressWindow::addCancel() {
    // Cancel takes the spot of the Details button, which stays hidden while the run goes on.
    const int cancel = w_.button("?Cancel", "Cancel", kWidth - 72, 33, 60, 14);
    w_.edit(cancel).parent = w_.find("?AddingGroup");
    return cancel;
}

void ProgressWindow::completed() {
    bar_->complete("Process Completed");
    w_.display();
}

void ProgressWindow::serve() {
    while (w_.accept()) {
        // Only accepted events act; every other event just continues the loop.
        if (w_.code() != rt::EvAccepted) continue;
        if (w_.field() == done_) w_.close();
        else if (w_.field() == details_) showDetails();
    }
}
