// The Qt front end against the real runtime, on the offscreen platform: windows become the
// right widgets, user input reaches the program as the right events, requests are answered.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QFontInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "frontend/qt/list_control.h"
#include "frontend/qt/qt_frontend.h"
#include "frontend/qt/requests.h"
#include "frontend/qt/units.h"
#include "frontend/qt/window_view.h"
#include "qt_fixture.h"
#include "runtime/thread/thread.h"
#include "runtime/window/frontend.h"
#include "runtime/window/window.h"
#include "support/temp_folder.h"

namespace {

using qtfe::ListControl;
using qtfe::QtFrontEnd;
using qtfe::WindowView;

// What the program saw, written on program threads and read by the test.
struct Seen {
    // One mutex guards both vectors, because the program's threads append to them while the test
    // thread reads them.
    std::mutex m;
    // Every event the workspace's accept loop took, in arrival order, whatever its code.
    std::vector<rt::EventData> events;
    // Return values of the program's blocking requests (message boxes, popups, dialogs, or a
    // pressed control's id), in the order the program got them.
    std::vector<int> answers;
    void event(const rt::EventData& e) {
        std::lock_guard lk(m);
        events.push_back(e);
    }
    void answer(int a) {
        std::lock_guard lk(m);
        answers.push_back(a);
    }
    // Returns a copy taken under the lock, so the caller can iterate while program threads keep
    // appending.
    std::vector<rt::EventData> all() {
        std::lock_guard lk(m);
        return events;
    }
    std::vector<int> allAnswers() {
        std::lock_guard lk(m);
        return answers;
    }
    // Empties only the events. Answers are never cleared, so tests count them cumulatively and
    // wait for "answered + 1".
    void clear() {
        std::lock_guard lk(m);
        events.clear();
    }
};

// Each test starts a program through the runtime, then drives the Qt widgets the front end made
// from its windows and checks what reached the program through seen_.
class QtFrontEndTest : public qtfe_test::FrontEndTest {
protected:
    // The connection uses fe_, so it follows the base SetUp. ended_ turns true once the front end
    // reports that the program's last thread has left.
    void SetUp() override {
        FrontEndTest::SetUp();
        QObject::connect(fe_.get(), &QtFrontEnd::programEnded, [this] { ended_ = true; });
    }

    // Every program here ends when its frame closes.
    void TearDown() override { endProgram(frame()); }

    // Polls a fresh copy of the recorded events until one matches. Callers clear seen_ first, so
    // an event from an earlier step cannot satisfy the wait.
    bool sawEvent(const std::function<bool(const rt::EventData&)>& match) {
        return waitFor([&] {
            for (const auto& e : seen_.all())
                if (match(e)) return true;
            return false;
        });
    }
    // Whether one child of the frame lies above another.
    bool stackedAbove(WindowView* upper, WindowView* lower) {
        // Returns false when the front end has no MDI area, that is, when no frame holds the two
        // children.
        QMdiArea* area = fe_->mdiArea();
        if (!area) return false;
        // StackingOrder lists subwindows from the bottom up, so a higher index is nearer the
        // front. A view whose subwindow is not listed gets -1, which never compares above
        // anything.
        const auto order = area->subWindowList(QMdiArea::StackingOrder);
        return order.indexOf(upper->subWindow()) > order.indexOf(lower->subWindow());
    }
    template <class W>
    W* findTopLevel() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* t = qobject_cast<W*>(w); t && t->isVisible()) return t;
        return nullptr;
    }
    // Sends press and then release synchronously. The release carries NoButton as its button
    // state, because no button is held once it has happened.
    static void click(QWidget* target, QPoint at, Qt::MouseButton b = Qt::LeftButton) {
        QMouseEvent press(QEvent::MouseButtonPress, at, target->mapToGlobal(at), b, b, Qt::NoModifier);
        QApplication::sendEvent(target, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, target->mapToGlobal(at), b, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(target, &release);
    }
    // Sends only a key press. The text argument supplies the typed character, which the front end
    // needs to report a letter such as 'b'.
    static void key(QWidget* target, int k, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = {}) {
        QKeyEvent press(QEvent::KeyPress, k, mods, text);
        QApplication::sendEvent(target, &press);
    }

    // A frame with a menu, and on a thread of its own an MDI child holding a list of 100
    // songs paged by the program, an entry, a button and a status zone.
    void startWorkspace() {
        // The lambda becomes the program's first thread. Its frame stays up until the Exit item
        // posts EvCloseWindow, which makes accept() return false and ends that thread.
        rt::startProgram([this] {
            rt::Window f("Test Frame", rt::WindowKind::Frame, -1, -1, 500, 340);
            const int file = f.menu("&File");
            const int exitItem = f.menuItem(file, "E&xit", "Exit this application");
            f.setStatus("ready");
            f.open();
            // The child runs on a thread of its own, so its modal dialogs and message boxes block
            // only that thread, never the frame's loop.
            rt::startThread([this] { workspace(); });
            while (f.accept())
                if (f.code() == rt::EvAccepted && f.field() == exitItem) f.post(rt::EvCloseWindow);
        });
    }

    // Controls get ids in creation order: list 1, entry 2, Go 3, Dialog 4, Ask 5, Pop 6 and the
    // greyed menu 7. The tests address widgets by these numbers.
    void workspace() {
        rt::Window w("Songs", rt::WindowKind::MdiChild, 0, 0, 300, 200);
        // Dialog units derive from the window's font, so this font fixes how many pixels the 300
        // by 200 size and every control position become.
        w.setFont(rt::Font{"Arial", 8});
        w.setResizable(true);
        const int list = w.list("?LIST", 4, 4, 200, 130, {{"Title", 120, 'L'}, {"No", 30, 'R'}});
        const int entry = w.entry("?Search", "@s20", 210, 4, 80, 12);
        const int button = w.button("?Go", "&Go", 210, 20, 40, 14);
        const int dialog = w.button("?Dialog", "&Dialog", 210, 40, 40, 14);
        const int ask = w.button("?Ask", "&Ask", 210, 60, 40, 14);
        const int pop = w.button("?Pop", "&Pop", 210, 80, 40, 14);
        const int greyed = w.menu("&Import/Export");  // control 7, greyed by the program
        w.menuItem(greyed, "E&xport");
        w.disable(greyed);
        w.setColors(list, 0x800040, 0xFFFFFF, 0xFFFFFF, 0x800040);
        // The page size is taken from the list's height before the first fill. For a height of 130
        // the test expects (130 - 10) / 8 = 15 rows.
        const int rows = w.visibleRows(list);
        int top = 0;
        // Builds rows top to top+rows-1, stopping at song 100, then tells the scroll bar where the
        // page starts. Example: with top 1 and 15 rows the page holds Song 2 to Song 16.
        auto fill = [&] {
            std::vector<rt::Row> page;
            for (int i = top; i < top + rows && i < 100; ++i) {
                rt::Row r;
                r.cells = {{"Song " + std::to_string(i + 1)}, {std::to_string(i + 1)}};
                // Song 3 carries its own foreground colour, which overrides the list's colour for
                // that single cell.
                if (i == 2) r.cells[0].fg = 0x0000FF;
                page.push_back(r);
            }
            w.setRows(list, page);
            w.setThumb(list, top);
        };
        fill();
        // Selection numbers are 1-based positions within the page, so this highlights the first
        // row shown.
        w.setSelected(list, 1);
        w.open();
        while (w.accept()) {
            // Each event is recorded before the switch acts on it, so the tests see events even
            // when the program ignores them.
            seen_.event(w.event());
            switch (w.code()) {
            case rt::EvScrollDown:
                // One step per EvScrollDown. After the scroll-bar arrow and then Down on the last
                // row, top is 2, and the first row reads "Song 3".
                ++top;
                fill();
                break;
            case rt::EvNewSelection:
                // The event's value is the 1-based row within the page that is now selected.
                w.setStatus("row " + std::to_string(w.event().value));
                break;
            case rt::EvTimer:
                // The program touches the entry (not its value) while the user types.
                w.edit(entry).tooltip = "tick " + std::to_string(++ticks_);
                // The third tick replaces whatever the user typed. Touching the tooltip on earlier
                // ticks must leave the entry's text alone.
                if (ticks_ == 3) w.setValue(entry, "from program");
                w.setStatus("tick " + std::to_string(ticks_.load()));
                // A timer value of 0 stops the ticks after the third, so the status text ends at
                // "tick 3".
                if (ticks_ >= 3) w.setTimer(0);
                break;
            case rt::EvAccepted:
                // The timer starts only if the entry's value is already "typed" when the Go button
                // arrives, so the front end must deliver the entry's text before the button's
                // event.
                if (w.field() == button && w.value(entry) == "typed") w.setTimer(5);
                if (w.field() == dialog) {
                    // The dialog lives on this thread. While its accept loop runs, the workspace
                    // window is expected to take no input.
                    rt::Window d("Modal", rt::WindowKind::Dialog, -1, -1, 120, 40);
                    // This asks for a different face than the workspace does. A later test expects
                    // the dialog's buttons to show the one interface font anyway.
                    d.setFont(rt::Font{"MS Sans Serif", 8});
                    const int ok = d.button("?OK", "OK", 70, 20, 40, 14);
                    d.open();
                    while (d.accept())
                        if (d.code() == rt::EvAccepted && d.field() == ok) d.close();
                }
                if (w.field() == ask) {
                    // Custom button texts are separated by '|', and the default is given as a
                    // 1-based index. The answer is the 1-based index of the pressed button: 2 for
                    // "&Second".
                    seen_.answer(rt::message("Which one?", "Choose", rt::Icon::Question, "&First|&Second|&Third", 3));
                    // A standard box takes button flags and a default flag, and answers with the
                    // flag of the pressed button.
                    seen_.answer(rt::message("Really?", "Confirm", rt::Icon::Exclamation, rt::BtnYes | rt::BtnNo, rt::BtnNo));
                }
                if (w.field() == pop) {
                    // "-" adds a separator that is not counted, and "~" greys its item. Picking
                    // "Three" answers 3, and dismissing the menu answers 0.
                    seen_.answer(w.popup("One|-|~Two|Three"));
                    seen_.answer(w.popup("Again|Once more"));
                }
                break;
            default:
                break;
            }
        }
    }

    // A plain bool, set from the programEnded connection and read inside waitFor polls on the test
    // thread.
    bool ended_ = false;
    Seen seen_;
    std::atomic<int> ticks_{0};
};

