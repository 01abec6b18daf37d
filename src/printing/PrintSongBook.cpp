/*
 * Lays out the SongBook listing report and sends it to the previewer or the printer. It finds the
 * style for the print format and sort, checks that the SongBook's files still exist, asks for a
 * destination, and checks the files again. When the progress window first shows, the selection is
 * read and a StyleReport is made. SlicedWork then lays out rows in timer slices with Cancel
 * available, and completed is set only at the work's end, from the report's error state. A
 * completed run is finished behind the Notice window and shown through ShowReportPreview.
 */
#include "printing/PrintSongBook.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "data/globals.h"
#include "data/sbdiscs.h"
#include "data/songbook.h"
#include "printing/PrintSettings.h"
#include "printing/previewer/ReportPreviewer.h"
#include "printing/styles/ReadSongBookSelection.h"
#include "printing/styles/StyleReport.h"
#include "runtime/report/report.h"
#include "runtime/text/text.h"
#include "runtime/window/window.h"
#include "services/OpenDataFile.h"
#include "services/ShowWarning.h"
#include "services/ProgressBar.h"
#include "services/SlicedWork.h"
#include "services/TaskWindow.h"

namespace {

// Batches of rows a timer tick prints: with one batch a tick, the timer's pace alone would
// keep a large SongBook from its pages for many seconds; eight keep Cancel answered at once.
constexpr int kBatchesPerTick = 8;

// "Generating SongBook": the share done and Cancel.
class Progress {
public:
    // bar_ is optional because the ProgressBar can be built only after its bar and percent text
    // controls exist.
    Progress() : w_("Generating SongBook", rt::WindowKind::Dialog, -1, -1, 200, 74) {
        w_.setIcon("EDITBOOK.ICO");
        notice_ = w_.text("?Notice", "Generating SongBook", 8, 6, 184, 10);
        const int bar = w_.add(rt::ControlKind::Progress, "?Progress", "", 8, 20, 184, 10);
        bar_.emplace(w_, bar, w_.text("?Percent", "", 8, 34, 184, 10));
        cancel_ = w_.button("?Cancel", "Cancel", 76, 52, 48, 14);
    }
    TaskWindow& window() { return w_; }
    int cancel() const { return cancel_; }
    void notice(const std::string& text, const std::string& icon) {
        w_.setText(notice_, text);
        w_.setIcon(icon);
        w_.display();
    }
    void show(int percent) { bar_->show(percent); }

private:
    TaskWindow w_;
    int notice_ = 0, cancel_ = 0;
    std::optional<ProgressBar> bar_;
};

// A small window shown while the last page is finished.
class Notice {
public:
    Notice() : w_("Generating SongBook", rt::WindowKind::Dialog, -1, -1, 180, 40) {
        w_.setIcon("PRINT.ICO");
        w_.text("?Notice1", "Sending SongBook to Previewer or Printer...", 8, 8, 164, 10);
        w_.text("?Notice2", "One Moment Please...", 8, 20, 164, 10);
        w_.open();
        w_.display();
    }

private:
    TaskWindow w_;
};

// An empty path counts as missing. The error_code overload turns a filesystem error into false
// instead of an exception.
bool exists(const std::string& path) {
    std::error_code ec;
    return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

}  // namespace

void PrintSongBook() { PrintSongBookWith(PrintSettingsSnapshot()); }

void PrintSongBookWith(const PrintSettings& s) {
    const StyleLayout* style = FindStyle(s.PrintFormat, s.PrintSort);
    if (!style) return;
    // The names are copied so that gone() also notices a SongBook that was replaced by one with
    // different files.
    const std::string listings = SongBookFileName.str(), discs = SBDiscsFileName.str();
    auto gone = [&] {
        return !exists(listings) || !exists(discs) || SongBookFileName.str() != listings ||
               SBDiscsFileName.str() != discs;
    };
    if (gone()) {
        rt::message("There is no SongBook to print: its files are not there any more.||" + listings,
                    "Print SongBook", rt::Icon::Exclamation);
        return;
    }

    ReportPreviewer pv;
    if (AskReportDestination(pv) != 0) return;
    // Meanwhile the SongBook may have been closed, moved or replaced by another.
    if (gone()) {
        rt::message("There is no SongBook to print: its files are not there any more.||" + listings,
                    "Print SongBook", rt::Icon::Exclamation);
        return;
    }
    DataFileUse discUse(SBD, false);
    DataFileUse listingUse(SBK, false);

    rt::report::PageQueue pages;
    rt::report::Report report;
    report.setPages(pages);
    SongBookSelection selection(s);
    std::unique_ptr<StyleReport> run;
    Progress progress;
    TaskWindow& w = progress.window();
    bool completed = false;
    // This runs when the progress window first shows. A selection error closes the window with a
    // message, and a selection with no rows closes it without one.
    w.onFirstDisplay([&] {
        progress.notice("Selecting and Formatting Song Listings...", "FINDSONG.ICO");
        {
            WaitCursor busy(w);
            if (!selection.read()) ShowWarning(Warning::RecordRetrieval, "SongBook");
        }
        if (!selection.error().empty()) {
            rt::message("The SongBook's listings could not be put in order.||" + selection.error(), "Print SongBook",
                        rt::Icon::Hand);
            w.close();
            return;
        }
        run = std::make_unique<StyleReport>(*style, s, selection, SongBookDiscLookup(), report);
        if (!run->hasRows()) {
            w.close();
            return;
        }
        progress.notice("Generating SongBook", "EDITBOOK.ICO");
    });
    w.open();
    SlicedWork work(w, {});
    work.cancelWith(progress.cancel())
        .afterSlice([&] {
            if (run) progress.show(run->percent());
        })
        .atEnd([&] {
            progress.show(run->percent());
            completed = run->error().empty();
        });
    // The rows are laid out from the first tick after the selection was read (when the window
    // first showed).
    work.run([&] { return !run || run->step(run->rowsPerTick() * kBatchesPerTick); });
    if (run && !run->error().empty()) {
        rt::message("The SongBook's pages could not be laid out.||" + run->error(), "Print SongBook", rt::Icon::Hand);
        completed = false;
    }
    // A cancelled, failed or unfinished run discards the report's pages.
    if (!completed) {
        report.cancel();
        return;
    }
    {
        // The Notice window exists only for this block, while finish completes the last page.
        Notice notice;
        if (!run->finish()) {
            rt::message("The SongBook's pages could not be laid out.||" + run->error(), "Print SongBook",
                        rt::Icon::Hand);
            report.cancel();
            return;
        }
    }
    ShowReportPreview(pv, report, pages, "SongBook Preview", "No Zoom", pv.PREVIEWOPTION != 1);
    report.close();
}
