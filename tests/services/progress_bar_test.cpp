// The percentage every progress window shows: where it starts, when it changes, and that it
// stays once it has reached 100.
#include "services/ProgressBar.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "runtime/window/window.h"

namespace {

// One call to step: the counts passed, whether step should report a change, and what the text and
// bar show afterwards.
struct Step {
    long long done, total;
    bool changes;
    const char* text;  // what the text then shows
    const char* bar;
};

// The percentage is done times 100 over total, rounded down and held at 100. 1 of 200 stays at 0
// and reports no change, 2 of 200 is 1, and totals that are passed or empty read 100. The
// right-aligned three-place form appears only once step has changed the text.
TEST(ProgressBar, StartsAtZeroAndChangesOnlyWithTheWholePercentage) {
    const struct {
        const char* what;
        std::vector<Step> steps;
    } cases[] = {
        {"whole percents, right-aligned in three places",
         {{1, 200, false, "0% Completed", "0"}, {2, 200, true, "  1% Completed", "1"},
          {3, 200, false, "  1% Completed", "1"}, {50, 200, true, " 25% Completed", "25"},
          {200, 200, true, "100% Completed", "100"}}},
        {"past the total counts as all done", {{250, 200, true, "100% Completed", "100"}}},
        {"an empty total is all done", {{0, 0, true, "100% Completed", "100"}}},
        {"100 once shown stays", {{10, 10, true, "100% Completed", "100"}, {5, 10, false, "100% Completed", "100"}}},
        {"large counts do not overflow",
         {{4'000'000'000'000LL, 8'000'000'000'000LL, true, " 50% Completed", "50"}}},
    };
    for (const auto& c : cases) {
        // Each case gets a fresh window and bar, since a 100 once reached would stay for the
        // following steps.
        rt::Window w("Progress...", rt::WindowKind::Dialog, -1, -1, 200, 60);
        const int bar = w.add(rt::ControlKind::Progress, "?Progress", "", 8, 8, 184, 10);
        const int text = w.text("?Percent", "", 8, 24, 184, 10);
        ProgressBar progress(w, bar, text);
        EXPECT_EQ(w.ctl(text).text, "0% Completed") << c.what;
        EXPECT_EQ(w.value(bar), "0") << c.what;
        for (const Step& s : c.steps) {
            EXPECT_EQ(progress.step(s.done, s.total), s.changes) << c.what << ": " << s.done << " of " << s.total;
            EXPECT_EQ(w.ctl(text).text, s.text) << c.what << ": " << s.done << " of " << s.total;
            EXPECT_EQ(w.value(bar), s.bar) << c.what << ": " << s.done << " of " << s.total;
        }
    }
}

TEST(ProgressBar, AnotherEndingAndATextInPlaceOfThePercentage) {
    rt::Window w("Progress...", rt::WindowKind::Dialog, -1, -1, 200, 60);
    const int bar = w.add(rt::ControlKind::Progress, "?Progress", "", 8, 8, 184, 10);
    const int text = w.text("?Percent", "", 8, 24, 184, 10);
    // The fourth argument replaces the ending after the number.
    ProgressBar progress(w, bar, text, "% completed");
    EXPECT_EQ(w.ctl(text).text, "0% completed");
    progress.step(7, 10);
    EXPECT_EQ(w.ctl(text).text, " 70% completed");
    // showText replaces the text but leaves the bar at 70.
    progress.showText("Building New Index");
    EXPECT_EQ(w.ctl(text).text, "Building New Index");
    EXPECT_EQ(w.value(bar), "70");
    // complete fills the bar and sets its own text. After that, step at 10 of 10 reports no
    // change, because 100 is already shown.
    progress.complete("Process Completed");
    EXPECT_EQ(w.ctl(text).text, "Process Completed");
    EXPECT_EQ(w.value(bar), "100");
    EXPECT_FALSE(progress.step(10, 10));
}

}  // namespace