TEST_F(QtFrontEndTest, FrameAndChildBecomeMainWindowMdiChildMenusAndStatus) {
    startWorkspace();
    // waitTitled yields the view of the window with that title, or null if none appears in time.
    WindowView* f = waitTitled("Test Frame");
    ASSERT_NE(f, nullptr);
    WindowView* child = waitTitled("Songs");
    ASSERT_NE(child, nullptr);
    ASSERT_NE(f->mainWindow(), nullptr);
    EXPECT_EQ(f->mainWindow()->windowTitle(), "Test Frame");
    const auto menus = f->mainWindow()->menuBar()->actions();
    // Exactly one top-level menu exists: the program declared only "&File".
    ASSERT_EQ(menus.size(), 1);
    EXPECT_EQ(menus[0]->text(), "&File");
    ASSERT_EQ(menus[0]->menu()->actions().size(), 1);
    // The item's help text becomes its status tip, which the main window's status bar shows while
    // the item is hovered.
    EXPECT_EQ(menus[0]->menu()->actions()[0]->statusTip(), "Exit this application");
    // The status text is sent after the frame's menu, so it is polled for rather than read at
    // once.
    EXPECT_TRUE(waitFor([&] {
        for (auto* l : f->mainWindow()->statusBar()->findChildren<QLabel*>())
            if (l->text() == "ready") return true;
        return false;
    }));
    ASSERT_NE(child->subWindow(), nullptr);
    // The child is placed in the frame's own MDI area, not in a separate top-level window.
    EXPECT_EQ(child->subWindow()->mdiArea(), f->mdiArea());

    // The program's Exit item ends the program, and the front end says so.
    menus[0]->menu()->actions()[0]->trigger();
    EXPECT_TRUE(waitFor([&] { return ended_; }));
}

TEST_F(QtFrontEndTest, ListShowsExactlyTheProgramsPageWithItsColours) {
    startWorkspace();
    WindowView* child = waitTitled("Songs");
    ASSERT_NE(child, nullptr);
    ListControl* list = nullptr;
    // The first control in the view's state is the list. Its id is read from that state rather
    // than assumed.
    ASSERT_TRUE(waitFor([&] { return (list = child->list(child->state().controls[0].id)) != nullptr; }));
    const int rows = list->visibleRows();
    // The list's height of 130 dialog units gives (130 - 10) / 8 = 15 rows, integer division.
    EXPECT_EQ(rows, (130 - 10) / 8);
    // The program fills the page after it asks for visibleRows, so the model may briefly hold
    // fewer rows.
    ASSERT_TRUE(waitFor([&] { return list->model()->rowCount() == rows; }));
    // Every row of the page shows; the table has nothing to scroll to.
    const QTableView* t = list->table();
    // The bottom edge of the last row must fit in the viewport: the table shows the whole page and
    // never needs to scroll.
    const int last = t->rowViewportPosition(rows - 1) + t->rowHeight(rows - 1);
    EXPECT_LE(last, t->viewport()->height());
    EXPECT_GE(t->rowHeight(0), t->fontMetrics().height());
    // The program does the paging, so the table's own vertical scroll bar has no range at all.
    EXPECT_EQ(t->verticalScrollBar()->maximum(), 0);
    EXPECT_EQ(list->model()->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), "No");
    // Colours 0x00BBGGRR: the list's own, a cell's own, and the highlighted row's.
    auto fg = [&](int r, int c) { return list->model()->data(list->model()->index(r, c), Qt::ForegroundRole).value<QColor>(); };
    auto bg = [&](int r, int c) { return list->model()->data(list->model()->index(r, c), Qt::BackgroundRole).value<QBrush>().color(); };
    // 0x800040 read as 0x00BBGGRR gives red 0x40, green 0x00 and blue 0x80. That is the list's
    // normal foreground, the first colour passed to setColors.
    EXPECT_EQ(fg(1, 0), QColor(0x40, 0x00, 0x80));
    // Cell 0 of row index 2 asked for 0x0000FF, which has red 0xFF and no green or blue. The
    // cell's own colour beats the list's colour.
    EXPECT_EQ(fg(2, 0), QColor(0xFF, 0x00, 0x00));
    // Row index 0 is the highlighted row, and its background is the fourth colour passed to
    // setColors.
    EXPECT_EQ(bg(0, 0), QColor(0x40, 0x00, 0x80));  // row 1 is highlighted
    // The highlighted row's foreground is the third colour passed to setColors.
    EXPECT_EQ(fg(0, 1), QColor(0xFF, 0xFF, 0xFF));
}

TEST_F(QtFrontEndTest, AListFilledWholeScrollsItselfInsteadOfShowingAThumb) {
    rt::startProgram([] {
        rt::Window w("Folder", rt::WindowKind::Dialog, -1, -1, 200, 120);
        const int l = w.list("?LIST", 4, 4, 150, 90, {rt::Column{"SongBooks", 140}});
        std::vector<rt::Row> rows;
        // Forty rows go in one call, more than the list can show: (90 - 10) / 8 = 10 rows.
        for (int i = 1; i <= 40; ++i) rows.push_back(rt::Row{{rt::Cell{"SongBook " + std::to_string(i)}}});
        w.setRows(l, rows);
        // Selects position 40, the last row, so the view must scroll down to show it.
        w.setSelected(l, 40);
        w.open();
        while (w.accept()) {
        }
    });
    WindowView* v = waitTitled("Folder");
    ASSERT_NE(v, nullptr);
    ListControl* list = nullptr;
    ASSERT_TRUE(waitFor([&] { return (list = v->list(v->state().controls[0].id)) && list->model()->rowCount() == 40; }));
    EXPECT_TRUE(list->whole());
    // Lets queued layout and scrolling run before the scroll bar is read.
    QApplication::processEvents();
    const QTableView* t = list->table();
    EXPECT_GT(t->verticalScrollBar()->maximum(), 0) << "all forty SongBooks can be reached";
    EXPECT_GT(t->verticalScrollBar()->value(), 0) << "the highlighted last row is scrolled into view";
    // Closing the dialog ends its accept loop, the lambda returns, and with it the program ends.
    v->top()->close();
    EXPECT_TRUE(waitFor([] { return !rt::programRunning(); }));
}

// A page holds as many rows as the list's height does, and they reach its very bottom at any
// height the program gives it (a window grown or tiled): no empty row heights below the last.
TEST_F(QtFrontEndTest, APageFillsItsListToTheBottomAtAnyHeight) {
    // Expected rows per height, by (h - 10) / 8: 6, 15, 30, 50 and 60.
    static const int heights[] = {60, 130, 257, 411, 497};
    rt::startProgram([] {
        // The dialog is 530 high so the tallest list, 4 + 497 = 501, still leaves room for the
        // Next button at 510.
        rt::Window w("Rows", rt::WindowKind::Dialog, -1, -1, 220, 530);
        const int l = w.list("?LIST", 4, 4, 200, heights[0], {rt::Column{"Title", 150}});
        const int next = w.button("?Next", "Next", 170, 510, 40, 14);
        auto fill = [&] {
            std::vector<rt::Row> page;
            // The page is rebuilt from visibleRows after each resize, so the program always sends
            // exactly as many rows as the new height holds.
            for (int i = 0; i < w.visibleRows(l); ++i) page.push_back(rt::Row{{rt::Cell{"Song " + std::to_string(i + 1)}}});
            w.setRows(l, page);
        };
        fill();
        w.open();
        std::size_t k = 0;
        while (w.accept())
            if (w.code() == rt::EvAccepted && w.field() == next) {
                // Cycles through the five heights. After the fifth Next, k wraps back to 0 and the
                // list returns to 60.
                k = (k + 1) % std::size(heights);
                w.setPosition(l, 4, 4, 200, heights[k]);
                fill();
            }
    });
    WindowView* v = waitTitled("Rows");
    ASSERT_NE(v, nullptr);
    // The list is control 1 and Next is control 2, by creation order.
    ListControl* list = v->list(1);
    auto* next = qobject_cast<QPushButton*>(v->controlWidget(2));
    ASSERT_TRUE(list && next);
    for (int h : heights) {
        SCOPED_TRACE(h);
        // For example, h = 257 gives 247 / 8 = 30 rows.
        const int rows = (h - 10) / 8;
        // Both counts must match: the front end's idea of the height, and the page the program
        // sent for it.
        ASSERT_TRUE(waitFor([&] { return list->visibleRows() == rows && list->model()->rowCount() == rows; }));
        QApplication::processEvents();
        const QTableView* t = list->table();
        // Unlike the earlier page test, this check is exact: the last row ends on the viewport's
        // bottom pixel, leaving no empty space below it.
        EXPECT_EQ(t->rowViewportPosition(rows - 1) + t->rowHeight(rows - 1), t->viewport()->height());
        // The last click takes the list back to its first height. The loop ends there, so that
        // state is not checked again.
        next->click();
    }
    v->top()->close();
    EXPECT_TRUE(waitFor([] { return !rt::programRunning(); }));
}

