/*
 * Writes and reads page files as lines of '|'-separated fields, and stamps page numbers into
 * finished files in place. appendPageLine formats one PageItem per line, turning colours from the
 * in-memory 0x00BBGGRR order into RRGGBB hex. parsePage checks the header line, then passes every
 * later line to parseItem and keeps only the lines it accepts. Texts are backslash-escaped on
 * writing and unescaped on reading, so each item stays on one line. stampPageNumber scans a file
 * block by block for a "P" line ending in the placeholder and overwrites those 19 bytes with
 * pageNumberText, so the file keeps its length.
 */
#include "runtime/report/page_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string_view>

namespace rt::report {

namespace {

// Accepts exactly six hex digits as RRGGBB and swaps the outer bytes into 0x00BBGGRR. For example,
// "FF8000" gives v = 0xFF8000 and bgr = 0x0080FF.
bool parseColor(std::string_view s, std::uint32_t& bgr) {
    if (s.size() != 6) return false;
    unsigned v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + 6, v, 16);
    // The end check rejects a non-hex character partway through, such as "12G456". from_chars
    // would otherwise stop there and return 0x12 with no error.
    if (ec != std::errc() || p != s.data() + 6) return false;
    bgr = ((v >> 16) & 0xFF) | (v & 0xFF00) | ((v & 0xFF) << 16);
    return true;
}

// Appends text with each backslash, new line and carriage return written as two characters, the
// inverse of unescape, so a text never breaks its line. For example, "a\nb" with a real line end
// appends a, backslash, n, b.
void escapeInto(std::string& out, const std::string& text) {
    // Most texts hold nothing to escape (a rule of underscores is long): appended whole.
    auto holds = [&](char c) { return std::memchr(text.data(), c, text.size()) != nullptr; };
    if (!holds('\\') && !holds('\n') && !holds('\r')) {
        out += text;
        return;
    }
    // The stretches between characters to escape are appended whole.
    std::size_t from = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '\\' && c != '\n' && c != '\r') continue;
        out.append(text, from, i - from);
        out += c == '\\' ? "\\\\" : c == '\n' ? "\\n" : "\\r";
        from = i + 1;
    }
    // Appends the tail after the last escaped character. When the text ends with one, from equals
    // the size and nothing is appended.
    out.append(text, from, std::string::npos);
}

// A backslash takes the next character: n and r become line ends, and any other character,
// including a second backslash, stands for itself. A lone backslash at the very end is kept.
std::string unescape(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 1 < s.size()) {
            char n = s[++i];
            out += n == 'n' ? '\n' : n == 'r' ? '\r' : n;
        } else {
            out += s[i];
        }
    }
    return out;
}

// Splits off `count` fields separated by '|'; the rest of the line is the last field.
bool fields(std::string_view line, std::size_t count, std::vector<std::string_view>& out) {
    // On success out holds count + 1 pieces. Because the last piece is the whole rest of the line,
    // a final text field may itself hold '|': fields("1|2|a|b", 2) gives "1", "2" and "a|b".
    out.clear();
    std::size_t start = 0;
    for (std::size_t i = 0; i < count; ++i) {
        std::size_t bar = line.find('|', start);
        // Fewer than count separators means the line is short of fields, and the caller drops it.
        if (bar == std::string_view::npos) return false;
        out.push_back(line.substr(start, bar - start));
        start = bar + 1;
    }
    out.push_back(line.substr(start));
    return true;
}

// The whole string must be a decimal number. An empty string, a '+' sign or trailing characters
// all fail.
bool num(std::string_view s, long& v) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    return ec == std::errc() && p == s.data() + s.size();
}
bool num(std::string_view s, int& v) {
    long l = 0;
    // Bounding the value to ±1000000 before narrowing keeps the cast within an int.
    if (!num(s, l) || l < -1000000 || l > 1000000) return false;
    v = static_cast<int>(l);
    return true;
}

