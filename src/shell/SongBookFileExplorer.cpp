/*
 * Shows the SongBooks of the folder in LONGNEWPATH in a dialog and lets the host open, create,
 * rename, delete, move, back up or restore one, or change the folder or make it the default.
 * SongBookFileExplorer sets up the folder and the globals, then Explorer::run builds the window
 * and dispatches its events to one method per button. The selection is shared through the global
 * SelectedSongBookPath, and list rows are numbered from 1, so row r is entries_[r - 1]. After any
 * action that changes the folder's files, fillList rebuilds entries_ and
 * takeSelectionFromHighlight brings the global back in line with the highlight. The dialog ends
 * with SongBookFileName holding the SongBook to open, or empty after Cancel.
 */
#include "shell/SongBookFileExplorer.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "data/globals.h"
#include "runtime/error/error.h"
#include "runtime/files/folder.h"
#include "runtime/record/whole_files.h"
#include "runtime/text/text.h"
#include "runtime/window/window.h"
#include "runtime/zip/zip.h"
#include "services/RegistryValue.h"
#include "services/SplitFilePath.h"
#include "services/TaskWindow.h"
#include "shell/ConvertOldSongBook.h"
#include "shell/ConvertSongBookFile.h"
#include "shell/NewSongBookDialog.h"
#include "shell/RenameSongBookDialog.h"
#include "shell/SongBookBackup.h"
#include "shell/SongBookFileNames.h"
#include "shell/SongBookFilesFree.h"

namespace {

// One listed SongBook; entries_ keeps the same order as the list's rows.
struct Entry {
    std::string name;      // the file name without its extension
    std::string fileName;
    std::string path;      // full path
};

// Control fields hold the handles that w_ returns while run builds the window, and stay 0 before
// that.
class Explorer {
public:
    void run();

private:
    void fillList();
    void takeSelection(int row);
    // The highlighted row is 0 when nothing is highlighted, which clears the selection.
    void takeSelectionFromHighlight() { takeSelection(w_.ctl(list_).selected); }
    void status(const std::string& text) { w_.setText(status_, text); }
    void showFolder() { w_.setText(folder_, LONGNEWPATH); }

    void openSelected();
    void newSongBook();
    void renameSelected();
    void deleteSelected();
    void backupSelected();
    void moveSelected();
    void restore();
    void changeFolder();
    void setDefaultFolder();