TEST_F(QtFrontEndTest, ListInputBecomesTheProgramsEvents) {
    startWorkspace();
    WindowView* child = waitTitled("Songs");
    ASSERT_NE(child, nullptr);
    ListControl* list = nullptr;
    // Waiting for more than three rows makes sure the program's first page has arrived, since the
    // cases below reach row index 4.
    ASSERT_TRUE(waitFor([&] { return (list = child->list(1)) != nullptr && list->model()->rowCount() > 3; }));
    QTableView* t = list->table();
    const int rows = list->visibleRows();
    const int listId = 1;

    // key is 0 for events that carry no key, and value is compared only for events other than
    // EvAlertKey.
    struct Case {
        const char* what;
        std::function<void()> act;
        int code;
        int key;
        long long value;
    };
    // The cases run in order, and each starts from where the last one left the list: Down from
    // position 3 gives 4, and Up brings it back to 3.
    const Case cases[] = {
        {"click on row 3", [&] { click(t->viewport(), QPoint(10, t->rowViewportPosition(2) + 2)); }, rt::EvNewSelection, 0, 3},
        {"Down inside the page", [&] { key(t, Qt::Key_Down); }, rt::EvNewSelection, 0, 4},
        {"Up inside the page", [&] { key(t, Qt::Key_Up); }, rt::EvNewSelection, 0, 3},
        {"Page Down", [&] { key(t, Qt::Key_PageDown); }, rt::EvPageDown, 0, 0},
        {"Ctrl+Home", [&] { key(t, Qt::Key_Home, Qt::ControlModifier); }, rt::EvScrollTop, 0, 0},
        {"Insert", [&] { key(t, Qt::Key_Insert); }, rt::EvAlertKey, rt::KeyInsert, 0},
        {"Delete", [&] { key(t, Qt::Key_Delete); }, rt::EvAlertKey, rt::KeyDelete, 0},
        {"Ctrl+Enter", [&] { key(t, Qt::Key_Return, Qt::ControlModifier); }, rt::EvAlertKey, rt::KeyCtrlEnter, 0},
        {"Enter", [&] { key(t, Qt::Key_Return); }, rt::EvAlertKey, rt::KeyEnter, 0},
        {"Backspace", [&] { key(t, Qt::Key_Backspace); }, rt::EvAlertKey, rt::KeyBackspace, 0},
        {"a typed letter", [&] { key(t, Qt::Key_B, Qt::NoModifier, "b"); }, rt::EvAlertKey, 'b', 0},
        {"double click", [&] {
             // Row index 1, two pixels below the row's top edge, so the point is inside the row.
             const QPoint at(10, t->rowViewportPosition(1) + 2);
             QMouseEvent dbl(QEvent::MouseButtonDblClick, at, t->viewport()->mapToGlobal(at), Qt::LeftButton,
                             Qt::LeftButton, Qt::NoModifier);
             QApplication::sendEvent(t->viewport(), &dbl);
         }, rt::EvAlertKey, rt::KeyDoubleClick, 0},
        {"scroll-bar drag", [&] {
             // Holding the slider down while moving it makes a drag. Releasing it reports the drop
             // position, 40, as EvScrollDrag.
             list->scrollBar()->setSliderDown(true);
             list->scrollBar()->setSliderPosition(40);
             list->scrollBar()->setSliderDown(false);
         }, rt::EvScrollDrag, 0, 40},
        {"scroll-bar arrow", [&] { list->scrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd); },
         rt::EvScrollDown, 0, 0},
        {"right click on a row", [&] {
             // Row index 4 is position 5. The front end selects that row before it reports the
             // right click.
             const QPoint at(10, t->rowViewportPosition(4) + 2);
             QContextMenuEvent ce(QContextMenuEvent::Mouse, at, t->viewport()->mapToGlobal(at));
             QApplication::sendEvent(t->viewport(), &ce);
         }, rt::EvAlertKey, rt::KeyRightClick, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clearing before each action lets the match find only the event that this action caused.
        seen_.clear();
        c.act();
        EXPECT_TRUE(sawEvent([&](const rt::EventData& e) {
            return e.code == c.code && e.control == listId && e.key == c.key && (c.code == rt::EvAlertKey || e.value == c.value);
        }));
    }
    // The right click first highlighted the row under the mouse.
    EXPECT_TRUE(sawEvent([&](const rt::EventData& e) { return e.code == rt::EvNewSelection && e.value == 5; }));

    // Down on the last row asks the program to scroll; the page moves, the view never does.
    seen_.clear();
    // The value is the position within the page, not a song number: top is already 1 here, yet the
    // last row still reports rows.
    click(t->viewport(), QPoint(10, t->rowViewportPosition(rows - 1) + 2));
    ASSERT_TRUE(sawEvent([&](const rt::EventData& e) { return e.code == rt::EvNewSelection && e.value == rows; }));
    // Down on the last row cannot move the selection inside the page, so it becomes EvScrollDown.
    // The program moves top from 1 to 2.
    key(t, Qt::Key_Down);
    EXPECT_TRUE(sawEvent([&](const rt::EventData& e) { return e.code == rt::EvScrollDown; }));
    EXPECT_TRUE(waitFor([&] {
        return list->model()->data(list->model()->index(0, 0), Qt::DisplayRole).toString() == "Song 3";
    }));
    // The view's own scroll bar stays at 0: only the page's contents changed.
    EXPECT_EQ(t->verticalScrollBar()->value(), 0);
    // A typed key is no new value for the list.
    for (const auto& e : seen_.all()) EXPECT_FALSE(e.hasText);
}

TEST_F(QtFrontEndTest, EntryTextReachesTheProgramBeforeTheButtonAndTypingIsKept) {
    startWorkspace();
    WindowView* child = waitTitled("Songs");
    ASSERT_NE(child, nullptr);
    // The entry is control 2 and the Go button control 3.
    auto* entry = qobject_cast<QLineEdit*>(child->controlWidget(2));
    auto* button = qobject_cast<QPushButton*>(child->controlWidget(3));
    ASSERT_TRUE(entry && button);
    // setText changes the field without moving the focus, so nothing has yet told the program the
    // new text.
    entry->setText("typed");  // typed, not yet left
    button->click();
    std::vector<rt::EventData> events;
    // Collects only the EvAccepted events. Other codes recorded meanwhile, such as EvTimer, are
    // skipped.
    ASSERT_TRUE(waitFor([&] {
        events.clear();
        for (const auto& e : seen_.all())
            if (e.code == rt::EvAccepted) events.push_back(e);
        return events.size() >= 2;
    }));
    // The entry's text must arrive first. The workspace starts its timer only if it already holds
    // "typed" when the button arrives.
    EXPECT_EQ(events[0].code, rt::EvAccepted);
    EXPECT_EQ(events[0].control, 2);
    EXPECT_TRUE(events[0].hasText);
    EXPECT_EQ(events[0].text, "typed");
    EXPECT_EQ(events[1].control, 3);

    // The button started a timer that touches the entry three times and then sets it. The user
    // types meanwhile: the touches leave the typing alone, the program's own value replaces it.
    child->top()->activateWindow();
    entry->setFocus();
    // On the offscreen platform focus can come late, so the wait allows 2000 ms.
    ASSERT_TRUE(waitFor([&] { return entry->hasFocus(); }, 2000)) << "the offscreen window took no focus";
    entry->setText("still typing");
    // Two ticks have changed only the entry's tooltip. The third sets its value.
    ASSERT_TRUE(waitFor([&] { return ticks_ >= 2; }));
    // Lets any update queued by the ticks reach the widget before its text is checked.
    QApplication::processEvents();
    EXPECT_EQ(entry->text(), "still typing");
    EXPECT_TRUE(waitFor([&] { return entry->text() == "from program"; }));
}

TEST_F(QtFrontEndTest, EnterInAnEntryOfAWindowWithoutDefaultButtonIsTheProgramsKey) {
    startWorkspace();
    WindowView* child = waitTitled("Songs");
    ASSERT_NE(child, nullptr);
    auto* entry = qobject_cast<QLineEdit*>(child->controlWidget(2));
    ASSERT_NE(entry, nullptr);
    child->top()->activateWindow();
    entry->setFocus();
    ASSERT_TRUE(waitFor([&] { return entry->hasFocus(); }, 2000));
    entry->setText("lanterns");
    key(entry, Qt::Key_Return);
    // The workspace has no default button, so Enter is not turned into a button press. It reaches
    // the program as the Enter key.
    ASSERT_TRUE(sawEvent([](const rt::EventData& e) { return e.code == rt::EvAlertKey && e.key == rt::KeyEnter; }));
    // The text first, then the key.
    std::vector<rt::EventData> mine;
    // Only the entry's events are kept. Exactly two are expected: the typed text, then the key.
    for (const auto& e : seen_.all())
        if (e.control == 2) mine.push_back(e);
    ASSERT_EQ(mine.size(), 2u);
    EXPECT_EQ(mine[0].code, rt::EvAccepted);
    EXPECT_EQ(mine[0].text, "lanterns");
    EXPECT_EQ(mine[1].code, rt::EvAlertKey);
}

