/*
 * Prints a SongBook page by page from one style layout. The constructor builds the header, footer
 * and detail band once; after that, only the texts and visibility of the detail controls change
 * from row to row. Callers call step with a row budget until it returns false, then call finish to
 * end the last page, and read error() to tell an end from a failure. printRow ends full pages,
 * shifts odd and even pages by the binding offset and prints the band. BindingOffsetLimit builds
 * the same layout without printing, only to learn how far pages may shift.
 */
#include "printing/styles/StyleReport.h"

#include <algorithm>
#include <array>
#include <variant>

namespace rr = rt::report;

namespace {

constexpr std::uint32_t kShade = 0xE1E1E1;

// Row heights of the one-column page by font size: band, field, shading box.
struct RowHeights {
    int band, field, box, points;
};
// Font sizes 1 and 2 have their own heights. Any other value gets the largest, whose points (12)
// also set the one-column body font.
RowHeights oneColumnHeights(int fontSize) {
    switch (fontSize) {
    case 1: return {250, 120, 140, 8};
    case 2: return {270, 150, 170, 10};
    default: return {300, 200, 200, 12};
    }
}

rt::Font styled(const std::string& name, int size, bool bold, bool italic, std::uint32_t color) {
    return rr::font(name.empty() ? "Arial" : name, size, bold, italic, color);
}

}  // namespace

// The templated constructor lets both public constructors hand either an EntrySource reference or
// an entry vector straight to StyleRows. build runs at once, so every control exists before the
// first step.
struct StyleReport::Impl {
    template <class Entries>
    Impl(const StyleLayout& st, const PrintSettings& set, Entries&& entries, DiscLookup altIdOf, rr::Report& rep)
        : style(st), s(set), rows(st, set, std::forward<Entries>(entries), std::move(altIdOf)), report(rep) {
        build();
    }

    // The fields of one column of the detail band.
    struct Fields {
        // The pointers refer to controls owned by the detail band. Null marks a control the style
        // lacks, such as the rule in plain and shaded rows or the whole second column on
        // one-column pages, and show skips those.
        rr::Text *title = nullptr, *artist = nullptr, *song = nullptr, *make = nullptr, *rule = nullptr;
    };

    void build();
    int shiftLimit() const;
    void place(int page);
    void show(const PageRow& row);
    bool printRow();

    const StyleLayout& style;
    PrintSettings s;
    StyleRows rows;
    rr::Report& report;
    rr::Band* header = nullptr;
    rr::Band* footer = nullptr;
    rr::Band* detail = nullptr;
    rr::Box* shade = nullptr;
    rr::Box* rightBar = nullptr;
    std::array<Fields, 2> fields;
    // Unshifted x of the header, footer and area; place always shifts from these, so successive
    // pages never accumulate offsets.
    double headerX = 0, footerX = 0, areaX = 0;
    int limit = 0;        // the binding offset the page allows
    int printed = 0;      // detail rows printed
    int page = 0;         // the page the last row went to
    // Rows per column once any page has ended, and 0 before that; finish doubles it to get the
    // number of blank rows.
    int lastCompleted = 0;
    bool more = true;
};