    TaskWindow w_{"SongBook File Explorer", rt::WindowKind::Dialog, -1, -1, 360, 222};
    std::vector<Entry> entries_;
    int folder_ = 0, status_ = 0, list_ = 0;
    int open_ = 0, new_ = 0, rename_ = 0, delete_ = 0, backup_ = 0, move_ = 0, restore_ = 0,
        change_ = 0, default_ = 0, cancel_ = 0;
};

// Loops until w_.accept returns false, which follows the w_.close done by Cancel, openSelected or
// newSongBook.
void Explorer::run() {
    w_.prompt("?CurrentFolderPrompt", "Current Folder:", 8, 8, 60, 10);
    folder_ = w_.text("?LONGNEWPATH", LONGNEWPATH, 70, 8, 282, 10);
    list_ = w_.list("?LIST", 8, 24, 206, 176, {rt::Column{"SongBooks", 200, 'L', false}});
    w_.edit(list_).maxChars = 50;

    // Buttons to the right of the list, in groups: choosing, managing one SongBook, archives,
    // the folder; Cancel level with the list's foot.
    const int bx = 222, bw = 130, bh = 14;
    open_ = w_.button("?BUTTON6", "&Open Selected SongBook", bx, 24, bw, bh);
    new_ = w_.button("?BUTTON5", "&New SongBook", bx, 40, bw, bh);
    rename_ = w_.button("?BUTTON3", "&Rename Selected SongBook", bx, 60, bw, bh);
    delete_ = w_.button("?BUTTON4", "&Delete Selected SongBook", bx, 76, bw, bh);
    move_ = w_.button("?BUTTON9", "&Move Selected SongBook", bx, 92, bw, bh);
    backup_ = w_.button("?BUTTON7", "&Backup Selected SongBook", bx, 112, bw, bh);
    restore_ = w_.button("?BUTTON8", "&Restore SongBook", bx, 128, bw, bh);
    change_ = w_.button("?BUTTON2", "&Change Folder", bx, 148, bw, bh);
    default_ = w_.button("?BUTTON10", "&Set as Default SongBook Folder", bx, 164, bw, bh);
    cancel_ = w_.button("?BUTTON11", "Cancel", bx, 186, bw, bh);
    w_.edit(open_).isDefault = true;

    status_ = w_.text("?STATUSMESSAGE", "", 8, 206, 344, 10);
    w_.edit(status_).boxed = true;
    w_.edit(status_).maxChars = 128;
    w_.setIcon(TaskWindow::ProgramIcon);

    // The list is first filled when the window is shown, and refilled on each redisplay.
    w_.onFirstDisplay([this] {
        fillList();
        w_.select(list_);
    });
    w_.onRedisplay([this] { fillList(); });
    w_.open();
    while (w_.accept()) {
        const int f = w_.field();
        switch (w_.code()) {
        case rt::EvAccepted:
            if (f == open_) openSelected();
            else if (f == new_) newSongBook();
            else if (f == rename_) renameSelected();
            else if (f == delete_) deleteSelected();
            else if (f == backup_) backupSelected();
            else if (f == move_) moveSelected();
            else if (f == restore_) restore();
            else if (f == change_) changeFolder();
            else if (f == default_) setDefaultFolder();
            else if (f == cancel_) {
                // An empty SongBookFileName tells the caller that no SongBook was chosen.
                SongBookFileName.clear();
                w_.close();
            }
            break;
        case rt::EvNewSelection:
            // The event's value is the newly selected row; takeSelection treats anything outside
            // 1..count as no selection.
            if (f == list_) takeSelection(static_cast<int>(w_.event().value));
            break;
        case rt::EvAlertKey:
            if (f != list_) break;
            // A key that names its row acts on that row.
            if (const long long row = w_.event().value; row >= 1 && row <= static_cast<long long>(entries_.size())) {
                w_.setSelected(list_, static_cast<int>(row));
                takeSelection(static_cast<int>(row));
            }
            // Enter and double-click open the row, Delete deletes it, and other keys do nothing
            // here.
            switch (w_.event().key) {
            case rt::KeyEnter:
            case rt::KeyDoubleClick: openSelected(); break;
            case rt::KeyDelete: deleteSelected(); break;
            default: break;
            }
            break;
        default:
            break;
        }
    }
}

// The SongBooks of the folder: regular files named *.2bk or *.sbk, by name. The highlight stays on the
// selected SongBook while it is listed; a selected SongBook that has gone is no longer selected.
void Explorer::fillList() {
    // A conversion or repair that a crash cut off is brought to its end first, so that each
    // SongBook is listed as it now stands and no work file stays behind.
    FinishCutOffConversions(LONGNEWPATH);
    RemoveRepairLeftovers(LONGNEWPATH);
    // A restore cut off by a kill puts the rest of the pair in place, or none of it.
    rt::zFinishCutOffExtractions(LONGNEWPATH);
    entries_.clear();
    // "*.?bk" matches any extension that ends in "bk", so the check below keeps only 2bk and sbk,
    // in any letter case.
    for (rt::DirEntry& d : rt::listDirectory(LONGNEWPATH, "*.?bk")) {
        if (d.isFolder) continue;
        // Only what the program can open: its SongBooks, and those of the previous version
        // for conversion. Any other "?bk" file is someone else's.
        const std::string ext = SplitFilePath(d.path, 2, false);
        if (!rt::equalNoCase(ext, "2bk") && !rt::equalNoCase(ext, "sbk")) continue;
        entries_.push_back({SplitFilePath(d.path, 1), d.name, d.path});
    }
    // Sorted by name ignoring case. Ties, such as "Hymns.2bk" beside "Hymns.sbk" or names that
    // differ only in case, are ordered by exact file name, so each refill gives the same order.
    std::sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) {
        if (int c = rt::compareNoCase(a.name, b.name)) return c < 0;
        return a.fileName < b.fileName;
    });
    std::vector<rt::Row> rows;
    rows.reserve(entries_.size());
    // Names are cut to 50 characters, the same limit as the list's maxChars.
    for (const Entry& e : entries_) rows.push_back(rt::Row{{rt::Cell{rt::cut(e.name, 50)}}});
    w_.setRows(list_, std::move(rows));

    const int count = static_cast<int>(entries_.size());
    // With no SongBook selected, the old highlight is kept but clamped to the new count: row 7 of
    // a list now holding 5 entries becomes 5, and an empty list gives 0.
    int highlight = std::min(w_.ctl(list_).selected, count);
    // A selected SongBook is found again by its full path. If it is no longer listed, the
    // highlight becomes 0 and the selection is cleared.
    if (!SelectedSongBookPath.empty()) {
        highlight = 0;
        for (int i = 0; i < count; ++i)
            if (entries_[i].path == SelectedSongBookPath.str()) highlight = i + 1;
        if (highlight == 0) SelectedSongBookPath.clear();
    }
    w_.setSelected(list_, highlight);
}

