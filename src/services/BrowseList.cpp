/*
 * Drives a scrolling list window over a view of a record file. It holds a page of rows, no more
 * than the list shows, read forward or back from a saved record position, and the record buffers
 * hold the highlighted row. The declaring calls (rows, stops, locators, form, hooks) are chained
 * first. refresh then opens and fills the list, and take sends window events to scrolling, thumb
 * dragging, the key locators and the insert, change, delete and select actions. Locating writes a
 * value into a key field of the buffer, clears the later key fields and reads from there. A read
 * error sets failed_ and closes the window, and after that nearly every entry point returns early.
 */
#include "services/BrowseList.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "runtime/error/error.h"
#include "runtime/text/text.h"
#include "runtime/thread/thread.h"
#include "services/ShowWarning.h"

namespace {

// A text is returned as is; any other value is read as a long long and formatted, so a value
// holding anything else would throw from std::get.
std::string valueText(const rt::Value& v) {
    if (const auto* s = std::get_if<std::string>(&v)) return *s;
    return rt::str(std::get<long long>(v));
}

// Text is parsed as a decimal, and text that does not parse counts as 0.0.
double valueNumber(const rt::Value& v) {
    if (const auto* n = std::get_if<long long>(&v)) return static_cast<double>(*n);
    return rt::parseDecimal(std::get<std::string>(v)).value_or(0.0);
}

// Comparison of two texts as if both were padded with blanks, character code by code.
bool sortsBefore(std::string_view a, std::string_view b) {
    // Runs to the longer length, so "AB" and "AB  " compare equal (false both ways), while "AB"
    // sorts before "ABC" because the padding blank (32) is below 'C' (67).
    const std::size_t n = std::max(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        auto x = static_cast<unsigned char>(i < a.size() ? a[i] : ' ');
        auto y = static_cast<unsigned char>(i < b.size() ? b[i] : ' ');
        if (x != y) return x < y;
    }
    return false;
}

// Encodes in one to three bytes, e.g. 0xE9 gives 0xC3 0xA9; isPrintable keeps code points from
// 0x10000 up from reaching here.
std::string utf8(char32_t cp) {
    std::string out;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
    return out;
}

// The first character of a text, upper case.
std::string firstUpper(const std::string& s) { return rt::upper(rt::cut(s, 1)); }

// Only keys from blank upward count as typed characters, leaving out DEL (127), KeyInsert and
// every code above it, and anything outside the first 0x10000 code points; control codes and
// special keys give false.
bool isPrintable(int key) { return key >= 32 && key != 127 && key < rt::KeyInsert && key < 0x10000; }

}  // namespace

// One plain cell per text, in the order given.
rt::Row BrowseCells(std::initializer_list<std::string> texts) {
    rt::Row r;
    for (const auto& t : texts) r.cells.push_back(rt::Cell{t});
    return r;
}

// The stop field defaults to the first field of the order key in the primary file; with an empty
// key it stays an unresolved FieldRef, which reads as empty text.
BrowseList::BrowseList(rt::Window& window, int list, rt::View& view, rt::RecordFile& primary,
                       const rt::Key& order)
    : win_(window), list_(list), view_(view), primary_(primary), order_(order) {
    if (!order_.fields.empty()) stopField_ = resolve(order_.fields.front(), &primary_);
}

BrowseList::~BrowseList() = default;

// --- declaring ---

BrowseList& BrowseList::rows(std::function<rt::Row()> build) { build_ = std::move(build); return *this; }

// Extra texts kept with each page row but not put in the list; hidden(n) reads them back.
BrowseList& BrowseList::hidden(std::function<std::vector<std::string>()> values) {
    hiddenValues_ = std::move(values);
    return *this;
}

// Stored as foreground, background, selected foreground, selected background; they are applied
// only when open() runs.
BrowseList& BrowseList::colors(std::uint32_t fg, std::uint32_t bg, std::uint32_t selFg, std::uint32_t selBg) {
    colors_[0] = fg; colors_[1] = bg; colors_[2] = selFg; colors_[3] = selBg;
    hasColors_ = true;
    return *this;
}

// Called before every view open in reopen and before each value locate, so the view's range values
// are set afresh each time.
BrowseList& BrowseList::rangeValues(std::function<void()> prime) { prime_ = std::move(prime); return *this; }

// Table stops are fixed: computeStops leaves them as given.
BrowseList& BrowseList::stopTable(const std::array<std::string_view, kThumbStops>& table) {
    stopKind_ = StopKind::Table;
    textStops_.assign(table.begin(), table.end());
    return *this;
}

// The table is cut, or padded with empty texts, to exactly kThumbStops entries.
BrowseList& BrowseList::stopTable(std::vector<std::string> table) {
    stopKind_ = StopKind::Table;
    table.resize(kThumbStops);
    textStops_ = std::move(table);
    return *this;
}

