/*
 * Lets a report go on only while a SongBook is open: both its listing and discs file names must be
 * set, and a given listing must be the one open. Otherwise the host is warned and false is
 * returned.
 */
#include "printing/ReportSupport.h"

#include "data/globals.h"
#include "runtime/text/text.h"
#include "runtime/window/window.h"

bool SongBookOpenForPrinting(const std::string& listings) {
    const std::string open = rt::clip(SongBookFileName.str());
    if (!open.empty() && !rt::clip(SBDiscsFileName.str()).empty() && (listings.empty() || open == listings))
        return true;
    rt::message("The SongBook has been closed.|Open it again to print from it.", "SongBook Closed",
                rt::Icon::Exclamation, rt::BtnOk);
    return false;
}