// Sizes and positions a page file may hold: a few metres either way.
constexpr long kLimit = 1000000;
// The bounds are exclusive: 999999 passes and 1000000 fails.
bool sane(long v) { return v > -kLimit && v < kLimit; }

// On false, it may be left partly filled, and the caller discards it. After the kind and bar are
// removed, f[0..3] are always the geometry.
bool parseItem(std::string_view line, PageItem& it) {
    std::vector<std::string_view> f;
    // Every item line starts with a one-letter kind and a bar. "P" becomes a text with pageNumbers
    // set, so from here on it is parsed exactly like "T".
    if (line.size() < 2 || line[1] != '|') return false;
    it = PageItem{};
    it.kind = line[0];
    if (it.kind == 'P') {
        it.kind = 'T';
        it.pageNumbers = true;
    }
    line.remove_prefix(2);
    // Reads f, so it may only be called after fields() has filled at least five entries.
    auto geometry = [&] {
        return num(f[0], it.x) && num(f[1], it.y) && num(f[2], it.w) && num(f[3], it.h) && sane(it.x) &&
               sane(it.y) && sane(it.w) && sane(it.h);
    };
    switch (it.kind) {
    case 'T': {
        // Eleven bars give x, y, w, h, align, clip, size, weight, italic, colour, font and text.
        // The weight only has to fit ±1000000.
        if (!fields(line, 11, f) || !geometry()) return false;
        if (f[4].size() != 1 || std::string_view("LCR").find(f[4][0]) == std::string_view::npos) return false;
        it.align = f[4][0];
        // Any value other than "1" reads as false, so clip and italic never reject a line.
        it.clip = f[5] == "1";
        if (!num(f[6], it.size) || !num(f[7], it.weight)) return false;
        if (it.size < 1 || it.size > 500) return false;
        it.italic = f[8] == "1";
        // "-" leaves color at 0, which is black.
        if (f[9] != "-" && !parseColor(f[9], it.color)) return false;
        it.font = std::string(f[10]);
        it.text = unescape(f[11]);
        return true;
    }
    case 'B':
    case 'E': {
        if (!fields(line, 6, f) || !geometry()) return false;
        // "-" clears hasFill or hasBorder and leaves that colour at 0.
        it.hasFill = f[4] != "-";
        if (it.hasFill && !parseColor(f[4], it.fill)) return false;
        it.hasBorder = f[5] != "-";
        if (it.hasBorder && !parseColor(f[5], it.color)) return false;
        // The thickness is the last field, so the whole rest of the line must be a number.
        // Trailing text rejects the item.
        return num(f[6], it.thickness) && it.thickness >= 0 && sane(it.thickness);
    }
    case 'L': {
        // w and h are the end point of the line here. A colour of "-" reads as black.
        if (!fields(line, 5, f) || !geometry()) return false;
        if (f[4] != "-" && !parseColor(f[4], it.color)) return false;
        return num(f[5], it.thickness) && it.thickness >= 0 && sane(it.thickness);
    }
    case 'I': {
        if (!fields(line, 4, f) || !geometry()) return false;
        // The rest of the line after the geometry is the picture's file name, unescaped like a
        // text.
        it.text = unescape(f[4]);
        return true;
    }
    default:
        return false;
    }
}

}  // namespace

std::string pageHeaderLine(long width, long height) {
    // The fields are the magic word, version 1, width and height. parsePage accepts only version
    // "1".
    return "cantorelle-page|1|" + std::to_string(width) + "|" + std::to_string(height);
}