// computeStops builds these stops from the first and last records' stop values; a size of 0 means
// the stop field's width.
BrowseList& BrowseList::textStops(int size, int classes, bool lettersOnly) {
    stopKind_ = StopKind::Text;
    stopSize_ = size;
    stopClasses_ = classes;
    stopLettersOnly_ = lettersOnly;
    return *this;
}

BrowseList& BrowseList::numericStops() { stopKind_ = StopKind::Numeric; return *this; }

// A null file means the primary file.
BrowseList& BrowseList::stopField(const std::string& field, rt::RecordFile* file) {
    stopField_ = resolve(field, file);
    return *this;
}

// An empty field name keeps locating on the stop field (sortFieldSet_ false).
BrowseList& BrowseList::stepLocator(const std::string& field, rt::RecordFile* file) {
    locator_ = LocatorKind::Step;
    sortFieldSet_ = !field.empty();
    if (sortFieldSet_) sortField_ = resolve(field, file);
    return *this;
}

// A length of 0 limits the typed search to the locating field's width.
BrowseList& BrowseList::incrementalLocator(int length, const std::string& field, rt::RecordFile* file) {
    locator_ = LocatorKind::Incremental;
    locatorLength_ = length;
    sortFieldSet_ = !field.empty();
    if (sortFieldSet_) sortField_ = resolve(field, file);
    return *this;
}

BrowseList& BrowseList::form(std::function<void()> procedure) { form_ = std::move(procedure); return *this; }

BrowseList& BrowseList::actions(bool insert, bool change, bool del) {
    allowInsert_ = insert; allowChange_ = change; allowDelete_ = del;
    return *this;
}

// Control numbers; 0 means the list has no such button.
BrowseList& BrowseList::buttons(int insert, int change, int del, int select) {
    insertButton_ = insert; changeButton_ = change; deleteButton_ = del; selectButton_ = select;
    return *this;
}

BrowseList& BrowseList::selectMode(bool on) { selectMode_ = on; return *this; }

// When set, beforeAction takes the place of reloading the highlighted row, and returning false
// cancels the action.
BrowseList& BrowseList::beforeAction(std::function<bool(BrowseAction)> hook) { beforeAction_ = std::move(hook); return *this; }
// Returning false cancels the form before it runs; the window is still refreshed.
BrowseList& BrowseList::prepareForm(std::function<bool(BrowseAction)> hook) { prepareForm_ = std::move(hook); return *this; }
// Receives the action and whether the form answered that it completed.
BrowseList& BrowseList::afterForm(std::function<void(BrowseAction, bool)> hook) { afterForm_ = std::move(hook); return *this; }
// When set, this takes the place of refresh after forms, and focus or size events only mark a
// refresh as wanted.
BrowseList& BrowseList::windowRefresh(std::function<void()> hook) { windowRefresh_ = std::move(hook); return *this; }
BrowseList& BrowseList::onNewSelection(std::function<void()> hook) { newSelection_ = std::move(hook); return *this; }

// --- fields of the record buffers, by name ---

BrowseList::FieldRef BrowseList::resolve(const std::string& field, rt::RecordFile* file) const {
    // Names match regardless of case; if several fields match, the last one wins, and no match
    // leaves the index unset, so fieldValue and setField treat the field as absent.
    FieldRef f;
    f.file = file ? file : &primary_;
    const auto& info = f.file->fieldInfo();
    for (std::size_t i = 0; i < info.size(); ++i)
        if (rt::equalNoCase(info[i].name, field)) f.index = static_cast<int>(i);
    return f;
}

// All the buffer's values are copied out to read a single one; an unresolved field reads as empty
// text.
rt::Value BrowseList::fieldValue(const FieldRef& f) const {
    if (!f.file || f.index < 0) return std::string();
    std::vector<rt::Value> vals;
    f.file->storeValues(vals);
    return vals[static_cast<std::size_t>(f.index)];
}

// Each write makes a full store/load round trip. A text field takes the value as text; a numeric
// field takes an integer as is, or parses text, with text that does not parse becoming 0.
void BrowseList::setField(const FieldRef& f, const rt::Value& v) {
    if (!f.file || f.index < 0) return;
    std::vector<rt::Value> vals;
    f.file->storeValues(vals);
    const auto& info = f.file->fieldInfo()[static_cast<std::size_t>(f.index)];
    auto& slot = vals[static_cast<std::size_t>(f.index)];
    if (info.type == rt::FieldType::Text) slot = valueText(v);
    else if (const auto* n = std::get_if<long long>(&v)) slot = *n;
    else slot = rt::parseNumber(std::get<std::string>(v)).value_or(0);
    f.file->loadValues(vals);
}

