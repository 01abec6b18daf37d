/*
 * Runs the Export Song Listings dialog, where the user picks which SongBook listings go to the
 * export file: all of them, those on tagged discs, or only tagged tracks. The chosen radio is kept
 * in EXPORT::FILTER and the tags in the shared ExportTags sets, and both are in place when
 * WriteExportFile is called. Two BrowseLists show the discs of SBD in custom disc id order, the
 * second joined to each disc's SBK listings, and each list filters its rows by its own show mode.
 * run hands each event first to the lists, then to double-clicks, the radio and the buttons. The
 * tags are cleared on entry, on every radio change and on leaving.
 */
#include "exchange/ExportListings.h"

#include <memory>
#include <string>
#include <vector>

#include "data/sbdiscs.h"
#include "data/songbook.h"
#include "runtime/error/error.h"
#include "runtime/text/text.h"
#include "runtime/thread/thread.h"
#include "runtime/view/view.h"
#include "runtime/window/window.h"
#include "services/BrowseList.h"
#include "services/ReadEveryRecord.h"
#include "services/ScrollStops.h"
#include "services/ShowHelpTopic.h"
#include "services/TaskWindow.h"

namespace {

const char* const kTitle = "Export Song Listings";
// Shown in the TAG column of a row whose disc or track is tagged.
const char* const kTagMark = "\u00BB";
constexpr int kWidth = 448, kHeight = 262;

// Also indexes kShowModeText, and stepShowMode cycles through these in this order.
enum ShowMode { ShowAll = 0, ShowTagged = 1, ShowUnTagged = 2 };
const char* const kShowModeText[] = {"Show All", "Showing Tagged", "Showing UnTagged"};

// Tag key of a disc id: clipped and upper-cased, so ids that differ only in letter case share one
// tag.
std::string upperId(const std::string& s) { return rt::upper(rt::clip(s)); }

bool discTagged(const std::string& disc) { return ExportTags.discs.count(upperId(disc)) > 0; }
// A track's tag is the pair of its disc's key and its track number.
bool trackTagged(const std::string& disc, std::uint32_t track) {
    return ExportTags.tracks.count({upperId(disc), track}) > 0;
}

// One of the two tag lists with its buttons and display mode.
struct TagList {
    // Control ids from the window, 0 until buildTagList sets them.
    int group = 0, list = 0, tag = 0, tagAll = 0, untagAll = 0, rev = 0, show = 0;
    std::vector<int> members;  // every control of the group, shown and hidden with it
    int mode = ShowAll;
    // Column of the last new selection in this list, used when a double-click event carries no
    // column.
    int clickColumn = 0;
};

class ExportWindow {
public:
    ExportWindow()
        : w_(kTitle, rt::WindowKind::Dialog, -1, -1, kWidth, kHeight, {&SBD, &SBK}, "ExportListings"),
          discView_(SBD, SBDiscs::KALTDISKID),
          trackView_(SBD, SBDiscs::KALTDISKID) {
        build();
        // The filters read the list's mode for every row, so a mode change needs only a reload.
        discView_.filter([this] {
            switch (discs_.mode) {
            case ShowTagged: return discTagged(SBD.UNQDISKID.str());
            case ShowUnTagged: return !discTagged(SBD.UNQDISKID.str());
            default: return true;
            }
        });
        // For each disc, SBK is positioned by its disc id through KUNQDISKID; a disc without
        // listings still gives a row, with SBK.UNQDISKID blank, and the rows and tagOne check for
        // that.
        trackView_
            .join(SBK, SongBook::KUNQDISKID, 1, [] { SBK.UNQDISKID = SBD.UNQDISKID; })
            .filter([this] {
                if (tracks_.mode == ShowAll) return true;
                // A disc-only row counts as untagged, so it appears under Showing UnTagged.
                const bool tagged = !SBK.UNQDISKID.blank() && trackTagged(SBK.UNQDISKID.str(), SBK.DISKTRACKNO);
                return tracks_.mode == ShowTagged ? tagged : !tagged;
            });
        // The manufacturer disc id is shown and also kept hidden, because tagOne builds its key
        // from the hidden value.
        discList_ = std::make_unique<BrowseList>(w_, discs_.list, discView_, SBD, SBDiscs::KALTDISKID);
        discList_->rows([] {
                      return BrowseCells({discTagged(SBD.UNQDISKID.str()) ? kTagMark : "", SBD.ALTDISKID.str(),
                                          SBD.UNQDISKID.str()});
                  })
            .hidden([] { return std::vector<std::string>{SBD.UNQDISKID.str()}; })
            .stopTable(TwoCharacterStopTable)
            .stopField("ALTDISKID");
        trackList_ = std::make_unique<BrowseList>(w_, tracks_.list, trackView_, SBD, SBDiscs::KALTDISKID);
        trackList_
            ->rows([] {
                const bool listing = !SBK.UNQDISKID.blank();
                // A track number of 0 is shown blank.
                return BrowseCells({listing && trackTagged(SBK.UNQDISKID.str(), SBK.DISKTRACKNO) ? kTagMark : "",
                                    SBD.ALTDISKID.str(),
                                    listing && SBK.DISKTRACKNO ? std::to_string(SBK.DISKTRACKNO) : std::string()});
            })
            .hidden([] {
                // Kept as text, so tagOne parses the track back into a number, with 0 when it does
                // not parse.
                return std::vector<std::string>{SBK.UNQDISKID.str(), std::to_string(SBK.DISKTRACKNO)};
            })
            .stopTable(TwoCharacterStopTable)
            .stopField("ALTDISKID");
    }