TEST_F(QtFrontEndTest, CtrlQuoteInAnEntryReachesTheProgramAsItsKey) {
    startWorkspace();
    WindowView* child = waitTitled("Songs");
    ASSERT_NE(child, nullptr);
    auto* entry = qobject_cast<QLineEdit*>(child->controlWidget(2));
    ASSERT_TRUE(entry);
    // The event carries "'" as its text. The front end must treat it as Ctrl+' and not type the
    // character.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Apostrophe, Qt::ControlModifier, "'");
    QApplication::sendEvent(entry, &press);
    ASSERT_TRUE(waitFor([&] {
        for (const auto& e : seen_.all())
            if (e.code == rt::EvAlertKey && e.key == rt::KeyCtrlQuote && e.control == 2) return true;
        return false;
    }));
    EXPECT_EQ(entry->text().indexOf('\''), -1);  // not typed as text
}

TEST_F(QtFrontEndTest, NewerWindowOfTheThreadDisablesTheEarlierOne) {
    startWorkspace();
    WindowView* child = waitTitled("Songs");
    ASSERT_NE(child, nullptr);
    // Control 4 is the Dialog button, which opens a modal dialog on the child's thread.
    auto* open = qobject_cast<QPushButton*>(child->controlWidget(4));
    ASSERT_NE(open, nullptr);
    open->click();
    WindowView* dialog = waitTitled("Modal");
    ASSERT_NE(dialog, nullptr);
    // The newer window of the same thread takes the input, so the earlier window's canvas is
    // disabled.
    EXPECT_TRUE(waitFor([&] { return !child->canvas()->isEnabled(); }));
    EXPECT_TRUE(dialog->canvas()->isEnabled());
    // The dialog's OK is its first control. Pressing it closes the dialog and ends its loop in the
    // program.
    qobject_cast<QPushButton*>(dialog->controlWidget(1))->click();
    EXPECT_TRUE(waitFor([&] { return titled("Modal") == nullptr && child->canvas()->isEnabled(); }));
    // Taking input again wakes no menu the program greyed.
    ASSERT_NE(child->item(7), nullptr);
    ASSERT_NE(child->item(7)->action, nullptr);
    EXPECT_FALSE(child->item(7)->action->isEnabled());
    EXPECT_FALSE(child->item(7)->menu->isEnabled());
}

TEST_F(QtFrontEndTest, MessageBoxesShowTheProgramsButtonsAndAnswerThem) {
    startWorkspace();
    WindowView* child = waitTitled("Songs");
    ASSERT_NE(child, nullptr);
    // Control 5 is Ask, which shows two boxes one after the other: a custom one and then a
    // standard one.
    qobject_cast<QPushButton*>(child->controlWidget(5))->click();

    QMessageBox* box = nullptr;
    ASSERT_TRUE(waitFor([&] { return (box = findTopLevel<QMessageBox>()) != nullptr; }));
    EXPECT_EQ(box->windowTitle(), "Choose");
    EXPECT_EQ(box->icon(), QMessageBox::Question);
    QStringList captions;
    for (auto* b : box->buttons()) captions << b->text();
    EXPECT_EQ(captions, QStringList({"&First", "&Second", "&Third"}));
    // The default was given as 3, the third custom button.
    EXPECT_EQ(box->defaultButton()->text(), "&Third");
    // The thread's window takes no input while it waits.
    EXPECT_TRUE(waitFor([&] { return child->requestBlocked(); }));
    // The second button answers 2, and the program then asks its next question.
    box->buttons()[1]->click();

    // A standard box left with Escape answers its default, as the original platform's does.
    QMessageBox* second = nullptr;
    ASSERT_TRUE(waitFor([&] {
        second = findTopLevel<QMessageBox>();
        return second && second != box && second->windowTitle() == "Confirm";
    }));
    // The program's Exclamation icon is shown as Qt's Warning icon.
    EXPECT_EQ(second->icon(), QMessageBox::Warning);
    // Here No is both the default and the cancelling button, so Escape answers BtnNo by either
    // rule.
    key(second, Qt::Key_Escape);
    ASSERT_TRUE(waitFor([&] { return seen_.allAnswers().size() == 2; }));
    // The custom box answered with a position and the standard box with a flag.
    EXPECT_EQ(seen_.allAnswers(), (std::vector<int>{2, rt::BtnNo}));
    EXPECT_TRUE(waitFor([&] { return !child->requestBlocked(); }));
}

// Lists, dialogs, menus and message boxes all speak in one face and size; a message box
// asked by a frame's child shows over that child, not over the middle of the frame.
TEST_F(QtFrontEndTest, OneInterfaceFontAndBoxesOverTheWindowThatAsks) {
    startWorkspace();
    WindowView* child = waitTitled("Songs");
    ASSERT_NE(child, nullptr);
    ListControl* list = nullptr;
    ASSERT_TRUE(waitFor([&] { return (list = child->list(child->state().controls[0].id)) != nullptr; }));
    // QFontInfo gives the face actually resolved for the font, which may differ from the family
    // that was asked for.
    const QFontInfo face(list->table()->font());
    auto same = [&](const QFont& f) {
        const QFontInfo i(f);
        // Two fonts count as the same when their resolved family and point size match. Other
        // attributes are ignored.
        return i.family() == face.family() && i.pointSize() == face.pointSize();
    };
    WindowView* main = frame();
    ASSERT_NE(main, nullptr);
    EXPECT_TRUE(same(main->mainWindow()->menuBar()->font()));

    qobject_cast<QPushButton*>(child->controlWidget(4))->click();
    WindowView* dialog = waitTitled("Modal");
    ASSERT_NE(dialog, nullptr);
    // The dialog asked for another face than the workspace did, yet its button must show the
    // list's face.
    EXPECT_TRUE(same(dialog->controlWidget(1)->font())) << QFontInfo(dialog->controlWidget(1)->font()).family().toStdString();
    qobject_cast<QPushButton*>(dialog->controlWidget(1))->click();
    // The modal must be gone before Ask is pressed, otherwise the workspace would take no click.
    ASSERT_TRUE(waitFor([&] { return titled("Modal") == nullptr && child->canvas()->isEnabled(); }));

    // The child sits in the frame's top left corner, well away from the frame's middle.
    child->top()->move(0, 0);
    qobject_cast<QPushButton*>(child->controlWidget(5))->click();
    QMessageBox* box = nullptr;
    ASSERT_TRUE(waitFor([&] { return (box = findTopLevel<QMessageBox>()) != nullptr; }));
    EXPECT_TRUE(same(box->font()));
    // The asking window's rectangle in global coordinates, the same system the box's frame
    // geometry uses.
    const QRect asking(child->top()->mapToGlobal(QPoint(0, 0)), child->top()->size());
    const QPoint off = box->frameGeometry().center() - asking.center();
    // The box's centre may lie at most 4 pixels, in x plus y, from the child's centre.
    EXPECT_LE(off.manhattanLength(), 4) << off.x() << "," << off.y();
    // Both questions must be answered, so the workspace thread is back in its accept loop before
    // TearDown closes the frame.
    box->buttons()[0]->click();
    QMessageBox* second = nullptr;
    ASSERT_TRUE(waitFor([&] {
        second = findTopLevel<QMessageBox>();
        return second && second != box && second->windowTitle() == "Confirm";
    }));
    second->buttons()[0]->click();
    ASSERT_TRUE(waitFor([&] { return seen_.allAnswers().size() == 2; }));
}

// The program's message boxes, custom and standard: Escape and the title bar's close answer
// the cancelling button; a box without one (0) stays open until a button is pressed.
struct BoxCase {
    const char* custom;  // custom button texts, or empty for standard buttons
    // Button flags, used only when custom is empty.
    unsigned buttons;
    // The default: a 1-based position for custom texts, a button flag for standard boxes.
    int deflt;
    // The answer expected from Escape or from closing the box. 0 means the box has no cancelling
    // button and must stay open.
    int escape;
};
// For example, "&This Listing|&Entire Disc|&Cancel" answers 3, its Cancel position, while
// "&First|&Second|&Third" answers nothing to Escape.
const BoxCase kBoxes[] = {
    {"&This Listing|&Entire Disc|&Cancel", 0, 1, 3},  // the workspace's delete question
    {"&Yes|&No Cancel", 0, 2, 2},                     // a disc's delete question
    {"&First|&Second|&Third", 0, 3, 0},
    {"&Keep|&No", 0, 1, 0},
    {"", rt::BtnYes | rt::BtnNo | rt::BtnCancel, rt::BtnCancel, rt::BtnCancel},
    {"", rt::BtnYes | rt::BtnNo | rt::BtnCancel, rt::BtnNo, rt::BtnCancel},
    {"", rt::BtnYes | rt::BtnNo, rt::BtnYes, rt::BtnNo},
    {"", rt::BtnOk | rt::BtnCancel, rt::BtnOk, rt::BtnCancel},
    {"", rt::BtnOk, rt::BtnOk, rt::BtnOk},
};

