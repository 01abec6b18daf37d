/*
 * Gives each add-discs test a fresh temporary folder. SetUp writes the demo catalogue there, then
 * in one program run creates the SongBook files and adds the trio brand, its three discs and their
 * nine master tracks. Tests then use two kinds of helper. The static ones write records or read
 * them back outside the window's run; the driver ones start the window, read its lists by control
 * name, and pick, press or type as a user would. TearDown requires the run to have ended, then
 * empties TagQue and clears SkipCustomDiscIdQuery so that no test inherits another's tags or
 * switch.
 */
#pragma once
// The add-discs window on the demo installation in a temporary folder, with an empty SongBook
// pair beside it and a small extra brand of three discs ("Trio Test Series", TT0001 to
// TT0003). Data is set up and read back on program runs of their own, before and after the
// window's run.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "data/data_files.h"
#include "data/demo_catalogue.h"
#include "data/tagque.h"
#include "frontend/headless/driver.h"
#include "library/AddManufacturerDiscs.h"
#include "library/TagGlobals.h"
#include "runtime/error/error.h"
#include "runtime/thread/thread.h"
#include "runtime/window/window.h"
#include "support/data_fixture.h"
#include "support/songbook_builder.h"

namespace adddiscs_test {

inline const char* const kTitle = "Cantorelle V2 SongBook Maker PLUS- Add Mfr. Disc(s) to SongBook";
inline const char* const kCustomIdTitle = "Custom/Alternate Disc ID";
// The text the disc list puts in cell 0 of a tagged disc's row, as discRows and highlightedCell
// read it; an untagged row has an empty cell there.
inline const char* const kTagMark = "\u00BB";
inline const char* const kTrioBrand = "Trio Test Series";
// Used both for the trio's brand record and as MAKEID and track brand of its discs, so picking
// kTrioBrand in the window lists exactly TT0001 to TT0003.
constexpr int kTrioBrandId = 6;

using SongBookDisc = fixture::Disc;

class AddDiscsTest : public ::testing::Test {
protected:
    void SetUp() override {
        fixture::pointFileNamesAt(dir_.path(), "Book");
        ASSERT_EQ(WriteDemoCatalogue(dir_.path()), 0);
        rt::runProgram([] {
            SBK.create();
            SBD.create();
            BRA.open();
            fixture::addBrandRecord(kTrioBrandId, kTrioBrand);
            BRA.close();
            DIS.open();
            KAR.open();
            // Makes three discs with three tracks each: d = 2 gives id TT0002 with tracks Trio
            // Song 2-1 to 2-3. The TT000 prefix keeps ids at four digits only while d stays below
            // 10.
            for (int d = 1; d <= 3; ++d) {
                const std::string id = "TT000" + std::to_string(d);
                DIS.clearBuffer();
                DIS.MAKEID = kTrioBrandId;
                DIS.DISKID = id;
                DIS.UNQDISKID = id;
                DIS.add();
                for (int t = 1; t <= 3; ++t)
                    fixture::addMasterTrack(id, id, t, kTrioBrandId,
                                            "Trio Song " + std::to_string(d) + "-" + std::to_string(t), "The Trio");
            }
            DIS.close();
            KAR.close();
        });
        fixture::resetTagging();
    }
    // Expects the driver's run to be over, so a test that leaves a window open fails here and
    // prints its error and window list.
    void TearDown() override {
        EXPECT_TRUE(d_.end()) << d_.error() << d_.windows();
        TagQue.free();
        TagQue.clearBuffer();
        SkipCustomDiscIdQuery = 0;
    }

    // --- set-up ---
    static void addSongBookDisc(const std::string& disc, const std::string& custom) {
        // An empty returned text means the disc was added; any other text is the failure shown.
        ASSERT_EQ(fixture::addToSongBook({}, {{disc, custom}}), "");
    }
    // Adds one master track in a run of its own; the disc id need not match any disc record, which
    // lets a test make a track of no listed disc.
    static void addMasterTrack(const std::string& disc, int brand, unsigned track) {
        rt::runProgram([&] {
            KAR.open();
            fixture::addMasterTrack(disc, disc, track, brand, "Stray Track", "Nobody");
            ASSERT_EQ(rt::errorCode(), 0) << rt::error();
            KAR.close();
        });
    }
    static void tag(const std::string& disc, const std::string& custom) {
        // Writes a tag straight into TagQue, bypassing the window, with the manufacturer disc in
        // QUEUNQDISKID and the custom id in DISKID.
        TagQue.clearBuffer();
        TagQue.QUEUNQDISKID = disc;
        TagQue.DISKID = custom;
        TagQue.addInOrder({TagField::QUEUNQDISKID, TagField::DISKID});
    }

