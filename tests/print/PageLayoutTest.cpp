#include "print/PageLayout.h"
#include "print/PageSurface.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

using namespace tarnelle::print;
using tarnelle::document::Encoding;

namespace {

std::string toUtf8(std::u32string_view text)
{
    std::string out;
    for (char32_t c : text) {
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

// A page of 100 × 100 units in a font whose characters are 10 wide and 10 high, with a few
// odd ones: "i" is 9 wide, "." 1, and "W" 150, wider than the page. Every draw and page break is
// recorded; anything the layout has no business doing fails the test on the spot.
class FakeSurface : public PageSurface
{
public:
    static constexpr int kWidth = 100;
    static constexpr int kHeight = 100;

    explicit FakeSurface(int averageWidth = 5)
        : m_averageWidth(averageWidth)
    { }

    int printableWidth() const override { return kWidth; }
    int printableHeight() const override { return kHeight; }
    int characterHeight() const override { return 10; }
    int averageCharacterWidth() const override { return m_averageWidth; }

    int characterWidth(char32_t c) const override
    {
        if (!m_measured.insert(c).second)
            ADD_FAILURE() << "U+" << std::hex << static_cast<unsigned>(c) << " measured twice";
        if (c == 9 || c == 12) {
            ADD_FAILURE() << "steering character " << static_cast<unsigned>(c)
                          << " measured as text";
            return 0;
        }
        switch (c) {
        case U'i':
            return 9;
        case U'.':
            return 1;
        case U'W':
            return 150;
        case U'\u20AC': // euro sign
        case U'\u00E9': // e acute
        case U'\u00E4': // a umlaut
        case U'\u0001':
        case U'\n':
        case U'\r':
        case U'\u0085': // NEL; the surfaces draw controls as the replacement mark
            return 10;
        default:
            break;
        }
        if (c >= 0x20 && c < 0x7F)
            return 10;
        ADD_FAILURE() << "unexpected character U+" << std::hex << static_cast<unsigned>(c);
        return 10;
    }

    int textHeight(std::u32string_view text) const override
    {
        EXPECT_FALSE(text.empty()) << "height of nothing asked";
        return 10;
    }

    void drawText(int x, int y, std::u32string_view text) override
    {
        EXPECT_FALSE(closed) << "drawn after close";
        EXPECT_FALSE(text.empty()) << "empty piece drawn";
        EXPECT_GE(x, 0);
        EXPECT_GE(y, 0);
        EXPECT_LE(y, kHeight) << "drawn below the page";
        int width = 0;
        for (char32_t c : text)
            width += c == U'W' ? 150 : c == U'i' ? 9 : c == U'.' ? 1 : 10;
        if (text.size() > 1 || x > 0) {
            EXPECT_LE(x + width, kWidth) << "piece runs past the printable width";
        }
        events.push_back(
            "draw " + std::to_string(x) + "," + std::to_string(y) + " " + toUtf8(text));
    }

    // Bands span the width and stay on the page: "fill y+height".
    void fillRect(int x, int y, int width, int height, Rgb colour) override
    {
        EXPECT_FALSE(closed) << "filled after close";
        EXPECT_EQ(x, 0);
        EXPECT_EQ(width, kWidth);
        EXPECT_GE(y, 0);
        EXPECT_GT(height, 0);
        EXPECT_LE(y + height, kHeight) << "filled below the page";
        EXPECT_EQ(colour, bandColour(BandTint::Green));
        events.push_back("fill " + std::to_string(y) + "+" + std::to_string(height));
    }

    void newPage() override
    {
        EXPECT_FALSE(closed) << "page begun after close";
        events.push_back("page");
    }

    std::vector<std::string> events;
    bool closed = false;

private:
    int m_averageWidth;
    mutable std::set<char32_t> m_measured;
};

// In `writes`, "\n" (or "\r\n") stands for the job's line end; all else is the document's text.
std::vector<std::string> layOut(FakeSurface &surface, const std::vector<std::string> &writes,
    Encoding encoding = Encoding::Windows1252, const Bands &bands = {})
{
    PageLayout layout(surface, encoding, bands);
    for (const std::string &w : writes) {
        std::size_t start = 0;
        for (std::size_t end; (end = w.find('\n', start)) != std::string::npos; start = end + 1) {
            const std::size_t textEnd = end > start && w[end - 1] == '\r' ? end - 1 : end;
            layout.write(std::string_view(w).substr(start, textEnd - start));
            layout.lineFeed();
        }
        layout.write(std::string_view(w).substr(start));
    }
    layout.close();
    surface.closed = true;
    return surface.events;
}

std::vector<std::string> linesOf(int count, const std::string &text)
{
    return std::vector<std::string>(static_cast<std::size_t>(count), text + "\r\n");
}

std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string> &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Seven lines of 12 units (text height 10 + 2) fill a page: after the seventh, Y = 84 passes
// H - 2L = 76.
const std::vector<std::string> kFullPage = { "draw 0,0 A", "draw 0,12 A", "draw 0,24 A",
    "draw 0,36 A", "draw 0,48 A", "draw 0,60 A", "draw 0,72 A" };

// The same page in bands of three lines: each text line tinted just before its text, and
// below the last one the bands go on at 12 units.
const std::vector<std::string> kBandedFullPage
    = { "fill 0+12", "draw 0,0 A", "fill 12+12", "draw 0,12 A", "fill 24+12", "draw 0,24 A",
          "draw 0,36 A", "draw 0,48 A", "draw 0,60 A", "fill 72+12", "draw 0,72 A", "fill 84+16" };

const Bands kGreenBands { BandTint::Green, 2 };

struct LayoutCase
{
    const char *name;
    std::vector<std::string> writes;
    std::vector<std::string> events;
    int averageWidth = 5; // tab stops every 40 units
    Encoding encoding = Encoding::Windows1252;
};

} // namespace

TEST(PageLayout, Rules)
{
    const LayoutCase cases[] = {
        { "empty document: the surface's first page only", {}, {} },
        { "text advances X", { "AB", "CD\r\n", "E" },
            { "draw 0,0 AB", "draw 20,0 CD", "draw 0,12 E" } },
        { "a carriage return in the text is drawn", { "AB\rCD\r\n", "E" },
            { "draw 0,0 AB\rCD", "draw 0,12 E" } },
        { "a line wider than the page wraps", { "ABCDEFGHIJKLMNO\r\n", "P\r\n" },
            { "draw 0,0 ABCDEFGHIJ", "draw 0,12 KLMNO", "draw 0,24 P" } },
        { "a piece that fills the line exactly, then more text", { "ABCDEFGHIJ", "K" },
            { "draw 0,0 ABCDEFGHIJ", "draw 0,12 K" } },
        { "mixed widths cut where the sum passes W", { "AAAAAAAAiii" },
            { "draw 0,0 AAAAAAAAii", "draw 0,12 i" } },
        { "tab to the next stop", { "\tA", "\r\nAAA\tB" },
            { "draw 40,0 A", "draw 0,12 AAA", "draw 40,12 B" } },
        { "tab one unit short of a stop skips to the one after", { "AAAi\tB" },
            { "draw 0,0 AAAi", "draw 80,0 B" } },
        { "tab past W advances the line", { "AAAAAAAAA\tB" },
            { "draw 0,0 AAAAAAAAA", "draw 0,12 B" } },
        { "tab on a line without text advances by the character height", { "AAAAAAAAA\r\n\t\t\tB" },
            { "draw 0,0 AAAAAAAAA", "draw 0,22 B" } },
        { "tab width 0 counts as one unit", { "\tA\t\tB" }, { "draw 2,0 A", "draw 16,0 B" }, 0 },
        { "form feed inside a line", { "AB\fCD\r\n" }, { "draw 0,0 AB", "page", "draw 0,0 CD" } },
        { "form feed keeps L", { "A\fB\r\n", "C" },
            { "draw 0,0 A", "page", "draw 0,0 B", "draw 0,12 C" } },
        { "a full page breaks at H - 2L", linesOf(8, "A"),
            kFullPage + std::vector<std::string> { "page", "draw 0,0 A" } },
        { "empty lines advance by the character height until Y passes H",
            std::vector<std::string>(10, "\r\n")
                + std::vector<std::string> { "A\r\n", "\r\n", "B" },
            { "draw 0,100 A", "page", "draw 0,10 B" } },
        { "no blank sheet after a last line that fills the page", linesOf(7, "A"), kFullPage },
        { "a form feed right after a page break ends that empty page",
            linesOf(7, "A") + std::vector<std::string> { "\f", " A\r\n" },
            kFullPage + std::vector<std::string> { "page", "page", "draw 0,0  A" } },
        { "an empty page ended by a later break is printed",
            linesOf(7, "A") + std::vector<std::string>(11, "\r\n")
                + std::vector<std::string> { "B" },
            kFullPage + std::vector<std::string> { "page", "page", "draw 0,0 B" } },
        { "a form feed at the end keeps its page", { "A\r\n", "\f" }, { "draw 0,0 A", "page" } },
        { "a character wider than W stands alone", { "AWB\r\n", "W" },
            { "draw 0,0 A", "draw 0,12 W", "draw 0,24 B", "draw 0,36 W" } },
        { "Windows-1252 bytes are decoded", { "\x80\xE9" }, { "draw 0,0 \xE2\x82\xAC\xC3\xA9" } },
        { "UTF-8 is decoded", { "\xE2\x82\xAC\xC3\xA9" }, { "draw 0,0 \xE2\x82\xAC\xC3\xA9" }, 5,
            Encoding::Utf8 },
        { "control characters are text",
            { "A\x01"
              "B" },
            { "draw 0,0 A\x01"
              "B" } },
    };
    for (const LayoutCase &c : cases) {
        SCOPED_TRACE(c.name);
        FakeSurface surface(c.averageWidth);
        EXPECT_EQ(layOut(surface, c.writes, c.encoding), c.events);
        // On banded paper the text lands in the same places, on the same pages.
        FakeSurface banded(c.averageWidth);
        std::vector<std::string> drawn = layOut(banded, c.writes, c.encoding, kGreenBands);
        std::erase_if(drawn, [](const std::string &e) { return e.starts_with("fill"); });
        EXPECT_EQ(drawn, c.events);
    }
}

// Each line of a sheet has its band before its text: a text line 12 units, an empty one 10,
// a wrapped piece a line of its own; below the last line the bands go on at 12 units to the
// bottom. A page only line feeds began gets its bands once it is printed, and never otherwise.
TEST(PageLayout, BandsFollowTheLinesOfEachSheet)
{
    const struct
    {
        const char *name;
        std::vector<std::string> writes;
        int bandLines;
        std::vector<std::string> events;
    } cases[] = {
        { "bands of one line: every other line tinted", linesOf(3, "A"), 1,
            { "fill 0+12", "draw 0,0 A", "draw 0,12 A", "fill 24+12", "draw 0,24 A", "fill 48+12",
                "fill 72+12", "fill 96+4" } },
        { "empty lines are shorter", { "A\r\n", "\r\n", "\r\n", "B\r\n" }, 3,
            { "fill 0+12", "draw 0,0 A", "fill 12+10", "fill 22+10", "draw 0,32 B",
                "fill 68+32" } },
        { "a wrapped piece is a line", { "ABCDEFGHIJKLMNO\r\n" }, 1,
            { "fill 0+12", "draw 0,0 ABCDEFGHIJ", "draw 0,12 KLMNO", "fill 24+12", "fill 48+12",
                "fill 72+12", "fill 96+4" } },
        { "an empty document is one banded sheet", {}, 3, { "fill 0+36", "fill 72+28" } },
        { "form feeds leave banded sheets", { "\f" }, 3,
            { "fill 0+36", "fill 72+28", "page", "fill 0+36", "fill 72+28" } },
        { "a form feed inside a line ends the sheet below it", { "AB\fCD" }, 3,
            { "fill 0+12", "draw 0,0 AB", "fill 12+24", "fill 72+28", "page", "fill 0+12",
                "draw 0,0 CD", "fill 12+24", "fill 72+28" } },
        { "empty lines on a page text reaches late",
            linesOf(7, "A") + linesOf(2, "") + linesOf(1, "B"), 1,
            { "fill 0+12", "draw 0,0 A", "draw 0,12 A", "fill 24+12", "draw 0,24 A", "draw 0,36 A",
                "fill 48+12", "draw 0,48 A", "draw 0,60 A", "fill 72+12", "draw 0,72 A",
                "fill 96+4", "page", "fill 0+10", "fill 20+12", "draw 0,20 B", "fill 44+12",
                "fill 68+12", "fill 92+8" } },
        { "the next sheet starts its own cycle", linesOf(9, "A"), 3,
            kBandedFullPage
                + std::vector<std::string> { "page", "fill 0+12", "draw 0,0 A", "fill 12+12",
                    "draw 0,12 A", "fill 24+12", "fill 72+28" } },
        { "a page only line feeds reached is neither printed nor banded",
            linesOf(7, "A") + linesOf(2, ""), 3, kBandedFullPage },
        { "an empty page a later break ends is banded",
            linesOf(7, "A") + linesOf(11, "") + std::vector<std::string> { "B" }, 3,
            kBandedFullPage
                + std::vector<std::string> { "page", "fill 0+30", "fill 60+30", "page", "fill 0+12",
                    "draw 0,0 B", "fill 12+24", "fill 72+28" } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        FakeSurface surface;
        EXPECT_EQ(
            layOut(surface, c.writes, Encoding::Windows1252, { BandTint::Green, c.bandLines }),
            c.events);
    }
}

TEST(PageLayout, LongLineFinishes)
{
    FakeSurface surface;
    const std::string line(100000, 'A');
    const std::vector<std::string> events = layOut(surface, { line + "\r\n" });
    std::size_t draws = 0;
    std::size_t pages = 0;
    for (const std::string &e : events) {
        if (e == "page")
            ++pages;
        else
            ++draws;
    }
    EXPECT_EQ(draws, 10000u); // ten characters to a line
    EXPECT_EQ(pages, 1428u); // seven lines to a page; the last page holds the remaining four
    EXPECT_EQ(events.back(), "draw 0,36 AAAAAAAAAA");
}

// Where each character lands: page, x, y. A write may be cut into pieces differently, but
// the characters must land in the same places.
std::vector<std::string> placements(const std::vector<std::string> &events)
{
    std::vector<std::string> out;
    int page = 0;
    for (const std::string &e : events) {
        if (e == "page") {
            ++page;
            continue;
        }
        const std::size_t comma = e.find(',');
        const std::size_t space = e.find(' ', comma);
        int x = std::stoi(e.substr(5, comma - 5));
        const int y = std::stoi(e.substr(comma + 1, space - comma - 1));
        for (char c : e.substr(space + 1)) {
            out.push_back(
                std::to_string(page) + ":" + std::to_string(x) + "," + std::to_string(y) + c);
            x += 10;
        }
    }
    return out;
}

TEST(PageLayout, WriteSplitAnywhereGivesTheSamePlaces)
{
    const std::string text = "AB\tCD\n0\fEFGHIJKLMNOP\n\nQ";
    FakeSurface whole;
    const std::vector<std::string> expected = placements(layOut(whole, { text }));
    ASSERT_EQ(expected.size(), 18u);
    for (std::size_t split = 0; split <= text.size(); ++split) {
        FakeSurface parts;
        EXPECT_EQ(
            placements(layOut(parts, { text.substr(0, split), text.substr(split) })), expected)
            << split;
    }
}

// In every code page a tab and a form feed steer as in a text file, and a line feed, carriage
// return or NEL inside a record is a character that the surface draws as the replacement mark.
TEST(PageLayout, ControlBytesOfEveryCodePage)
{
    struct Case
    {
        Encoding encoding;
        std::string bytes;
        std::vector<std::string> events;
    };
    const Case cases[] = {
        { Encoding::Windows1252, "A\tB\fC\nD\rE",
            { "draw 0,0 A", "draw 40,0 B", "page", "draw 0,0 C\nD\rE" } },
        { Encoding::Utf8,
            "A\tB\fC\nD\xC2\x85"
            "E",
            { "draw 0,0 A", "draw 40,0 B", "page",
                "draw 0,0 C\nD\xC2\x85"
                "E" } },
        // EBCDIC: X'05' tab, X'0C' form feed, X'25' line feed, X'15' NEL, X'0D' carriage return.
        { Encoding::Ibm037, "\xC1\x05\xC2\x0C\xC3\x25\xC4\x15\xC5\x0D\xC6",
            { "draw 0,0 A", "draw 40,0 B", "page",
                "draw 0,0 C\nD\xC2\x85"
                "E\rF" } },
        { Encoding::Ibm273, "\xC1\x05\xC0\x0C\xC3\x25",
            { "draw 0,0 A", "draw 40,0 \xC3\xA4", "page", "draw 0,0 C\n" } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(tarnelle::document::encodingName(c.encoding)));
        FakeSurface surface;
        PageLayout layout(surface, c.encoding);
        layout.write(c.bytes);
        layout.close();
        EXPECT_EQ(surface.events, c.events);
    }
}

// Eight average widths of an absurd font lie beyond int: the tab stop is still past the page.
TEST(PageLayout, TabOfAnAbsurdlyWideFontEndsTheLine)
{
    FakeSurface surface(1 << 29);
    EXPECT_EQ(layOut(surface, { "\tA" }), (std::vector<std::string> { "draw 0,10 A" }));
}
