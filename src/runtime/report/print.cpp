/*
 * Keeps the process-wide printer choice and print sink, and routes print jobs to that sink. One
 * State behind a mutex holds the chosen printer, the fallback used until one is chosen, and the
 * sink. Each accessor locks it briefly and returns copies or shared pointers, so a sink replaced
 * meanwhile stays alive for a job that holds it. sendToPrinter prints a whole job at once,
 * startPrint returns a PrintRun to be stepped, and both first fill in the printer through prepare.
 * askPrinter runs the printer dialog and adds a PDF ending to file names. RecorderSink keeps each
 * job and its pages' contents in memory.
 */
#include "runtime/report/print.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "runtime/files/folder.h"
#include "runtime/thread/thread.h"
#include "runtime/window/window.h"

namespace rt::report {

namespace {

struct State {
    std::mutex m;
    std::optional<Printer> current;
    // Until setDefaultPrinter runs, the fallback is the PDF printer with no file chosen.
    Printer fallback{kPdfPrinter, {}};
    std::shared_ptr<PrintSink> sink;
};

State& state() {
    // The State is built on first use.
    static State s;
    return s;
}

// A job that its first step prints whole, through the sink's print().
class WholeJob : public PrintRun {
public:
    WholeJob(PrintSink& sink, PrintJob job) : sink_(sink), job_(std::move(job)) {}
    bool step(int) override {
        // The first call prints everything and ignores the page count. Later calls only report
        // whether that succeeded.
        if (done_) return error_.empty();
        done_ = true;
        return sink_.print(job_, error_);
    }
    bool finished() const override { return done_; }
    int pagesDone() const override { return done_ ? pages() : 0; }
    int pages() const override { return static_cast<int>(job_.pages.size()); }
    // A cancelled job is marked done, so a later step prints nothing and returns whether error_ is
    // empty.
    void cancel() override { done_ = true; }
    const std::string& error() const override { return error_; }

private:
    // A reference, so the sink must outlive the run; PrintSink::start passes *this.
    PrintSink& sink_;
    PrintJob job_;
    bool done_ = false;
    std::string error_;
};

// The job as it goes to the sink: the current printer when it names none; false with a
// reason when it cannot go.
bool prepare(PrintJob& job, std::string& error) {
    // Callers pass their job by value, so filling in the printer here leaves the caller's job
    // untouched.
    if (job.printer.name.empty()) job.printer = currentPrinter();
    if (job.printer.isPdf() && job.printer.pdfFile.empty()) {
        error = "No file was chosen for the PDF.";
        return false;
    }
    return true;
}

}  // namespace

std::string pdfFileName(const std::string& name) {
    // Only the part after the last slash is examined, so a dot in a folder name does not count:
    // "a.b/x" gives "a.b/x.pdf". A name ending in a slash is returned unchanged. A leading dot is
    // not an ending, so ".profile" gives ".profile.pdf".
    if (name.empty()) return name;
    const std::size_t slash = name.find_last_of('/');
    const std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
    // "x.pdf", "x.PDF" and "x.v2" keep their endings; "x" and "x." become PDFs by name too.
    const std::size_t dot = base.find_last_of('.');
    if (dot != std::string::npos && dot > 0 && dot + 1 < base.size()) return name;
    if (!base.empty() && base.back() == '.') return name + "pdf";
    return base.empty() ? name : name + ".pdf";
}

Printer printerFromDialog(const std::string& answer, bool toFile) {
    if (toFile) return Printer{kPdfPrinter, pdfFileName(answer)};
    // The PDF printer chosen by name has no file yet, and prepare refuses it until one is set.
    if (answer == kPdfPrinter) return Printer{kPdfPrinter, {}};
    return Printer{answer, {}};
}

std::optional<Printer> askPrinter(const std::string& title, const Printer& start, const std::string& folder,
                                  bool writes) {
    bool toFile = start.isPdf();
    // The dialog starts with the printer name, or with the previous PDF file, or with the folder
    // plus exactly one trailing slash.
    std::string answer = !toFile                  ? start.name
                         : !start.pdfFile.empty() ? start.pdfFile
                         : folder.empty()         ? std::string()
                                                  : folder + (folder.back() == '/' ? "" : "/");
    for (;;) {
        if (!rt::printerDialog(title, answer, toFile)) return std::nullopt;
        if (!toFile && answer.empty()) return std::nullopt;  // no printer named: as cancelled
        Printer chosen = printerFromDialog(answer, toFile);
        // The dialog asked about the name the host confirmed; the ending added here makes
        // another file, which is asked about here before anything replaces it.
        if (writes && toFile && chosen.pdfFile != answer) {
            const std::string file = rt::absolutePath(chosen.pdfFile);
            std::error_code ec;
            // symlink_status examines the path itself, so a link to a missing file still counts as
            // existing.
            if (std::filesystem::symlink_status(file, ec).type() != std::filesystem::file_type::not_found &&
                rt::message(file + " already exists.|Do you want to replace it?", title, rt::Icon::Exclamation,
                            rt::BtnYes | rt::BtnNo, rt::BtnNo) != rt::BtnYes) {
                // The dialog reopens with the ending added, showing the name that would have been
                // replaced.
                answer = chosen.pdfFile;
                continue;
            }
        }
        return chosen;
    }
}

// The job is printed whole on the run's first step.
std::unique_ptr<PrintRun> PrintSink::start(const PrintJob& job) { return std::make_unique<WholeJob>(*this, job); }

Printer currentPrinter() {
    auto& s = state();
    std::lock_guard lk(s.m);
    // A chosen printer wins; the fallback is used until setCurrentPrinter has run.
    return s.current ? *s.current : s.fallback;
}

void setCurrentPrinter(const Printer& p) {
    auto& s = state();
    std::lock_guard lk(s.m);
    s.current = p;
}

void setDefaultPrinter(const Printer& p) {
    auto& s = state();
    std::lock_guard lk(s.m);
    s.fallback = p;
}

std::shared_ptr<PrintSink> setPrintSink(std::shared_ptr<PrintSink> sink) {
    auto& s = state();
    std::lock_guard lk(s.m);
    // The previous sink is returned, so the caller can restore it later.
    std::swap(s.sink, sink);
    return sink;
}

std::shared_ptr<PrintSink> printSink() {
    auto& s = state();
    std::lock_guard lk(s.m);
    return s.sink;
}

bool sendToPrinter(PrintJob job, std::string& error) {
    error.clear();
    // An empty job succeeds without needing a sink or a printer.
    if (job.pages.empty()) return true;
    auto sink = printSink();
    if (!sink) {
        error = "No printer is available.";
        return false;
    }
    if (!prepare(job, error)) return false;
    // Drawing takes a while: the program's other windows go on meanwhile.
    WaitOutside outside;
    return sink->print(job, error);
}

std::unique_ptr<PrintRun> startPrint(PrintJob job, std::string& error) {
    error.clear();
    auto sink = printSink();
    if (!sink) {
        error = "No printer is available.";
        return nullptr;
    }
    if (!prepare(job, error)) return nullptr;
    // The sink receives the job after prepare, so its printer is always filled in.
    auto run = sink->start(job);
    if (!run) error = "The print could not be started.";
    return run;
}

bool RecorderSink::print(const PrintJob& job, std::string& error) {
    std::lock_guard lk(m_);
    // After failWith(reason), every print fails with that reason until failWith is called with an
    // empty string.
    if (!fail_.empty()) {
        error = fail_;
        return false;
    }
    Job j{job, {}};
    for (const auto& p : job.pages) {
        std::ifstream in(p, std::ios::binary);
        std::ostringstream ss;
        // An unreadable page records an empty text instead of failing the job.
        if (in) ss << in.rdbuf();
        j.texts.push_back(ss.str());
    }
    jobs_.push_back(std::move(j));
    return true;
}

std::vector<RecorderSink::Job> RecorderSink::jobs() const {
    std::lock_guard lk(m_);
    // Returns a copy made under the lock, so the caller can read it while other prints go on.
    return jobs_;
}

void RecorderSink::clear() {
    std::lock_guard lk(m_);
    jobs_.clear();
}

void RecorderSink::failWith(std::string reason) {
    std::lock_guard lk(m_);
    fail_ = std::move(reason);
}

}  // namespace rt::report