// Rows count from 1. The short name always gets ".2bk", even for an sbk entry.
void Explorer::takeSelection(int row) {
    if (row < 1 || row > static_cast<int>(entries_.size())) {
        SelectedSongBookPath.clear();
        return;
    }
    const Entry& e = entries_[row - 1];
    SelectedSongBookPath = e.path;
    GLO::SHORTSONGBOOKNAME = e.name + ".2bk";
}

void Explorer::openSelected() {
    // Cleared first, so a failed attempt leaves no SongBook chosen.
    SongBookFileName.clear();
    if (SelectedSongBookPath.empty()) {
        rt::message("Please Select a SongBook to Open");
        return;
    }
    SongBookFileName = SelectedSongBookPath;
    w_.close();
}

void Explorer::newSongBook() {
    NewSongBookDialog();
    // An empty short name after the dialog means no SongBook is to be made.
    if (GLO::SHORTSONGBOOKNAME.empty()) return;
    SongBookFileName = PathInFolder(FolderWithoutEnd(LONGNEWPATH), GLO::SHORTSONGBOOKNAME.str() + ".2bk");
    w_.close();
}

void Explorer::renameSelected() {
    if (SelectedSongBookPath.empty()) {
        rt::message("Please Select a SongBook to Rename");
        return;
    }
    const std::string listing = SelectedSongBookPath;
    // Both files of the pair must be free before the rename dialog opens.
    if (!SongBookFilesFree({listing, SongBookDiscFile(listing)}, "Rename")) return;
    // Reset so that only this run of the dialog can report a rename.
    NameChangeDone = 0;
    RenameSongBookDialog();
    if (!NameChangeDone) return;
    rt::beep(rt::BeepKind::Information);
    status("SongBook Successfully Renamed");
    fillList();
    takeSelectionFromHighlight();
}

// Asks with No as the default, then removes the listing file and then the disc file. ENOENT counts
// as success for each file, so a file already gone does not block the delete.
void Explorer::deleteSelected() {
    if (SelectedSongBookPath.empty()) {
        rt::message("Please Select the SongBook You Wish to Delete");
        status("");
        return;
    }
    const std::string listing = SelectedSongBookPath;
    const std::string disc = SongBookDiscFile(listing);
    // Shown as the folder followed by the name without its extension.
    const std::string shown = SplitFilePath(listing, 3) + SplitFilePath(listing, 1);
    if (rt::message("Are You Sure You Wish to Delete the SongBook: " + shown, "", rt::Icon::Question,
                    rt::BtnYes | rt::BtnNo, rt::BtnNo, true) != rt::BtnYes) {
        status("");
        return;
    }
    if (!SongBookFilesFree({listing, disc}, "Delete")) {
        status("");
        return;
    }
    // The listing file first: while it stands, nothing has been lost.
    if (int e = rt::removeFile(listing); e != 0 && e != ENOENT) {
        status("");
        rt::message("Unable to Delete the SongBook: " + shown + "|" + std::strerror(e));
        return;
    }
    // A failure on the disc file is reported only after the list is refreshed, because the listing
    // file has already gone and the SongBook is no longer listed.
    const int discError = rt::removeFile(disc);
    SelectedSongBookPath.clear();
    fillList();
    takeSelectionFromHighlight();
    if (discError != 0 && discError != ENOENT) {
        status("");
        rt::message("Unable to Delete the SongBook's Disc File: " + disc + "|" + std::strerror(discError));
        return;
    }
    rt::beep(rt::BeepKind::Information);
    status("SongBook Successfully Deleted");
}