    void run() {
        EXPORT::FILTER = 1;
        ExportTags.clear();
        // Once the window is up, this hides the two tag groups and loads both lists.
        w_.onFirstDisplay([this] { choose(1); });
        w_.open();
        discList_->open();
        trackList_->open();
        while (w_.accept()) {
            const rt::EventData e = w_.event();
            if (e.control == 0) continue;
            if (e.code == rt::EvNewSelection) {
                // Remembered per list, because a later double-click may arrive without its column.
                if (e.control == discs_.list) discs_.clickColumn = e.column;
                if (e.control == tracks_.list) tracks_.clickColumn = e.column;
            }
            // An event a list takes is handled by that list; if either list turns unhealthy, the
            // dialog ends.
            if (discList_->take() || trackList_->take()) {
                if (!discList_->healthy() || !trackList_->healthy()) break;
                continue;
            }
            if (e.code == rt::EvAlertKey && e.key == rt::KeyDoubleClick &&
                (e.control == discs_.list || e.control == tracks_.list)) {
                TagList& t = e.control == discs_.list ? discs_ : tracks_;
                // Column 1 is TAG, so a double-click there, or with no column known, toggles the
                // highlighted row's tag; other columns do nothing.
                const int column = e.column ? e.column : t.clickColumn;
                if (column <= 1) tagOne();
                continue;
            }
            if (e.code == rt::EvAccepted && e.control == option_) {
                // A value that does not parse becomes 0, which choose turns into 1.
                choose(static_cast<int>(rt::parseNumber(w_.value(option_)).value_or(0)));
                continue;
            }
            if (e.code != rt::EvAccepted) continue;
            const int f = e.control;
            if (f == discs_.tag || f == tracks_.tag) tagOne();
            else if (f == discs_.tagAll || f == tracks_.tagAll) tagEvery(false);
            else if (f == discs_.untagAll || f == tracks_.untagAll) untagAll();
            else if (f == discs_.rev || f == tracks_.rev) tagEvery(true);
            else if (f == discs_.show || f == tracks_.show) stepShowMode();
            else if (f == exportButton_) exportListings();
            else if (f == help_) ShowHelpTopic("ExportingSongListings");
            else if (f == cancel_) w_.close();
            // After any button, a list that has turned unhealthy also ends the loop.
            if (!discList_->healthy() || !trackList_->healthy()) break;
        }
        // The tags are cleared as the window goes, so none outlast this dialog.
        discList_->close();
        trackList_->close();
        ExportTags.clear();
    }

private:
    // All three filter groups share one place (6, 64, 436 by 170), so the one choose leaves shown
    // is the only one seen.
    void build() {
        option_ = w_.option("?EXPORT:FILTER", "Choose Song Listings to Export", 6, 6, 184, 52);
        w_.radio(option_, "?EXPORT:FILTER:Radio1", "All Listings", 14, 18, 160, 10);
        w_.radio(option_, "?EXPORT:FILTER:Radio2", "All Listings on Selected Disc(s)", 14, 30, 170, 10);
        w_.radio(option_, "?EXPORT:FILTER:Radio3", "Only Selected Track(s)", 14, 42, 160, 10);
        // Radio 1 is All Listings, matching the EXPORT::FILTER = 1 that run sets.
        w_.setValue(option_, "1");

        allGroup_ = w_.group("?AllGroup", "All Listings", 6, 64, kWidth - 12, 170);
        allMembers_.push_back(w_.text("?AllText", "All Song Listings will be Exported.", 14, 80, 180, 10));
        for (int id : allMembers_) w_.edit(id).parent = allGroup_;

        buildTagList(discs_, "Disc", "Select Disc(s)",
                     {"Select and TAG the Disc(s) you wish to", "be Exported from the List on the Right.", "",
                      "Only Listings found on the", "Tagged Disc(s) will be Exported."},
                     {rt::Column{"TAG", 18, 'C', false}, rt::Column{"Custom Disc ID", 100},
                      rt::Column{"Mfg. Disc ID", 100}});
        buildTagList(tracks_, "Track", "Select Track(s)",
                     {"Select and TAG the Tracks you wish to", "be Exported from the List on the Right.", "",
                      "Only the Tagged Tracks will be Exported."},
                     {rt::Column{"TAG", 18, 'C', false}, rt::Column{"Custom Disc ID", 120},
                      rt::Column{"Track", 60, 'R'}});

        exportButton_ = w_.button("?ExportListings", "Export Listings", 8, kHeight - 22, 80, 16);
        w_.edit(exportButton_).isDefault = true;
        help_ = w_.button("?Help", "&Help", kWidth - 112, kHeight - 22, 50, 16);
        cancel_ = w_.button("?Cancel", "Cancel", kWidth - 58, kHeight - 22, 50, 16);
    }

