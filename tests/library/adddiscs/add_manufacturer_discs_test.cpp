// The add-discs window driven as a host uses it: picking brands and discs, tagging one disc,
// a whole brand or through the locator, the tag list, and sending the tags into the SongBook.
#include <algorithm>

#include "runtime/files/ini.h"

#include "add_discs_fixture.h"

namespace adddiscs_test {
namespace {

// The twelve discs of the brand listed first, in list order, which the window shows before any
// pick.
const std::vector<std::string> kCantovoxDiscs = {"CV0101", "CV0102", "CV0103", "CV0104", "CV0105", "CV0106",
                                                 "CV0107", "CV0108", "CV0109", "CV0110", "CV0111", "CV0112"};

// Tracks of demo discs as "DISC-TRACK Title", in track order (10 after 9): written out here,
// not taken from the catalogue that writes the master files in this very order.
const std::vector<std::string> kCV0101 = {
    "CV0101-1 Lanterns Over Calder Bay", "CV0101-2 Shake the Chandelier",    "CV0101-3 Whistle Down the Valley",
    "CV0101-4 Paper Lantern Parade",     "CV0101-5 Rooftop Semaphore",       "CV0101-6 Blue Porcelain Heart",
    "CV0101-7 Ruby in the Rearview",     "CV0101-8 The Last Tram to Ostend", "CV0101-9 Dust on My Boots Again",
    "CV0101-10 Velvet Static",           "CV0101-11 Disco in the Library",   "CV0101-12 Canción del Viento Sur"};
const std::vector<std::string> kCV0102 = {
    "CV0102-1 Harvest Moon Two-Step",  "CV0102-2 Lanterns Over Calder Bay", "CV0102-3 Tin Roof Serenade",
    "CV0102-4 Moonlit Laundromat",     "CV0102-5 Canción del Viento Sur",   "CV0102-6 Ember and Ivory",
    "CV0102-7 Mirrorball Monday",      "CV0102-8 Jump the Velvet Rope",     "CV0102-9 Fiddle in the Kitchen",
    "CV0102-10 Everybody Knows the Bassline"};
const std::vector<std::string> kCV0104 = {
    "CV0104-1 Rooftop Semaphore",    "CV0104-2 Blue Porcelain Heart",    "CV0104-3 Un Café Pour Deux",
    "CV0104-4 Quiet Like a Lighthouse", "CV0104-5 Harvest Moon Two-Step", "CV0104-6 Canción del Viento Sur",
    "CV0104-7 Crimson Accordion",    "CV0104-8 Gravel Road Gospel",      "CV0104-9 Cinnamon Rain"};
const std::vector<std::string> kSL3001 = {
    "SL3001-1 Lanterns Over Calder Bay", "SL3001-2 Dancing on the Ferry Deck", "SL3001-3 Neon Orchard",
    "SL3001-4 Anchor and Feather",       "SL3001-5 Ocean in a Teacup",         "SL3001-6 Midwinter Postcards",
    "SL3001-7 Brass Buttons",            "SL3001-8 Silver Bicycle Bell",       "SL3001-9 Velours et Vinyle",
    "SL3001-10 Quiet Like a Lighthouse", "SL3001-11 Confetti Alarm Clock",     "SL3001-12 Dust on My Boots Again"};

TEST_F(AddDiscsTest, OpensWithAnEmptyTagListAndTheListsLinkedFromLeftToRight) {
    // A tag made before the window starts; the zero count checked next shows that opening the
    // window empties TagQue.
    tag("SL3001", "left over");
    start();
    EXPECT_EQ(TagQue.records(), 0u);
    // Brands are expected in name order, the trio brand among them.
    EXPECT_EQ(column("?BrandList", 0),
              (std::vector<std::string>{"Cantovox Classics", "Mixtone Country Gold", "Mixtone Party Hits",
                                        "Starlane Karaoke", kTrioBrand, "Velvet Echo Duets"}));
    // With no pick made, the first brand's discs are already listed.
    EXPECT_EQ(column("?DiscList", 1), kCantovoxDiscs);
    const rt::Control* show = controlOf("?ShowTags");
    ASSERT_NE(show, nullptr);
    EXPECT_EQ(show->text, "Show All");
    EXPECT_EQ(show->tooltip, "Show All");
    // At opening the track list offers Change but hides Insert and Delete.
    EXPECT_FALSE(controlOf("?Change")->hidden);
    EXPECT_TRUE(controlOf("?Insert")->hidden);
    EXPECT_TRUE(controlOf("?Delete")->hidden);

    // The first disc's tracks, then another disc's, then another brand's first disc's.
    auto expectTracksOf = [&](const std::string& disc, const std::vector<std::string>& tracks) {
        std::vector<std::string> shown;
        // Each row holds track number then title; they are joined back into DISC-TRACK Title to
        // compare with the written-out lists.
        for (const auto& r : rowsOf("?TrackList")) shown.push_back(disc + "-" + r.at(0) + " " + r.at(1));
        EXPECT_EQ(shown, tracks) << disc;
    };
    expectTracksOf("CV0101", kCV0101);
    pickDisc("CV0104");
    expectTracksOf("CV0104", kCV0104);
    // Picking a brand moves the disc highlight to its first disc, SL3001, and the track list
    // follows it.
    pickBrand("Starlane Karaoke");
    EXPECT_EQ(column("?DiscList", 1),
              (std::vector<std::string>{"SL3001", "SL3002", "SL3003", "SL3004", "SL3005", "SL3006", "SL3007", "SL3008"}));
    EXPECT_EQ(highlightedCell("?DiscList", 1), "SL3001");
    expectTracksOf("SL3001", kSL3001);
}

TEST_F(AddDiscsTest, TwoTaggedDiscsLandInTheSongBookWithTheirCustomIds) {
    start();
    tagDisc("CV0101", "101");
    tagDisc("CV0102", "102");
    EXPECT_EQ(tags(), (std::vector<std::string>{"CV0101=101", "CV0102=102"}));
    EXPECT_EQ(rowsOf("?TagList"), (std::vector<std::vector<std::string>>{{"CV0101", "101"}, {"CV0102", "102"}}));
    EXPECT_EQ(discRows()[0], std::string(kTagMark) + "CV0101");
    EXPECT_EQ(discRows()[1], std::string(kTagMark) + "CV0102");
    EXPECT_EQ(discRows()[2], "CV0103");

    // Sending the tags opens a progress window that stays until Done is pressed.
    ASSERT_TRUE(d_.in(kTitle).press("Add Tagged Disc(s) to SongBook")) << d_.error();
    const char* progress = "Adding Selected Disc Tracks to Open SongBook";
    ASSERT_TRUE(d_.window(progress)) << d_.windows();
    ASSERT_TRUE(d_.in(progress).press("&Done")) << d_.error() << d_.windows();

    // The window stays for more tagging; its marks go at its next refresh.
    ASSERT_TRUE(d_.activate(kTitle)) << d_.error() << d_.windows();
    // The sent tags are gone from TagQue as soon as the add-discs window is active again.
    EXPECT_EQ(TagQue.records(), 0u);
    // Twelve empty mark cells: every disc of the first brand has lost its mark.
    EXPECT_EQ(column("?DiscList", 0), std::vector<std::string>(12, ""));
    EXPECT_TRUE(rowsOf("?TagList").empty());
    // ... and the discs now in the SongBook are refused.
    pickDisc("CV0102");
    ASSERT_TRUE(d_.in(kTitle).press("&Tag"));
    EXPECT_EQ(message(),
              "Disc Already Added!: This disc has already been added to this SongBook.\n\nCustom Disc ID: 102\n\n"
              "To preserve data integrity duplicate disc entries are not allowed.");
    // The run ends before the files are read back.
    ASSERT_TRUE(d_.end());

    std::vector<std::string> both = kCV0101;
    both.insert(both.end(), kCV0102.begin(), kCV0102.end());
    // CV0101's twelve listings, then CV0102's ten, each in track order.
    EXPECT_EQ(listings(), both);
    const auto discs = songBookDiscs();
    ASSERT_EQ(discs.size(), 2u);
    EXPECT_EQ(discs[0].disc + "=" + discs[0].custom, "CV0101=101");
    EXPECT_EQ(discs[1].disc + "=" + discs[1].custom, "CV0102=102");
}

TEST_F(AddDiscsTest, ADiscOfTheSongBookIsRefusedWithItsCustomId) {
    // CV0103 is put in the SongBook with custom id 77 before the window starts.
    addSongBookDisc("CV0103", "77");
    start();
    pickDisc("CV0103");
    // Beeps are cleared so the one checked below comes from the refusal.
    d_.clearBeeps();
    ASSERT_TRUE(d_.in(kTitle).press("&Tag"));
    EXPECT_EQ(message(),
              "Disc Already Added!: This disc has already been added to this SongBook.\n\nCustom Disc ID: 77\n\n"
              "To preserve data integrity duplicate disc entries are not allowed.");
    EXPECT_FALSE(d_.beeps().empty());
    EXPECT_EQ(d_.request()->icon, rt::Icon::Hand);
    ASSERT_TRUE(d_.answer("OK"));
    // The refusal comes in place of the custom id dialog, and the highlight stays on the refused
    // disc.
    EXPECT_FALSE(d_.window(kCustomIdTitle));
    EXPECT_EQ(TagQue.records(), 0u);
    EXPECT_EQ(highlightedCell("?DiscList", 1), "CV0103");
}

TEST_F(AddDiscsTest, TagPressedTwiceRemovesTheTagWithoutAQuestion) {
    start();
    tagDisc("CV0105", "CB5");
    EXPECT_EQ(tags(), (std::vector<std::string>{"CV0105=CB5"}));
    EXPECT_EQ(highlightedCell("?DiscList", 0), kTagMark);
    // A second press on the highlighted, tagged disc removes the tag at once: no message, no
    // dialog, and the mark cell empties.
    ASSERT_TRUE(d_.in(kTitle).press("&Tag"));
    EXPECT_EQ(d_.request(), nullptr) << d_.windows();
    EXPECT_FALSE(d_.window(kCustomIdTitle));
    EXPECT_TRUE(tags().empty());
    EXPECT_EQ(highlightedCell("?DiscList", 0), "");
    EXPECT_EQ(highlightedCell("?DiscList", 1), "CV0105");
}

TEST_F(AddDiscsTest, ACancelledCustomIdLeavesTheDiscUntagged) {
    start();
    pickDisc("CV0106");
    ASSERT_TRUE(d_.in(kTitle).press("&Tag"));
    ASSERT_TRUE(d_.in(kCustomIdTitle).press("Cancel"));
    EXPECT_TRUE(tags().empty());
    EXPECT_EQ(highlightedCell("?DiscList", 0), "");
}

TEST_F(AddDiscsTest, DoubleClickTogglesTheTag) {
    // With the query skipped, one double click tags with the manufacturer id as custom id and the
    // next one untags.
    SkipCustomDiscIdQuery = 1;
    start();
    pickDisc("CV0102");
    ASSERT_TRUE(d_.in(kTitle).key("?DiscList", "DoubleClick")) << d_.error();
    EXPECT_EQ(tags(), (std::vector<std::string>{"CV0102=CV0102"}));
    ASSERT_TRUE(d_.in(kTitle).key("?DiscList", "DoubleClick"));
    EXPECT_TRUE(tags().empty());
}

TEST_F(AddDiscsTest, TheSkipSwitchTagsWithTheManufacturerIdAtOnceAndTheMenuTogglesIt) {
    start();
    // The menu item flips SkipCustomDiscIdQuery from 0 to 1 here and back to 0 at the end.
    ASSERT_TRUE(d_.in(kTitle).menu({"Options", "Disable Custom Disc ID Query"})) << d_.error();
    EXPECT_EQ(SkipCustomDiscIdQuery, 1);
    pickDisc("CV0107");
    ASSERT_TRUE(d_.in(kTitle).press("&Tag"));
    EXPECT_FALSE(d_.window(kCustomIdTitle));
    EXPECT_EQ(tags(), (std::vector<std::string>{"CV0107=CV0107"}));

    // Tag all then tags every other disc of the brand the same way, without a dialog.
    ASSERT_TRUE(d_.in(kTitle).press("tag &All"));
    EXPECT_FALSE(d_.window("MultiTag Options"));
    // CV0107 was tagged first yet appears once and seventh, so Tag all leaves an existing tag
    // alone and the tags are kept in disc order.
    std::vector<std::string> expected;
    for (const auto& d : kCantovoxDiscs) expected.push_back(d + "=" + d);
    EXPECT_EQ(tags(), expected);

    ASSERT_TRUE(d_.in(kTitle).menu({"Options", "Disable Custom Disc ID Query"}));
    EXPECT_EQ(SkipCustomDiscIdQuery, 0);
}

TEST_F(AddDiscsTest, TheSkipSwitchRefusesAManufacturerIdThatAnotherDiscCarriesAsCustomId) {
    // MX2201 holds CV0108 as its custom id, so tagging CV0108 under the skip switch, which would
    // give it custom id CV0108, is refused.
    addSongBookDisc("MX2201", "CV0108");
    SkipCustomDiscIdQuery = 1;
    start();
    pickDisc("CV0108");
    ASSERT_TRUE(d_.in(kTitle).press("&Tag"));
    // The refusal has a title of its own, not Disc Already Added.
    EXPECT_EQ(d_.request() ? d_.request()->title : "", "Custom Disc ID Already Used!");
    ASSERT_TRUE(d_.answer("OK"));
    EXPECT_TRUE(tags().empty());
}

// Tag all with AutoNumber (start 101, prefix CB, suffix X) over the three discs of the trio.
TEST_F(AddDiscsTest, TagAllWithAutoNumber) {
    // Numbers run in disc order, and a number is passed over when its prefixed and suffixed id is
    // in use. In the second case TT0001 gets CB101X; 102 is in the SongBook and 103 is in the
    // tags, so TT0002 gets CB104X and TT0003 gets CB105X. In the first case TT0002's refusal still
    // uses up 102.
    struct Case {
        const char* what;
        std::vector<SongBookDisc> songBook;
        std::vector<std::pair<std::string, std::string>> otherTags;
        std::vector<std::string> refused;  // "Disc Already Added!" for these, in order
        std::vector<std::string> expected;
    } cases[] = {
        {"the second disc is in the SongBook: its number stays used",
         {{"TT0002", "55"}}, {}, {"55"}, {"TT0001=CB101X", "TT0003=CB103X"}},
        {"ids in use are passed over",
         {{"SL3001", "CB102X"}}, {{"MX2201", "CB103X"}}, {},
         {"MX2201=CB103X", "TT0001=CB101X", "TT0002=CB104X", "TT0003=CB105X"}},
        {"the SongBook's key ignores case, so does the check",
         {{"SL3001", "cb101x"}}, {}, {}, {"TT0001=CB102X", "TT0002=CB103X", "TT0003=CB104X"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // SBD is created afresh in each case before that case's SongBook discs are added.
        rt::runProgram([] { SBD.create(); });
        for (const auto& d : c.songBook) addSongBookDisc(d.disc, d.custom);
        start();
        // Tags of other brands go in after the window opens, since opening empties TagQue.
        for (const auto& [disc, id] : c.otherTags) tag(disc, id);
        pickBrand(kTrioBrand);
        ASSERT_TRUE(d_.in(kTitle).press("tag &All"));
        ASSERT_TRUE(d_.window("MultiTag Options")) << d_.windows();
        auto dialog = d_.in("MultiTag Options");
        ASSERT_TRUE(dialog.choose("?BATCHADDTYPE", "AutoNumber All Discs")) << d_.error();
        ASSERT_TRUE(dialog.type("?BATCHSTARTINGNUMBER", "101")) << d_.error();
        ASSERT_TRUE(dialog.type("?BATCHPRE", "CB"));
        ASSERT_TRUE(dialog.type("?BATCHSUF", "X"));
        ASSERT_TRUE(dialog.press(" OK"));
        for (const auto& custom : c.refused) {
            auto r = d_.request();
            ASSERT_NE(r, nullptr) << d_.windows();
            EXPECT_EQ(r->title, "Disc Already Added!");
            EXPECT_NE(r->text.find("Custom Disc ID: " + custom), std::string::npos) << r->text;
            ASSERT_TRUE(d_.answer("OK"));
        }
        EXPECT_EQ(d_.request(), nullptr) << d_.windows();
        EXPECT_EQ(tags(), c.expected);
        EXPECT_FALSE(controlOf("?DiscList") == nullptr);
        // After the batch the window must not be left showing the wait cursor.
        EXPECT_FALSE(window_->waitCursor);
        // Each case ends its run and frees TagQue so the next case opens the window with no tags
        // of its own.
        ASSERT_TRUE(d_.end());
        TagQue.free();
    }
}

TEST_F(AddDiscsTest, TagAllSkipsTaggedDiscsWithoutUsingTheirNumbers) {
    start();
    pickBrand(kTrioBrand);
    auto tagAll = [&](const std::string& startNumber) {
        ASSERT_TRUE(d_.in(kTitle).press("tag &All"));
        auto dialog = d_.in("MultiTag Options");
        ASSERT_TRUE(dialog.choose("?BATCHADDTYPE", "AutoNumber All Discs")) << d_.error();
        ASSERT_TRUE(dialog.type("?BATCHSTARTINGNUMBER", startNumber));
        ASSERT_TRUE(dialog.press(" OK"));
    };
    // Start 101 numbers all three discs. Start 200 then finds no untagged disc and changes
    // nothing. After TT0002 is untagged, start 300 goes to TT0002 alone, so tagged discs neither
    // get a new id nor use up numbers.
    tagAll("101");
    const std::vector<std::string> all = {"TT0001=101", "TT0002=102", "TT0003=103"};
    EXPECT_EQ(tags(), all);
    tagAll("200");
    EXPECT_EQ(tags(), all);

    pickDisc("TT0002");
    ASSERT_TRUE(d_.in(kTitle).press("&Tag"));  // untags
    tagAll("300");
    EXPECT_EQ(tags(), (std::vector<std::string>{"TT0001=101", "TT0002=300", "TT0003=103"}));
}

TEST_F(AddDiscsTest, TagAllOneAtATimeAsksEachDisc) {
    start();
    pickBrand(kTrioBrand);
    ASSERT_TRUE(d_.in(kTitle).press("tag &All"));
    auto dialog = d_.in("MultiTag Options");
    ASSERT_TRUE(dialog.choose("?BATCHADDTYPE", "Number Each Disc One-at-a-Time"));
    ASSERT_TRUE(dialog.press(" OK"));
    // The custom id dialog opens for each disc in turn; cancelling TT0002's leaves only that disc
    // untagged, and the run goes on to TT0003.
    answerCustomId("A1");
    ASSERT_TRUE(d_.in(kCustomIdTitle).press("Cancel"));
    answerCustomId("A3");
    EXPECT_EQ(tags(), (std::vector<std::string>{"TT0001=A1", "TT0003=A3"}));
    EXPECT_EQ(discRows(), (std::vector<std::string>{std::string(kTagMark) + "TT0001", "TT0002",
                                                    std::string(kTagMark) + "TT0003"}));
}

TEST_F(AddDiscsTest, UntagAllAndRemoveSelected) {
    SkipCustomDiscIdQuery = 1;
    start();
    pickDisc("CV0103");
    ASSERT_TRUE(d_.in(kTitle).press("&Tag"));
    pickBrand(kTrioBrand);
    ASSERT_TRUE(d_.in(kTitle).press("tag &All"));
    EXPECT_EQ(tags(), (std::vector<std::string>{"CV0103=CV0103", "TT0001=TT0001", "TT0002=TT0002", "TT0003=TT0003"}));

    // Remove Selected takes the highlighted row of the tag list; the disc's mark goes.
    ASSERT_TRUE(d_.in(kTitle).select("?TagList", 3));
    ASSERT_TRUE(d_.in(kTitle).press("Remove Selected"));
    EXPECT_EQ(tags(), (std::vector<std::string>{"CV0103=CV0103", "TT0001=TT0001", "TT0003=TT0003"}));
    EXPECT_EQ(discRows(), (std::vector<std::string>{std::string(kTagMark) + "TT0001", "TT0002",
                                                    std::string(kTagMark) + "TT0003"}));

    // Untag all works on the selected brand only.
    ASSERT_TRUE(d_.in(kTitle).press("&Untag all"));
    EXPECT_EQ(tags(), (std::vector<std::string>{"CV0103=CV0103"}));
    EXPECT_EQ(discRows(), (std::vector<std::string>{"TT0001", "TT0002", "TT0003"}));
}

TEST_F(AddDiscsTest, TheShowModeFiltersTheDiscList) {
    SkipCustomDiscIdQuery = 1;
    start();
    for (const char* d : {"CV0102", "CV0104"}) {
        pickDisc(d);
        ASSERT_TRUE(d_.in(kTitle).press("&Tag"));
    }
    std::vector<std::string> untagged;
    for (const auto& d : kCantovoxDiscs)
        if (d != "CV0102" && d != "CV0104") untagged.push_back(d);
    struct Step {
        const char* text;
        std::vector<std::string> discs;
    } steps[] = {
        {"Showing Tagged", {"CV0102", "CV0104"}},
        {"Showing UnTagged", untagged},
        {"Show All", kCantovoxDiscs},
    };
    for (const Step& s : steps) {
        // Each press moves the mode one step, from Show All to Showing Tagged to Showing UnTagged
        // and back, with text and tooltip naming the new mode.
        ASSERT_TRUE(d_.in(kTitle).press("?ShowTags"));
        EXPECT_EQ(controlOf("?ShowTags")->text, s.text);
        EXPECT_EQ(controlOf("?ShowTags")->tooltip, s.text);
        EXPECT_EQ(column("?DiscList", 1), s.discs) << s.text;
    }
}

TEST_F(AddDiscsTest, TheRapidLocator) {
    // A master track on disc CV0105X, which has no disc record.
    addMasterTrack("CV0105X", 1, 1);
    // Matching ignores case: cv0105x finds the extra track, and since its disc is not listed the
    // highlight lands on the next disc, CV0106. QQ1234 matches nothing.
    struct Case {
        const char* typed;
        const char* brand;  // "" = no match
        const char* disc;
    } cases[] = {
        {"MX2205", "Mixtone Party Hits", "MX2205"},
        {"cv0105x", "Cantovox Classics", "CV0106"},  // a track of no listed disc: the next disc
        {"QQ1234", "", ""},
    };
    start();
    // The button, or Enter in the entry.
    for (const bool byEnter : {false, true})
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + (byEnter ? " Enter" : " Locate"));
        // Each attempt starts from SL3004 of another brand, so a successful move is visible and a
        // failed one must leave the highlight there.
        pickBrand("Starlane Karaoke");
        pickDisc("SL3004");
        ASSERT_TRUE(d_.in(kTitle).type("Mfr. Disc ID:", c.typed));
        if (byEnter) ASSERT_TRUE(d_.in(kTitle).key("Mfr. Disc ID:", "Enter")) << d_.error();
        else ASSERT_TRUE(d_.in(kTitle).press(" Locate"));
        if (*c.brand) {
            EXPECT_EQ(d_.request(), nullptr);
            EXPECT_EQ(highlightedCell("?BrandList", 0), c.brand);
            EXPECT_EQ(highlightedCell("?DiscList", 1), c.disc);
            EXPECT_EQ(rowsOf("?TrackList").size(), masterListings({c.disc}).size());
        } else {
            // A failed locate shows its message with an empty title.
            EXPECT_EQ(message(), ": No Match on Provided Manufactures Disc ID");
            ASSERT_TRUE(d_.answer("OK"));
            EXPECT_EQ(highlightedCell("?DiscList", 1), "SL3004");
        }
        // The entry is emptied after every attempt, whether a match was found or not.
        EXPECT_EQ(controlOf("?DISKIDTEMP")->value, "");
    }
    // A blank entry does nothing.
    ASSERT_TRUE(d_.in(kTitle).press(" Locate"));
    EXPECT_EQ(d_.request(), nullptr);
}

TEST_F(AddDiscsTest, AddingWithoutTagsIsRefused) {
    start();
    ASSERT_TRUE(d_.in(kTitle).press("Add Tagged Disc(s) to SongBook"));
    auto r = d_.request();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->title, "ERROR: No Discs Tagged");
    EXPECT_EQ(r->text, "No Disc(s) Tagged for Processing");
    EXPECT_EQ(r->icon, rt::Icon::Exclamation);
    ASSERT_TRUE(d_.answer("OK"));
    EXPECT_TRUE(d_.window(kTitle));
    // Only the add-discs window remains: the refusal opened nothing else.
    EXPECT_EQ(d_.titles().size(), 1u) << d_.windows();
}

TEST_F(AddDiscsTest, DoneCancelAsksOnlyWhileTagsAreLeft) {
    SkipCustomDiscIdQuery = 1;
    start();
    // With the skip switch on and no pick, Tag tags the disc highlighted at opening, CV0101, with
    // its own id.
    ASSERT_TRUE(d_.in(kTitle).press("&Tag"));
    ASSERT_TRUE(d_.in(kTitle).press("&Done/Cancel"));
    auto r = d_.request();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->text, "There are still disc(s) tagged and awaiting processing, Are you sure you wish to Cancel?");
    EXPECT_EQ(r->icon, rt::Icon::Question);
    // The question defaults to No, and No keeps both the window and its tag.
    EXPECT_EQ(r->defaultValue, rt::BtnNo);
    ASSERT_TRUE(d_.answer("No"));
    EXPECT_TRUE(d_.window(kTitle));
    EXPECT_EQ(tags(), (std::vector<std::string>{"CV0101=CV0101"}));

