#include "printing/styles/ReadSongBookSelection.h"

#include <array>
#include <cstring>
#include <vector>

#include "data/sbdiscs.h"
#include "data/songbook.h"
#include "runtime/error/error.h"
#include "runtime/files/spill_sort.h"
#include "runtime/text/added_set.h"
#include "services/ReadEveryRecord.h"

namespace {

// The texts of an entry in the order of its bytes in the sort: the two it is ordered by first.
template <class E>
auto texts(E& e) {
    return std::array{&e.UPPERTITLE, &e.UPPERARTIST, &e.TITLE, &e.ARTIST, &e.DISKTRACKNO, &e.UNQDISKID, &e.GENRE, &e.MAKEID};
}

// An entry's bytes in the sort: its brand rank and track, then its texts, each after its
// length.
struct EntryCodec {
    static constexpr std::size_t kNumbers = sizeof(SelectionEntry::MAKEPREF) + sizeof(SelectionEntry::track);

    static void write(const SelectionEntry& e, std::string& out) {
        out.append(reinterpret_cast<const char*>(&e.MAKEPREF), sizeof e.MAKEPREF);
        out.append(reinterpret_cast<const char*>(&e.track), sizeof e.track);
        for (const std::string* t : texts(e)) {
            const auto n = static_cast<std::uint16_t>(std::min<std::size_t>(t->size(), 0xFFFF));
            out.append(reinterpret_cast<const char*>(&n), 2);
            out.append(t->data(), n);
        }
    }
    static bool read(std::string_view in, SelectionEntry& e) {
        if (in.size() < kNumbers) return false;
        std::memcpy(&e.MAKEPREF, in.data(), sizeof e.MAKEPREF);
        std::memcpy(&e.track, in.data() + sizeof e.MAKEPREF, sizeof e.track);
        in.remove_prefix(kNumbers);
        for (std::string* t : texts(e)) {
            std::string_view text;
            if (!take(in, text)) return false;
            t->assign(text);
        }
        return in.empty();
    }
    // The next text of `in` (moved past it); false when the bytes end early.
    static bool take(std::string_view& in, std::string_view& text) {
        std::uint16_t n = 0;
        if (in.size() < 2) return false;
        std::memcpy(&n, in.data(), 2);
        if (in.size() < 2u + n) return false;
        text = in.substr(2, n);
        in.remove_prefix(2u + n);
        return true;
    }
    // What an entry is ordered by, read from its bytes: the first text, the second and the
    // brand rank (as EntryBefore orders entries).
    struct Key {
        std::string_view first, second;
        std::int16_t rank = 0;
    };
    static Key key(std::string_view in, bool titleOrder) {
        Key k;
        if (in.size() < kNumbers) return k;
        std::memcpy(&k.rank, in.data(), sizeof k.rank);
        in.remove_prefix(kNumbers);
        std::string_view title, artist;
        if (take(in, title)) take(in, artist);
        k.first = titleOrder ? title : artist;
        k.second = titleOrder ? artist : title;
        return k;
    }
};

}  // namespace

struct SongBookSelection::Sort {
    Sort(bool titleOrder, std::size_t runBytes)
        : sorted(
              [titleOrder](std::string_view a, std::string_view b) {
                  const EntryCodec::Key x = EntryCodec::key(a, titleOrder), y = EntryCodec::key(b, titleOrder);
                  return std::tie(x.first, x.second, x.rank) < std::tie(y.first, y.second, y.rank);
              },
              runBytes, [titleOrder](std::string_view e) { return rt::textPrefix(EntryCodec::key(e, titleOrder).first); }) {}
    rt::SpillSort<SelectionEntry, EntryCodec> sorted;
};

SongBookSelection::SongBookSelection(const PrintSettings& s, std::size_t runBytes)
    : s_(s), sort_(std::make_unique<Sort>(s.titleOrder(), runBytes)) {}

SongBookSelection::~SongBookSelection() = default;

bool SongBookSelection::add(const SongBookRecord& listing) {
    if (!PassesFileFilter(listing, s_)) return true;
    auto entry = SelectEntry(listing, s_);
    return !entry || sort_->sorted.add(*entry);
}

bool SongBookSelection::finish() {
    if (!sort_->sorted.finish()) return false;
    if (s_.RemoveDuplicates != 1) {
        count_ = sort_->sorted.size();
        return true;
    }
    // The entries to print are those left once the duplicates are gone: counted through once.
    count_ = 0;
    SelectionEntry e, last;
    for (bool first = true; sort_->sorted.next(e); first = false) {
        if (!first && SameSong(last, e)) continue;
        ++count_;
        std::swap(last, e);
    }
    return sort_->sorted.rewind();
}

bool SongBookSelection::read() {
    // A failed read is the caller's to tell, once what was read is in order.
    RecordReader listings(SBK, RecordReader::Quiet);
    while (listings.next())
        if (!add(SBK.record())) break;
    finish();
    return !listings.failed();
}

bool SongBookSelection::next(SelectionEntry& e) {
    for (;;) {
        if (!sort_->sorted.next(e)) return false;
        if (s_.RemoveDuplicates == 1 && !first_ && SameSong(last_, e)) continue;
        first_ = false;
        if (s_.RemoveDuplicates == 1) {
            last_.UPPERTITLE = e.UPPERTITLE;
            last_.UPPERARTIST = e.UPPERARTIST;
        }
        return true;
    }
}

const std::string& SongBookSelection::error() const { return sort_->sorted.error(); }

namespace {

struct Disc {
    std::string id, alt;
};
struct DiscId {
    static std::string_view of(const Disc& d) { return d.id; }
};
// Disc ids and their custom ids: a print looks one up for every row it prints.
using DiscTable = rt::AddedSet<Disc, std::string_view, DiscId>;

}  // namespace

DiscLookup SongBookDiscLookup() {
    // The discs found so far, up to a bound (then forgotten and found again).
    constexpr std::size_t kRemembered = 65536;
    auto known = std::make_shared<DiscTable>();
    // The disc file is read through once, up to half the bound: a print of a whole SongBook
    // needs nearly every disc, and one pass costs less than a lookup of each. The discs it
    // did not reach are looked up as their rows print.
    {
        RecordReader discs(SBD, RecordReader::Quiet);
        while (known->size() < kRemembered / 2 && discs.next()) known->add({SBD.UNQDISKID.str(), SBD.ALTDISKID.str()});
        if (discs.failed()) known->clear();
        SBD.clearBuffer();
        rt::clearError();
    }
    return [known](const std::string& disc) {
        if (const Disc* found = known->find(disc)) return found->alt;
        SBD.clearBuffer();
        SBD.UNQDISKID = disc;
        SBD.get(SBDiscs::KUNQDISKID);
        std::string alt = rt::errorCode() == rt::NoError ? SBD.ALTDISKID.str() : std::string();
        if (rt::errorCode() != rt::NoError) SBD.clearBuffer();
        if (known->size() >= kRemembered) known->clear();
        known->add({disc, alt});
        return alt;
    };
}
