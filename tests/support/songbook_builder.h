#pragma once
// SongBooks written for a test, one call a pair:
//
//     fixture::writeSongBook(books / "Pop.2bk", {{"Atlas", "Éloïse Brun", "CV0105", 2}},
//                            {{"CV0105", "501"}});
//
// A listing or disc leaves out what the test does not care about: blank texts, no date, the
// disc record's brand 1 and type the disc id's first two letters.
#include <cstdint>
#include <string>
#include <vector>

#include "runtime/date/date.h"

namespace fixture {

struct Listing {
    std::string title = {}, artist = {}, disc = {};
    std::uint32_t track = 0;
    std::string genre = {}, duet = {}, omit = {};
    rt::DayNumber added = 0;
    std::string make = {};

    bool operator==(const Listing&) const = default;
};

struct Disc {
    std::string disc = {}, custom = {};
    std::int32_t brand = 1;
    std::string type = {};  // "": the disc id's first two letters

    bool operator==(const Disc&) const = default;
};

// The pair listingFile/discFile made anew with these records, each file in one transaction,
// on a program thread of its own; "" or what went wrong. SongBookFileName and SBDiscsFileName
// are as they were.
std::string writeSongBook(const std::string& listingFile, const std::string& discFile,
                          const std::vector<Listing>& listings, const std::vector<Disc>& discs);

// The same added to the pair SongBookFileName and SBDiscsFileName name (which must exist).
std::string addToSongBook(const std::vector<Listing>& listings, const std::vector<Disc>& discs = {});

// On the calling program thread, into the open SBK and SBD: "" or what went wrong.
std::string addListingsHere(const std::vector<Listing>& listings);
std::string addDiscsHere(const std::vector<Disc>& discs);

}  // namespace fixture