TEST_F(QtFrontEndTest, EscapeAndCloseAnswerTheCancellingButtonNeverTheDefault) {
    rt::startProgram([this] {
        rt::Window f("Test Frame", rt::WindowKind::Frame, -1, -1, 300, 200);
        f.open();
        // The program asks each case twice, in the same order the test answers them: the first
        // time by Escape, the second by closing the box.
        for (const BoxCase& c : kBoxes)
            for (int round = 0; round < 2; ++round)
                seen_.answer(*c.custom ? rt::message("Delete?", "Delete", rt::Icon::Question, c.custom, c.deflt)
                                       : rt::message("Sure?", "Confirm", rt::Icon::Question, c.buttons,
                                                     static_cast<unsigned>(c.deflt)));
        // Keeps the frame open once all the questions are answered, until TearDown ends the
        // program.
        while (f.accept()) {
        }
    });
    // Answers received so far. Each box must raise the total by exactly one.
    std::size_t answered = 0;
    for (const BoxCase& c : kBoxes) {
        SCOPED_TRACE(*c.custom ? c.custom : std::to_string(c.buttons));
        for (int round = 0; round < 2; ++round) {
            QMessageBox* box = nullptr;
            ASSERT_TRUE(waitFor([&] { return (box = findTopLevel<QMessageBox>()) != nullptr; }));
            // The QPointer turns null if the box is deleted, so the checks below cannot touch a
            // destroyed box.
            QPointer<QMessageBox> alive(box);
            if (round == 0) key(box, Qt::Key_Escape);
            else box->close();
            // With a cancelling button, one new answer must arrive, and it must be that button's.
            if (c.escape) {
                ASSERT_TRUE(waitFor([&] { return seen_.allAnswers().size() == answered + 1; }));
                EXPECT_EQ(seen_.allAnswers().back(), c.escape) << (round ? "close" : "Escape");
            } else {
                // The result is ignored and the predicate never holds: the call is there for the
                // 100 ms wait, after which the box must still be showing and nothing answered.
                waitFor([] { return false; }, 100);
                ASSERT_TRUE(alive && alive->isVisible()) << (round ? "close" : "Escape");
                EXPECT_EQ(seen_.allAnswers().size(), answered);
                // The boxes without a cancelling button are the custom ones, whose second button
                // answers 2.
                alive->buttons()[1]->click();
                ASSERT_TRUE(waitFor([&] { return seen_.allAnswers().size() == answered + 1; }));
                EXPECT_EQ(seen_.allAnswers().back(), 2);
            }
            ++answered;
        }
    }
}

// Enter presses the button drawn as the default. A button the host puts the focus on is
// drawn so and takes Enter; once a dialog it opened has been answered, the window's default
// button takes Enter again, and is drawn so, though the focus came back to the other button.
TEST_F(QtFrontEndTest, EnterPressesTheButtonDrawnAsTheDefault) {
    // The ids are filled in by the program thread and read by the test, hence the atomics.
    std::atomic<int> okId{0}, chooseId{0};
    rt::startProgram([&] {
        rt::Window f("Test Frame", rt::WindowKind::Frame, -1, -1, 500, 340);
        f.open();
        rt::Window w("Destination", rt::WindowKind::Dialog, -1, -1, 200, 80);
        w.setFont(rt::Font{"Arial", 8});
        const int entry = w.entry("?Copies", "@n3", 10, 10, 40, 12);
        const int choose = w.button("?Choose", "Select Printer", 10, 40, 80, 14);
        const int ok = w.button("?Ok", "Ok", 100, 40, 40, 14);
        w.button("?Cancel", "Cancel", 150, 40, 40, 14);
        // Ok is made the window's default button before the window opens.
        w.edit(ok).isDefault = true;
        okId = ok;
        chooseId = choose;
        w.open();
        // The entry starts with the focus, so the first case begins inside a field.
        w.select(entry);
        while (w.accept()) {
            // Only button presses and accepted fields are recorded. Other codes are skipped.
            if (w.code() != rt::EvAccepted) continue;
            seen_.event(w.event());
            // A box with only a message and a title. Its answer is recorded so the test can tell
            // when the program is back in its loop.
            if (w.field() == choose) seen_.answer(rt::message("Chosen.", "Select A Printer"));
        }
        f.close();
    });
    WindowView* v = waitTitled("Destination");
    ASSERT_NE(v, nullptr);
    ASSERT_TRUE(waitFor([&] { return okId > 0; }));
    auto* chooseButton = qobject_cast<QPushButton*>(v->controlWidget(chooseId));
    auto* okButton = qobject_cast<QPushButton*>(v->controlWidget(okId));
    ASSERT_TRUE(chooseButton && okButton);
    v->top()->activateWindow();
    ASSERT_TRUE(waitFor([&] { return v->top()->isActiveWindow(); }, 2000));
    // Lists the accepted controls other than the entry (control 1), whose own accepted text is not
    // a button press.
    auto pressed = [&] {
        std::vector<int> out;
        for (const auto& e : seen_.all())
            if (e.code == rt::EvAccepted && e.control != 1) out.push_back(e.control);
        return out;
    };
    // Enter goes to whatever holds the focus, or to the window if nothing does, as a real key
    // press would.
    auto enter = [&] {
        QWidget* f = QApplication::focusWidget();
        key(f ? f : v->top(), Qt::Key_Return);
    };
    struct Case {
        const char* name;
        std::function<void()> before;
        bool chooseDrawn;  // "Select Printer" drawn as the default, and Enter presses it
    };
    // Order matters: the third case starts from the focus the second left on "Select Printer".
    const Case cases[] = {
        {"focus in the field", [&] { v->controlWidget(1)->setFocus(Qt::MouseFocusReason); }, false},
        {"tabbed to the button", [&] { chooseButton->setFocus(Qt::TabFocusReason); }, true},
        {"the button clicked, its dialog answered",
         [&] {
             // Counted before the click, so the wait below sees this box's answer and not an
             // earlier one.
             const std::size_t answered = seen_.allAnswers().size();
             click(chooseButton, chooseButton->rect().center());
             QMessageBox* box = nullptr;
             ASSERT_TRUE(waitFor([&] { return (box = findTopLevel<QMessageBox>()) != nullptr; }));
             box->buttons()[0]->click();
             ASSERT_TRUE(waitFor([&] { return !findTopLevel<QMessageBox>() && seen_.allAnswers().size() == answered + 1; }));
             v->top()->activateWindow();
             // The focus returns to "Select Printer", yet the check below expects Ok to be drawn
             // as the default again.
             ASSERT_TRUE(waitFor([&] { return v->top()->isActiveWindow() && chooseButton->hasFocus(); }, 2000))
                 << "the focus did not come back to the button";
             // Forgets the button press the click recorded, so the Enter below is judged on its
             // own.
             seen_.clear();
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        seen_.clear();
        c.before();
        QApplication::processEvents();
        EXPECT_EQ(chooseButton->isDefault(), c.chooseDrawn);
        EXPECT_EQ(okButton->isDefault(), !c.chooseDrawn);
        // When "Select Printer" takes Enter, its message box must be answered before the next
        // case, or the thread would still be waiting on it.
        if (c.chooseDrawn) {
            // Enter opens the button's dialog: answer it, and wait until the program has.
            const std::size_t answered = seen_.allAnswers().size();
            enter();
            QMessageBox* box = nullptr;
            ASSERT_TRUE(waitFor([&] { return (box = findTopLevel<QMessageBox>()) != nullptr; }));
            // Only the focused button was pressed: Enter did not also press Ok.
            EXPECT_EQ(pressed(), std::vector<int>{chooseId});
            box->buttons()[0]->click();
            ASSERT_TRUE(waitFor([&] { return !findTopLevel<QMessageBox>() && seen_.allAnswers().size() == answered + 1; }));
            continue;
        }
        // Otherwise Enter must press Ok, the window's default button.
        enter();
        ASSERT_TRUE(waitFor([&] { return !pressed().empty(); }));
        EXPECT_EQ(pressed(), std::vector<int>{okId});
    }
}

// A dialog the program does not place opens over the window that opened it (the thread's
// newest earlier window), not over the middle of the frame.
TEST_F(QtFrontEndTest, AnUnplacedDialogOpensOverTheWindowThatOpenedIt) {
    // Set by the program thread after both dialogs have opened.
    std::atomic<bool> open{false};
    rt::startProgram([&] {
        rt::Window f("Test Frame", rt::WindowKind::Frame, -1, -1, 500, 340);
        f.open();
        // Preview is placed at 10,10. The dialog after it gives -1,-1, leaving its place to the
        // front end.
        rt::Window preview("Preview", rt::WindowKind::Dialog, 10, 10, 160, 100);
        preview.open();
        rt::Window change("Change the Report Display", rt::WindowKind::Dialog, -1, -1, 80, 40);
        change.open();
        open = true;
        // Each loop runs until its window closes. Nothing closes them here, so the program stays
        // in the first loop until the test ends it.
        while (change.accept()) {
        }
        while (preview.accept()) {
        }
        while (f.accept()) {
        }
    });
    WindowView* preview = waitTitled("Preview");
    WindowView* change = waitTitled("Change the Report Display");
    WindowView* f = frame();
    ASSERT_TRUE(preview && change && f);
    ASSERT_TRUE(waitFor([&] { return open && change->top()->isVisible(); }));
    // Frame geometries include the window decorations, so all three rectangles are measured the
    // same way.
    const QRect asker = preview->top()->frameGeometry();
    const QRect shown = change->top()->frameGeometry();
    const QRect frameArea = f->top()->frameGeometry();
    EXPECT_TRUE(asker.contains(shown.center())) << "shown at " << shown.x() << "," << shown.y();
    EXPECT_LT((shown.center() - asker.center()).manhattanLength(), 24);
    // The frame's centre must lie more than 24 pixels away, so a box merely centred over the frame
    // would fail.
    EXPECT_GT((shown.center() - frameArea.center()).manhattanLength(), 24) << "centred over the frame";
}

// Escape in the font dialog's fields cancels the whole dialog: nothing of it stays on screen,
// and the program hears a cancel.
TEST_F(QtFrontEndTest, ASaveDialogAddsTheProgramsOwnLowerCaseExtension) {
    // The filter offers "*.CSV"; the program writes ".csv" names.
    struct Case {
        const char* typed;
        const char* chosen;
    };
    // "out" gains the lower-case ".csv", a name that already ends in ".csv" is kept, and "OUT.CSV"
    // keeps its own case.
    static const Case cases[] = {
        {"out", "out.csv"},
        {"out.csv", "out.csv"},
        {"OUT.CSV", "OUT.CSV"},
    };
    // The dialogs open on a fresh folder, so no existing file can be chosen by name or prompt an
    // overwrite question.
    fixture::TempFolder dir;
    std::mutex m;
    std::vector<std::string> chosen;
    rt::startProgram([&] {
        rt::Window f("Test Frame", rt::WindowKind::Frame, -1, -1, 300, 200);
        f.open();
        for (std::size_t i = 0; i < std::size(cases); ++i) {
            // The path starts as the folder plus a slash, and the chosen file name comes back in
            // the same string.
            std::string path = dir.path() + "/";
            // A cancelled dialog is recorded as "(cancelled)", so the comparison fails at once
            // instead of the test waiting.
            if (!rt::fileDialog("Enter Name of Export File", path, "Export File|*.CSV|All Files|*.*", true))
                path = "(cancelled)";
            std::lock_guard lock(m);
            chosen.push_back(path);
        }
        while (f.accept()) {
        }
    });
    // Reads the count under the same mutex the program thread uses to append.
    auto answered = [&] {
        std::lock_guard lock(m);
        return chosen.size();
    };
    QPointer<QFileDialog> last;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].typed);
        QFileDialog* files = nullptr;
        // A new dialog must be found each round. The previous one may still be a visible top-level
        // widget for a moment.
        ASSERT_TRUE(waitFor([&] { return (files = findTopLevel<QFileDialog>()) != nullptr && files != last.data(); }));
        last = files;
        // "fileNameEdit" is the name of the file name field in Qt's widget-based file dialog.
        auto* name = files->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(name, nullptr);
        name->setText(QString::fromUtf8(cases[i].typed));
        // Return in the name field accepts the dialog with the typed name.
        key(name, Qt::Key_Return);
        ASSERT_TRUE(waitFor([&] { return answered() == i + 1; }));
        std::lock_guard lock(m);
        EXPECT_EQ(chosen[i], dir.path() + "/" + cases[i].chosen);
    }
}

