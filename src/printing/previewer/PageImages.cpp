// The previewer object, and the operations on a report's page files: stamping page numbers,
// repeating copies, choosing pages and printing them.
#include <algorithm>

#include "printing/previewer/ReportPreviewer.h"
#include "printing/previewer/previewer_parts.h"
#include "runtime/report/page_file.h"
#include "runtime/report/render/render.h"
#include "runtime/text/text.h"

namespace rep = rt::report;

namespace {

// std::call_once runs the renderer install once per process, even when previewers are built on
// several threads at the same time.
void installRenderers() {
    static std::once_flag once;
    std::call_once(once, [] { rep::render::install(); });
}

// "name.pdf" for copy 1, "name (2).pdf" for copy 2 and so on: copies of a PDF are files.
std::string copyFile(const std::string& file, int copy) {
    // The first copy keeps the name unchanged.
    if (copy <= 1) return file;
    const std::size_t slash = file.find_last_of('/');
    std::size_t dot = file.find_last_of('.');
    // A dot counts as an extension only after the last slash. So "out.pdf" with copy 3 gives "out
    // (3).pdf", and "/a.b/out" gives "/a.b/out (3)".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) dot = file.size();
    return file.substr(0, dot) + " (" + std::to_string(copy) + ")" + file.substr(dot);
}

// Prints `job` `copies` times, one job a copy; a PDF's copies are files of their own.
bool printEachCopy(rep::PrintJob job, int copies) {
    // The base name is kept so every copy is named from it, not from the previous "(2)" name.
    const std::string file = job.printer.pdfFile;
    for (int copy = 1; copy <= copies; ++copy) {
        // `job` is a by-value copy, so renaming its file leaves the caller's job untouched.
        if (job.printer.isPdf()) job.printer.pdfFile = copyFile(file, copy);
        if (!PrintPages(job)) return false;  // told already, or cancelled: the other copies are not tried
    }
    return true;
}

}  // namespace

ReportPreviewer::ReportPreviewer() { installRenderers(); }

const std::vector<std::string>& ReportZoomNames() {
    static const std::vector<std::string> names = {"No Zoom",     "Page Width",  "Zoom (50%)", "Zoom (75%)",
                                                   "Zoom (100%)", "Zoom (200%)", "Zoom (300%)"};
    return names;
}

void StampPageNumbers(ReportPreviewer&, rep::PageQueue& pages) {
    const long m = static_cast<long>(pages.size());
    // Pages are numbered from 1 against the total count, so a queue of 3 is stamped 1 of 3, 2 of
    // 3, 3 of 3.
    for (long n = 1; n <= m; ++n) rep::stampPageNumber(pages[static_cast<std::size_t>(n - 1)], n, m);
}

void ExpandPrintCopies(ReportPreviewer& pv, rep::PageQueue& pages) {
    if (pv.PRINTCOPIES <= 1) return;
    // One copy is kept in TEMPIMAGEQUEUE because `pages` is cleared and refilled from it. [a,b]
    // with 3 copies becomes a b a b a b, collated.
    pv.TEMPIMAGEQUEUE = pages;
    pages.clear();
    for (int c = 0; c < pv.PRINTCOPIES; ++c) pages.insert(pages.end(), pv.TEMPIMAGEQUEUE.begin(), pv.TEMPIMAGEQUEUE.end());
    pv.TEMPIMAGEQUEUE.clear();
}

void SelectPagesToPrint(ReportPreviewer& pv) {
    // With no IMAGEQUEUE the selection is empty.
    pv.WORKIMAGEQUEUE = pv.IMAGEQUEUE ? *pv.IMAGEQUEUE : rep::PageQueue{};
    pv.SAVEIMAGEQUEUE.clear();
    for (std::size_t i = 0; i < pv.WORKIMAGEQUEUE.size(); ++i) {
        const int k = static_cast<int>(i) + 1;
        // Only a mark of exactly 1 counts, and pages past the end of MARKQUEUE count as unmarked.
        const bool marked = i < pv.MARKQUEUE.size() && pv.MARKQUEUE[i] == 1;
        bool keep = false;
        switch (pv.PRINTINGOPTION) {
        case 2: keep = marked; break;
        case 3: keep = !marked; break;
        // k is the 1-based page number. When PAGEFROM is greater than PAGETO, no page is kept.
        case 4: keep = pv.PAGEFROM <= k && k <= pv.PAGETO; break;
        // Covers option 1 and any value outside 2..4.
        default: keep = true; break;
        }
        if (keep) pv.SAVEIMAGEQUEUE.push_back(pv.WORKIMAGEQUEUE[i]);
    }
    pv.WORKIMAGEQUEUE.clear();
}

bool PrintPageImage(ReportPreviewer& pv, bool chosenFile) {
    // This is checked before PrintDestination, so an empty selection opens no printer or file
    // dialog.
    if (pv.SAVEIMAGEQUEUE.empty()) return true;  // nothing chosen: nothing to print, nothing to ask
    const auto printer = PrintDestination(pv, chosenFile);
    if (!printer) return false;
    pv.WORKIMAGEQUEUE = pv.SAVEIMAGEQUEUE;
    const bool ok = printEachCopy(rep::PrintJob{pv.REPORTTITLE, pv.SAVELANDSCAPE, pv.WORKIMAGEQUEUE, *printer},
                                  std::clamp(pv.PRINTCOPIES, 1, 100));
    pv.WORKIMAGEQUEUE.clear();
    return ok;
}

bool PrintExpandedCopies(ReportPreviewer& pv, const rep::PrintJob& expanded) {
    if (expanded.pages.empty()) return true;
    const auto printer = PrintDestination(pv, true);
    if (!printer) return false;
    rep::PrintJob job = expanded;
    job.printer = *printer;
    const int copies = std::clamp(pv.PRINTCOPIES, 1, 100);
    // One job is printed whenever the pages cannot be split evenly into copies. With a PDF, 6
    // pages and 3 copies, each file instead gets 2 pages.
    if (!printer->isPdf() || copies == 1 || job.pages.size() % static_cast<std::size_t>(copies) != 0)
        return PrintPages(job);
    // Only the first copy's pages are kept; printEachCopy repeats them, one file per copy.
    job.pages.resize(job.pages.size() / static_cast<std::size_t>(copies));  // one copy
    return printEachCopy(job, copies);
}

namespace previewer {

int spinValue(rt::Window& w, int spin, int lo, int hi) {
    const std::string& text = w.value(spin);
    // Text that does not parse gives `lo`, and numbers are clamped, so "0" becomes 1 and "250"
    // becomes 100 when the range is 1..100.
    const int clamped = static_cast<int>(std::clamp<long long>(rt::parseNumber(text).value_or(lo), lo, hi));
    // The text is rewritten only when it differs from the clamped number, so "007" is shown as
    // "7".
    if (std::to_string(clamped) != text) w.setValue(spin, std::to_string(clamped));
    return clamped;
}

int addSpin(rt::Window& w, const std::string& name, int value, int x, int y, int width, const std::string& tip) {
    // The spin starts with empty text; its value is set from `value` right after.
    const int id = w.add(rt::ControlKind::Spin, name, "", x, y, width, 12);
    w.setValue(id, std::to_string(value));
    w.setTooltip(id, tip);
    return id;
}

}  // namespace previewer