void Explorer::backupSelected() {
    if (SelectedSongBookPath.empty()) {
        rt::message("Please select a SongBook To Backup.");
        return;
    }
    // The list is refilled only when the archive was written.
    if (BackupSongBook(SelectedSongBookPath, [this](const std::string& t) { status(t); })) fillList();
}

void Explorer::moveSelected() {
    if (SelectedSongBookPath.empty()) {
        rt::message("Please Select a SongBook to Move");
        return;
    }
    std::string dest = LONGNEWPATH.str();
    if (!rt::folderDialog("Select Destination Folder", dest)) return;
    dest = FolderWithoutEnd(dest);

    const std::string listing = SelectedSongBookPath;
    const std::string disc = SongBookDiscFile(listing);
    // Comparing the long forms of both folders catches two spellings of the same folder.
    if (rt::longPath(dest) == rt::longPath(SplitFilePath(listing, 3))) {
        status("The SongBook Is Already in the Selected Folder");
        return;
    }
    const std::string listingCopy = PathInFolder(dest, SplitFilePath(listing, 0, true));
    const std::string discCopy = PathInFolder(dest, SplitFilePath(disc, 0, true));
    auto unable = [] { rt::message("Unable to Move SongBook to Selected Destination"); };
    // The check happens before anything is copied, so a busy file stops the move with nothing
    // changed.
    if (!SongBookFilesFree({listing, disc}, "Move")) return;
    // Journals left in the destination by another pair of these names must not be played
    // into the copies.
    rt::recoverRecordFiles({listingCopy, discCopy});

    // Copies never replace a file in the destination.
    if (rt::copyFile(listing, listingCopy) != 0) {
        unable();
        return;
    }
    if (rt::copyFile(disc, discCopy) != 0) {
        // Only the copy made by this move is removed; the source files are untouched.
        rt::removeFile(listingCopy);
        unable();
        return;
    }
    // Until the listing file has gone from the SongBook folder the move can still be undone.
    if (int e = rt::removeFile(listing); e != 0 && e != ENOENT) {
        rt::removeFile(listingCopy);
        rt::removeFile(discCopy);
        unable();
        return;
    }
    // Its result is not checked: once the listing file has gone, the move counts as done.
    rt::removeFile(disc);
    SelectedSongBookPath.clear();
    rt::setCurrentFolder(LONGNEWPATH);
    fillList();
    takeSelectionFromHighlight();
    rt::beep(rt::BeepKind::Plain);
    status("SongBook Successfully Moved");
}

void Explorer::restore() {
    // A failed or cancelled restore leaves the list as it stands.
    if (!RestoreSongBook([this](const std::string& t) { status(t); })) return;
    fillList();
    takeSelectionFromHighlight();
}

void Explorer::changeFolder() {
    // Cleared before the dialog, so cancelling the dialog also leaves nothing selected.
    SelectedSongBookPath.clear();
    std::string chosen = LONGNEWPATH.str();
    // A chosen folder that does not exist is treated like a cancel.
    if (!rt::folderDialog("Select New Folder", chosen) || !rt::folderExists(chosen)) {
        // Nothing is selected now, so nothing may look selected.
        w_.setSelected(list_, 0);
        return;
    }
    LONGNEWPATH = rt::longPath(chosen);
    rt::setCurrentFolder(LONGNEWPATH);
    showFolder();
    fillList();
    takeSelectionFromHighlight();
}

void Explorer::setDefaultFolder() {
    // SongBookFileExplorer reads this value when it next starts.
    WriteRegistryValue("General", "SongBookPath", RegistryProgramPath, LONGNEWPATH);
}

}  // namespace

// Starts in the stored default folder, or in the current folder when none is stored or it no
// longer exists. The three globals are reset so that an earlier choice cannot carry over. On
// return, SongBookFileName holds the SongBook to open, or is empty.
void SongBookFileExplorer() {
    std::string folder = rt::clip(ReadRegistryValue("General", "SongBookPath", "", RegistryProgramPath));
    if (folder.empty() || !rt::folderExists(folder)) folder = rt::currentFolder();
    LONGNEWPATH = rt::longPath(folder);
    rt::setCurrentFolder(LONGNEWPATH);
    SelectedSongBookPath.clear();
    GLO::SHORTSONGBOOKNAME.clear();
    SongBookFileName.clear();
    Explorer().run();
}