    ASSERT_TRUE(d_.in(kTitle).press("&Done/Cancel"));
    ASSERT_TRUE(d_.answer("Yes"));
    EXPECT_FALSE(d_.running());
    EXPECT_TRUE(tags().empty());

    // With no tags the window closes at once.
    start();
    ASSERT_TRUE(d_.in(kTitle).press("&Done/Cancel"));
    EXPECT_FALSE(d_.running()) << d_.windows();
}

TEST_F(AddDiscsTest, TheTrackListEditsThroughTheMasterTrackForm) {
    start();
    // A right click on track row 2 offers the track menu; its Edit item opens the master track
    // form, and Cancel closes it.
    ASSERT_TRUE(d_.in(kTitle).key("?TrackList", "RightClick", 2));
    auto r = d_.request();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->items, (std::vector<std::string>{"&Insert", "&Edit Song Track", "&Delete"}));
    ASSERT_TRUE(d_.popup("&Edit Song Track"));
    const char* form = "Edit Main Tunelode Track";
    ASSERT_TRUE(d_.window(form)) << d_.windows();
    ASSERT_TRUE(d_.in(form).press("Cancel"));
    EXPECT_FALSE(d_.window(form));

    // Insert and Delete reach the form, which refuses them.
    ASSERT_TRUE(d_.in(kTitle).key("?TrackList", "Insert"));
    ASSERT_NE(d_.request(), nullptr) << d_.windows();
    ASSERT_TRUE(d_.answer("OK"));
    EXPECT_FALSE(d_.window(form));
    // The refused insert leaves CV0101's track count equal to the catalogue's.
    EXPECT_EQ(rowsOf("?TrackList").size(), masterListings({"CV0101"}).size());
}

