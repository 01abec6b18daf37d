#pragma once
// The tracks a disc holds in a listing file (the SongBook, or an old one being converted).
#include <cstdint>
#include <limits>
#include <string>
#include <type_traits>

#include "runtime/error/error.h"
#include "runtime/text/text.h"

// The highest track of a disc in a listing file, 0 when the disc has none: the last listing
// at or before (disc, the largest track) in KUNQDISKID order, taken when its disc id is the
// disc's as the key compares them (letter case and trailing blanks aside). It reads through
// the file's record buffer. A read that fails other than by finding nothing leaves its error.
template <class Listings>
std::uint32_t HighestTrackOf(Listings& file, const std::string& disc) {
    file.clearBuffer();
    file.UNQDISKID = disc;
    file.DISKTRACKNO = std::numeric_limits<std::remove_cvref_t<decltype(file.DISKTRACKNO)>>::max();
    file.setAt(Listings::KUNQDISKID);
    file.previous();
    if (rt::errorCode() == rt::NoRecord) {
        // Nothing at or before it: the buffer still holds what was looked for.
        rt::clearError();
        return 0;
    }
    if (rt::errorCode() != rt::NoError || !rt::equalNoCase(file.UNQDISKID.str(), disc)) return 0;
    return file.DISKTRACKNO;
}