// A located value stands for the first record that begins with it: the key fields after it
// take their lowest values.
void BrowseList::clearLaterKeyFields(const FieldRef& f) {
    // Only a primary-file field that is in the order key counts. Every key field after it is set
    // to its lowest value: empty text, the most negative value of a signed integer of its byte
    // size, or 0.
    if (f.file != &primary_ || f.index < 0) return;
    const auto& info = primary_.fieldInfo();
    const std::string& name = info[static_cast<std::size_t>(f.index)].name;
    auto at = std::find_if(order_.fields.begin(), order_.fields.end(),
                           [&](const std::string& k) { return rt::equalNoCase(k, name); });
    if (at == order_.fields.end()) return;
    std::vector<rt::Value> vals;
    primary_.storeValues(vals);
    for (auto it = at + 1; it != order_.fields.end(); ++it) {
        for (std::size_t i = 0; i < info.size(); ++i) {
            if (!rt::equalNoCase(info[i].name, *it)) continue;
            if (info[i].type == rt::FieldType::Text) {
                vals[i] = std::string();
            } else if (info[i].type == rt::FieldType::Integer && info[i].isSigned) {
                // For a 2-byte signed field this is -(1 << 15) = -32768; 8 bytes and more use
                // LLONG_MIN, because 1LL << 63 would overflow.
                vals[i] = info[i].size >= 8 ? LLONG_MIN : -(1LL << (8 * info[i].size - 1));
            } else {
                vals[i] = 0LL;
            }
        }
    }
    primary_.loadValues(vals);
}

int BrowseList::fieldWidth(const FieldRef& f) const {
    if (!f.file || f.index < 0) return 0;
    const auto& info = f.file->fieldInfo()[static_cast<std::size_t>(f.index)];
    // Any field that is not text counts as 20 characters wide.
    return info.type == rt::FieldType::Text ? info.size : 20;
}

// --- the selection ---

int BrowseList::pageSize() const { return std::max(1, win_.visibleRows(list_)); }

void BrowseList::prime() {
    if (prime_) prime_();
}

bool BrowseList::viewReady() const { return view_.isOpen() && !failed_; }

// A list that has failed is never reopened. Closing and reopening after prime makes fresh range
// values take effect. A failed open shows the warning but does not set failed_, so a later call
// can try again.
bool BrowseList::reopen() {
    if (failed_) return false;
    view_.close();
    prime();
    rt::clearError();
    view_.open();
    if (!view_.isOpen()) {
        ShowWarning(Warning::ViewOpen);
        return false;
    }
    return true;
}

void BrowseList::open() {
    opened_ = true;
    // Select mode shows and enables the select button; otherwise it is hidden and disabled.
    if (hasColors_) win_.setColors(list_, colors_[0], colors_[1], colors_[2], colors_[3]);
    if (selectButton_) {
        win_.hide(selectButton_, !selectMode_);
        win_.enable(selectButton_, selectMode_);
    }
    updateButtons();
}

void BrowseList::close() {
    view_.close();
    opened_ = false;
}

// The failure lasts: the window is closed and later calls return early on failed_.
bool BrowseList::readFailed() {
    ShowWarning(Warning::RecordRetrieval, primary_.label());
    failed_ = true;
    win_.close();
    return true;
}

// Built from the record buffers as the view's last read left them; the sort value falls back to
// the stop field when no locator field was given.
BrowseList::PageRow BrowseList::readRow(const std::string& position) {
    PageRow r;
    if (build_) r.row = build_();
    if (hiddenValues_) r.hidden = hiddenValues_();
    r.position = position;
    r.stopValue = fieldValue(stopField_);
    r.sortValue = fieldValue(sortFieldSet_ ? sortField_ : stopField_);
    return r;
}

// Reads up to n records after the page's last row (forward) or before its first, dropping rows
// from the other end so the page stays within pageSize. Returns how many of n were not read (more
// than 0 at the selection's end), or -1 after a read error. If the view is not ready, it returns
// n, or -1 once failed.
int BrowseList::fetch(int n, bool forward) {
    if (!viewReady()) return failed_ ? -1 : n;
    std::optional<std::string> skip;
    if (!page_.empty()) {
        // The view is reset to the edge row; if the first record read is that row itself, it is
        // skipped rather than doubled. With an empty page, reading starts wherever the caller left
        // the view.
        skip = forward ? page_.back().position : page_.front().position;
        view_.reset(*skip);
    }
    const std::size_t size = static_cast<std::size_t>(pageSize());
    while (n > 0) {
        rt::clearError();
        if (forward) view_.next();
        else view_.previous();
        const int err = rt::errorCode();
        if (err == rt::NoRecord) break;
        if (err != rt::NoError) {
            readFailed();
            return -1;
        }
        std::string pos = view_.position();
        // Only the first record read is compared with the anchor.
        if (skip) {
            bool same = pos == *skip;
            skip.reset();
            if (same) continue;
        }
        PageRow r = readRow(pos);
        // E.g. a full page of 10 fetching 3 forward drops the first three rows, one before each
        // new row goes at the end.
        while (page_.size() >= size) {
            if (forward) page_.erase(page_.begin());
            else page_.pop_back();
        }
        if (forward) page_.push_back(std::move(r));
        else page_.insert(page_.begin(), std::move(r));
        --n;
    }
    return n;
}