void StyleReport::Impl::build() {
    const bool two = style.page == PageKind::TwoColumns;
    const bool a4 = s.a4();
    const int R = rows.rowsPerColumn();
    report.paper = a4 ? rr::Paper::A4 : rr::Paper::Letter;
    report.rowsPerPage = R;
    report.title = "SongBook";
    report.setPageNumber(s.StartingPageNumber);

    // The page: Letter positions, moved for A4.
    double x = two ? 312 : 775, w = two ? 8000 : 7396, areaH = 9000, footerY = 10000;
    if (a4) {
        x = two ? 125 : 650;
        w = two ? 7875 : 7600;
        areaH = 9750;
        footerY = 10750;
    }
    report.area = {x, 1000, w, areaH};
    header = &report.header({x, 0, w, two ? 1000.0 : 979.0});
    footer = &report.footer({x, footerY, w, 500});
    headerX = footerX = areaX = x;

    // Heading.
    header->add(rr::Text(two ? 1552 : 1146, style.headerY, two ? 4781 : 4760, 344, s.ReportHeader.str())
                    .withFont(styled(s.HeaderFont, 18, s.HeaderSetBold == 1, s.HeaderSetItalic == 1, s.HeaderColor))
                    .withAlign(rr::Align::Center));
    // Column bars and headings.
    const std::uint32_t border = s.ColumnBarBorderColor;
    const rt::Font barFont = styled(s.ColumnBarFont, two ? 10 : 14, s.ColumnBarSetBold == 1,
                                    s.ColumnBarSetItalic == 1, s.ColumnBarTextColor);
    const std::string prompt = s.ShowMake != 0 ? "" : "Mfr.";
    const std::string songHead = s.SHOWSONGNUM != 0 ? "" : "Song #";
    const double headY = two ? 781 : 740, headH = two ? 200 : 242;
    if (two) {
        header->add(rr::Box(125, 740, style.columnBar1W, 260, s.ColumnBarFill, border));
        rightBar = &header->add(rr::Box(4115, 740, 3750, 260, s.ColumnBarFill, border));
    } else {
        header->add(rr::Box(125, 740, 6800, 242, s.ColumnBarFill, border));
    }
    // One-column styles leave the right* spans at zero width, so their right headings are skipped
    // here as well.
    auto heading = [&](Span at, const std::string& text, rr::Align a = rr::Align::Left) {
        if (at.w > 0 && !text.empty()) header->add(rr::Text(at.x, headY, at.w, headH, text).withFont(barFont).withAlign(a));
    };
    heading(style.artistHead, "Artist");
    heading(style.titleHead, "Title");
    heading(style.songHead, songHead);
    heading(style.promptHead, prompt);
    if (two) {
        heading(style.rightArtistHead, "Artist");
        heading(style.rightTitleHead, "Title");
        heading(style.rightSongHead, songHead);
        heading(style.rightPromptHead, prompt);
    }

    // Footer: the footer text, the page number and the by-line.
    footer->add(rr::Text(style.footer.x, style.footerY, style.footer.w, 208, s.PRINTFOOTER.str())
                    .withFont(styled(s.FooterFont, 10, s.FooterSetBold == 1, s.FooterSetItalic == 1, s.FooterColor))
                    .withAlign(rr::Align::Center));
    // Wide enough for "Page: 99999", and no wider: the page may move by what lies right of it.
    footer->add(rr::Text(style.pageNumberX, style.pageNumberY, 700, 146, "Page: ")
                    .withFont(rr::font("Arial", 8))
                    .withPageNumber());
    if (s.ShowTM == 0)
        footer->add(rr::Text(two ? 156 : 146, two ? 104 : 73, two ? 5000 : 4510, 146, kByLine)
                        .withFont(rr::font("Arial", 6)));

    // The detail band: one row of one or two columns.
    const int size = two ? (s.fontSize() == 1 ? 8 : 10) : oneColumnHeights(s.fontSize()).points;
    // Two-column rows have fixed heights whatever the font size; only the point size changes, 8
    // for font size 1 and 10 otherwise.
    const RowHeights h = two ? RowHeights{281, 156, 156, size} : oneColumnHeights(s.fontSize());
    detail = &report.detail(h.band, two ? 104 : 115);
    const double fieldY = two ? 104 : 94;
    auto body = [&](bool bold, bool italic) { return styled(s.PrintFont, size, bold, italic, s.BodyColor); };
    if (style.rows == RowKind::PlainShaded) shade = &detail->add(rr::Box(125, 94, 6800, h.box, kShade, rt::kNoColor));
    for (int c = 0; c < (two ? 2 : 1); ++c) {
        Fields& f = fields[static_cast<std::size_t>(c)];
        const bool right = c == 1;
        if (style.rows != RowKind::PlainShaded) {
            const rt::Font ruleFont = rr::font("Arial", two ? 6 : 8, !two, false, 0);
            f.rule = two ? &detail->add(rr::Text(right ? 4115 : 125, 0, right ? 3750 : 3719, 146).withLimit(120).withFont(ruleFont))
                         : &detail->add(rr::Text(125, -25, 6800, 142).withLimit(255).withFont(ruleFont));
        }
        f.title = &detail->add(rr::Text(right ? style.rightTitleX : style.title.x, fieldY, style.title.w, h.field)
                                   .withLimit(style.titleShows)
                                   .withFont(body(s.TitleBold == 1, s.TitleItalics == 1)));
        f.artist = &detail->add(rr::Text(right ? style.rightArtistX : style.artist.x, fieldY, style.artist.w, h.field)
                                    .withLimit(style.artistShows)
                                    .withFont(body(s.ArtistBold == 1, s.ArtistItalics == 1)));
        // Song numbers are never cut inside their digits; a narrow field clips when painted.
        Span song = style.song;
        double songX = right ? style.rightSongX : song.x;
        // With the make hidden, the song field takes its place. On the left, 2834 + 1010 ends at
        // 3844 like the normal 3021 + 823, so the right edge stays put and the field grows left
        // over the make column.
        if (two && s.ShowMake != 0) {
            songX = right ? 6855 : 2834;
            song.w = 1010;
        }
        f.song = &detail->add(rr::Text(songX, fieldY, song.w, h.field)
                                  .withAlign(rr::Align::Right)
                                  .withFont(body(s.DiskTrackBold == 1, s.DiskTrackItalics == 1)));
        f.make = &detail->add(rr::Text(right ? style.rightMakeX : style.make.x, fieldY, right ? style.rightMakeW : style.make.w, h.field)
                                  .withAlign(rr::Align::Center)
                                  .withLimit(2)
                                  .withFont(body(s.MfrBold == 1, s.MfrItalics == 1)));
    }
    limit = shiftLimit();
}

