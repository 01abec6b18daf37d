#include "exchange/UpdateImportConflict.h"

#include <cstdlib>
#include <string>

#include "data/sbdiscs.h"
#include "data/songbook.h"
#include "exchange/ImportQueues.h"
#include "runtime/error/error.h"
#include "runtime/text/text.h"
#include "runtime/thread/thread.h"
#include "runtime/window/window.h"
#include "services/TaskWindow.h"
#include "services/ShowWarning.h"

namespace {

const char* const kTitle = "Cantorelle V2 SongBook Maker - Import Song Listings";
constexpr int kLockSeconds = 5;

// A track as typed: digits only, at most an unsigned 32-bit number.
bool readTrack(const std::string& typed, std::uint32_t& out) {
    if (rt::trim(typed).empty()) {
        out = 0;
        return true;
    }
    const std::optional<long long> v = rt::parseNumber(typed);
    if (!v || *v < 0 || *v > 0xFFFFFFFFll) return false;
    out = static_cast<std::uint32_t>(*v);
    return true;
}

// The row moves from ConflictQue to ImportQue in one step; false (warned) when it could not.
// Its claims go to ImportKeys, in the same transaction, once those held in memory have taken
// their share; otherwise they and the row are held in memory once the row has left
// ConflictQue.
bool moveToImportQue(const ImportRecord& row) {
    const bool claimsInFile = ImportQueClaims.inFile();
    if (claimsInFile && !ImportQueClaims.readyForNext()) {
        SaveFileError();
        ShowWarning(Warning::RecordInsert);
        return false;
    }
    if (!(claimsInFile ? rt::logout(kLockSeconds, {&BAD, &IMK}) : rt::logout(kLockSeconds, {&BAD}))) {
        SaveFileError();
        ShowWarning(Warning::TransactionFraming);
        return false;
    }
    auto failed = [](Warning w) {
        SaveFileError();
        rt::rollback();
        ShowWarning(w);
        return false;
    };
    if (claimsInFile && !ImportQueClaims.claim(row)) return failed(Warning::RecordInsert);
    BAD.del();
    if (rt::errorCode() != rt::NoError) return failed(Warning::DeleteOperation);
    rt::commit();
    if (rt::errorCode() != rt::NoError) {
        SaveFileError();
        ShowWarning(Warning::RecordInsert);
        return false;
    }
    if (!claimsInFile) ImportQueClaims.claim(row);  // in memory: it cannot fail
    ImportQue.hold(row);
    return true;
}

// Removes the current row of ConflictQue; false (warned) when it could not.
bool dropRow() {
    BAD.del();
    if (rt::errorCode() == rt::NoError) return true;
    SaveFileError();
    ShowWarning(Warning::DeleteOperation);
    return false;
}

// The form: the row's disc, track and custom id, what clashes, and the four commands.
class ConflictForm {
public:
    ConflictForm() : original_(BAD.record()), row_(original_) { build(); }
    void run();

private:
    void build();
    bool test(bool beep);
    bool takeFields();
    bool changed() const;
    bool moveToImport();
    bool keep();
    bool leave();
    void importRow();
    void skipRow();