TEST_F(QtFrontEndTest, EscapeInTheFontDialogCancelsItWhole) {
    // -1 while the program still waits on the dialog, 1 if a font was chosen, 0 if the dialog was
    // cancelled.
    std::atomic<int> chosen{-1};
    rt::startProgram([&] {
        rt::Window f("Test Frame", rt::WindowKind::Frame, -1, -1, 300, 200);
        f.open();
        rt::Font font{"Arial", 12, 700, false, 0};
        chosen = rt::fontDialog("Choose Header Font", font) ? 1 : 0;
        while (f.accept()) {
        }
    });
    // Looks the dialog up by its title among the visible top-level widgets, whatever class the
    // front end used for it.
    auto showing = [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->windowTitle() == "Choose Header Font") return w;
        return static_cast<QWidget*>(nullptr);
    };
    QWidget* d = nullptr;
    ASSERT_TRUE(waitFor([&] { return (d = showing()) != nullptr; }));
    auto* family = d->findChild<QLineEdit*>();  // the first field: the font's name
    ASSERT_NE(family, nullptr);
    // Escape goes to the field, not to the dialog, so the field must not simply swallow it.
    key(family, Qt::Key_Escape);
    EXPECT_TRUE(waitFor([&] { return chosen == 0; })) << "the program still waits on the dialog";
    EXPECT_TRUE(waitFor([&] { return showing() == nullptr; })) << "the dialog stays on screen";
}

// A window shown at another size than its model's (maximized, here) tells the program the size
// it really has, without being resized by the user first: a dialog, and a child in the frame.
TEST_F(QtFrontEndTest, AWindowShownMaximizedTellsTheProgramItsRealSize) {
    // Static, so the program lambda can read it without capturing it. Each round sets it before
    // starting its program.
    static std::atomic<rt::WindowKind> kind{rt::WindowKind::Dialog};
    for (rt::WindowKind k : {rt::WindowKind::Dialog, rt::WindowKind::MdiChild}) {
        SCOPED_TRACE(k == rt::WindowKind::Dialog ? "dialog" : "child");
        kind = k;
        seen_.clear();
        rt::startProgram([this] {
            rt::Window f("Test Frame", rt::WindowKind::Frame, -1, -1, 400, 300);
            f.open();
            rt::Window w("Pages", kind, -1, -1, 200, 120);
            w.setResizable(true);
            // The window is maximized before it opens, so it never shows at its model size of 200
            // by 120.
            w.maximize();
            w.open();
            while (w.accept()) seen_.event(w.event());
        });
        WindowView* v = waitTitled("Pages");
        ASSERT_NE(v, nullptr);
        // The canvas must be laid out at its maximized size before it is measured.
        ASSERT_TRUE(waitFor([&] { return v->top()->isMaximized() && v->canvas()->height() > 0; }));
        // The result is ignored: the call is there for a 50 ms wait, letting the size event reach
        // the program.
        waitFor([] { return false; }, 50);
        // Converts the canvas's pixels back to dialog units with the canvas's own font, the units
        // the program uses.
        const qtfe::DialogUnits du = qtfe::DialogUnits::of(v->canvas()->font());
        const std::string real =
            std::to_string(du.dux(v->canvas()->width())) + "," + std::to_string(du.duy(v->canvas()->height()));
        // Guards the check below: if the real size equalled the model's, a stale event could pass
        // it.
        ASSERT_NE(real, "200,120") << "the room is as small as the window";
        // EvSized carries the client size as "width,height" in dialog units, for example
        // "340,200".
        EXPECT_TRUE(sawEvent([&](const rt::EventData& e) { return e.code == rt::EvSized && e.text == real; })) << real;
        v->top()->close();
        ASSERT_TRUE(waitFor([&] { return titled("Pages") == nullptr; }));
        // Each kind needs a program of its own. The old program is ended and a new front end
        // installed before the next round.
        endProgram(frame());
        fe_ = std::make_unique<qtfe::QtFrontEnd>();
        fe_->install();
    }
}