// Resets to row n's position and reads the next record, so the buffers hold it. The result is true
// only when the record read is at that same position; a row whose record has gone gives false.
bool BrowseList::loadRow(int n) {
    if (n < 1 || n > count() || !viewReady()) return false;
    const std::string& pos = page_[static_cast<std::size_t>(n - 1)].position;
    view_.reset(pos);
    rt::clearError();
    view_.next();
    return rt::errorCode() == rt::NoError && view_.position() == pos;
}

bool BrowseList::loadHighlighted() { return loadRow(highlight_); }

// Refills the page. Locate starts at the view's current record, and the first record read is kept
// highlighted. KeepPage with rows restarts at the page's first row and keeps the highlighted row
// (or the last one when the highlight is out of range) at its place. Any other case starts from
// the selection's start, or from its end for FromEnd.
void BrowseList::rebuild(BrowseRefresh mode) {
    if (!viewReady()) return;
    // Restores the normal cursor on every return path.
    struct WaitCursor {
        rt::Window& w;
        explicit WaitCursor(rt::Window& win) : w(win) { w.setWaitCursor(true); }
        ~WaitCursor() { w.setWaitCursor(false); }
    } wait(win_);
    std::optional<std::string> saved;
    int place = 0;  // where the highlight was on the page kept
    if (mode == BrowseRefresh::Locate) {
        saved = view_.position();
        page_.clear();
        view_.reset(*saved);
    } else if (mode == BrowseRefresh::KeepPage && !page_.empty()) {
        const int at = highlight_ >= 1 && highlight_ <= count() ? highlight_ : count();
        saved = page_[static_cast<std::size_t>(at - 1)].position;
        place = at;
        const std::string first = page_.front().position;
        page_.clear();
        view_.reset(first);
    } else {
        page_.clear();
        view_.set();
    }
    const int size = pageSize();
    if (fetch(size, mode != BrowseRefresh::FromEnd) < 0) return;
    // A short forward read near the end is topped up backward, e.g. pageSize 10 with 4 records
    // left reads 6 more before the page's front; an empty page first sets the view so the backward
    // read starts from the end.
    if (saved && count() < size) {
        // Near the end of the selection: the page ends at its last row.
        if (page_.empty()) {
            view_.set();
        }
        if (fetch(size - count(), false) < 0) return;
    }
    if (!page_.empty()) {
        highlight_ = mode == BrowseRefresh::FromEnd ? count() : 1;
        if (saved) {
            // A highlighted record that has gone meanwhile (the program deleted it) leaves the
            // row that now stands in its place highlighted, as a delete through the form does.
            highlight_ = place > 0 ? std::min(place, count()) : count();
            for (int i = 0; i < count(); ++i)
                if (page_[static_cast<std::size_t>(i)].position == *saved) { highlight_ = i + 1; break; }
        }
        // The buffers end up holding the highlighted row.
        loadRow(highlight_);
    } else {
        // With an empty selection nothing is highlighted (0) and the buffer holds no record.
        primary_.clearBuffer();
        highlight_ = 0;
    }
    show();
    updateButtons();
}

void BrowseList::show() {
    std::vector<rt::Row> rows;
    rows.reserve(page_.size());
    for (const auto& r : page_) rows.push_back(r.row);
    win_.setRows(list_, std::move(rows));
    win_.setSelected(list_, highlight_);
}

// At most one self-posted selection event is outstanding at a time; takeNewSelection counts it
// down.
void BrowseList::postNewSelection() {
    if (failed_ || pendingSelections_ > 0) return;
    ++pendingSelections_;
    win_.post(rt::EvNewSelection, list_);
}

void BrowseList::afterMove() {
    if (failed_) return;
    if (page_.empty()) {
        highlight_ = 0;
        primary_.clearBuffer();
    } else {
        // E.g. a highlight of 12 on a page of 8 rows becomes 8, and 0 becomes 1.
        highlight_ = std::clamp(highlight_, 1, count());
    }
    show();
    updateButtons();
    postNewSelection();
}

void BrowseList::updateButtons() {
    const bool rows = !page_.empty();
    // The action buttons are touched only when a form is set; change, delete and select also need
    // a row.
    if (form_) {
        if (insertButton_) win_.enable(insertButton_, allowInsert_);
        if (changeButton_) win_.enable(changeButton_, allowChange_ && rows);
        if (deleteButton_) win_.enable(deleteButton_, allowDelete_ && rows);
    }
    if (selectButton_) win_.enable(selectButton_, selectMode_ && rows);
}

