/*
 * Turns SongBook listings into selection entries, then orders and thins them for printing.
 * SelectEntry applies the per-listing settings, rewrites the artist, and precomputes the
 * capitalised title and artist; when duplicates are removed it also adds a brand rank.
 * OrderEntries sorts on those keys, and RemoveDuplicateSongs relies on that order to find repeats
 * side by side. SongNumber and MakeText build the row texts later, from an entry and the settings.
 */
#include "printing/styles/SelectSongBookEntries.h"

#include <algorithm>

#include "runtime/text/text.h"

bool PassesFileFilter(const SongBookRecord& listing, const PrintSettings& s) {
    if (s.FilterReport == 1 && (listing.DATEADDED.day < s.StartDate || listing.DATEADDED.day > s.EndDate))
        return false;
    if (s.FilterDuets == 1 && listing.DUET != "X") return false;
    return true;
}

std::string TurnArtistName(const std::string& artist) {
    const std::size_t comma = artist.find(',');
    if (comma == std::string::npos) return artist;
    const std::string last = artist.substr(0, comma);
    const std::string first = artist.substr(comma + 1);
    // "THE " at the fourth character of the first-name part or later: a band, not a first name.
    const std::string up = rt::upper(rt::clip(first));
    // The search starts at index 3 of the capitalised first part. "Beatles, The" has no "THE "
    // with a blank after it, so it turns to "The Beatles", and MoveLeadingArticle then returns it
    // to "Beatles, The".
    if (up.find("THE ", 3) != std::string::npos) return artist;
    return rt::trim(first) + " " + rt::trim(last);
}

std::string MoveLeadingArticle(const std::string& artist) {
    // "THE " in any case: ASCII letters alone, as no other character is one of them in capitals.
    const std::size_t start = artist.find_first_not_of(' ');
    if (start == std::string::npos || artist.size() - start < 4) return artist;
    const char* the = artist.data() + start;
    // OR-ing 0x20 folds 'T' to 't', so any case passes, while the fourth character must be a real
    // blank; that keeps "Theodore" unchanged.
    if ((the[0] | 0x20) != 't' || (the[1] | 0x20) != 'h' || (the[2] | 0x20) != 'e' || the[3] != ' ') return artist;
    const std::string rest = rt::trim(std::string_view(artist).substr(start + 4));
    return rest.empty() ? artist : rest + ", The";
}

std::string TrackText(std::uint32_t track) {
    return track < 10 ? "0" + std::to_string(track) : std::to_string(track);
}

int BrandRank(const std::string& makeId, const std::string& prefCodes) {
    const std::string code = rt::pad(makeId, 2);
    const std::string prefs = rt::pad(prefCodes, 20);
    // The loop covers ten pairs at offsets 0, 2, ..., 18. With prefs "ABCD" and code "CD", offset
    // 2 matches and gives rank 2, while "BC", which straddles two pairs, is never compared.
    for (std::size_t p = 0; p + 2 <= 20; p += 2)
        if (rt::sub(prefs, p, 2) == code) return static_cast<int>(p / 2 + 1);
    return 11;
}

std::optional<SelectionEntry> SelectEntry(const SongBookRecord& listing, const PrintSettings& s) {
    if (listing.PRINT == "X" && s.ignoreomits == 0) return std::nullopt;
    if (s.FilterGenre == 1 && listing.GENRE.str() != rt::clip(s.PrintGenre.str())) return std::nullopt;
    std::string artist = listing.ARTIST.str();
    if (s.NameFormat == 1) artist = TurnArtistName(artist);
    artist = rt::clip(MoveLeadingArticle(artist));
    const std::string upperArtist = rt::upper(artist);
    if (s.RemoveVocals == 1 &&
        (upperArtist.find("W/VOC") != std::string::npos || upperArtist.find("W-VOC") != std::string::npos))
        return std::nullopt;
    SelectionEntry e;
    e.TITLE = listing.TITLE.str();
    e.UPPERTITLE = rt::upper(e.TITLE);
    e.ARTIST = artist;
    e.UPPERARTIST = upperArtist;
    e.track = listing.DISKTRACKNO;
    e.DISKTRACKNO = TrackText(listing.DISKTRACKNO);
    e.UNQDISKID = listing.UNQDISKID.str();
    e.GENRE = listing.GENRE.str();
    e.MAKEID = listing.MAKEID.str();
    if (s.CaseStyle == 2) {
        e.TITLE = e.UPPERTITLE;
        e.ARTIST = e.UPPERARTIST;
    }
    // Without duplicate removal MAKEPREF stays 0, so brand rank never affects the order. With it,
    // a song's most preferred brand sorts first and is the copy RemoveDuplicateSongs keeps.
    if (s.RemoveDuplicates == 1) e.MAKEPREF = static_cast<std::int16_t>(BrandRank(e.MAKEID, s.prefCodesPadded()));
    return e;
}

bool EntryBefore(const SelectionEntry& a, const SelectionEntry& b, bool titleOrder) {
    auto key = [titleOrder](const SelectionEntry& e) {
        return titleOrder ? std::tie(e.UPPERTITLE, e.UPPERARTIST, e.MAKEPREF)
                          : std::tie(e.UPPERARTIST, e.UPPERTITLE, e.MAKEPREF);
    };
    return key(a) < key(b);
}

void OrderEntries(std::vector<SelectionEntry>& entries, bool titleOrder) {
    // Equal keys keep their reading order, so among copies with the same rank the first one read
    // survives removal.
    std::stable_sort(entries.begin(), entries.end(),
                     [&](const SelectionEntry& a, const SelectionEntry& b) { return EntryBefore(a, b, titleOrder); });
}

bool SameSong(const SelectionEntry& a, const SelectionEntry& b) {
    return a.UPPERTITLE == b.UPPERTITLE && a.UPPERARTIST == b.UPPERARTIST;
}

void RemoveDuplicateSongs(std::vector<SelectionEntry>& entries) {
    std::vector<SelectionEntry> kept;
    kept.reserve(entries.size());
    for (SelectionEntry& e : entries) {
        // Only kept.back() is compared, so repeats are caught only when adjacent; the entries must
        // be ordered first.
        if (!kept.empty() && SameSong(kept.back(), e)) continue;
        kept.push_back(std::move(e));
    }
    entries = std::move(kept);
}

std::string SongNumber(const std::string& unqDiskId, const std::string& trackText, std::uint32_t track,
                       const std::string& altDiskId, bool trackAsNumber, const PrintSettings& s) {
    if (s.SHOWSONGNUM == 1) return {};
    if (unqDiskId == "*") return trackAsNumber ? std::to_string(track) : trackText;
    std::string number = rt::clip(altDiskId);
    // Alternate id "AB12" with track 7 gives "AB12-07"; with track 0 it gives "AB12" alone.
    if (track == 0) return number;
    number += '-';
    number += trackText;
    return number;
}

std::string MakeText(const SelectionEntry& e, const PrintSettings& s) {
    return s.ShowMake != 0 ? std::string() : rt::clip(e.MAKEID);
}