// A window that opens another keeps its place in the frame: its field losing the focus to the
// new window never brings another child forward (the Quick Start of its thread, say), neither
// while the new window is open nor after it closed.
TEST_F(QtFrontEndTest, AChildOpeningAWindowStaysInFrontOfTheOtherChildren) {
    struct Case {
        const char* what;
        rt::WindowKind kind;
        bool afterFileDialog;
        // Whether the frame is the active window when the new window appears.
        bool frameActive;  // the frame is the active window when the new window comes
    };
    static const Case cases[] = {
        {"a dialog", rt::WindowKind::Dialog, false, false},
        {"a dialog after a file dialog", rt::WindowKind::Dialog, true, false},
        {"a form in the frame", rt::WindowKind::MdiChild, false, false},
        {"a form in the frame after a file dialog", rt::WindowKind::MdiChild, true, false},
        {"a dialog over the active frame", rt::WindowKind::Dialog, false, true},
        {"a dialog over the active frame after a file dialog", rt::WindowKind::Dialog, true, true},
    };
    // Static and atomic: the workspace thread reads it to choose the kind of window that Import
    // opens.
    static std::atomic<int> current{0};
    rt::startProgram([this] {
        rt::Window f("Test Frame", rt::WindowKind::Frame, -1, -1, 500, 340);
        f.open();
        rt::startThread([this] {
            // Quick opens before the workspace, so the workspace starts in front of it.
            rt::Window quick("Quick", rt::WindowKind::MdiChild, 8, 8, 160, 100);
            quick.button("?Start", "Start", 10, 10, 40, 14);
            quick.open();
            rt::Window ws("Workspace", rt::WindowKind::MdiChild, 4, 4, 300, 200);
            ws.entry("?Search", "@s20", 4, 4, 80, 12);
            const int choose = ws.button("?Choose", "&Choose", 4, 20, 40, 14);
            const int import = ws.button("?Import", "&Import", 4, 36, 40, 14);
            ws.list("?LIST", 4, 52, 100, 60, {{"Title", 60, 'L'}});
            ws.open();
            while (ws.accept()) {
                if (ws.code() != rt::EvAccepted) continue;
                if (ws.field() == choose) {
                    std::string path;
                    // The file dialog's result is ignored. Only the recorded field below tells the
                    // test the dialog is gone.
                    rt::fileDialog("Enter Name of Import File", path, "CSV|*.csv");
                } else if (ws.field() == import) {
                    // Opens the kind that the current case chose, on the workspace's own thread.
                    rt::Window d("Import", cases[current].kind, -1, -1, 120, 40);
                    const int ok = d.button("?OK", "OK", 70, 20, 40, 14);
                    d.open();
                    while (d.accept())
                        if (d.code() == rt::EvAccepted && d.field() == ok) d.close();
                }
                // Every pressed button is recorded by its id, so the test knows the program is
                // back in its loop.
                seen_.answer(ws.field());
            }
        });
        while (f.accept()) {
        }
    });
    WindowView* quick = waitTitled("Quick");
    WindowView* ws = waitTitled("Workspace");
    ASSERT_TRUE(quick && ws);
    // The workspace above the other child (a form opened over it may be above both).
    auto aboveQuick = [&] { return stackedAbove(ws, quick); };
    // The starting order must hold before the cases can check that it lasts.
    ASSERT_TRUE(waitFor(aboveQuick));
    // Controls by creation order: search field 1, Choose 2, Import 3, list 4.
    auto* search = qobject_cast<QLineEdit*>(ws->controlWidget(1));
    auto* choose = qobject_cast<QPushButton*>(ws->controlWidget(2));
    auto* import = qobject_cast<QPushButton*>(ws->controlWidget(3));
    QWidget* list = ws->controlWidget(4);
    ASSERT_TRUE(search && choose && import && list);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.what);
        current = static_cast<int>(i);
        const std::size_t answered = seen_.allAnswers().size();
        // Some cases run a file dialog first and reject it, which moves the activation away from
        // the frame and back.
        if (c.afterFileDialog) {
            choose->click();
            QFileDialog* files = nullptr;
            ASSERT_TRUE(waitFor([&] { return (files = findTopLevel<QFileDialog>()) != nullptr; }));
            files->reject();
            ASSERT_TRUE(waitFor([&] { return seen_.allAnswers().size() == answered + 1; }));
        }
        // The host was in the search field (or the list); the frame is not the active window
        // when the new window comes (a file dialog has just gone, say), then becomes it again.
        frame()->top()->activateWindow();
        QWidget* field = c.frameActive ? list : search;
        field->setFocus();
        // For the list, the focus may rest on a child widget inside it, hence the ancestor test.
        ASSERT_TRUE(waitFor([&] { return QApplication::focusWidget() && (field == QApplication::focusWidget() || field->isAncestorOf(QApplication::focusWidget())); }, 2000));
        // A separate top-level widget that stands in for another window taking the activation. It
        // is destroyed at the end of each round.
        QWidget elsewhere;
        elsewhere.show();
        // Only cases where the frame is not active move the activation away before Import.
        if (!c.frameActive) {
            elsewhere.activateWindow();
            ASSERT_TRUE(waitFor([&] { return elsewhere.isActiveWindow(); }, 2000));
        }
        import->click();
        WindowView* opened = nullptr;
        // The Import window is open, and the workspace, being the older window of its thread,
        // takes no input.
        ASSERT_TRUE(waitFor([&] { return (opened = titled("Import")) && !ws->canvas()->isEnabled(); }));
        elsewhere.activateWindow();  // another window of the program, a report's menu say
        ASSERT_TRUE(waitFor([&] { return elsewhere.isActiveWindow(); }, 2000));
        // Activation moves back to the frame while Import is open. That must not bring Quick
        // forward.
        frame()->top()->activateWindow();
        // The result is ignored: the call is there for a 100 ms wait before the order is checked.
        waitFor([] { return false; }, 100);
        EXPECT_TRUE(aboveQuick()) << "the other child came forward while the window opened";
        elsewhere.activateWindow();
        ASSERT_TRUE(waitFor([&] { return elsewhere.isActiveWindow(); }, 2000));
        // OK closes the Import window. The workspace is enabled again once its thread's loop has
        // resumed.
        qobject_cast<QPushButton*>(opened->controlWidget(1))->click();
        ASSERT_TRUE(waitFor([&] { return titled("Import") == nullptr && ws->canvas()->isEnabled(); }));
        frame()->top()->activateWindow();
        waitFor([] { return false; }, 100);
        EXPECT_TRUE(aboveQuick()) << "the other child came forward when the window closed";
        // Hidden before the next round, so the next round's window is the only such window shown.
        elsewhere.hide();
    }
}

TEST_F(QtFrontEndTest, AChildThatOpensWaitingOnADialogStaysInFrontWhenTheFrameIsClicked) {
    // Quick Start opens a dialog, then, that one closed, a workspace that at once waits on
    // a dialog of its own: the workspace never had the focus. The host clicks the frame.
    rt::startProgram([] {
        rt::Window f("Test Frame", rt::WindowKind::Frame, -1, -1, 500, 340);
        f.open();
        rt::startThread([] {
            rt::Window quick("Quick", rt::WindowKind::MdiChild, 8, 8, 160, 100);
            const int start = quick.button("?Start", "Start", 10, 10, 40, 14);
            quick.open();
            while (quick.accept()) {
                if (quick.code() != rt::EvAccepted || quick.field() != start) continue;
                {
                    rt::Window explorer("Explorer", rt::WindowKind::Dialog, -1, -1, 120, 40);
                    const int open = explorer.button("?Open", "Open", 70, 20, 40, 14);
                    explorer.open();
                    while (explorer.accept())
                        if (explorer.code() == rt::EvAccepted && explorer.field() == open) explorer.close();
                }
                // The workspace opens and at once waits on the dialog below, so it never takes the
                // focus itself.
                rt::Window ws("Workspace", rt::WindowKind::MdiChild, 4, 4, 300, 200);
                ws.entry("?Search", "@s20", 4, 4, 80, 12);
                ws.open();
                rt::Window hello("Getting Started", rt::WindowKind::Dialog, -1, -1, 120, 40);
                const int ok = hello.button("?OK", "OK", 70, 20, 40, 14);
                hello.open();
                while (hello.accept())
                    if (hello.code() == rt::EvAccepted && hello.field() == ok) hello.close();
                while (ws.accept()) {
                }
            }
        });
        while (f.accept()) {
        }
    });
    WindowView* quick = waitTitled("Quick");
    ASSERT_NE(quick, nullptr);
    auto* start = qobject_cast<QPushButton*>(quick->controlWidget(1));
    ASSERT_NE(start, nullptr);
    // The frame is activated first, because only an active window gives its widgets the focus.
    frame()->top()->activateWindow();
    start->setFocus();
    ASSERT_TRUE(waitFor([&] { return start->hasFocus(); }, 2000));
    start->click();
    WindowView* explorer = waitTitled("Explorer");
    ASSERT_NE(explorer, nullptr);
    qobject_cast<QPushButton*>(explorer->controlWidget(1))->click();
    WindowView* hello = waitTitled("Getting Started");
    // No wait is needed: the workspace opened before the dialog that was just waited for.
    WindowView* ws = titled("Workspace");
    ASSERT_TRUE(hello && ws);
    ASSERT_TRUE(waitFor([&] { return hello->top()->isActiveWindow(); }, 2000));
    auto aboveQuick = [&] { return stackedAbove(ws, quick); };
    ASSERT_TRUE(waitFor(aboveQuick));
    // A click on the waiting workspace makes the frame the active window again.
    frame()->top()->activateWindow();
    // The result is ignored: the call is there for a 200 ms wait before the order is checked.
    waitFor([] { return false; }, 200);
    EXPECT_TRUE(aboveQuick()) << "the other child came forward at a click on the frame";
    // The waiting workspace is the frame's active subwindow, not Quick.
    EXPECT_EQ(fe_->mdiArea()->activeSubWindow(), ws->subWindow());
    qobject_cast<QPushButton*>(hello->controlWidget(1))->click();
    ASSERT_TRUE(waitFor([&] { return titled("Getting Started") == nullptr && ws->canvas()->isEnabled(); }));
    // The result is ignored: the call is there for a 100 ms wait before the order is checked
    // again.
    waitFor([] { return false; }, 100);
    EXPECT_TRUE(aboveQuick()) << "the other child came forward when the dialog closed";
}

TEST_F(QtFrontEndTest, PopupItemsCountWithoutSeparatorsAndDismissingAnswersZero) {
    startWorkspace();
    WindowView* child = waitTitled("Songs");
    ASSERT_NE(child, nullptr);
    // Control 6 is Pop, which shows two popups one after the other.
    qobject_cast<QPushButton*>(child->controlWidget(6))->click();
    QMenu* menu = nullptr;
    ASSERT_TRUE(waitFor([&] { return (menu = findTopLevel<QMenu>()) != nullptr; }));
    const auto actions = menu->actions();
    // Four actions: One, the separator, Two and Three.
    ASSERT_EQ(actions.size(), 4);
    EXPECT_TRUE(actions[1]->isSeparator());
    EXPECT_EQ(actions[2]->text(), "Two");
    // The '~' prefix greys the item and is not shown in its text.
    EXPECT_FALSE(actions[2]->isEnabled());
    // "Three" is the fourth action, but the separator does not count, so the answer is 3.
    actions[3]->trigger();
    // The menu is hidden by hand after the trigger, so the wait below sees the second popup come
    // up.
    menu->hide();
    QMenu* again = nullptr;
    ASSERT_TRUE(waitFor([&] {
        again = findTopLevel<QMenu>();
        return again && again != menu;
    }));
    // Hiding the second popup without a choice answers 0.
    again->hide();
    ASSERT_TRUE(waitFor([&] { return seen_.allAnswers().size() == 2; }));
    EXPECT_EQ(seen_.allAnswers(), (std::vector<int>{3, 0}));
}