// The scroll bar shows only when the page is full. n counts the stops below the highlighted row's
// stop value, plus one. E.g. stops A, F, M and value "G" give n = 3 and thumb 3; value "A" stops
// at n = 1, so the thumb is 0.
void BrowseList::computeThumb() {
    if (page_.empty() || count() < pageSize()) {
        win_.showScrollBar(list_, false);
        return;
    }
    win_.showScrollBar(list_, true);
    if (stopKind_ == StopKind::None || highlight_ < 1) return;
    const PageRow& r = page_[static_cast<std::size_t>(highlight_ - 1)];
    int n = 1;
    if (stopKind_ == StopKind::Numeric) {
        const double v = valueNumber(r.stopValue);
        while (n <= kThumbStops && n <= static_cast<int>(numberStops_.size()) &&
               numberStops_[static_cast<std::size_t>(n - 1)] < v)
            ++n;
    } else {
        // Text values are compared upper-cased, against the stops as they stand.
        const std::string v = rt::upper(valueText(r.stopValue));
        while (n <= kThumbStops && n <= static_cast<int>(textStops_.size()) &&
               sortsBefore(textStops_[static_cast<std::size_t>(n - 1)], v))
            ++n;
    }
    thumb_ = n == 1 ? 0 : n;
    win_.setThumb(list_, thumb_);
}

// Reads the selection's first and last records for the stop field's range; with an empty selection
// both stay empty text (0 as numbers). It then takes kThumbStops stops from the text or numeric
// sequence. The view is left after the last record, and every caller here repositions it.
void BrowseList::computeStops() {
    if (stopKind_ != StopKind::Text && stopKind_ != StopKind::Numeric) return;
    if (!viewReady()) return;
    rt::Value low = std::string(), high = std::string();
    view_.set();
    rt::clearError();
    view_.next();
    if (rt::errorCode() == rt::NoError) low = fieldValue(stopField_);
    view_.set();
    rt::clearError();
    view_.previous();
    if (rt::errorCode() == rt::NoError) high = fieldValue(stopField_);
    rt::clearError();
    if (stopKind_ == StopKind::Text) {
        // A stop size of 0 falls back to the stop field's width (20 for fields that are not text).
        const int size = stopSize_ > 0 ? stopSize_ : fieldWidth(stopField_);
        InitTextStops(valueText(low), valueText(high), size, stopClasses_, stopLettersOnly_);
        textStops_.clear();
        for (int i = 0; i < kThumbStops; ++i) textStops_.push_back(NextTextStop());
    } else {
        InitNumericStops(valueNumber(low), valueNumber(high));
        numberStops_.clear();
        for (int i = 0; i < kThumbStops; ++i) numberStops_.push_back(NextNumericStop());
    }
}

// --- refreshing and locating ---

void BrowseList::refresh() {
    // The first call opens the list and fills it from the start. A wanted refresh reopens the view
    // and relocates to the highlighted row's position, keeping that record in view. Otherwise only
    // the highlighted row's record is reread into the buffers.
    if (failed_) return;
    if (!opened_) open();
    if (!filled_ || refreshRequested_) {
        refreshRequested_ = false;
        if (!filled_ || page_.empty()) {
            restart();
        } else {
            // A highlight of 0 is clamped to row 1.
            const std::string pos = page_[static_cast<std::size_t>(std::clamp(highlight_, 1, count()) - 1)].position;
            if (reopen()) {
                computeStops();
                locateFrom(Locating::ByPosition, pos, false);
            }
        }
    } else if (!page_.empty()) {
        loadRow(highlight_);
    }
    if (failed_) return;
    updateButtons();
    computeThumb();
}

// Clearing the page first makes the KeepPage rebuild start from the selection's start; the typed
// search is dropped too.
void BrowseList::restart() {
    if (!reopen()) return;
    computeStops();
    page_.clear();
    search_.clear();
    rebuild(BrowseRefresh::KeepPage);
    filled_ = true;
    postNewSelection();
}

// Unlike restart, the page, the stops and the search stay, so the rebuild keeps the highlighted
// record where it was.
void BrowseList::reload() {
    if (!reopen()) return;
    rebuild(BrowseRefresh::KeepPage);
    filled_ = true;
    postNewSelection();
}

// Locates from the values already written into the buffer, after reopening the view.
void BrowseList::locate() { locateFrom(Locating::ByValue, {}, true); }

void BrowseList::locateAt(const std::string& position) { locateFrom(Locating::ByPosition, position, true); }