TEST_F(AddDiscsTest, WhatsThisShowsTheLocatorPictureWhereItWasLeft) {
    // The help window's saved place and size are written before the window starts.
    rt::putIni("disclocatorhelp", "XPosit", "40", "songbook.ini");
    rt::putIni("disclocatorhelp", "YPosit", "30", "songbook.ini");
    rt::putIni("disclocatorhelp", "Width", "300", "songbook.ini");
    rt::putIni("disclocatorhelp", "Height", "200", "songbook.ini");
    start();
    ASSERT_TRUE(d_.in(kTitle).press("What's This?"));
    auto help = d_.active();
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->title, "");
    // The untitled help window opens at the saved position and size.
    EXPECT_EQ(std::vector<int>({help->x, help->y, help->w, help->h}), std::vector<int>({40, 30, 300, 200}));
    ASSERT_TRUE(d_.control("?Image1").has_value());
    EXPECT_EQ(d_.control("?Image1")->text, "rapidlocator.bmp");
    ASSERT_TRUE(d_.press("OK"));
    EXPECT_EQ(d_.active()->title, kTitle);
    EXPECT_EQ(rt::getIni("disclocatorhelp", "Width", "", "songbook.ini"), "300");
    // Closing keeps the saved width and records Maximize as No.
    EXPECT_EQ(rt::getIni("disclocatorhelp", "Maximize", "", "songbook.ini"), "No");
}