    // --- reading back ---
    static std::vector<SongBookDisc> songBookDiscs() {
        std::vector<SongBookDisc> out;
        fixture::forEachDisc([&] { out.push_back({SBD.UNQDISKID.str(), SBD.ALTDISKID.str()}); });
        return out;
    }
    // "disc-track title" of every listing, in disc and track order.
    static std::vector<std::string> listings() {
        std::vector<std::string> out;
        fixture::forEachListing(
            [&] { out.push_back(SBK.UNQDISKID.str() + "-" + std::to_string(SBK.DISKTRACKNO) + " " + SBK.TITLE.str()); });
        return out;
    }
    static std::vector<std::string> masterListings(const std::vector<std::string>& discs) {
        std::vector<std::string> out;
        const DemoCatalogue c = BuildDemoCatalogue();
        for (const auto& d : discs)
            for (const auto& t : c.tracks)
                if (t.discId == d) out.push_back(d + "-" + std::to_string(t.track) + " " + t.title);
        return out;
    }
    // TagQue as "mfr=custom" texts, in its order.
    static std::vector<std::string> tags() {
        std::vector<std::string> out;
        for (std::size_t i = 1; i <= TagQue.records(); ++i)
            out.push_back(TagQue.entry(i).QUEUNQDISKID.str() + "=" + TagQue.entry(i).DISKID.str());
        return out;
    }

    // --- the window ---
    void start() {
        ASSERT_TRUE(d_.start(AddManufacturerDiscs)) << d_.error();
        ASSERT_TRUE(d_.window(kTitle)) << d_.windows();
    }
    std::vector<std::vector<std::string>> rowsOf(const std::string& list) {
        // Refreshed first so the rows match the window's latest state; an absent window or list
        // name gives no rows.
        d_.refresh();
        std::vector<std::vector<std::string>> out;
        auto w = d_.window(kTitle);
        if (!w) return out;
        for (const auto& c : w->controls)
            if (c.name == list)
                for (const auto& r : c.rows) {
                    std::vector<std::string> cells;
                    for (const auto& cell : r.cells) cells.push_back(cell.text);
                    out.push_back(cells);
                }
        return out;
    }
    const rt::Control* controlOf(const std::string& name) {
        d_.refresh();
        // The pointer returned points into the state held by window_, which stays alive until the
        // next call replaces it.
        window_ = d_.window(kTitle);
        if (!window_) return nullptr;
        for (const auto& c : window_->controls)
            if (c.name == name) return &c;
        return nullptr;
    }
    // The texts of a column of a list.
    std::vector<std::string> column(const std::string& list, std::size_t n) {
        std::vector<std::string> out;
        // A row shorter than n + 1 cells gives an empty text instead of failing.
        for (const auto& r : rowsOf(list)) out.push_back(n < r.size() ? r[n] : std::string());
        return out;
    }
    std::string highlightedCell(const std::string& list, std::size_t n) {
        const rt::Control* c = controlOf(list);
        // selected is 1-based with 0 for none: selected 3 reads rows[2], while 0 or a value past
        // the last row gives an empty text.
        if (!c || c->selected < 1 || c->selected > static_cast<int>(c->rows.size())) return {};
        const auto& cells = c->rows[static_cast<std::size_t>(c->selected - 1)].cells;
        return n < cells.size() ? cells[n].text : std::string();
    }
    // Highlights the row whose cell n reads `text`, as a click does.
    void pick(const std::string& list, std::size_t n, const std::string& text) {
        const auto rows = rowsOf(list);
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (n < rows[i].size() && rows[i][n] == text) {
                ASSERT_TRUE(d_.in(kTitle).select(list, static_cast<int>(i + 1))) << d_.error();
                return;
            }
        FAIL() << text << " is not in " << list << "\n" << d_.windows();
    }
    void pickBrand(const std::string& name) { pick("?BrandList", 0, name); }
    // Column 1, because column 0 of the disc list holds the tag mark.
    void pickDisc(const std::string& disc) { pick("?DiscList", 1, disc); }
    // The disc ids of the disc list, with the tag mark before a tagged one.
    std::vector<std::string> discRows() {
        std::vector<std::string> out;
        // A tagged CV0101 reads as the mark followed by CV0101; an untagged disc reads as its bare
        // id.
        for (const auto& r : rowsOf("?DiscList")) out.push_back(r.at(0) + r.at(1));
        return out;
    }
    std::string message() {
        auto r = d_.request();
        // Only a message request gives text, as title, colon, text; no request or another kind
        // gives an empty string.
        return r && r->kind == rt::RequestKind::Message ? r->title + ": " + r->text : std::string();
    }
    // Answers the custom disc id dialog that is showing.
    void answerCustomId(const std::string& id) {
        ASSERT_TRUE(d_.window(kCustomIdTitle)) << d_.windows();
        ASSERT_TRUE(d_.in(kCustomIdTitle).type("Custom/Alternate Disc ID:", id)) << d_.error();
        ASSERT_TRUE(d_.in(kCustomIdTitle).press("OK")) << d_.error();
    }
    void tagDisc(const std::string& disc, const std::string& id) {
        // Needs the custom id dialog to open, so the disc must not be in the SongBook and
        // SkipCustomDiscIdQuery must be 0.
        pickDisc(disc);
        ASSERT_TRUE(d_.in(kTitle).press("&Tag")) << d_.error();
        answerCustomId(id);
    }

    fixture::ScopedConfigHome config_;
    fixture::TempFolder dir_;
    headless::Driver d_;
    std::shared_ptr<const rt::WindowState> window_;
};

}  // namespace adddiscs_test