// ByPosition resets the view to a saved position; ByValue and Written run prime and set the view
// through setAt from the buffer. A NoRecord read rebuilds FromEnd so the page shows the last rows;
// any other error fails the list.
void BrowseList::locateFrom(Locating how, const std::string& position, bool reopenFirst) {
    if (reopenFirst && !reopen()) return;
    if (!viewReady()) return;
    // The record a form just wrote, told from others with the same key values.
    const std::string written =
        how == Locating::Written && primary_.hasCurrent() ? primary_.position(order_) : std::string();
    // Taken before the view reads, because every read overwrites the primary buffer.
    std::vector<rt::Value> writtenKey;
    if (!written.empty()) writtenKey = keyValues();
    if (how == Locating::ByPosition) {
        view_.reset(position);
    } else {
        prime();
        view_.setAt();
    }
    page_.clear();
    rt::clearError();
    view_.next();
    int err = rt::errorCode();
    if (err == rt::NoError && !written.empty() && primary_.position(order_) != written) {
        // Equal key values follow in record order: step on to the record itself, or come
        // back to the first of them when it is not in the selection.
        const std::string first = view_.position();
        // Steps through the run of records whose key values match, case aside, until the written
        // record turns up.
        while (err == rt::NoError && primary_.position(order_) != written && keyValues() == writtenKey) {
            view_.next();
            err = rt::errorCode();
        }
        if (err != rt::NoError || primary_.position(order_) != written) {
            if (err != rt::NoError && err != rt::NoRecord) {
                readFailed();
                return;
            }
            // Left the run or the selection without finding it: the first record with that key is
            // read again.
            view_.reset(first);
            rt::clearError();
            view_.next();
            err = rt::errorCode();
        }
    }
    if (err != rt::NoError && err != rt::NoRecord) {
        readFailed();
        return;
    }
    rebuild(err == rt::NoError ? BrowseRefresh::Locate : BrowseRefresh::FromEnd);
    filled_ = true;
    postNewSelection();
}

// The primary buffer's values of the order key, texts in upper case (keys ignore case).
std::vector<rt::Value> BrowseList::keyValues() const {
    std::vector<rt::Value> all, out;
    primary_.storeValues(all);
    const auto& info = primary_.fieldInfo();
    for (const auto& k : order_.fields)
        for (std::size_t i = 0; i < info.size(); ++i)
            if (rt::equalNoCase(info[i].name, k)) {
                rt::Value v = all[i];
                if (auto* t = std::get_if<std::string>(&v)) *t = rt::upper(rt::clip(*t));
                out.push_back(std::move(v));
            }
    return out;
}

// --- events ---

bool BrowseList::take() {
    // Returns true only when the event was consumed. Focus and size events on the window itself
    // always give false, leaving them to the window as well.
    if (failed_) return false;
    const rt::EventData& e = win_.event();
    if (e.control == 0) {
        if (e.code == rt::EvGainFocus || e.code == rt::EvSized) {
            refreshRequested_ = true;
            if (!windowRefresh_) refresh();
        }
        return false;
    }
    if (e.control == list_) {
        switch (e.code) {
        case rt::EvScrollUp:
        case rt::EvScrollDown:
        case rt::EvPageUp:
        case rt::EvPageDown:
        case rt::EvScrollTop:
        case rt::EvScrollBottom: scroll(e.code); return true;
        // The thumb position arrives in the event value.
        case rt::EvScrollDrag: search_.clear(); drag(static_cast<int>(e.value)); return true;
        case rt::EvNewSelection: takeNewSelection(e); return true;
        case rt::EvAlertKey: return takeKey(e.key);
        default: return false;
        }
    }
    // Button presses on controls that are 0 (no such button) never match, because control 0 is
    // handled above.
    if (e.code == rt::EvAccepted && e.control != 0) {
        if (e.control == insertButton_) { press(BrowseAction::Insert); return true; }
        if (e.control == changeButton_) { press(BrowseAction::Change); return true; }
        if (e.control == deleteButton_) { press(BrowseAction::Delete); return true; }
        if (e.control == selectButton_) { press(BrowseAction::Select); return true; }
    }
    return false;
}

void BrowseList::scroll(int event) {
    if (failed_) return;
    search_.clear();
    switch (event) {
    case rt::EvScrollUp: scrollRow(false); break;
    case rt::EvScrollDown: scrollRow(true); break;
    case rt::EvPageUp: scrollPage(false); break;
    case rt::EvPageDown: scrollPage(true); break;
    case rt::EvScrollTop: scrollTop(false); break;
    case rt::EvScrollBottom: scrollTop(true); break;
    default: break;
    }
}