// A stand-in for the workspace: a window of thread 1 that calls the add-discs window and
// stays open after it returned.
void WorkspaceStandIn() {
    // A dialog with one button, run on its own accept loop.
    rt::Window w("Workspace Stand-In", rt::WindowKind::Dialog, -1, -1, 120, 40);
    const int add = w.button("?Add", "&Add Disc(s)", 4, 4, 60, 14);
    w.open();
    // AddManufacturerDiscs runs inside this loop, so when it returns this window is still open and
    // accepting.
    while (w.accept())
        if (w.code() == rt::EvAccepted && w.field() == add) AddManufacturerDiscs();
}

class AddDiscsFromWorkspaceTest : public AddDiscsTest {
protected:
    void startFromWorkspace() {
        ASSERT_TRUE(d_.start(WorkspaceStandIn)) << d_.error();
        ASSERT_TRUE(d_.press("&Add Disc(s)")) << d_.error();
        ASSERT_TRUE(d_.window(kTitle)) << d_.windows();
    }
    int windowsTitled(const std::string& part) {
        d_.refresh();
        int n = 0;
        // Counts the titles that contain part: two open FastFind windows give 2.
        for (const auto& t : d_.titles()) n += t.find(part) != std::string::npos;
        return n;
    }
};

TEST_F(AddDiscsFromWorkspaceTest, FastFindWindowsCloseWithTheWindowThatStartedThem) {
    startFromWorkspace();
    ASSERT_TRUE(d_.in(kTitle).press("FastFind"));
    ASSERT_TRUE(d_.in(kTitle).press("FastFind"));
    EXPECT_EQ(windowsTitled("FastFind"), 2) << d_.windows();
    ASSERT_TRUE(d_.in(kTitle).press("&Done/Cancel"));
    // Closing the add-discs window also closes both FastFind windows it opened, while the window
    // that called it stays.
    EXPECT_EQ(windowsTitled("FastFind"), 0) << d_.windows();
    EXPECT_FALSE(d_.window(kTitle));
    EXPECT_TRUE(d_.window("Workspace Stand-In"));
}

