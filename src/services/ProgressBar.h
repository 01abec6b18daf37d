#pragma once
// A progress bar and its percentage text, as every progress window shows them: the bar empty
// and "0% Completed" at the start, then the share done as a number right-aligned in three
// places followed by "% Completed", both changed only when the percentage does. Once 100 has
// been shown the two stay as they are.
//
//     const int bar = w.add(rt::ControlKind::Progress, "?Progress", "", 8, 8, 184, 10);
//     ProgressBar progress(w, bar, w.text("?Percent", "", 8, 24, 184, 10));
//     ...
//     if (progress.step(done, total)) w.display();
#include <string>

#include "runtime/window/window.h"

class ProgressBar {
public:
    // Sets the bar to 0 and the text to "0% Completed" (or "0" and another ending).
    ProgressBar(rt::Window& w, int bar, int text, std::string ending = "% Completed");

    // done of total (a total of 0 or less counts as all done), at most 100 percent. True when
    // the bar and its text changed.
    bool step(long long done, long long total);
    // The bar and its text at percent (0..100); true when they changed.
    bool show(int percent);
    // A text in place of the percentage ("Process Completed"); the bar stays where it is.
    void showText(const std::string& text);
    // The bar full and a text in place of the percentage.
    void complete(const std::string& text);
    int shown() const { return shown_; }

private:
    rt::Window& w_;
    int bar_, text_;
    std::string ending_;
    int shown_ = 0;
};