// How far the page's controls may move either way and stay on the paper, in steps of 5.
int StyleReport::Impl::shiftLimit() const {
    // Every control counts, hidden or not, in page coordinates. room is the narrower of the two
    // margins, rounded down to a multiple of 5; a leftmost edge at 900 and 797 left to the right
    // edge give 795.
    double left = report.paperWidth(), right = 0;
    auto extend = [&](const rr::Band& band, double bandX) {
        for (const rr::Control& c : band.controls)
            std::visit(
                [&](const auto& ctl) {
                    left = std::min(left, bandX + ctl.x);
                    right = std::max(right, bandX + ctl.x + ctl.w);
                },
                c);
    };
    extend(*header, headerX);
    extend(*footer, footerX);
    extend(*detail, areaX);
    const double room = std::min(left, report.paperWidth() - right);
    return room <= 0 ? 0 : static_cast<int>(room) / 5 * 5;
}

// Odd pages lie the binding offset right of the layout, even pages as far left; never so far
// that a page runs off the paper.
void StyleReport::Impl::place(int pageNo) {
    // The offset is cut to the limit, and 0 leaves the layout as built. With an offset of 250,
    // page 1 puts the one-column header at 775 + 250 = 1025 and page 2 puts it at 525.
    const int off = std::min(s.bindingOffset(), limit);
    if (off == 0) return;
    const double shift = pageNo % 2 == 1 ? off : -off;
    header->place.x = headerX + shift;
    footer->place.x = footerX + shift;
    report.area.x = areaX + shift;
}

void StyleReport::Impl::show(const PageRow& row) {
    for (std::size_t c = 0; c < 2; ++c) {
        Fields& f = fields[c];
        if (!f.title) continue;
        const ColumnRow& v = row.column[c];
        auto set = [](rr::Text* t, std::string_view text) {
            if (!t) return;
            t->text = text;
            // Empty text hides the control, so a default PageRow prints an empty detail band.
            t->hidden = text.empty();
        };
        set(f.title, v.title);
        set(f.artist, v.artist);
        set(f.song, v.songNumber);
        set(f.make, v.make);
        set(f.rule, v.rule);
    }
    if (shade) shade->hidden = !row.column[0].shaded;
    if (rightBar) rightBar->hidden = row.hideRightBar;
}

