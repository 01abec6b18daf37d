/*
 * Holds the ten style reports as one constant table and answers lookups into it. FindStyle picks
 * the row whose format and sort order match, and AllStyles exposes the whole table. The pointers
 * both return refer to that static table, so they stay valid for the program's life.
 * BaseRowsPerColumn gives the page capacity a report builder needs, chosen by page kind, font size
 * and paper. FullRule and IndentedRule turn a style's rule counts into the rule texts that
 * formatted and indented rows use.
 */
#include "printing/styles/StyleLayouts.h"

#include <iterator>

namespace {

using PK = PageKind;
using RK = RowKind;

// Places in thousandths of an inch on Letter paper, spans as (x, width); "shows" and rules in
// characters. Right-column places belong to the two-column styles, rules to the formatted and
// indented ones; what a row leaves out is 0 (no such control).
const StyleLayout kStyles[] = {
    {.name = "PrintTitleGreyWhite", .format = 1, .titleOrder = true,
     .page = PK::OneColumn, .rows = RK::PlainShaded, .headerY = 219,
     .artistHead = {4031, 583}, .titleHead = {1125, 1063}, .songHead = {5906, 1115}, .promptHead = {5177, 708},
     .title = {125, 3063}, .artist = {3271, 2115}, .song = {5656, 1271}, .make = {5375, 323},
     .titleShows = 40, .artistShows = 40,
     .footer = {1823, 3406}, .footerY = 302, .pageNumberX = 6313, .pageNumberY = 104},
    {.name = "PrintArtistGreyWhite", .format = 1, .titleOrder = false,
     .page = PK::OneColumn, .rows = RK::PlainShaded, .headerY = 229,
     .artistHead = {896, 583}, .titleHead = {3396, 950}, .songHead = {5906, 1115}, .promptHead = {5198, 708},
     .title = {2333, 3063}, .artist = {135, 2115}, .song = {5656, 1271}, .make = {5396, 323},
     .titleShows = 40, .artistShows = 25,
     .footer = {1802, 3438}, .footerY = 302, .pageNumberX = 6313, .pageNumberY = 104},
    {.name = "PrintTitleShortLong", .format = 3, .titleOrder = true,
     .page = PK::OneColumn, .rows = RK::Formatted, .headerY = 219,
     .artistHead = {4000, 583}, .titleHead = {1094, 1135}, .songHead = {5917, 1094}, .promptHead = {5177, 708},
     .title = {125, 3063}, .artist = {3240, 2115}, .song = {5656, 1271}, .make = {5354, 323},
     .titleShows = 40, .artistShows = 30,
     .footer = {1771, 3510}, .footerY = 302, .pageNumberX = 6313, .pageNumberY = 104,
     .fullRule = 255, .indentBlanks = 100, .indentRule = 155},
    {.name = "PrintArtistShortLong", .format = 3, .titleOrder = false,
     .page = PK::OneColumn, .rows = RK::Formatted, .headerY = 208,
     .artistHead = {885, 583}, .titleHead = {3365, 1010}, .songHead = {5917, 1094}, .promptHead = {5219, 708},
     .title = {2333, 3063}, .artist = {125, 2115}, .song = {5656, 1271}, .make = {5396, 323},
     .titleShows = 40, .artistShows = 30,
     .footer = {1813, 3427}, .footerY = 292, .pageNumberX = 6313, .pageNumberY = 104,
     .fullRule = 255, .indentBlanks = 70, .indentRule = 164},
    {.name = "PrintTitleMod", .format = 4, .titleOrder = true,
     .page = PK::OneColumn, .rows = RK::Indented, .headerY = 219,
     .artistHead = {1792, 583}, .titleHead = {563, 1135}, .songHead = {5917, 1094}, .promptHead = {5177, 708},
     .title = {125, 5355}, .artist = {825, 4655}, .song = {5656, 1271}, .make = {5354, 323},
     .titleShows = 40, .artistShows = 30,
     .footer = {1844, 3365}, .footerY = 302, .pageNumberX = 6313, .pageNumberY = 104,
     .fullRule = 255, .indentBlanks = 20, .indentRule = 235},
    {.name = "PrintArtistMod", .format = 4, .titleOrder = false,
     .page = PK::OneColumn, .rows = RK::Indented, .headerY = 240,
     .artistHead = {563, 583}, .titleHead = {1792, 1010}, .songHead = {5917, 1094}, .promptHead = {5219, 708},
     .title = {825, 4655}, .artist = {125, 5355}, .song = {5656, 1271}, .make = {5396, 323},
     .titleShows = 40, .artistShows = 30,
     .footer = {1813, 3427}, .footerY = 302, .pageNumberX = 6313, .pageNumberY = 104,
     .fullRule = 255, .indentBlanks = 20, .indentRule = 235},
    {.name = "PrintTwoColTitle", .format = 5, .titleOrder = true,
     .page = PK::TwoColumns, .rows = RK::Formatted, .headerY = 250,
     .artistHead = {2177, 600}, .titleHead = {750, 900}, .songHead = {3198, 600}, .promptHead = {2760, 300},
     .rightArtistHead = {6104, 600}, .rightTitleHead = {4750, 900}, .rightSongHead = {7219, 600}, .rightPromptHead = {6792, 300},
     .title = {125, 1573}, .artist = {1740, 1094}, .song = {3021, 823}, .make = {2823, 219},
     .rightTitleX = 4115, .rightArtistX = 5729, .rightSongX = 7042, .rightMakeX = 6802, .rightMakeW = 240,
     .titleShows = 40, .artistShows = 40, .columnBar1W = 3719,
     .footer = {2125, 3625}, .footerY = 302, .pageNumberX = 7094, .pageNumberY = 94,
     .fullRule = 100, .indentBlanks = 73, .indentRule = 50},
    {.name = "PrintTwoColArtist", .format = 5, .titleOrder = false,
     .page = PK::TwoColumns, .rows = RK::Formatted, .headerY = 250,
     .artistHead = {500, 600}, .titleHead = {1896, 900}, .songHead = {3198, 600}, .promptHead = {2750, 300},
     .rightArtistHead = {4490, 600}, .rightTitleHead = {5896, 900}, .rightSongHead = {7219, 600}, .rightPromptHead = {6760, 300},
     .title = {1260, 1573}, .artist = {125, 1094}, .song = {3021, 823}, .make = {2833, 198},
     .rightTitleX = 5260, .rightArtistX = 4115, .rightSongX = 7042, .rightMakeX = 6844, .rightMakeW = 198,
     .titleShows = 40, .artistShows = 40, .columnBar1W = 3750,
     .footer = {2073, 3729}, .footerY = 302, .pageNumberX = 7229, .pageNumberY = 104,
     .fullRule = 90, .indentBlanks = 35, .indentRule = 57},
    {.name = "PrintTwoColTitleMod", .format = 6, .titleOrder = true,
     .page = PK::TwoColumns, .rows = RK::Indented, .headerY = 250,
     .artistHead = {1406, 600}, .titleHead = {427, 900}, .songHead = {3260, 600}, .promptHead = {2760, 300},
     .rightArtistHead = {5333, 600}, .rightTitleHead = {4448, 900}, .rightSongHead = {7250, 600}, .rightPromptHead = {6792, 300},
     .title = {125, 2709}, .artist = {525, 2309}, .song = {3021, 823}, .make = {2844, 198},
     .rightTitleX = 4115, .rightArtistX = 4515, .rightSongX = 7042, .rightMakeX = 6833, .rightMakeW = 198,
     .titleShows = 40, .artistShows = 40, .columnBar1W = 3719,
     .footer = {2083, 3719}, .footerY = 302, .pageNumberX = 7094, .pageNumberY = 94,
     .fullRule = 100, .indentBlanks = 33, .indentRule = 70},
    {.name = "PrintTwoColArtistMod", .format = 6, .titleOrder = false,
     .page = PK::TwoColumns, .rows = RK::Indented, .headerY = 250,
     .artistHead = {427, 600}, .titleHead = {1406, 900}, .songHead = {3198, 600}, .promptHead = {2760, 300},
     .rightArtistHead = {4448, 600}, .rightTitleHead = {5333, 900}, .rightSongHead = {7219, 600}, .rightPromptHead = {6792, 300},
     .title = {525, 2309}, .artist = {125, 2709}, .song = {3021, 823}, .make = {2844, 198},
     .rightTitleX = 4515, .rightArtistX = 4115, .rightSongX = 7042, .rightMakeX = 6833, .rightMakeW = 198,
     .titleShows = 40, .artistShows = 40, .columnBar1W = 3719,
     .footer = {2229, 3417}, .footerY = 302, .pageNumberX = 7094, .pageNumberY = 94,
     .fullRule = 100, .indentBlanks = 33, .indentRule = 70},
};

}  // namespace