    // The text lines go down in rows of 10 from y 80; an empty line leaves a one-row gap but makes
    // no control, and the text ids count only real lines.
    void buildTagList(TagList& t, const std::string& name, const std::string& caption,
                      const std::vector<std::string>& lines, std::vector<rt::Column> columns) {
        t.group = w_.group("?" + name + "Group", caption, 6, 64, kWidth - 12, 170);
        int y = 80;
        int n = 0;
        for (const std::string& line : lines) {
            if (!line.empty()) t.members.push_back(w_.text("?" + name + "Text" + std::to_string(++n), line, 14, y, 186, 10));
            y += 10;
        }
        y += 14;
        t.members.push_back(w_.text("?" + name + "Hint1", "You may Double-Click your Selection in the TAG Column", 14,
                                    y, 186, 10));
        t.members.push_back(w_.text("?" + name + "Hint2", "to quickly Tag or Untag the Selection.", 14, y + 10, 186, 10));
        // The list runs from x 206 to the group's inner right edge: 448 - 12 - 206 = 230 wide.
        const int listX = 206, listW = kWidth - 12 - listX;
        t.list = w_.list("?" + name + "List", listX, 76, listW, 128, std::move(columns));
        t.members.push_back(t.list);
        int x = listX;
        auto button = [&](const std::string& id, const std::string& text, int width) {
            const int b = w_.button("?" + name + id, text, x, 210, width, 14);
            x += width + 3;
            t.members.push_back(b);
            return b;
        };
        t.tag = button("Tag", "&Tag", 30);
        t.tagAll = button("TagAll", "tag &All", 36);
        t.untagAll = button("UntagAll", "&Untag all", 42);
        t.rev = button("RevTags", "&Rev tags", 38);
        // The show button takes the rest of the row: the four buttons before it end at x 364 (206
        // + 33 + 39 + 45 + 41), so it is 230 - 158 = 72 wide and ends where the list ends.
        t.show = button("ShowTags", "sho&W tags", listW - (x - listX));
        w_.setTooltip(t.show, kShowModeText[ShowAll]);
        // The parent is set last, when members holds every control, including the list and the
        // buttons.
        for (int id : t.members) w_.edit(id).parent = t.group;
    }

    void showGroup(int group, const std::vector<int>& members, bool on) {
        w_.hide(group, !on);
        for (int id : members) w_.hide(id, !on);
    }

    void setShowMode(TagList& t, int mode) {
        t.mode = mode;
        w_.setText(t.show, kShowModeText[mode]);
        w_.setTooltip(t.show, kShowModeText[mode]);
    }

    // A radio chosen: its group shows, the tags go, both lists are filled again.
    void choose(int filter) {
        // Any value outside 1 to 3 falls back to All Listings.
        if (filter < 1 || filter > 3) filter = 1;
        EXPORT::FILTER = static_cast<std::uint8_t>(filter);
        // Set only when it differs, since choose also runs from the radio's own event.
        if (w_.value(option_) != std::to_string(filter)) w_.setValue(option_, std::to_string(filter));
        showGroup(allGroup_, allMembers_, filter == 1);
        showGroup(discs_.group, discs_.members, filter == 2);
        showGroup(tracks_.group, tracks_.members, filter == 3);
        // A tag made under one filter means nothing under another, so a change drops them all
        // before the refill.
        ExportTags.clear();
        refill();
    }