// An event that matches a pending self-post is consumed without moving. Otherwise an in-range row
// number moves the highlight and clears the typed search. Either way the buffers are reloaded, the
// thumb is recomputed and the hook runs.
void BrowseList::takeNewSelection(const rt::EventData& e) {
    // The selections the list posts itself carry no row (or the highlighted one).
    const bool posted = pendingSelections_ > 0 && (e.value == 0 || e.value == highlight_);
    if (posted) {
        --pendingSelections_;
    } else if (e.value >= 1 && e.value <= count()) {
        highlight_ = static_cast<int>(e.value);
        search_.clear();
    }
    win_.setSelected(list_, highlight_);
    if (!page_.empty()) loadRow(highlight_);
    if (failed_) return;
    computeThumb();
    if (newSelection_) newSelection_();
}

// Moves within the page, or at an edge fetches one record, which shifts the page by one row; at
// the selection's end nothing is read and the highlight stays on the edge row.
void BrowseList::scrollRow(bool down) {
    if (page_.empty() || !viewReady()) return;
    if (down) {
        if (highlight_ < count()) {
            ++highlight_;
        } else {
            if (fetch(1, true) < 0) return;
            highlight_ = count();
        }
    } else {
        if (highlight_ > 1) {
            --highlight_;
        } else {
            if (fetch(1, false) < 0) return;
            highlight_ = 1;
        }
    }
    afterMove();
}

// E.g. page 10, highlight 4, and only 3 more records: fetch returns 7, the page shifts by 3 and
// the highlight becomes min(10, 11) = 10. A full read keeps the row number 4.
void BrowseList::scrollPage(bool down) {
    if (page_.empty() || !viewReady()) return;
    const int unfetched = fetch(pageSize(), down);
    if (unfetched < 0) return;
    highlight_ = down ? std::min(count(), highlight_ + unfetched) : std::max(1, highlight_ - unfetched);
    afterMove();
}

// Reads a page from the selection's start, or backward from its end.
void BrowseList::scrollTop(bool bottom) {
    if (!viewReady()) return;
    page_.clear();
    view_.set();
    if (fetch(pageSize(), !bottom) < 0) return;
    highlight_ = bottom ? count() : 1;
    filled_ = true;
    afterMove();
}

// Thumb positions 1 and kThumbStops jump to the start or the end. Between them, stop p is written
// into the stop field and located; a stop that has not been computed yet (fewer than p) does
// nothing.
void BrowseList::drag(int p) {
    if (p <= 1) {
        scrollTop(false);
    } else if (p >= kThumbStops) {
        scrollTop(true);
    } else if (stopKind_ == StopKind::Numeric && static_cast<int>(numberStops_.size()) >= p) {
        // A whole-number field takes the stop without its fraction.
        setField(stopField_, static_cast<long long>(numberStops_[static_cast<std::size_t>(p - 1)]));
        clearLaterKeyFields(stopField_);
        locate();
    } else if (stopKind_ != StopKind::None && static_cast<int>(textStops_.size()) >= p) {
        setField(stopField_, textStops_[static_cast<std::size_t>(p - 1)]);
        clearLaterKeyFields(stopField_);
        locate();
    }
}

// Returns false for keys left to the window. Delete and Ctrl+Enter are consumed when allowed even
// with no rows. A double click selects in select mode and otherwise opens the change form.
bool BrowseList::takeKey(int key) {
    const bool rows = !page_.empty();
    switch (key) {
    case rt::KeyInsert:
        if (!form_ || !allowInsert_) return false;
        press(BrowseAction::Insert);
        return true;
    case rt::KeyDelete:
        if (!form_ || !allowDelete_) return false;
        if (rows) press(BrowseAction::Delete);
        return true;
    case rt::KeyCtrlEnter:
        if (!form_ || !allowChange_) return false;
        if (rows) press(BrowseAction::Change);
        return true;
    case rt::KeyDoubleClick:
        if (selectMode_) {
            if (rows) press(BrowseAction::Select);
            return true;
        }
        if (!form_ || !allowChange_) return false;
        if (rows) press(BrowseAction::Change);
        return true;
    case rt::KeyBackspace:
        if (locator_ != LocatorKind::Incremental) return false;
        // Removes the last character, counted by rt::length, then relocates, even on an empty
        // search.
        if (!search_.empty()) search_ = rt::cut(search_, rt::length(search_) - 1);
        incrementalLocate();
        return true;
    default:
        break;
    }
    if (!isPrintable(key)) return false;
    const auto ch = static_cast<char32_t>(key);
    if (locator_ == LocatorKind::Step) {
        // The step locator leaves the blank to the window and needs a row to step from.
        if (ch == U' ' || !rows) return false;
        stepLocate(ch);
        return true;
    }
    if (locator_ == LocatorKind::Incremental) {
        const FieldRef& f = sortFieldSet_ ? sortField_ : stopField_;
        const std::size_t limit = static_cast<std::size_t>(locatorLength_ > 0 ? locatorLength_ : fieldWidth(f));
        // Characters past the limit are dropped, but the locate still runs.
        if (rt::length(search_) < limit) search_ += utf8(ch);
        incrementalLocate();
        return true;
    }
    return false;
}