void appendPageLine(std::string& s, const PageItem& it) {
    // The fields before the font and text are written in place, in room made at once: a page
    // holds thousands of these lines. They take fewer than 200 bytes.
    const std::size_t at = s.size();
    // The resize must come before taking data(), because growing can move the buffer. Later
    // appends to s happen only after it is cut back to p.
    s.resize(at + 256);
    char* p = s.data() + at;
    char* const end = p + 256;
    auto num = [&](long v) {
        *p++ = '|';
        // This lambda shadows the parsing num(). to_chars writes into the room between p and end.
        p = std::to_chars(p, end, v).ptr;
    };
    auto flag = [&](char c) {
        *p++ = '|';
        *p++ = c;
    };
    auto color = [&](std::uint32_t bgr, bool none) {
        *p++ = '|';
        if (none) {
            *p++ = '-';
            return;
        }
        static constexpr char kHex[] = "0123456789ABCDEF";
        // Reverses parseColor's swap: bgr 0x0080FF gives rgb 0xFF8000. It is written as "FF8000"
        // because i = 0 takes bits 20..23.
        const std::uint32_t rgb = ((bgr & 0xFF) << 16) | (bgr & 0xFF00) | ((bgr >> 16) & 0xFF);
        for (int i = 5; i >= 0; --i) p[i] = kHex[(rgb >> (4 * (5 - i))) & 0xF];
        p += 6;
    };
    *p++ = it.kind == 'T' && it.pageNumbers ? 'P' : it.kind;
    num(it.x);
    num(it.y);
    num(it.w);
    num(it.h);
    switch (it.kind) {
    case 'T':
        flag(it.align);
        flag(it.clip ? '1' : '0');
        num(it.size);
        num(it.weight);
        flag(it.italic ? '1' : '0');
        // A text's colour is always written as hex, never "-", so black comes back as "000000".
        color(it.color, false);
        *p++ = '|';
        // The buffer is cut to the written length before the font and text, which have no size
        // bound, are appended.
        s.resize(static_cast<std::size_t>(p - s.data()));
        // A font name never holds the separator or a line end.
        if (std::none_of(it.font.begin(), it.font.end(), [](char c) { return c == '|' || c == '\n' || c == '\r'; })) {
            s += it.font;
        } else {
            // Dropping those characters keeps the font a single field, so the text after it starts
            // where parseItem expects.
            for (char c : it.font)
                if (c != '|' && c != '\n' && c != '\r') s += c;
        }
        s += '|';
        // The text is the last field, so a '|' inside it needs no escaping.
        escapeInto(s, it.text);
        return;
    case 'B':
    case 'E':
        // A missing fill or border is written as "-".
        color(it.fill, !it.hasFill);
        color(it.color, !it.hasBorder);
        num(it.thickness);
        break;
    case 'L':
        color(it.color, false);
        num(it.thickness);
        break;
    case 'I':
        *p++ = '|';
        s.resize(static_cast<std::size_t>(p - s.data()));
        escapeInto(s, it.text);
        return;
    }
    // Cuts off the unused part of the 256 bytes.
    s.resize(static_cast<std::size_t>(p - s.data()));
}

std::string pageLine(const PageItem& it) {
    std::string s;
    // appendPageLine grows the string beyond this reserve when needed.
    s.reserve(64 + it.text.size());
    appendPageLine(s, it);
    return s;
}

bool parsePage(const std::string& text, PageFile& page) {
    // The reset comes first, so a false return leaves the default Letter page. The header must be
    // exactly four fields, since anything after the height makes num() fail.
    page = PageFile{};
    std::string_view all(text);
    std::size_t eol = all.find('\n');
    std::string_view first = all.substr(0, eol);
    std::vector<std::string_view> f;
    long w = 0, h = 0;
    if (!fields(first, 3, f) || f[0] != "cantorelle-page" || f[1] != "1" || !num(f[2], w) || !num(f[3], h) ||
        w <= 0 || h <= 0 || w > kLimit || h > kLimit)
        return false;
    page.width = w;
    page.height = h;
    // Each pass takes the text after the previous new line up to the next one. The loop ends after
    // parsing the final unterminated piece, which may be empty; parseItem rejects empty lines, so
    // they are skipped.
    while (eol != std::string_view::npos) {
        std::size_t start = eol + 1;
        eol = all.find('\n', start);
        std::string_view line = all.substr(start, eol == std::string_view::npos ? std::string_view::npos : eol - start);
        PageItem it;
        if (parseItem(line, it)) page.items.push_back(std::move(it));
    }
    return true;
}