// The add-discs window and a FastFind window each ask a custom disc id at the same time; each
// tag gets its own disc's answer.
TEST_F(AddDiscsFromWorkspaceTest, TwoCustomIdDialogsAtOnceKeepTheirOwnAnswers) {
    const auto catalogue = BuildDemoCatalogue();
    std::string firstTitle;
    // The title of MX2201's first track is typed into FastFind's title search so that MX2201 is
    // among the discs found.
    for (const auto& t : catalogue.tracks)
        if (t.discId == "MX2201" && t.track == 1) firstTitle = t.title;
    startFromWorkspace();
    ASSERT_TRUE(d_.in(kTitle).press("FastFind"));
    const char* fastFind = "Cantorelle V2 SongBook Maker - FastFind";
    ASSERT_TRUE(d_.window(fastFind));

    // The add-discs window's dialog opens first, for CV0103, and gets its answer typed.
    pickDisc("CV0103");
    ASSERT_TRUE(d_.in(kTitle).press("&Tag"));
    ASSERT_TRUE(d_.in(kCustomIdTitle).type("Custom/Alternate Disc ID:", "AD1"));

    // FastFind's dialog, for MX2201, opens over it and is answered first.
    ASSERT_TRUE(d_.in(fastFind).type("?STI:TITLE", firstTitle)) << d_.error();
    ASSERT_TRUE(d_.in(fastFind).press("Search for Matching Disc(s)")) << d_.error();
    d_.refresh();
    auto ff = d_.window(fastFind);
    ASSERT_TRUE(ff);
    int row = 0;
    // In FastFind's disc list the disc id sits in cell 0; the 1-based row of MX2201 is kept, and 0
    // means it was not found.
    for (const auto& c : ff->controls)
        if (c.name == "?DiscList")
            for (std::size_t i = 0; i < c.rows.size(); ++i)
                if (c.rows[i].cells.at(0).text == "MX2201") row = static_cast<int>(i + 1);
    ASSERT_GT(row, 0) << d_.windows();
    ASSERT_TRUE(d_.in(fastFind).select("?DiscList", row));
    ASSERT_TRUE(d_.in(fastFind).press("Tag Disc and Return"));
    // Two dialogs with the same title are open at once, and the add-discs one still holds AD1.
    EXPECT_EQ(windowsTitled(kCustomIdTitle), 2) << d_.windows();
    answerCustomId("FF1");  // the newest one: FastFind's
    EXPECT_FALSE(d_.window(fastFind));
    EXPECT_EQ(tags(), (std::vector<std::string>{"MX2201=FF1"}));

    // The older dialog now sends the AD1 typed before FastFind's opened; TagQue keeps disc order,
    // so CV0103 comes first.
    ASSERT_TRUE(d_.in(kCustomIdTitle).press("OK"));
    EXPECT_EQ(tags(), (std::vector<std::string>{"CV0103=AD1", "MX2201=FF1"}));
    ASSERT_TRUE(d_.activate(kTitle));
    EXPECT_EQ(rowsOf("?TagList"), (std::vector<std::vector<std::string>>{{"CV0103", "AD1"}, {"MX2201", "FF1"}}));
}

}  // namespace
}  // namespace adddiscs_test
