/*
 * A resizable dialog lists the master karaoke tracks on three tabs: by title, by artist and by
 * disc and track. Each tab has its own view over KAR, kept in that tab's key order and joined to
 * BRA by make, plus a BrowseList that builds its rows from the tab's column layout. When the user
 * changes tab, the highlighted track is carried over by searching the new view for its record. The
 * event loop gives each event to the current list first. Anything the list leaves is handled here:
 * tab changes, Enter or right click on the list, Close and Help.
 */
#include "library/BrowseMasterTracks.h"

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "data/dmake.h"
#include "data/karaoke.h"
#include "library/UpdateMasterTrack.h"
#include "runtime/error/error.h"
#include "runtime/text/text.h"
#include "runtime/view/view.h"
#include "runtime/window/window.h"
#include "services/BrowseList.h"
#include "services/ReadEveryRecord.h"
#include "services/ScrollStops.h"
#include "services/ShowHelpTopic.h"
#include "services/TaskWindow.h"

namespace {

constexpr const char* kHelpTopic = "ViewingandEditingtheMainTunelode";

constexpr std::uint32_t kActiveTabText = 0x800000;
constexpr std::uint32_t kActiveTabBack = 0x808080;

// The columns, by what they show.
enum class Col { Title, Artist, Brand, DiskId, Track };

// The labels given when opening is true are used only by build, before any tab change. switchTo
// always asks for the other labels, so after the first switch the Brand column reads
// "Brand/Series".
rt::Column column(Col c, bool opening) {
    switch (c) {
    case Col::Title: return {"Title", 110};
    case Col::Artist: return {"Artist", 90};
    case Col::Brand: return {opening ? "Make" : "Brand/Series", 100};
    case Col::DiskId: return {opening ? "Disc ID" : "Disk ID", 39};
    case Col::Track: return {"Track", 24, 'R'};
    }
    return {};
}

// Reads the values now in the buffers, so it must run after a row has been loaded. Brand comes
// from BRA, which the view's join fills from KAR.MAKEID.
std::string cellOf(Col c) {
    switch (c) {
    case Col::Title: return KAR.TITLE.str();
    case Col::Artist: return KAR.ARTIST.str();
    case Col::Brand: return BRA.MAKE.str();
    case Col::DiskId: return KAR.DISKID.str();
    case Col::Track: return std::to_string(KAR.DISKTRACKNO);
    }
    return {};
}

// One tab: its order, the field the thumb follows, its column layout.
struct Order {
    const rt::Key* key;
    const char* stopField;
    std::array<Col, 5> columns;
};

// An entry's index is also its tab's index and one less than the sheet selection value that run
// receives.
const std::array<Order, 3> kOrders = {{
    {&KARAOKE::KTITLE, "TITLE", {Col::Title, Col::Artist, Col::Brand, Col::DiskId, Col::Track}},
    {&KARAOKE::KARTIST, "ARTIST", {Col::Artist, Col::Title, Col::Brand, Col::DiskId, Col::Track}},
    {&KARAOKE::KDISK, "UNQDISKID", {Col::DiskId, Col::Track, Col::Title, Col::Artist, Col::Brand}},
}};

std::vector<rt::Column> columnsOf(const Order& o, bool opening) {
    std::vector<rt::Column> out;
    for (Col c : o.columns) out.push_back(column(c, opening));
    return out;
}

// The buffer's values of an order's key, compared as the key compares them.
std::string keyText(const Order& o) {
    if (o.key == &KARAOKE::KTITLE) return rt::upper(KAR.TITLE.str());
    if (o.key == &KARAOKE::KARTIST) return rt::upper(KAR.ARTIST.str());
    // Any key other than title or artist falls here, so the disc order joins the upper-cased
    // unique disc id and the track number with '\x01'. For example, disc "ab12" track 3 gives
    // "AB12", '\x01', "3".
    return rt::upper(KAR.UNQDISKID.str()) + '\x01' + std::to_string(KAR.DISKTRACKNO);
}

// The selection position of the track the buffer holds (its own record among those with
// the same key values), or "" when the selection no longer has it.
std::string positionOf(rt::View& view, const Order& o, const std::string& record) {
    // Reading rows overwrites KAR, so the record is saved here and put back before returning. The
    // errors are cleared on both sides so that a failed scan leaves no error behind.
    const KaraokeRecord keep = KAR.record();
    const std::string key = keyText(o);
    std::string found;
    rt::clearError();
    view.open();
    if (view.isOpen()) {
        view.setAt();
        // A row that cannot be read ends the search: the track is not found.
        RecordReader rows(view, "KARAOKE", RecordReader::Quiet, RecordReader::AsSet);
        // Only rows that carry the sought key values are scanned, and the scan stops at the first
        // row whose values differ.
        while (rows.next() && keyText(o) == key) {
            // record is the track's position in this order's key, which switchTo takes while the
            // buffer still holds the track.
            if (KAR.position(*o.key) == record) {
                found = view.position();
                break;
            }
        }
        view.close();
    }
    rt::clearError();
    KAR.record() = keep;
    return found;
}

// The window: three tabs, each a list of the master tracks in one order. One method per command.
class TracksWindow {
public:
    TracksWindow();
    void run();

private:
    void build();
    void declareLists();
    void layout();
    void mark(std::size_t tab, bool on);
    void switchTo(std::size_t next);
    void listKey();
    void command(int id);

