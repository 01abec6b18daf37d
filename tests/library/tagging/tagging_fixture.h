#pragma once
// A fixture installation for tagging and adding discs: the demo master database and an empty
// SongBook pair in a temporary folder, the file-name variables pointed at them, TagQue and the
// tagging switches reset. Data is set up and read back on a program thread of its own.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "data/data_files.h"
#include "data/demo_catalogue.h"
#include "data/tagque.h"
#include "frontend/headless/driver.h"
#include "library/TagGlobals.h"
#include "runtime/date/date.h"
#include "runtime/error/error.h"
#include "runtime/thread/thread.h"
#include "support/data_fixture.h"
#include "support/songbook_builder.h"

namespace tagging_test {

// A listing as the tests compare it.
using fixture::Listing;
using DiscRecord = fixture::Disc;

class TaggingTest : public ::testing::Test {
protected:
    void SetUp() override {
        fixture::pointFileNamesAt(dir_.path(), "Tagging");
        ASSERT_EQ(WriteDemoCatalogue(dir_.path()), 0);
        onThread([] {
            SBK.create();
            SBD.create();
        });
        fixture::resetTagging();
        rt::setToday(rt::date(3, 14, 2024));
    }
    void TearDown() override {
        TagQue.free();
        TagQue.clearBuffer();
        SkipCustomDiscIdQuery = 0;
        rt::setToday(0);
    }

    // Runs `f` as a program of its own and returns when it has ended.
    static void onThread(const std::function<void()>& f) { rt::runProgram(f); }

    // The demo master tracks of a disc.
    static std::vector<DemoCatalogue::Track> masterTracks(const std::string& disc) {
        static const DemoCatalogue catalogue = BuildDemoCatalogue();
        std::vector<DemoCatalogue::Track> out;
        for (const auto& t : catalogue.tracks)
            if (t.discId == disc) out.push_back(t);
        return out;
    }

    static void tag(const std::string& disc, const std::string& custom, const std::string& genre = {}) {
        TagQue.clearBuffer();
        TagQue.QUEUNQDISKID = disc;
        TagQue.DISKID = custom;
        TagQue.QUEGENRE = genre;
        TagQue.addInOrder({TagField::QUEUNQDISKID, TagField::DISKID});
    }

    static void addMasterTrack(const std::string& disc, unsigned track, const std::string& title, int brand = 9) {
        onThread([&] {
            KAR.open();
            fixture::addMasterTrack(disc, disc, track, brand, title, "Test Artist");
            ASSERT_EQ(rt::errorCode(), 0) << rt::error();
            KAR.close();
        });
    }

    static void addDisc(const std::string& disc, const std::string& custom) {
        ASSERT_EQ(fixture::addToSongBook({}, {{disc, custom}}), "");
    }

    static void addListing(const std::string& disc, unsigned track, const std::string& title,
                           const std::string& genre = {}) {
        ASSERT_EQ(fixture::addToSongBook({{.title = title, .disc = disc, .track = track, .genre = genre}}), "");
    }

    // Every listing, in disc and track order.
    static std::vector<Listing> listings() {
        std::vector<Listing> out;
        fixture::forEachListing([&] {
            out.push_back({.title = SBK.TITLE.str(),
                           .artist = SBK.ARTIST.str(),
                           .disc = SBK.UNQDISKID.str(),
                           .track = SBK.DISKTRACKNO,
                           .genre = SBK.GENRE.str(),
                           .added = SBK.DATEADDED.day,
                           .make = SBK.MAKEID.str()});
        });
        return out;
    }

    static std::vector<Listing> listingsOf(const std::string& disc) {
        std::vector<Listing> out;
        for (auto& l : listings())
            if (rt::equalNoCase(l.disc, disc)) out.push_back(l);
        return out;
    }

    // Every disc record, in file order.
    static std::vector<DiscRecord> discs() {
        std::vector<DiscRecord> out;
        onThread([&] {
            SBD.open();
            SBD.set();
            for (SBD.next(); rt::errorCode() == 0; SBD.next())
                out.push_back({.disc = SBD.UNQDISKID.str(), .custom = SBD.ALTDISKID.str(), .brand = SBD.MAKEID,
                               .type = SBD.MAKETYPE.str()});
            SBD.close();
        });
        return out;
    }

    const fixture::TempFolder& dir() const { return dir_; }

private:
    fixture::ScopedConfigHome config_;
    fixture::TempFolder dir_;
};

}  // namespace tagging_test
