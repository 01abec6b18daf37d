/*
 * Builds SongBook listing and disc file pairs for tests through the global SBK and SBD file
 * objects. writeSongBook points SongBookFileName and SBDiscsFileName at the given files, creates,
 * fills and closes them, then puts the names back; addToSongBook opens the pair as currently named
 * instead. Both do their work inside rt::runProgram, where openAndFill opens both files and fill
 * adds the records in transactions. Errors are read from rt::errorCode after each step and turned
 * into a returned message, with "" meaning success.
 */
#include "support/songbook_builder.h"

#include "data/globals.h"
#include "data/sbdiscs.h"
#include "data/songbook.h"
#include "runtime/error/error.h"
#include "runtime/thread/thread.h"

namespace fixture {

namespace {

// Puts the runtime's current error text after a description of the step that failed, so the
// message names both the step and its cause.
std::string failed(const std::string& what) { return what + ": " + rt::error(); }

// Adds the records to the open pair: one transaction a file.
std::string fill(const std::vector<Listing>& listings, const std::vector<Disc>& discs) {
    // Discs go in before listings, and each file's transaction is committed before the next
    // begins, so a failure among the listings leaves the discs already committed.
    if (!discs.empty()) {
        // A false return from rt::logout stops here, before any record is added.
        if (!rt::logout(1, {&SBD})) return failed("a transaction on the disc file");
        if (std::string e = addDiscsHere(discs); !e.empty()) {
            // Rolls back the records this transaction added, so a partial disc list is not
            // committed.
            rt::rollback();
            return e;
        }
        rt::commit();
        // The commit returns nothing, so its failure is only visible through the runtime's error
        // code.
        if (rt::errorCode() != rt::NoError) return failed("the disc records' commit");
    }
    if (!listings.empty()) {
        if (!rt::logout(1, {&SBK})) return failed("a transaction on the listing file");
        if (std::string e = addListingsHere(listings); !e.empty()) {
            rt::rollback();
            return e;
        }
        rt::commit();
        if (rt::errorCode() != rt::NoError) return failed("the listings' commit");
    }
    return {};
}

// With anew the two files are created before being opened; otherwise they must already exist, and
// a failed open is reported.
std::string openAndFill(bool anew, const std::vector<Listing>& listings, const std::vector<Disc>& discs) {
    std::string problem;
    rt::runProgram([&] {
        if (anew) {
            SBK.create();
            SBD.create();
        }
        SBK.open();
        // Only the first failure is kept: each later step runs only while problem is still empty,
        // so its message stays the one returned.
        if (rt::errorCode() != rt::NoError) problem = failed("opening " + SongBookFileName.str());
        SBD.open();
        if (problem.empty() && rt::errorCode() != rt::NoError) problem = failed("opening " + SBDiscsFileName.str());
        if (problem.empty()) problem = fill(listings, discs);
        // Both files are closed whatever happened, and the error state is cleared only after any
        // message has been captured in problem.
        SBK.close();
        SBD.close();
        rt::clearError();
    });
    return problem;
}

}  // namespace

// Each record starts from a cleared buffer so no field of the previous listing carries over. The
// loop stops at the first failed add, e.g. "adding CV0105-2 Atlas: ..."; the records added before
// it stay unless the caller rolls back, as fill does.
std::string addListingsHere(const std::vector<Listing>& listings) {
    for (const Listing& l : listings) {
        SBK.clearBuffer();
        SBK.TITLE = l.title;
        SBK.ARTIST = l.artist;
        SBK.UNQDISKID = l.disc;
        SBK.DISKTRACKNO = l.track;
        SBK.GENRE = l.genre;
        SBK.DUET = l.duet;
        SBK.PRINT = l.omit;
        SBK.DATEADDED = l.added;
        SBK.MAKEID = l.make;
        SBK.add();
        if (rt::errorCode() != rt::NoError) return failed("adding " + l.disc + "-" + std::to_string(l.track) + " " + l.title);
    }
    return {};
}

std::string addDiscsHere(const std::vector<Disc>& discs) {
    for (const Disc& d : discs) {
        SBD.clearBuffer();
        SBD.UNQDISKID = d.disc;
        SBD.ALTDISKID = d.custom;
        SBD.MAKEID = d.brand;
        // An empty type takes the disc id's first two characters, e.g. "CV0105" gives "CV"; an id
        // shorter than two characters is used whole.
        SBD.MAKETYPE = d.type.empty() ? d.disc.substr(0, 2) : d.type;
        SBD.add();
        if (rt::errorCode() != rt::NoError) return failed("adding the disc " + d.disc);
    }
    return {};
}

std::string writeSongBook(const std::string& listingFile, const std::string& discFile,
                          const std::vector<Listing>& listings, const std::vector<Disc>& discs) {
    // The global names are saved first and restored afterwards whether or not the fill succeeded,
    // so later code sees the pair it had before.
    const std::string oldListing = SongBookFileName.str(), oldDisc = SBDiscsFileName.str();
    SongBookFileName = listingFile;
    SBDiscsFileName = discFile;
    const std::string problem = openAndFill(true, listings, discs);
    SongBookFileName = oldListing;
    SBDiscsFileName = oldDisc;
    return problem;
}

std::string addToSongBook(const std::vector<Listing>& listings, const std::vector<Disc>& discs) {
    // The files are not created here, so they must exist under the current global names.
    return openAndFill(false, listings, discs);
}

}  // namespace fixture