    TaskWindow w_{"Cantorelle V2 SongBook Maker - View/Change Main Tunelode", rt::WindowKind::Dialog, -1, -1, 400,
                  262, {&BRA, &KAR}};
    // Control ids returned by w_.add, w_.list and w_.button in build; they stay 0 until build
    // runs.
    int sheet_ = 0, list_ = 0, edit_ = 0, close_ = 0, help_ = 0, insert_ = 0, del_ = 0, select_ = 0;
    std::array<int, 3> tabs_{};

    // The tabs' own look, kept to give back when another tab is marked.
    struct Look {
        std::uint32_t fg, bg;
        rt::Font font;
    };
    std::array<Look, 3> own_{};

    // Each list refers to the view with the same index. Members are destroyed in reverse order, so
    // lists_ goes before views_.
    std::array<std::unique_ptr<rt::View>, 3> views_;
    std::array<std::unique_ptr<BrowseList>, 3> lists_;
    // Index of the shown tab into kOrders, views_ and lists_.
    std::size_t current_ = 0;
};

TracksWindow::TracksWindow() {
    build();
    declareLists();
}

void TracksWindow::build() {
    w_.setResizable(true);
    w_.setMinSize(300, 160);

    sheet_ = w_.add(rt::ControlKind::Sheet, "?Sheet", "", 6, 4, 388, 16);
    const char* tabTexts[] = {"&Song Title", "&Artist", "&Disc-Track"};
    for (std::size_t i = 0; i < 3; ++i)
        tabs_[i] = w_.add(rt::ControlKind::Tab, "?Tab" + std::to_string(i + 1), tabTexts[i], 0, 0, 0, 0, sheet_);
    // Sheet selections count from 1, which is why run subtracts 1 from the event value.
    w_.setSelected(sheet_, 1);

    list_ = w_.list("?List", 6, 22, 388, 210, columnsOf(kOrders[0], true));
    edit_ = w_.button("?Edit", "&Edit", 230, 240, 50, 14);
    close_ = w_.button("?Close", "&Close", 286, 240, 50, 14);
    help_ = w_.button("?Help", "&Help", 342, 240, 50, 14);
    insert_ = w_.button("?Insert", "&Insert", 6, 240, 40, 14);
    del_ = w_.button("?Delete", "&Delete", 50, 240, 40, 14);
    select_ = w_.button("?Select", "&Select", 174, 240, 50, 14);
    w_.edit(edit_).isDefault = true;
    // Insert and Delete stay hidden, but their ids are still handed to each BrowseList.
    w_.hide(insert_);
    w_.hide(del_);
    for (std::size_t i = 0; i < 3; ++i)
        own_[i] = {w_.ctl(tabs_[i]).fg, w_.ctl(tabs_[i]).bg, w_.ctl(tabs_[i]).font};
}

void TracksWindow::declareLists() {
    for (std::size_t i = 0; i < 3; ++i) {
        const Order& o = kOrders[i];
        views_[i] = std::make_unique<rt::View>(KAR, *o.key);
        // Before each join, the make id is copied from the track, so the BRA record fetched is
        // that track's make.
        views_[i]->join(BRA, DMake::KMAKEID, 1, [] { BRA.MAKEID = KAR.MAKEID; });
        lists_[i] = std::make_unique<BrowseList>(w_, list_, *views_[i], KAR, *o.key);
        lists_[i]
            ->rows([&o] {
                rt::Row r;
                for (Col c : o.columns) r.cells.push_back(rt::Cell{cellOf(c)});
                return r;
            })
            .hidden([] {
                return std::vector<std::string>{KAR.UNQDISKID.str(), std::to_string(BRA.MAKEID)};
            })
            .stopTable(TwoCharacterStopTable)
            .stopField(o.stopField)
            .form(UpdateMasterTrack)
            .buttons(insert_, edit_, del_, select_)
            .selectMode(w_.request == 4);
    }
}

// The controls follow the window's size.
void TracksWindow::layout() {
    // The sizes are clamped to the minimum set in build. At 400 by 262 the list is 388 by 210 and
    // the buttons sit at y 240, at x 342, 286, 230 and 174 from Help to Select, the same as in
    // build.
    const int width = std::max(w_.width(), 300), height = std::max(w_.height(), 160);
    w_.setPosition(sheet_, 6, 4, width - 12, 16);
    w_.setPosition(list_, 6, 22, width - 12, height - 52);
    const int by = height - 22;
    w_.setPosition(help_, width - 58, by, 50, 14);
    w_.setPosition(close_, width - 114, by, 50, 14);
    w_.setPosition(edit_, width - 170, by, 50, 14);
    w_.setPosition(select_, width - 226, by, 50, 14);
    w_.setPosition(insert_, 6, by, 40, 14);
    w_.setPosition(del_, 50, by, 40, 14);
}

// The current tab in bold with colours of its own; the others as they were.
void TracksWindow::mark(std::size_t tab, bool on) {
    rt::Font f = own_[tab].font;
    // Weight 700 is bold and 400 normal, on a copy of the tab's own font.
    f.weight = on ? 700 : 400;
    if (on) w_.setColors(tabs_[tab], kActiveTabText, kActiveTabBack);
    else w_.setColors(tabs_[tab], own_[tab].fg, own_[tab].bg);
    w_.setControlFont(tabs_[tab], f);
}

// Another tab: the same track, in the new order.
void TracksWindow::switchTo(std::size_t next) {
    if (next == current_ || next >= 3) return;
    BrowseList& from = *lists_[current_];
    // A track is carried over only if the list has rows, its highlighted row loads and the buffer
    // then holds a current record.
    const bool had = from.count() > 0 && from.loadHighlighted() && KAR.hasCurrent();
    const std::string record = had ? KAR.position(*kOrders[next].key) : std::string();
    // Closing the old list and opening the new one may change the buffer; the copy lets the
    // not-found case locate from this track.
    const KaraokeRecord keep = KAR.record();
    from.close();
    mark(current_, false);
    mark(next, true);
    w_.setColumns(list_, columnsOf(kOrders[next], false));
    current_ = next;
    BrowseList& to = *lists_[current_];
    to.open();
    // No track: the new list starts at its top. Track found: it is placed on that exact row. Track
    // not found: the buffer is restored and the list is located by its key values.
    if (!had) {
        to.restart();
    } else if (const std::string pos = positionOf(*views_[current_], kOrders[current_], record); !pos.empty()) {
        to.locateAt(pos);
    } else {
        KAR.record() = keep;
        to.locate();
    }
    to.refresh();
    w_.select(list_);
}

// Enter edits the highlighted track; a right click offers "Select".
void TracksWindow::listKey() {
    if (w_.event().key == rt::KeyEnter) lists_[current_]->press(BrowseAction::Change);
    else if (w_.event().key == rt::KeyRightClick) w_.popup("~&Select");
}

void TracksWindow::command(int id) {
    if (id == close_) {
        w_.response = 2;
        w_.close();
    } else if (id == help_) {
        ShowHelpTopic(kHelpTopic);
    }
}

void TracksWindow::run() {
    w_.onFirstDisplay([this] {
        lists_[current_]->refresh();
        w_.select(list_);
    });
    w_.onRedisplay([this] { layout(); });

    w_.open();
    mark(0, true);
    lists_[current_]->open();
    while (w_.accept()) {
        // The list takes its own events first, such as scrolling and its buttons; only what it
        // leaves reaches the switch.
        if (lists_[current_]->take()) continue;
        const int id = w_.field();
        switch (w_.code()) {
        case rt::EvNewSelection:
            if (id == sheet_) switchTo(static_cast<std::size_t>(w_.event().value - 1));
            break;
        case rt::EvAlertKey:
            if (id == list_) listKey();
            break;
        case rt::EvAccepted:
            command(id);
            break;
        default:
            break;
        }
    }
    // Read before close, since closing may reset it. A selection then overrides the 2 that Close
    // sets.
    const bool selected = lists_[current_]->selected();
    lists_[current_]->close();
    if (selected) w_.response = 1;
}

}  // namespace

// Each call builds a new window, so no tab or position is kept between calls.
void BrowseMasterTracks() { TracksWindow().run(); }
