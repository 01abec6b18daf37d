#pragma once
// Small pieces the label, slip and management reports share.
#include <memory>
#include <string>

// True while a SongBook is open (given its listing file: while that one is still open).
// Otherwise tells the host that the SongBook was closed (its workspace ended before or while
// this window or report ran) and returns false: nothing may open the SongBook's files by a
// blank name, nor print another SongBook's.
bool SongBookOpenForPrinting(const std::string& listings = {});

// Posted to the thread of a print window (label or slip setup, the management reports menu,
// the SongBook Designer) started beside a SongBook's workspace when that workspace closes:
// the window prints from that SongBook, so it closes with it.
constexpr int EventSongBookClosed = 0x405;

#include "runtime/report/report.h"

// One run of a label, slip or management report through the previewer: the destination is
// asked before anything is read; afterwards the pages are shown in the preview window or,
// when the host chose to print without viewing, numbered, repeated for the copies and sent
// to the printer when the report closes.
class ReportOutput {
public:
    ReportOutput(std::string previewTitle, std::string zoom, rt::report::Units units = rt::report::Units::Thousandths);
    ~ReportOutput();
    ReportOutput(const ReportOutput&) = delete;
    ReportOutput& operator=(const ReportOutput&) = delete;

    // False when the host cancelled the report, or when the SongBook open as the report was
    // made was closed meanwhile (the host is told).
    bool askDestination();
    // The report the pages are laid out on (its pages go to this run's page queue).
    rt::report::Report& report() { return report_; }
    // Shows or prints the pages laid out, then closes the report. `confirm` (labels) is asked
    // before printing without preview; No prints nothing.
    void finish(const std::string& confirm = {});
    // Drops the pages: the run was cancelled or found nothing, or (failed) a page could not be
    // written, which the host is told.
    void cancel(bool failed = false);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    rt::report::PageQueue pages_;
    rt::report::Report report_;
    std::string title_, zoom_;
    std::string songBook_;  // the listing file open as the report was made
};
