/*
 * ReportOutput owns a report, its page queue, and a previewer kept inside Impl. Callers ask for
 * the destination, lay pages into the report, then call finish or cancel. songBook_ holds the
 * clipped SongBook name from construction, so askDestination can confirm that the same SongBook is
 * still open.
 */
#include "printing/ReportSupport.h"

#include "data/globals.h"
#include "printing/previewer/ReportPreviewer.h"
#include "runtime/text/text.h"
#include "runtime/window/window.h"

struct ReportOutput::Impl {
    ReportPreviewer pv;
};

ReportOutput::ReportOutput(std::string previewTitle, std::string zoom, rt::report::Units units)
    : impl_(std::make_unique<Impl>()),
      report_(units),
      title_(std::move(previewTitle)),
      zoom_(std::move(zoom)),
      songBook_(rt::clip(SongBookFileName.str())) {
    report_.setPages(pages_);
    report_.title = title_;
}

ReportOutput::~ReportOutput() = default;

bool ReportOutput::askDestination() {
    if (AskReportDestination(impl_->pv) != 0) return false;
    // The host may have closed the SongBook's workspace while the destination was asked.
    return SongBookOpenForPrinting(songBook_);
}

void ReportOutput::finish(const std::string& confirm) {
    ReportPreviewer& pv = impl_->pv;
    report_.endPage();
    bool print = false;
    // PREVIEWOPTION 1 shows a preview. Any other value stamps page numbers, expands the copies,
    // and asks the confirm question when one is given.
    if (pv.PREVIEWOPTION == 1) {
        ShowReportPreview(pv, report_, pages_, title_, zoom_, false);
    } else {
        StampPageNumbers(pv, pages_);
        ExpandPrintCopies(pv, pages_);
        print = true;
        if (!confirm.empty()) {
            rt::beep(rt::BeepKind::Question);
            print = rt::message(confirm, "Load Print Labels", rt::Icon::Question, rt::BtnYes | rt::BtnNo,
                                rt::BtnYes) == rt::BtnYes;
        }
    }
    // The message and the early return happen only when closing fails with a reported error. A
    // failure with no error text goes on.
    if (!report_.close() && !report_.error().empty()) {
        rt::message("The report could not be printed.|" + report_.error(), "Print Report", rt::Icon::Exclamation);
        return;
    }
    // To where the host chose for this report: a printer gets the copies in one job.
    if (!print || pages_.empty()) return;
    PrintExpandedCopies(pv, rt::report::PrintJob{report_.title, report_.landscape, pages_, {}});
}

void ReportOutput::cancel(bool failed) {
    // The message appears only for a failure that carries error text. Every call cancels the
    // report.
    if (failed && !report_.error().empty())
        rt::message("The report could not be laid out.|" + report_.error(), "Print Report", rt::Icon::Exclamation);
    report_.cancel();
}