bool readPageFile(const std::string& path, PageFile& page) {
    // The file is read whole in binary, so its bytes reach parsePage unchanged. A failed open
    // resets page here because parsePage is never reached.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        page = PageFile{};
        return false;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    return parsePage(ss.str(), page);
}

std::string pageNumberText(long n, long m) {
    auto part = [](long v) {
        // Each number keeps at most its first five characters.
        std::string s = std::to_string(v).substr(0, 5);
        return s;
    };
    std::string t = "Page " + part(n) + " of " + part(m);
    while (!t.empty() && t.back() == ' ') t.pop_back();
    std::size_t lead = t.find_first_not_of(' ');
    t = lead == std::string::npos ? std::string() : t.substr(lead);
    if (t.size() > static_cast<std::size_t>(kPagePlaceholderLength)) t.resize(kPagePlaceholderLength);
    // The output is always 19 characters, matching the placeholder so the file keeps its length.
    // An odd spare goes to the left: for "Page 3 of 12" (12 characters), front = (19 - 12 + 1) / 2
    // = 4, followed by three trailing spaces.
    const std::size_t front = (kPagePlaceholderLength - t.size() + 1) / 2;
    std::string out(front, ' ');
    out += t;
    out.resize(kPagePlaceholderLength, ' ');
    return out;
}

int stampPageNumber(const std::string& path, long n, long m) {
    int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    // Returns -1 when the file cannot be opened for reading and writing.
    if (fd < 0) return -1;
    const std::string_view needle(kPagePlaceholder, kPagePlaceholderLength);
    // The text of a "P" line is its last field, so its placeholder ends the line. The file is
    // read in blocks; a line across a block boundary waits for the next block. buf always
    // starts at the start of a line.
    constexpr std::size_t kBlock = 65536;
    std::string buf;
    off_t bufStart = 0;  // file offset of buf[0]
    std::vector<char> block(kBlock);
    int result = 0;
    // The loop stops after a stamp or an error, so only the first matching "P" line is changed.
    for (bool more = true; more && result == 0;) {
        ssize_t got = ::read(fd, block.data(), kBlock);
        if (got < 0) {
            // An interrupted read is retried.
            if (errno == EINTR) continue;
            result = -1;
            break;
        }
        // A read of 0 means end of file, and the last, unterminated line is then examined in full.
        more = got > 0;
        buf.append(block.data(), static_cast<std::size_t>(got));
        std::size_t start = 0;
        for (;;) {
            const std::size_t eol = buf.find('\n', start);
            if (eol == std::string::npos && more) break;  // the rest of the line comes next
            const std::size_t end = eol == std::string::npos ? buf.size() : eol;
            const std::string_view line(buf.data() + start, end - start);
            // The line needs a kind, a bar and the placeholder. Because the text is the last
            // field, a line ending in the placeholder has it as the text's final 19 bytes.
            if (line.size() >= 2 + needle.size() && line[0] == 'P' && line[1] == '|' &&
                line.substr(line.size() - needle.size()) == needle) {
                const std::string text = pageNumberText(n, m);
                // bufStart is buf[0]'s file offset. For bufStart 65000 and a line ending at buf
                // index 530, the placeholder starts at 65000 + 511 = 65511.
                const off_t at = bufStart + static_cast<off_t>(end - needle.size());
                // pwrite writes at that offset without moving the read position. A short write
                // counts as failure.
                result = ::pwrite(fd, text.data(), text.size(), at) == static_cast<ssize_t>(text.size()) ? 1 : -1;
                break;
            }
            if (eol == std::string::npos) {
                start = buf.size();
                break;
            }
            start = eol + 1;
        }
        // Drops the scanned lines so buf starts at the unfinished one. bufStart advances by the
        // same amount, keeping its offset true.
        bufStart += static_cast<off_t>(start);
        buf.erase(0, start);
        if (!more) break;
    }
    // A stamp is reported as 1 only when close also succeeds.
    if (::close(fd) != 0 && result == 1) result = -1;
    return result;
}

}  // namespace rt::report
