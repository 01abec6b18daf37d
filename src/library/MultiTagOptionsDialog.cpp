/*
 * Shows a dialog for choosing how each tagged disc gets its custom disc ID, and leaves the answer
 * in the shared globals BATCHADDTYPE, BATCHPRE, BATCHSUF, BATCHSTARTINGNUMBER and BatchConfirmed.
 * Before it opens, these are reset and the start number is filled with the value
 * NextCustomDiscIdNumber proposes. Picking a radio button shows only the controls of that method.
 * OK stores the method, and for AutoNumber also the prefix, start and suffix, while Cancel leaves
 * BatchConfirmed at 0.
 */
#include "library/MultiTagOptionsDialog.h"

#include <string>
#include <vector>

#include "data/sbdiscs.h"
#include "library/DiscIdNumbers.h"
#include "library/TagGlobals.h"
#include "runtime/text/text.h"
#include "runtime/window/window.h"
#include "services/OpenDataFile.h"
#include "services/ShowWarning.h"
#include "services/TaskWindow.h"

namespace {

// A start number as typed: a number of no more than 15 digits (blanks around it allowed).
bool readStartNumber(const std::string& typed, std::int64_t& out) {
    const std::optional<long long> v = rt::parseNumber(typed);
    // The bound is the largest 15-digit number, so 1,000,000,000,000,000 is refused, and so is
    // anything below zero.
    if (!v || *v < 0 || *v > 999'999'999'999'999) return false;
    out = *v;
    return true;
}

}  // namespace

void MultiTagOptionsDialog() {
    // With the query skipped, no dialog opens: method 3 (the Mfr. Disc ID for all discs) is taken
    // as confirmed.
    if (SkipCustomDiscIdQuery == 1) {
        BATCHADDTYPE = 3;
        BatchConfirmed = 1;
        return;
    }

    DataFileUse discs(SBD);
    BATCHADDTYPE = 0;
    BATCHPRE.clear();
    BATCHSUF.clear();
    std::int64_t start = 1;
    // A failed lookup is only warned about, and the dialog still opens with whatever start then
    // holds (1 unless the lookup set it).
    if (!NextCustomDiscIdNumber(start)) ShowWarning(Warning::RecordRetrieval, "SBDiscs");
    BATCHSTARTINGNUMBER = start;
    // BatchConfirmed stays 0 unless OK succeeds, so closing the window any other way counts as a
    // cancel.
    BatchConfirmed = 0;

    TaskWindow w("MultiTag Options", rt::WindowKind::Dialog, -1, -1, 264, 152);
    const int method = w.option("?BATCHADDTYPE", "How Do You Wish to Custom ID Each Tagged Disc?", 8, 6, 248, 46);
    const char* radios[] = {"AutoNumber All Discs", "Number Each Disc One-at-a-Time",
                            "Use Mfr. Disc ID for ALL Discs"};
    for (int i = 0; i < 3; ++i)
        w.radio(method, "?BATCHADDTYPE:Radio" + std::to_string(i + 1), radios[i], 16, 18 + 10 * i, 200, 10);

    // The controls of AutoNumber: prefix, start number and suffix side by side, the two marks
    // under prefix and suffix, and the explanation.
    std::vector<int> autoNumber;
    autoNumber.push_back(w.prompt("?BATCHSTARTINGNUMBER:Prompt", "Enter Starting Custom Disc ID:", 8, 62, 104, 10));
    const int startEntry = w.entry("?BATCHSTARTINGNUMBER", "@n_15", 142, 61, 60, 12);
    w.setValue(startEntry, std::to_string(start));
    autoNumber.push_back(startEntry);
    const int preEntry = w.entry("?BATCHPRE", "@s3", 118, 61, 22, 12);
    autoNumber.push_back(preEntry);
    const int sufEntry = w.entry("?BATCHSUF", "@s3", 204, 61, 22, 12);
    autoNumber.push_back(sufEntry);
    autoNumber.push_back(w.add(rt::ControlKind::Line, "?Line1", "", 129, 82, 0, 8));
    autoNumber.push_back(w.add(rt::ControlKind::Line, "?Line2", "", 215, 82, 0, 8));
    autoNumber.push_back(w.text("?Mark1", "^", 127, 75, 6, 8));
    autoNumber.push_back(w.text("?Mark2", "^", 213, 75, 6, 8));
    autoNumber.push_back(w.text("?PrefixHint", "You may provide an optional Prefix (ie:CB101-1) or an ", 8, 92, 248, 10));
    autoNumber.push_back(w.text("?SuffixHint", "optional Suffix (101CB-1) to be appended to each Custom ID.", 8, 101, 248, 10));
    autoNumber.push_back(w.text("?IncrementHint",
                                "Custom ID's will Automatically be Incremented Starting from the Custom ID You Provide Here.",
                                8, 111, 248, 19));  // two lines: it shows whole
    const int oneAtATime = w.text("?OneAtATimeHint", "You will be prompted for a Custom ID for each disc to be tagged.",
                                  8, 66, 248, 10);
    const int mfrIds = w.text("?MfrIdHint", "The Mfr. ID will be used for the Custom ID of All Discs.", 8, 66, 248, 10);

    const int ok = w.button("?OK", " OK", 154, 132, 48, 14);
    const int cancel = w.button("?Cancel", "Cancel", 208, 132, 48, 14);
    w.edit(ok).isDefault = true;

    int chosen = 0;
    // Each method's group is visible only while that method is chosen, so show(0) hides all three
    // groups until a radio is picked.
    auto show = [&](int m) {
        for (int id : autoNumber) w.hide(id, m != 1);
        w.hide(oneAtATime, m != 2);
        w.hide(mfrIds, m != 3);
    };
    show(0);

    w.open();
    while (w.accept()) {
        if (w.code() != rt::EvAccepted) continue;
        if (w.field() == method) {
            const std::string v = rt::trim(w.value(method));
            // Any value other than "1" to "3" maps to 0, which hides every group and makes OK ask
            // for a method.
            chosen = v == "1" ? 1 : v == "2" ? 2 : v == "3" ? 3 : 0;
            show(chosen);
        } else if (w.field() == ok) {
            if (chosen == 0) {
                rt::message("Please select the method you wish to use for Custom Disc Numbering...");
                continue;
            }
            std::int64_t typed = 0;
            // The start number is checked only for AutoNumber. A bad one beeps and reselects the
            // entry, and the dialog stays open.
            if (chosen == 1 && !readStartNumber(w.value(startEntry), typed)) {
                rt::beep(rt::BeepKind::Plain);
                w.select(startEntry);
                continue;
            }
            BATCHADDTYPE = static_cast<std::uint8_t>(chosen);
            // Only AutoNumber stores what was typed; the other methods keep the cleared prefix and
            // suffix and the looked-up start.
            if (chosen == 1) {
                BATCHSTARTINGNUMBER = typed;
                BATCHPRE = w.value(preEntry);
                BATCHSUF = w.value(sufEntry);
            }
            BatchConfirmed = 1;
            w.response = 1;
            w.close();
        } else if (w.field() == cancel) {
            BatchConfirmed = 0;
            w.close();
        }
    }
}