// Sort 1 asks for title order and 2 for artist order. Formats 1 and 3 to 6 each have one row per
// order, so the scan finds exactly one match. Format 2 has no row of its own and retries as format
// 1; for example, FindStyle(2, 2) gives PrintArtistGreyWhite, and the retry cannot recurse again
// because format 1 always matches.
const StyleLayout* FindStyle(int printFormat, int printSort) {
    // Any other sort value yields null before the table is searched, so a format alone never
    // selects a style.
    if (printSort != 1 && printSort != 2) return nullptr;
    // A linear scan over the ten rows; the first row matching both format and order is returned.
    for (const StyleLayout& s : kStyles)
        if (s.format == printFormat && s.titleOrder == (printSort == 1)) return &s;
    // Plain and Shaded share their reports.
    if (printFormat == 2) return FindStyle(1, printSort);
    // Formats 0, 7 and beyond, or any other value without a table row, end here with null.
    return nullptr;
}

// count is an out-parameter set to the table size, ten, and the pointer is to the first row, with
// the rest following in table order.
const StyleLayout* AllStyles(int& count) {
    // std::size takes the array's length at compile time, so count follows the table if rows are
    // added or removed.
    count = static_cast<int>(std::size(kStyles));
    return kStyles;
}

// Two-column pages ignore the font size. One-column pages hold fewer rows as the font grows, and
// any fontSize other than 1 or 2 falls to the largest-font counts, matching oneColumnHeights in
// the report. The A4 count is larger in every case, for example 72 against 66 at font size 1 and
// 55 against 50 for two columns.
int BaseRowsPerColumn(PageKind page, int fontSize, bool a4) {
    if (page == PageKind::TwoColumns) return a4 ? 55 : 50;
    switch (fontSize) {
    case 1: return a4 ? 72 : 66;
    case 2: return a4 ? 62 : 58;
    default: return a4 ? 52 : 48;
    }
}

// Plain and shaded styles have fullRule 0 and so get an empty string; the one-column formatted and
// indented styles give 255 underscores.
std::string FullRule(const StyleLayout& s) { return std::string(static_cast<std::size_t>(s.fullRule), '_'); }

// PrintTitleShortLong gives 100 blanks and then 155 underscores, 255 characters in all like its
// full rule. A style whose counts are zero gets an empty string.
std::string IndentedRule(const StyleLayout& s) {
    return std::string(static_cast<std::size_t>(s.indentBlanks), ' ') +
           std::string(static_cast<std::size_t>(s.indentRule), '_');
}
