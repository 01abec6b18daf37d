/*
 * Shows a report's page files in a dialog or prints them at once, keeping all shared state in the
 * ReportPreviewer fields. ShowReportPreview ends the report's last page, resets those fields, then
 * either prints or runs a Preview, clears the queues and returns RETURNVALUE. Preview builds the
 * window, reads page 1's size and the zoom table, then loops on events. Each command changes
 * CURRENTPAGE, ZOOMSTATUS or the page and mark queues, then calls draw(). draw() shows a grid of
 * places when ZOOMSTATUS is "No Zoom", else one zoomed page, and then syncs the status bar, the
 * zoom list and the command buttons.
 */
#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "printing/previewer/ReportPreviewer.h"
#include "runtime/report/page_file.h"

namespace rep = rt::report;

namespace {

constexpr int kBar = 18;  // the button bar above the pages, in dialog units

// Removes trailing spaces only, so zoom names compare equal whatever padding they carry.
std::string rtrim(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// The zoom table, built when the preview opens.
std::vector<ReportZoom> zoomTable() {
    const auto& names = ReportZoomNames();
    const double factors[] = {0, 0, 0.5, 0.75, 1, 2, 3};
    std::vector<ReportZoom> table;
    // Entry i pairs names[i] with factors[i]; the flag is false for the first two entries and true
    // from index 2 on.
    for (std::size_t i = 0; i < names.size(); ++i) table.push_back({names[i], i >= 2, factors[i]});
    return table;
}

// The zoom a page control shows: "" the page fitted into its place, "width" fitted to the
// view's width, else the scale of the page's natural size (96 pixels an inch).
std::string zoomValue(const ReportZoom& z) {
    if (z.ZOOMAMOUNT == "Page Width") return "width";
    char buf[32];
    // %g gives the shortest form of the factor: 1 becomes "1" and 0.75 becomes "0.75".
    std::snprintf(buf, sizeof buf, "%g", z.ZOOMMODIFIER);
    return buf;
}

// Runs one preview window over the pages queue. All page, zoom and mark state lives in pv_, so the
// dialogs it calls see the same values.
class Preview {
public:
    Preview(ReportPreviewer& pv, rep::PageQueue& pages) : pv_(pv), pages_(pages) {}

    void run(const std::string& title, const std::string& zoom);

private:
    void buildWindow(const std::string& title);
    const ReportZoom& zoomEntry() const;
    void draw();
    void drawGrid();
    void drawZoomed();
    void showMark();
    void enableCommands();
    void setNav(bool first, bool prev, bool next, bool last);
    // The number of grid places shown (across times down); drawZoomed sets it to 0, so it is 0
    // while one page is zoomed.
    int places() const { return pv_.THUMBNAILSPRESENT; }
    // Grid mode is chosen only by the name in ZOOMSTATUS; every other zoom shows one page.
    bool grid() const { return rtrim(pv_.ZOOMSTATUS) == "No Zoom"; }
    void next();
    void previous();
    void setZoom(const std::string& name);
    void deletePage();
    void toggleMark();
    void exitWithoutPrinting();
    // Pages are numbered from 1, so n must be in 1..pages_.size().
    const std::string& page(int n) const { return pages_[static_cast<std::size_t>(n - 1)]; }

    ReportPreviewer& pv_;
    rep::PageQueue& pages_;
    std::unique_ptr<rt::Window> win_;
    // Points into win_ and is set by buildWindow; every drawing method needs it.
    rt::Window* w = nullptr;
    // Control ids, each 0 until buildWindow creates its control.
    int print_ = 0, single_ = 0, exit_ = 0, first_ = 0, prev_ = 0, next_ = 0, last_ = 0, jump_ = 0;
    int mark_ = 0, delete_ = 0, display_ = 0, zoomList_ = 0;
    // Stay 0 until the first zoomed draw creates them; drawZoomed and run test zoomPage_ for that.
    int zoomBox_ = 0, zoomPage_ = 0;
    std::vector<std::pair<int, int>> grid_;  // (box, page) of each place, in row order
    // Index into pv_.ZOOMQUEUE, set only by setZoom.
    std::size_t zoomIndex_ = 0;
};

void Preview::buildWindow(const std::string& title) {
    // A window of its own, not a child inside the frame: the window that started the report
    // (the Designer, a menu) would cover a child of the frame for as long as it is open.
    win_ = std::make_unique<rt::Window>("Report Preview", rt::WindowKind::Dialog, -1, -1, 520, 340);
    w = win_.get();
    if (!rtrim(title).empty()) w->setTitle(title);
    w->setResizable(true);
    w->setMinSize(300, 160);
    w->maximize();  // pages want all the room there is
    struct B {
        int* id;
        const char* name;
        const char* text;
        const char* tip;
        int width;
    };
    const B buttons[] = {
        {&print_, "?PRINTBUTTON", "&Print...", "Print The Report", 40},
        {&single_, "?PRINTSINGLE", "Print P&age", "Print Current Page Only", 46},
        {&exit_, "?EXITBUTTON", "E&xit", "Exit Without Printing Report", 32},
        {&first_, "?PREVIEWTOP", "|<", "Go To First Page", 18},
        {&prev_, "?PREVIOUS", "<", "Previous Page", 18},
        {&next_, "?NEXT", ">", "Next Page", 18},
        {&last_, "?PREVIEWBOTTOM", ">|", "Go To Last Page", 18},
        {&jump_, "?JUMP", "&Jump...", "Jump To Page ??", 36},
        {&mark_, "?PREVIEWMARK", "&Mark", "Mark Page For Printing", 40},
        {&delete_, "?PREVIEWDELETE", "&Delete", "Delete Page", 36},
        {&display_, "?CHANGEDISPLAY", "&Thumbnails...", "Display Thumbnails", 54},
    };
    // Buttons go left to right with 2 units between them. The widths add to 356 with 22 of gaps,
    // so x ends at 380 and the zoom list starts at 382.
    int x = 2;
    for (const B& b : buttons) {
        *b.id = w->button(b.name, b.text, x, 2, b.width, 14);
        w->setTooltip(*b.id, b.tip);
        x += b.width + 2;
    }
    zoomList_ = w->add(rt::ControlKind::DropList, "?ZOOMSTATUS", "", x + 2, 3, 64, 12);
    w->setChoices(zoomList_, ReportZoomNames());
    w->setTooltip(zoomList_, "Zoom");
    // Clears status fields 0 to 4; draw later fills field 1 with the zoom, field 3 with the mark
    // and field 4 with the page count.
    for (int z = 1; z <= 5; ++z) w->setStatus("", z - 1);
}

const ReportZoom& Preview::zoomEntry() const { return pv_.ZOOMQUEUE[zoomIndex_]; }

// The name is cut to 12 characters before it is matched. ZOOMQUEUE must not be empty, since the
// fallback is its last entry.
void Preview::setZoom(const std::string& name) {
    pv_.ZOOMSTATUS = name.substr(0, 12);
    // The first entry of that name; none: the last entry.
    zoomIndex_ = pv_.ZOOMQUEUE.size() - 1;
    for (std::size_t i = 0; i < pv_.ZOOMQUEUE.size(); ++i)
        if (rtrim(pv_.ZOOMQUEUE[i].ZOOMAMOUNT) == rtrim(pv_.ZOOMSTATUS)) {
            zoomIndex_ = i;
            break;
        }
    // ZOOMSTATUS always ends up naming a real entry, even when the name passed in matched none.
    pv_.ZOOMSTATUS = pv_.ZOOMQUEUE[zoomIndex_].ZOOMAMOUNT;
}

void Preview::setNav(bool first, bool prev, bool next, bool last) {
    w->enable(first_, first);
    w->enable(prev_, prev);
    w->enable(next_, next);
    w->enable(last_, last);
}

void Preview::drawGrid() {
    // Hides the zoomed page that drawZoomed left visible.
    if (pv_.ZOOMCONTROLPRESENT) {
        w->hide(zoomBox_);
        w->hide(zoomPage_);
        pv_.ZOOMCONTROLPRESENT = false;
    }
    // Out-of-range settings are clamped to 1..10 each way.
    const int a = std::clamp(pv_.PAGESACROSS, 1, 10), d = std::clamp(pv_.PAGESDOWN, 1, 10);
    // Controls are made or hidden only when the grid's shape changes. drawZoomed resets both
    // displayed sizes to 0 so that this branch runs again and restores THUMBNAILSPRESENT.
    if (a != pv_.DISPLAYEDPAGESACROSS || d != pv_.DISPLAYEDPAGESDOWN) {
        // Places beyond the grid are hidden; new ones are made as needed.
        while (static_cast<int>(grid_.size()) < a * d) {
            const int k = static_cast<int>(grid_.size()) + 1;
            const int box = w->add(rt::ControlKind::Box, "?PAGEBOX" + std::to_string(k), "", 0, 0, 1, 1);
            w->setColors(box, 0x000000, 0xFFFFFF);
            const int pg = w->add(rt::ControlKind::Page, "?PAGE" + std::to_string(k), "", 0, 0, 1, 1);
            w->setTooltip(pg, "Page " + std::to_string(k) + " of the grid");
            grid_.emplace_back(box, pg);
        }
        for (std::size_t i = static_cast<std::size_t>(a * d); i < grid_.size(); ++i) {
            w->hide(grid_[i].first);
            w->hide(grid_[i].second);
        }
        pv_.DISPLAYEDPAGESACROSS = a;
        pv_.DISPLAYEDPAGESDOWN = d;
        pv_.THUMBNAILSPRESENT = a * d;
    }
    // Layout: every place keeps the page's proportions.
    pv_.TOTALXSEPARATION = (a - 1) * 3 + 2;
    pv_.TOTALYSEPARATION = (d - 1) * 3 + 2;
    // Each place gets an equal share of the width, and of the height below the button bar, after
    // the 3-unit gaps and 2 units of border.
    int bw = std::max(1, (w->width() - pv_.TOTALXSEPARATION) / a);
    int bh = std::max(1, (w->height() - kBar - pv_.TOTALYSEPARATION) / d);
    pv_.THUMBNAILASPECTRATIO = static_cast<double>(bh) / bw;
    // The place shrinks on one axis to match the page. Example: width 500 and a 2-wide grid give a
    // separation of 5 and bw 247; height 340 and one row give bh 320 and a ratio of about 1.30. A
    // page ratio of 1.29 is smaller, so bh becomes 318.
    if (pv_.IMAGEASPECTRATIO <= pv_.THUMBNAILASPECTRATIO) bh = std::max(1, static_cast<int>(bw * pv_.IMAGEASPECTRATIO));
    else bw = std::max(1, static_cast<int>(bh / pv_.IMAGEASPECTRATIO));
    pv_.THUMBNAILWIDTH = bw;
    pv_.THUMBNAILHEIGHT = bh;
    int k = 0;
    for (int row = 0; row < d; ++row)
        for (int col = 0; col < a; ++col, ++k) {
            auto [box, pg] = grid_[static_cast<std::size_t>(k)];
            const int x = 1 + col * (bw + 3), y = kBar + 1 + row * (bh + 3);
            w->setPosition(box, x, y, bw, bh);
            w->setPosition(pg, x, y, bw, bh);
            // Place k shows page CURRENTPAGE+k, so the grid shows consecutive pages starting at
            // the current one.
            const int n = pv_.CURRENTPAGE + k;
            const bool exists = n <= pv_.IMAGECOUNT;
            w->hide(box, !exists);
            w->hide(pg, !exists);
            // The text is set only when the file differs, so unchanged places are not set again.
            if (exists && w->ctl(pg).text != page(n)) w->setText(pg, page(n));
            // An empty value shows the page fitted to its place.
            if (w->value(pg) != "") w->setValue(pg, "");
        }
    if (pv_.IMAGECOUNT > 1) {
        // Next needs a page beyond the grid: with 10 pages and 4 places it is enabled at page 5 (9
        // ≤ 10) and disabled at page 9. Last stays enabled, since last_ runs through next() and
        // only redraws when nothing is beyond.
        setNav(pv_.CURRENTPAGE != 1, pv_.CURRENTPAGE != 1, pv_.CURRENTPAGE + places() <= pv_.IMAGECOUNT, true);
    } else {
        setNav(false, false, false, false);
    }
    const int n = pv_.CURRENTPAGE, m = pv_.IMAGECOUNT;
    if (places() == 1 || n == m || m == 0) {
        w->setStatus("Page " + std::to_string(n) + " of " + std::to_string(m), 4);
    } else {
        // Example: page 9 with 4 places and 10 pages gives min(10, 12) = 10, so "Pages 9-10 of
        // 10".
        const int lastShown = std::min(m, n + places() - 1);
        w->setStatus("Pages " + std::to_string(n) + "-" + std::to_string(lastShown) + " of " + std::to_string(m), 4);
    }
    // Marks belong to a single page, so they show only with one place.
    if (places() == 1) showMark();
    else w->setStatus("", 3);
}

void Preview::drawZoomed() {
    for (auto [box, pg] : grid_) {
        w->hide(box);
        w->hide(pg);
    }
    // Zero sizes force the next drawGrid to rebuild its layout and reset THUMBNAILSPRESENT.
    pv_.DISPLAYEDPAGESACROSS = pv_.DISPLAYEDPAGESDOWN = 0;
    pv_.THUMBNAILSPRESENT = 0;
    const int x = 1, y = kBar + 1, ww = std::max(1, w->width() - 2), hh = std::max(1, w->height() - kBar - 2);
    // The zoomed controls are made once, on the first zoomed draw, and then only moved.
    if (!zoomPage_) {
        zoomBox_ = w->add(rt::ControlKind::Box, "?ZOOMBOX", "", x, y, ww, hh);
        w->setColors(zoomBox_, 0x000000, 0xFFFFFF);
        zoomPage_ = w->add(rt::ControlKind::Page, "?ZOOMPAGE", "", x, y, ww, hh);
        w->setTooltip(zoomPage_, "Zoomed page");
    }
    w->setPosition(zoomBox_, x, y, ww, hh);
    w->setPosition(zoomPage_, x, y, ww, hh);
    w->unhide(zoomBox_);
    const bool any = pv_.IMAGECOUNT > 0;
    // With no pages the frame stays visible but the page control is hidden.
    w->hide(zoomPage_, !any);
    pv_.ZOOMCONTROLPRESENT = true;
    if (any && w->ctl(zoomPage_).text != page(pv_.CURRENTPAGE)) w->setText(zoomPage_, page(pv_.CURRENTPAGE));
    const std::string zv = zoomValue(zoomEntry());
    // The value comes from the current zoom entry: "width" for Page Width, else its factor.
    if (w->value(zoomPage_) != zv) w->setValue(zoomPage_, zv);
    w->setStatus("Page " + std::to_string(pv_.CURRENTPAGE) + " of " + std::to_string(pv_.IMAGECOUNT), 4);
    if (pv_.IMAGECOUNT > 1) {
        const bool notFirst = pv_.CURRENTPAGE != 1, notLast = pv_.CURRENTPAGE != pv_.IMAGECOUNT;
        setNav(notFirst, notFirst, notLast, notLast);
    } else {
        setNav(false, false, false, false);
    }
    showMark();
}

void Preview::draw() {
    if (grid()) drawGrid();
    else drawZoomed();
    w->setStatus(pv_.ZOOMSTATUS, 1);
    // The list is set only when it differs from ZOOMSTATUS.
    if (w->value(zoomList_) != pv_.ZOOMSTATUS) w->setValue(zoomList_, pv_.ZOOMSTATUS);
    enableCommands();
}

void Preview::showMark() {
    const int n = pv_.CURRENTPAGE;
    const bool marked = n >= 1 && n <= static_cast<int>(pv_.MARKQUEUE.size()) && pv_.MARKQUEUE[n - 1] == 1;
    w->setText(mark_, marked ? "Un&mark" : "&Mark");
    w->setTooltip(mark_, marked ? "Unmark Page" : "Mark Page");
    w->setStatus(marked ? "Marked" : "", 3);
}

void Preview::enableCommands() {
    // Mark, Delete and Print Page act on the current page, so they are enabled only when one page
    // is in view: zoomed (places 0) or a 1-by-1 grid.
    const bool one = places() <= 1 && pv_.IMAGECOUNT > 0;
    w->enable(mark_, one);
    w->enable(delete_, one);
    w->enable(single_, one);
    w->enable(jump_, pv_.IMAGECOUNT > 0);
}

void Preview::next() {
    if (grid()) {
        // In a grid the view moves a whole grid at a time, and only when a page lies beyond it.
        if (pv_.CURRENTPAGE + places() <= pv_.IMAGECOUNT) pv_.CURRENTPAGE += places();
    } else if (pv_.CURRENTPAGE < pv_.IMAGECOUNT) {
        ++pv_.CURRENTPAGE;
    }
    draw();
}

void Preview::previous() {
    // The inner max keeps the step at least 1 and the outer keeps the page at least 1. Example:
    // page 3 with 4 places goes to page 1.
    if (grid()) pv_.CURRENTPAGE = std::max(1, pv_.CURRENTPAGE - std::max(1, places()));
    else if (pv_.CURRENTPAGE > 1) --pv_.CURRENTPAGE;
    draw();
}

void Preview::toggleMark() {
    const int n = pv_.CURRENTPAGE;
    // Pages outside the mark queue are ignored.
    if (n < 1 || n > static_cast<int>(pv_.MARKQUEUE.size())) return;
    auto& m = pv_.MARKQUEUE[static_cast<std::size_t>(n - 1)];
    if (m == 1) {
        m = 0;
        // PAGEMARKED counts the pages whose entry is 1, so it moves with each flip.
        --pv_.PAGEMARKED;
    } else {
        m = 1;
        ++pv_.PAGEMARKED;
    }
    showMark();
}

void Preview::deletePage() {
    const int n = pv_.CURRENTPAGE;
    if (n < 1 || n > pv_.IMAGECOUNT) return;
    std::error_code ec;
    // A file that cannot be removed is ignored; the page still leaves the queues.
    std::filesystem::remove(page(n), ec);
    // A deleted marked page takes its mark with it (the marked count follows).
    if (pv_.MARKQUEUE[static_cast<std::size_t>(n - 1)] == 1) --pv_.PAGEMARKED;
    // Pages and marks are erased at the same index, so the two queues stay aligned.
    pages_.erase(pages_.begin() + (n - 1));
    pv_.MARKQUEUE.erase(pv_.MARKQUEUE.begin() + (n - 1));
    pv_.IMAGECOUNT = static_cast<int>(pages_.size());
    // The view moves back one page: deleting page 3 of 5 shows page 2. At page 1 it stays, showing
    // the page that followed.
    if (pv_.CURRENTPAGE > 1) --pv_.CURRENTPAGE;
    draw();
}

void Preview::exitWithoutPrinting() {
    // A RETURNVALUE of 2 is what ShowReportPreview returns when nothing is printed.
    pv_.RETURNVALUE = 2;
    if (pv_.PREVIEWREPORT) pv_.PREVIEWREPORT->setPrintOnClose(false);
    w->close();
}

void Preview::run(const std::string& title, const std::string& zoom) {
    buildWindow(title);
    // Page 1's natural size, at 96 pixels an inch.
    rep::PageFile first;
    // With no pages, first keeps its default size; the max(1, …) below keeps the ratio finite.
    if (pv_.IMAGECOUNT > 0) rep::readPageFile(pages_.front(), first);
    // Scaled by 96/1000 and kept at least 1: a width of 8500 gives 816.
    pv_.IMAGEWIDTH = std::max(1, static_cast<int>(first.width * 96 / 1000));
    pv_.IMAGEHEIGHT = std::max(1, static_cast<int>(first.height * 96 / 1000));
    pv_.IMAGEASPECTRATIO = static_cast<double>(pv_.IMAGEHEIGHT) / pv_.IMAGEWIDTH;
    pv_.ZOOMQUEUE = zoomTable();
    // Page numbers are stamped before the pages are shown.
    StampPageNumbers(pv_, pages_);
    setZoom(zoom);
    // PREVIEWWINDOW points at the window only while the loop runs; it is cleared after the loop.
    pv_.PREVIEWWINDOW = w;
    w->open();
    draw();
    while (w->accept()) {
        const int code = w->code(), f = w->field();
        // Any size change lays out the pages again.
        if (code == rt::EvSized || code == rt::EvMaximized || code == rt::EvRestored) {
            draw();
            continue;
        }
        // Escape and the close box leave as "Exit Without Printing Report" does.
        if (code == rt::EvCloseWindow) {
            exitWithoutPrinting();
            continue;
        }
        if (code == rt::EvPageUp) {
            // Paging keys act only when the matching button is enabled, so they follow the same
            // limits.
            if (w->ctl(prev_).enabled) previous();
            continue;
        }
        if (code == rt::EvPageDown) {
            if (w->ctl(next_).enabled) next();
            continue;
        }
        // Only accepted controls and list selections are commands; other events are ignored.
        if (code != rt::EvAccepted && code != rt::EvNewSelection) continue;
        // Clicking the zoomed page returns to the grid.
        if (f == zoomPage_ && zoomPage_) {
            setZoom("No Zoom");
            draw();
        } else if (auto it = std::find_if(grid_.begin(), grid_.end(), [&](auto p) { return p.second == f; });
                   it != grid_.end()) {
            const int k = static_cast<int>(it - grid_.begin()) + 1;
            // Clicking place k shows the page in that place at Page Width: place 3 with page 5
            // current zooms page 7.
            if (pv_.CURRENTPAGE + k - 1 <= pv_.IMAGECOUNT) pv_.CURRENTPAGE += k - 1;
            setZoom("Page Width");
            draw();
        } else if (f == print_) {
            // A result of 1 closes the preview and reports a print; any other result keeps it
            // open.
            if (AskPrintOptions(pv_) == 1) {
                pv_.RETURNVALUE = 1;
                w->close();
            } else {
                pv_.RETURNVALUE = 2;
            }
        } else if (f == exit_) {
            exitWithoutPrinting();
        } else if (f == single_) {
            if (pv_.IMAGECOUNT > 0) {
                // Only the current page's file is queued for printing.
                pv_.SAVEIMAGEQUEUE = {page(pv_.CURRENTPAGE)};
                w->setWaitCursor(true);
                PrintPageImage(pv_, false);  // one page: its file is asked for, never the report's
                w->setWaitCursor(false);
            }
        } else if (f == zoomList_) {
            setZoom(w->value(zoomList_));
            draw();
        } else if (f == next_) {
            next();
        } else if (f == prev_) {
            previous();
        } else if (f == first_) {
            pv_.CURRENTPAGE = 1;
            // previous() clamps page 1 in either mode and redraws.
            previous();
        } else if (f == last_) {
            pv_.CURRENTPAGE = std::max(1, pv_.IMAGECOUNT);
            // In a grid, next() cannot advance from the last page, so the last page heads the
            // grid.
            next();
        } else if (f == jump_) {
            pv_.CURRENTPAGE = JumpToReportPage(pv_, pv_.CURRENTPAGE, pv_.IMAGECOUNT);
            draw();
        } else if (f == display_) {
            ChangeReportDisplay(pv_);
            // A new display layout takes effect in grid mode.
            setZoom("No Zoom");
            draw();
        } else if (f == mark_) {
            toggleMark();
        } else if (f == delete_) {
            deletePage();
        }
        // Runs after every command, since a command can change the page count or the view.
        enableCommands();
    }
    pv_.PREVIEWWINDOW = nullptr;
}

}  // namespace

// Returns 1 when the user chose to print from the preview, and 2 when the report was printed at
// once or the preview was left without printing.
int ShowReportPreview(ReportPreviewer& pv, rep::Report& report, rep::PageQueue& pages, const std::string& title,
                      const std::string& zoom, bool printNow) {
    report.endPage();  // the last page belongs to what is shown and printed
    pv.IMAGEQUEUE = &pages;
    pv.PREVIEWREPORT = &report;
    // The stored title is cut to 50 characters.
    pv.REPORTTITLE = title.substr(0, 50);
    pv.RETURNVALUE = 2;
    pv.CURRENTPAGE = 1;
    pv.PAGESACROSS = pv.PAGESDOWN = 1;
    pv.DISPLAYEDPAGESACROSS = pv.DISPLAYEDPAGESDOWN = 0;
    pv.THUMBNAILSPRESENT = 0;
    pv.ZOOMCONTROLPRESENT = false;
    pv.SAVELANDSCAPE = report.landscape;
    pv.CURRENTPRINTER = PrinterDisplayName(pv);
    pv.IMAGECOUNT = static_cast<int>(pages.size());
    // One mark per page, all unmarked, kept at the same index as its page.
    pv.MARKQUEUE.assign(pages.size(), 0);
    pv.TEMPIMAGEQUEUE.clear();
    pv.WORKIMAGEQUEUE.clear();
    pv.SAVEIMAGEQUEUE.clear();

    // Printing at once skips the window and prints the pages that SelectPagesToPrint picks.
    if (printNow) {
        // Numbered as in the preview: a placeholder must never reach the paper.
        StampPageNumbers(pv, pages);
        SelectPagesToPrint(pv);
        PrintPageImage(pv);  // a failure is shown to the user; nothing else to do
        report.setPrintOnClose(false);
    } else {
        Preview(pv, pages).run(title, zoom);
    }
    // After return, pv holds no queues and no pointers to pages or report.
    pv.MARKQUEUE.clear();
    pv.TEMPIMAGEQUEUE.clear();
    pv.WORKIMAGEQUEUE.clear();
    pv.SAVEIMAGEQUEUE.clear();
    pv.IMAGEQUEUE = nullptr;
    pv.PREVIEWREPORT = nullptr;
    return pv.RETURNVALUE;
}