TEST_F(QtFrontEndTest, WindowEventsCarryDialogUnitsAndCloseAsksTheProgram) {
    startWorkspace();
    WindowView* child = waitTitled("Songs");
    ASSERT_NE(child, nullptr);
    QWidget* canvas = child->canvas();
    ASSERT_TRUE(waitFor([&] { return canvas->width() > 0; }));
    // Converts between pixels and the dialog units of the canvas's font, the units the program
    // gave its window in.
    const qtfe::DialogUnits du = qtfe::DialogUnits::of(canvas->font());
    // The canvas is exactly the 300 by 200 dialog units the program asked for.
    EXPECT_EQ(du.dux(canvas->width()), 300);
    EXPECT_EQ(du.duy(canvas->height()), 200);

    // The user makes the window wider: one Sized event with the new client size.
    seen_.clear();
    // Widening by 40 dialog units' worth of pixels should report 300 + 40 = 340 wide, with the
    // height unchanged at 200.
    child->subWindow()->resize(child->subWindow()->size() + QSize(du.px(40), 0));
    ASSERT_TRUE(sawEvent([](const rt::EventData& e) { return e.code == rt::EvSized; }));
    // Every EvSized recorded must carry the same final size. An intermediate size would fail here.
    for (const auto& e : seen_.all())
        if (e.code == rt::EvSized) {
            EXPECT_TRUE(e.hasText);
            EXPECT_EQ(e.text, "340,200");
        }

    // A right click where no control is names none.
    seen_.clear();
    // A point three pixels in from the bottom right corner, below and right of every control.
    const QPoint empty(canvas->width() - 3, canvas->height() - 3);
    // Makes sure no widget lies under the point, so control 0 is the right answer.
    ASSERT_EQ(canvas->childAt(empty), nullptr);
    QContextMenuEvent ce(QContextMenuEvent::Mouse, empty, canvas->mapToGlobal(empty));
    QApplication::sendEvent(canvas, &ce);
    EXPECT_TRUE(sawEvent([](const rt::EventData& e) {
        return e.code == rt::EvAlertKey && e.key == rt::KeyRightClick && e.control == 0;
    }));

    // Closing from the title bar is the program's decision; this one lets the window go.
    child->subWindow()->close();
    EXPECT_TRUE(sawEvent([](const rt::EventData& e) { return e.code == rt::EvCloseWindow; }));
    // Both the view and its MDI subwindow must be gone.
    EXPECT_TRUE(waitFor([&] { return titled("Songs") == nullptr && fe_->mdiArea()->subWindowList().empty(); }));
}

TEST_F(QtFrontEndTest, AFrameClosedUnderAnOpenChildTakesItsWidgetsAlong) {
    // The frame's thread ends while a child on another thread is still open and waits.
    std::atomic<bool> release{false};
    rt::startProgram([&] {
        {
            rt::Window f("Test Frame", rt::WindowKind::Frame, -1, -1, 400, 300);
            f.open();
            rt::startThread([&] {
                rt::Window w("Waiting", rt::WindowKind::MdiChild, 0, 0, 200, 100);
                w.entry("?Name", "@s20", 4, 4, 80, 12);
                w.open();
                // A timer of 1 wakes the child's loop regularly, so it can notice release.
                w.setTimer(1);
                while (w.accept())
                    if (w.code() == rt::EvTimer && release) break;
            });
            while (f.accept()) {
            }
        }
        while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    });
    WindowView* child = waitTitled("Waiting");
    ASSERT_NE(child, nullptr);
    WindowView* f = frame();
    ASSERT_NE(f, nullptr);
    // Closing the frame ends the frame thread's loop.
    f->top()->close();
    // The child's widgets went with the frame (its view may show it again as a window of its
    // own); nothing of the frame is left under it.
    EXPECT_TRUE(waitFor([&] {
        WindowView* v = titled("Waiting");
        // The child's view is either dead or has no subwindow left in the frame.
        return frame() == nullptr && v && (!v->alive() || !v->subWindow());
    }));
    // Lets the child leave its loop on its next timer tick, so the program ends.
    release = true;
    EXPECT_TRUE(waitFor([&] { return !rt::programRunning(); }));
}

TEST_F(QtFrontEndTest, ColumnsShowTheirHeadingAndValuesWholeAndANarrowListScrollsSideways) {
    rt::startProgram([] {
        rt::Window w("Discs", rt::WindowKind::Dialog, -1, -1, 120, 84);
        // Columns of 32, 5, 20 and 40 units: their headings and values may need more room than the
        // program gave them.
        const int list = w.list("?LIST", 4, 4, 100, 60,
                                {{"Disc ID", 32, 'C'}, {"Mfg.", 5, 'C'}, {"Date Added", 20, 'C'}, {"Title", 40, 'L'}});
        rt::Row r;
        r.cells = {{"CV0101"}, {"CV"}, {"12/10/2026"}, {"Lanterns Over Calder Bay"}};
        w.setRows(list, {r});
        // An empty list, control 2, is used to compare scroll bars with the list that has rows.
        w.list("?EMPTY", 4, 66, 100, 12, {{"Title", 40, 'L'}});
        w.open();
        while (w.accept()) {
        }
    });
    WindowView* v = waitTitled("Discs");
    ASSERT_NE(v, nullptr);
    ListControl* l = v->list(1);
    ASSERT_NE(l, nullptr);
    QHeaderView* h = l->table()->horizontalHeader();
    ASSERT_TRUE(waitFor([&] { return l->table()->model()->rowCount() == 1; }));
    // Cells and headings may use different fonts, so each text is measured with its own font.
    const QFontMetrics cells(l->table()->font()), heads(h->font());
    // "Mfg." is wider than its five units, and the column must still show it whole.
    EXPECT_GE(h->sectionSize(1), heads.horizontalAdvance("Mfg."));
    EXPECT_GE(h->sectionSize(2), cells.horizontalAdvance("12/10/2026"));
    EXPECT_GE(h->sectionSize(2), heads.horizontalAdvance("Date Added"));
    // The list scrolls sideways, since its columns are together wider than its 100 units.
    EXPECT_EQ(l->table()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    // With rows its bar has a thumb to move; the empty list beside it has none.
    EXPECT_TRUE(l->scrollBar()->isEnabled());
    // The list with rows gives its scroll bar a range of 0 to 100.
    EXPECT_EQ(l->scrollBar()->maximum(), 100);
    ListControl* empty = v->list(2);
    ASSERT_NE(empty, nullptr);
    // With no rows there is nothing to page through: the bar is disabled and has no range.
    EXPECT_FALSE(empty->scrollBar()->isEnabled());
    EXPECT_EQ(empty->scrollBar()->maximum(), 0);
    v->top()->close();
    EXPECT_TRUE(waitFor([] { return !rt::programRunning(); }));
}

// A group's frame runs through the middle of its title, as the windows were laid out for:
// an entry placed just inside the group keeps clear of the frame's top line, titled or not.
TEST_F(QtFrontEndTest, GroupFramesRunThroughTheirTitlesAndClearWhatTheyHold) {
    rt::startProgram([] {
        rt::Window w("Track", rt::WindowKind::Dialog, -1, -1, 300, 64);
        // A titled group, control 1, with its entry, control 2, placed 9 units below the group's
        // top.
        w.group("?TitleGroup", "Title", 6, 4, 288, 24);
        w.entry("?TITLE", "@s40", 12, 13, 276, 12);
        // An untitled group, control 3, made boxed, with its entry, control 4, placed 7 units
        // below its top.
        const int plain = w.group("?Plain", "", 6, 32, 288, 24);
        w.edit(plain).boxed = true;
        w.entry("?ARTIST", "@s40", 12, 39, 276, 12);
        w.open();
        while (w.accept()) {
        }
    });
    WindowView* v = waitTitled("Track");
    ASSERT_NE(v, nullptr);
    // The groups are controls 1 and 3, and each one's entry has the next id.
    for (int group : {1, 3}) {
        SCOPED_TRACE(group);
        QWidget* g = v->controlWidget(group);
        QWidget* entry = v->controlWidget(group + 1);
        ASSERT_TRUE(g && entry);
        // The frame's top line: the first row, down the middle of the group, unlike its corner.
        const QImage shot = g->grab().toImage();
        // The top pixel of the middle column is used as the background colour.
        const QRgb corner = shot.pixel(shot.width() / 2, 0);
        int line = -1;
        // The first pixel down that column unlike the background is taken as the frame's top line.
        for (int y = 0; y < shot.height() && line < 0; ++y)
            if (shot.pixel(shot.width() / 2, y) != corner) line = y;
        const int half = QFontMetrics(g->font()).height() / 2;
        // The line runs through the middle of a text line of the group's font, plus or minus one
        // pixel.
        EXPECT_NEAR(line, half, 1);
        // The entry's top lies more than one pixel below the line, measured in the parent's
        // coordinates.
        EXPECT_GT(entry->y() - g->y(), line + 1);  // room between the line and the entry
    }
    v->top()->close();
    EXPECT_TRUE(waitFor([] { return !rt::programRunning(); }));
}

TEST(QtFilter, ProgramFiltersBecomeQtFilters) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"SongBook Backup|*.bkp", "SongBook Backup (*.bkp *.BKP)"},
        {"All Files|*.*", "All Files (*)"},
        {"SongBooks|*.2bk;*.sbk|All Files|*.*", "SongBooks (*.2bk *.2BK *.sbk *.SBK);;All Files (*)"},
        {"CSV|*.CSV", "CSV (*.CSV *.csv)"},
        {"", ""},
    };
    // Each pattern gains its twin in the other case, while "*.*" becomes "*". Pairs are joined by
    // ";;", and the typed pattern stays first.
    for (const auto& c : cases) EXPECT_EQ(qtfe::qtFilter(c.in).toStdString(), c.out) << c.in;
}

}  // namespace