    void refill() {
        discList_->reload();
        trackList_->reload();
    }

    // Filters 1 and 2 both use the disc list.
    TagList& current() { return EXPORT::FILTER == 3 ? tracks_ : discs_; }
    BrowseList& currentList() { return EXPORT::FILTER == 3 ? *trackList_ : *discList_; }

    void tagOne() {
        BrowseList& l = currentList();
        const int h = l.highlighted();
        if (h < 1) return;
        if (EXPORT::FILTER == 3) {
            const auto& hidden = l.hidden(h);
            if (hidden.at(0).empty()) return;  // a disc without listings: nothing to tag
            const std::pair<std::string, std::uint32_t> key{
                upperId(hidden.at(0)), static_cast<std::uint32_t>(rt::parseNumber(hidden.at(1)).value_or(0))};
            // Toggle: erase returns 0 when the key is absent, and then the key is inserted.
            if (!ExportTags.tracks.erase(key)) ExportTags.tracks.insert(key);
        } else {
            const std::string key = upperId(l.hidden(h).at(0));
            if (!ExportTags.discs.erase(key)) ExportTags.discs.insert(key);
        }
        // Reload so the TAG mark and the show-mode filter reflect the change.
        l.reload();
    }

    // Every disc (every track) of the SongBook tagged, or with `reverse` each one's tag turned.
    void tagEvery(bool reverse) {
        {
            WaitCursor busy(w_);
            // Plain tagging starts from no tags; reverse keeps them so each can be turned.
            if (!reverse) ExportTags.clear();
            // A read that fails ends the tagging where it got to, as a list that ends there.
            if (EXPORT::FILTER == 3) {
                RecordReader tracks(SBK, SongBook::KUNQDISKID, RecordReader::Quiet);
                while (tracks.next()) {
                    const std::pair<std::string, std::uint32_t> key{upperId(SBK.UNQDISKID.str()), SBK.DISKTRACKNO};
                    // Same key as trackTagged: the upper-cased disc id and the track number.
                    if (!reverse || !ExportTags.tracks.erase(key)) ExportTags.tracks.insert(key);
                }
            } else {
                RecordReader discs(SBD, SBDiscs::KUNQDISKID, RecordReader::Quiet);
                while (discs.next()) {
                    const std::string key = upperId(SBD.UNQDISKID.str());
                    if (!reverse || !ExportTags.discs.erase(key)) ExportTags.discs.insert(key);
                }
            }
            // Whatever error the readers' last read left is dropped, so it does not reach later
            // reads.
            rt::clearError();
        }
        // The refill runs after the wait cursor's scope has ended.
        refill();
    }

    void untagAll() {
        {
            WaitCursor busy(w_);
            ExportTags.clear();
        }
        refill();
    }

    void stepShowMode() {
        TagList& t = current();
        // Steps 0 → 1 → 2 → 0; for example, ShowUnTagged (2) gives (2 + 1) % 3 = 0, Show All. Only
        // the current list reloads, since only its mode changed.
        setShowMode(t, (t.mode + 1) % 3);
        currentList().reload();
    }

    void exportListings() {
        // All Listings needs no tags; the two tag filters refuse to export with none.
        if (EXPORT::FILTER == 2 && ExportTags.discs.empty()) {
            rt::message("You must Select and TAG the desired Disc(s)|before proceeding.");
            return;
        }
        if (EXPORT::FILTER == 3 && ExportTags.tracks.empty()) {
            rt::message("You must Select and TAG the desired Track(s)|before proceeding.");
            return;
        }
        // The tags are kept after writing; the refill redraws both lists.
        WriteExportFile();
        refill();
    }

    TaskWindow w_;
    rt::View discView_, trackView_;
    std::unique_ptr<BrowseList> discList_, trackList_;
    int option_ = 0, allGroup_ = 0, exportButton_ = 0, help_ = 0, cancel_ = 0;
    std::vector<int> allMembers_;
    TagList discs_, tracks_;
};

}  // namespace

// A fresh window on each call; this returns once run's event loop ends.
void ExportListings() { ExportWindow().run(); }