    TaskWindow w_{kTitle, rt::WindowKind::Dialog, -1, -1, 250, 170, {&SBK, &SBD}, "UpdateImportConflict"};
    const ImportRecord original_;
    ImportRecord row_;
    int discEntry_ = 0, trackEntry_ = 0, customEntry_ = 0, problem_ = 0, advice_ = 0;
    int import_ = 0, ok_ = 0, skip_ = 0, cancel_ = 0;
};

void ConflictForm::build() {
    w_.text("?Listing", rt::clip(original_.TITLE.str() + "  -  " + original_.ARTIST.str()), 8, 6, 234, 10);
    w_.group("?DiscTrackGroup", "Mfg. Disc ID - Track", 6, 20, 238, 46);
    w_.prompt("?BAD:UNQDISKID:Prompt", "Mfg. Disc ID:", 14, 33, 60, 10);
    discEntry_ = w_.entry("?BAD:UNQDISKID", "@s15", 78, 32, 80, 12);
    w_.prompt("?BAD:DISKTRACKNO:Prompt", "Track:", 14, 49, 60, 10);
    trackEntry_ = w_.entry("?BAD:DISKTRACKNO", "@n10", 78, 48, 50, 12);
    w_.group("?CustomGroup", "Custom Disc ID", 6, 70, 238, 30);
    w_.prompt("?BAD:ALTDISKID:Prompt", "Custom Disc ID:", 14, 83, 60, 10);
    customEntry_ = w_.entry("?BAD:ALTDISKID", "@s15", 78, 82, 80, 12);
    problem_ = w_.text("?Problem", "", 8, 106, 234, 10);
    advice_ = w_.text("?Advice", "", 8, 118, 234, 10);
    w_.text("?Changed", "Record will be Changed", 8, 132, 234, 10);
    import_ = w_.button("?Import", "Import", 8, 150, 50, 14);
    ok_ = w_.button("?OK", "OK", 64, 150, 50, 14);
    skip_ = w_.button("?DoNotImport", "Do Not Import", 120, 150, 66, 14);
    cancel_ = w_.button("?Cancel", "Cancel", 192, 150, 50, 14);
    w_.edit(import_).isDefault = true;

    w_.setValue(discEntry_, row_.UNQDISKID.str());
    w_.setValue(trackEntry_, std::to_string(row_.DISKTRACKNO));
    w_.setValue(customEntry_, row_.ALTDISKID.str());
}

// Shows what clashes and enables the fields that can mend it; true when the row is free.
bool ConflictForm::test(bool beep) {
    const ImportClash clash = TestImportRow(row_);
    rt::clearError();
    w_.disable(discEntry_);
    w_.disable(trackEntry_);
    w_.disable(customEntry_);
    switch (clash) {
    case ImportClash::None:
        w_.setText(problem_, "");
        w_.setText(advice_, "");
        return true;
    case ImportClash::Track:
        w_.setText(problem_, "This Track Already Exists in the Open SongBook");
        w_.setText(advice_, "Recommend: Do Not Import Listing or Assign New Mfr. Disc ID.");
        w_.enable(discEntry_);
        w_.enable(trackEntry_);
        w_.select(discEntry_);
        break;
    case ImportClash::CustomId:
        w_.setText(problem_, "Custom Disc ID Already Exists");
        w_.setText(advice_, "Recommend: Renumber Disc");
        w_.enable(customEntry_);
        w_.select(customEntry_);
        break;
    case ImportClash::ReadError:
        ShowWarning(Warning::RecordRetrieval, "SongBook");
        return false;
    }
    if (beep) rt::beep(rt::BeepKind::Plain);
    return false;
}

// The typed values into the working copy; false (with a beep) when the track is no number.
bool ConflictForm::takeFields() {
    std::uint32_t track = 0;
    if (!readTrack(w_.value(trackEntry_), track)) {
        rt::beep(rt::BeepKind::Plain);
        w_.select(trackEntry_);
        return false;
    }
    row_.UNQDISKID = w_.value(discEntry_);
    row_.DISKTRACKNO = track;
    row_.ALTDISKID = w_.value(customEntry_);
    if (row_.UNQDISKID.blank() && row_.ALTDISKID.blank()) {
        rt::beep(rt::BeepKind::Plain);
        w_.select(discEntry_);
        return false;
    }
    return true;
}

bool ConflictForm::changed() const {
    return row_.UNQDISKID != original_.UNQDISKID || row_.DISKTRACKNO != original_.DISKTRACKNO ||
           row_.ALTDISKID != original_.ALTDISKID;
}

// A free row goes over to ImportQue.
bool ConflictForm::moveToImport() {
    if (!moveToImportQue(row_)) return false;
    w_.response = 1;
    return true;
}

// "OK": a free row is imported, a clashing one keeps the typed values.
bool ConflictForm::keep() {
    if (!takeFields()) return false;
    if (test(true)) return moveToImport();
    if (changed()) {
        BAD.record() = row_;
        BAD.put();
        if (rt::errorCode() != rt::NoError) {
            SaveFileError();
            ShowWarning(Warning::UpdateOperation);
            return false;
        }
        w_.response = 1;
    }
    return true;
}

// "Cancel" or the close box: typed changes are saved (as "OK"), dropped, or the form stays.
// True when the form may close.
bool ConflictForm::leave() {
    std::uint32_t track = 0;
    const bool differs = !readTrack(w_.value(trackEntry_), track) || track != original_.DISKTRACKNO ||
                         rt::clip(w_.value(discEntry_)) != original_.UNQDISKID.str() ||
                         rt::clip(w_.value(customEntry_)) != original_.ALTDISKID.str();
    if (!differs) return true;
    const int answer = ShowWarning(Warning::UpdateCancelled);
    if (answer == rt::BtnYes) return keep();
    return answer == rt::BtnNo;
}

// "Import": only a row that no longer clashes.
void ConflictForm::importRow() {
    if (!takeFields()) return;
    if (test(true) && moveToImport()) w_.close();
}

// "Do Not Import": the row leaves ConflictQue.
void ConflictForm::skipRow() {
    if (!dropRow()) return;
    w_.response = 1;
    w_.close();
}

void ConflictForm::run() {
    w_.onFirstDisplay([this] { test(false); });
    w_.open();
    while (w_.accept()) {
        if (w_.code() == rt::EvCloseWindow) {
            if (!leave()) w_.refuse();
            continue;
        }
        if (w_.code() != rt::EvAccepted) continue;
        if (w_.field() == import_) importRow();
        else if (w_.field() == ok_) {
            if (keep()) w_.close();
        } else if (w_.field() == skip_) skipRow();
        else if (w_.field() == cancel_) {
            if (leave()) w_.close();
        }
    }
}

}  // namespace

void UpdateImportConflict() {
    const int request = CallRequest;
    CallRequest = 0;
    CallResponse = 2;
    if (!BAD.hasCurrent()) return;
    if (request == 3) {
        if (ShowWarning(Warning::ConfirmDelete) == rt::BtnOk && dropRow()) CallResponse = 1;
        return;
    }
    ConflictForm().run();
}