bool StyleReport::Impl::printRow() {
    const int R = rows.rowsPerColumn();
    // A page ends before the row that would overflow it. With R = 50, rows 1 to 50 go to page 1;
    // before row 51 printed is 50, so the page ends and pageNo becomes 2.
    if (printed > 0 && printed % R == 0) {
        if (!report.endPage()) return false;
        lastCompleted = R;
    }
    const int pageNo = printed / R + 1;
    if (pageNo != page) {
        // Shifting before report.print means the first row of each page is drawn at that page's
        // offset.
        place(pageNo);
        page = pageNo;
    }
    ++printed;
    return report.print(*detail);
}

StyleReport::StyleReport(const StyleLayout& style, const PrintSettings& settings, EntrySource& entries,
                         DiscLookup altIdOf, rr::Report& report)
    : d_(std::make_unique<Impl>(style, settings, entries, std::move(altIdOf), report)) {}

StyleReport::StyleReport(const StyleLayout& style, const PrintSettings& settings, std::vector<SelectionEntry> entries,
                         DiscLookup altIdOf, rr::Report& report)
    : d_(std::make_unique<Impl>(style, settings, std::move(entries), std::move(altIdOf), report)) {}

StyleReport::~StyleReport() = default;

bool StyleReport::hasRows() const { return d_->rows.hasRows(); }

bool StyleReport::step(int maxRows) {
    // Once the rows run out or printing fails, every later call returns false without reading.
    if (!d_->more) return false;
    PageRow row;
    // Each call prints at most maxRows rows. A call that prints the last row still returns true
    // and the next one returns false, so callers check error() to tell the end from a failure.
    for (int i = 0; i < maxRows; ++i) {
        if (!d_->rows.next(row)) {
            d_->more = false;
            return false;
        }
        d_->show(row);
        if (!d_->printRow()) {
            d_->more = false;
            return false;
        }
    }
    return true;
}

int StyleReport::percent() const {
    const long long total = d_->rows.toProcess();
    // No rows to process counts as done. Otherwise the share is capped at 100; for example, 30 of
    // 120 processed gives 25.
    if (total <= 0) return 100;
    return static_cast<int>(std::min<long long>(100, d_->rows.processed() * 100 / total));
}

bool StyleReport::finish() {
    // After an error, no blank rows are printed and the last page is not ended.
    if (!error().empty()) return false;
    // A bound SongBook ends with blank rows: twice the rows of the last completed page.
    if (d_->s.OffsetPages != 0) {
        PageRow blank;
        blank.hideRightBar = d_->rightBar && d_->rightBar->hidden;
        // With 50 rows a column and at least one page ended, 100 blank rows follow; if no page
        // filled up, lastCompleted is 0 and none do. The blank rows keep the right bar's current
        // visibility.
        const int n = 2 * d_->lastCompleted;
        for (int i = 0; i < n; ++i) {
            d_->show(blank);
            if (!d_->printRow()) return false;
        }
    }
    return d_->report.endPage();
}

const std::string& StyleReport::error() const {
    return d_->report.error().empty() ? d_->rows.error() : d_->report.error();
}

int StyleReport::rowsPerColumn() const { return d_->rows.rowsPerColumn(); }

int StyleReport::bindingOffsetLimit() const { return d_->limit; }

int BindingOffsetLimit(const StyleLayout& style, const PrintSettings& settings) {
    rr::Report report;  // laid out only: no page is written
    // An empty entry vector and a lookup giving empty ids are enough, since only construction runs
    // and construction is what computes the limit.
    StyleReport layout(style, settings, {}, [](const std::string&) { return std::string(); }, report);
    return layout.bindingOffsetLimit();
}

// Depends on the page kind alone, not on font size or paper.
int StyleReport::rowsPerTick() const { return d_->style.page == PageKind::TwoColumns ? 25 : 56; }