// Typing the same first letter as the highlighted row moves to the next row when it also begins
// with that letter, fetching at the page's end. Otherwise the typed character becomes the sort
// field's value and the list locates from it.
void BrowseList::stepLocate(char32_t ch) {
    const std::string typed = rt::upper(utf8(ch));
    auto begins = [&](int n) {
        return firstUpper(valueText(page_[static_cast<std::size_t>(n - 1)].sortValue)) == typed;
    };
    if (highlight_ >= 1 && begins(highlight_)) {
        bool moved = false;
        if (highlight_ < count()) {
            ++highlight_;
            moved = true;
        } else {
            const std::string last = page_.back().position;
            if (fetch(1, true) < 0) return;
            highlight_ = count();
            // No move when the fetch read nothing because the selection ended.
            moved = page_.back().position != last;
        }
        if (moved && begins(highlight_)) {
            afterMove();
            return;
        }
    }
    putSortValue(utf8(ch));
    locate();
}

void BrowseList::incrementalLocate() {
    putSortValue(search_);
    locate();
}

void BrowseList::putSortValue(const std::string& text) {
    const FieldRef& f = sortFieldSet_ ? sortField_ : stopField_;
    // Any later key fields are then set to their lowest values.
    setField(f, text);
    clearLaterKeyFields(f);
}

// --- actions ---

void BrowseList::press(BrowseAction action) {
    // Checks that the action is allowed, makes the buffers hold the highlighted row, then closes
    // the window as a selection or runs the form.
    if (failed_) return;
    const bool rows = !page_.empty();
    switch (action) {
    case BrowseAction::Insert:
        if (!form_ || !allowInsert_) return;
        break;
    case BrowseAction::Change:
        if (!form_ || !allowChange_ || !rows) return;
        break;
    case BrowseAction::Delete:
        if (!form_ || !allowDelete_ || !rows) return;
        break;
    case BrowseAction::Select:
        if (!selectMode_ || !rows) return;
        break;
    }
    // The buffers must hold the highlighted row's current records before anything acts on them.
    if (beforeAction_) {
        if (!beforeAction_(action)) return;
    } else if (rows && !loadHighlighted() && action != BrowseAction::Insert) {
        // The row's records are gone (another window changed them): show what is there now
        // instead of acting on whatever record follows.
        if (failed_) return;
        reload();
        return;
    }
    if (failed_) return;
    if (action == BrowseAction::Select) {
        selected_ = true;
        win_.close();
        return;
    }
    runForm(action);
}

void BrowseList::runForm(BrowseAction action) {
    if (action == BrowseAction::Insert) {
        // Insert starts from an empty buffer with no current record.
        primary_.clearBuffer();
        primary_.clearCurrent();
    }
    if (prepareForm_ && !prepareForm_(action)) {
        refreshWindow();
        return;
    }
    // The view is closed while the form runs and reopened after it.
    view_.close();
    // The action goes to the form through these globals, and the answer comes back in
    // CallResponse, where 1 means the form completed.
    CallRequest = static_cast<std::int32_t>(action);
    CallRequestOption = 0;
    CallResponse = 0;
    form_();
    const bool completed = CallResponse == 1;
    if (failed_) return;
    if (reopen()) {
        if (completed && action != BrowseAction::Delete) {
            // Show the record just written, wherever its key puts it.
            locateFrom(Locating::Written, {}, false);
        } else {
            if (completed && highlight_ >= 1 && highlight_ <= count())
                page_.erase(page_.begin() + (highlight_ - 1));
            rebuild(BrowseRefresh::KeepPage);
        }
    }
    if (failed_) return;
    if (afterForm_) afterForm_(action, completed);
    postNewSelection();
    win_.select(list_);
    refreshWindow();
}

void BrowseList::refreshWindow() {
    if (failed_) return;
    // With no hook set, the list refreshes itself instead.
    if (windowRefresh_) windowRefresh_();
    else refresh();
}

const rt::Row& BrowseList::row(int n) const {
    static const rt::Row none;
    // Out-of-range n returns a shared empty row instead of indexing the page.
    return n >= 1 && n <= count() ? page_[static_cast<std::size_t>(n - 1)].row : none;
}

const std::vector<std::string>& BrowseList::hidden(int n) const {
    static const std::vector<std::string> none;
    return n >= 1 && n <= count() ? page_[static_cast<std::size_t>(n - 1)].hidden : none;
}

const std::string& BrowseList::position(int n) const {
    static const std::string none;
    return n >= 1 && n <= count() ? page_[static_cast<std::size_t>(n - 1)].position : none;
}
