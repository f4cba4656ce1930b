#include "print/Pagination.h"
#include "print/HeadersFooters.h"
#include "print/JobLayout.h"
#include "print/LineSource.h"
#include "print/PageLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <string_view>
#include <vector>

using namespace tarnelle::print;
using tarnelle::document::Encoding;

namespace {

// A record whose code is the byte `code`: the code and the text apart, as a hex escape would run
// into the text's letters.
std::string coded(unsigned char code, std::string_view text)
{
    return std::string(1, static_cast<char>(code)) + std::string(text);
}

// A page of `width` × `height` units, every character 10 wide and 10 high, that keeps what is
// drawn page by page.
class PagesSurface : public PageSurface
{
public:
    PagesSurface(int width, int height)
        : m_width(width)
        , m_height(height)
    {
        pages.emplace_back();
    }

    int printableWidth() const override { return m_width; }
    int printableHeight() const override { return m_height; }
    int characterHeight() const override { return 10; }
    int averageCharacterWidth() const override { return 10; }
    int characterWidth(char32_t) const override { return 10; }
    int textHeight(std::u32string_view) const override { return 10; }
    void drawText(int x, int y, std::u32string_view text) override
    {
        EXPECT_GE(y, 0);
        EXPECT_LE(y, m_height);
        std::string piece = std::to_string(x) + "," + std::to_string(y) + " ";
        for (char32_t c : text) {
            if (c == U'\u2026')
                piece += "\u2026";
            else
                piece.push_back(c < 0x80 ? static_cast<char>(c) : '?');
        }
        pages.back().push_back(piece);
    }
    // "fill y+height": bands span the width, so the rest tells them apart.
    void fillRect(int x, int y, int width, int height, Rgb) override
    {
        EXPECT_EQ(x, 0);
        EXPECT_EQ(width, m_width);
        EXPECT_GE(y, 0);
        EXPECT_LE(y + height, m_height);
        pages.back().push_back("fill " + std::to_string(y) + "+" + std::to_string(height));
    }
    void newPage() override { pages.emplace_back(); }

    std::vector<std::vector<std::string>> pages;

private:
    int m_width;
    int m_height;
};

using Pages = std::vector<std::vector<std::string>>;

// The whole document through the print job, as it prints today.
Pages printAll(const LineSource &lines, const PrintOptions &options, int width, int height)
{
    PagesSurface surface(width, height);
    const std::unique_ptr<JobLayout> layout
        = makeJobLayout(surface, Encoding::Windows1252, options);
    runPrintJob(lines, *layout, options);
    layout->close();
    return surface.pages;
}

Pages printRange(const LineSource &lines, const PrintOptions &options, int width, int height,
    const Pagination *pagination, long first, long last, const HeadersFooters &hf = {},
    const PageFacts &facts = {})
{
    PagesSurface surface(width, height);
    const long out = layOutPages(
        lines, surface, Encoding::Windows1252, options, hf, facts, pagination, first, last);
    if (out == 0)
        return {};
    EXPECT_EQ(static_cast<std::size_t>(out), surface.pages.size());
    return surface.pages;
}

std::vector<std::string> repeat(int count, const std::string &line)
{
    return std::vector<std::string>(static_cast<std::size_t>(count), line);
}

std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string> &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Small reports of each kind the program meets: carriage control with "1" lines (also two in a
// row, and one right after a page filled up), lines wider than the page, tabs, and form feeds
// inside lines, and machine codes of every kind.
struct Fixture
{
    const char *name;
    std::vector<std::string> lines;
};

std::vector<Fixture> fixtures()
{
    std::vector<std::string> asa = { "1TITLE", " first", "+_____", "0second", "-third", "2TWO" };
    asa = asa + repeat(9, " body") + std::vector<std::string> { "1NEXT", "1EMPTY BEFORE" }
        + repeat(3, " x") + std::vector<std::string> { "1LAST", " end" };
    std::vector<std::string> wide;
    wide.reserve(12);
    for (int i = 0; i < 12; ++i)
        wide.push_back(" " + std::string(static_cast<std::size_t>(25 + i * 3), char('A' + i)));
    const std::vector<std::string> tabs
        = repeat(5, "A\tB\tC") + repeat(5, "\t\t\t\t\t\tX") + repeat(4, "ABCDEFG\tH");
    const std::vector<std::string> formFeeds
        = { " one", " two\fthree", "\f", " four", "five\f", "\f\f six" };
    std::vector<std::string> machine
        = { "\x89TITLE", "\x09a", "\x01b", "\x09_", "\x0B", coded(0x11, "c"), "\x8B", "\x8B",
              "\x5A\xD3\xA8", "\x03", "\x99three", coded(0x19, "d"), "" };
    machine = machine + repeat(14, "\x09row") + std::vector<std::string> { "\xE1twelve", "\x09e" };
    return { { "ASA", asa }, { "wide", wide }, { "tabs", tabs }, { "form feeds", formFeeds },
        { "machine", machine } };
}

} // namespace

// Every page laid out on its own from the measuring pass's record is the page the whole job
// prints, and the pass counts as many pages as the job prints: for each fixture, with the
// options on and off, on a tall and a wide page.
TEST(Pagination, EachPageAloneEqualsThePrintedPage)
{
    struct Paper
    {
        const char *name;
        int width;
        int height;
    };
    const Paper papers[] = { { "portrait", 200, 130 }, { "landscape", 300, 90 } };
    const auto options = [](ControlMode control, bool numbers) {
        PrintOptions set;
        set.control = control;
        set.lineNumbers = numbers;
        // A short form, so that the fixtures fill several.
        set.form = Form::standard(12);
        return set;
    };
    // On banded paper a page alone has the bands the whole job gives it.
    const auto banded = [](PrintOptions set, int lines) {
        set.bands = { BandTint::Grey, lines };
        return set;
    };
    const PrintOptions optionSets[] = { options(ControlMode::Basic, false),
        options(ControlMode::None, true), options(ControlMode::Basic, true),
        options(ControlMode::None, false), options(ControlMode::Asa, false),
        options(ControlMode::Asa, true), options(ControlMode::Machine, false),
        banded(options(ControlMode::Basic, false), 2), banded(options(ControlMode::None, true), 3),
        banded(options(ControlMode::Asa, false), 5),
        banded(options(ControlMode::Machine, true), 1) };
    for (const Fixture &fixture : fixtures()) {
        const LinesInMemory lines(fixture.lines);
        for (const Paper &paper : papers) {
            for (const PrintOptions &options : optionSets) {
                SCOPED_TRACE(std::string(fixture.name) + ", " + paper.name + ", codes "
                    + std::to_string(static_cast<int>(options.control)) + ", numbers "
                    + std::to_string(options.lineNumbers) + ", bands "
                    + std::to_string(options.bands.on() ? options.bands.lines : 0));
                const Pages whole = printAll(lines, options, paper.width, paper.height);
                const PagesSurface metrics(paper.width, paper.height);
                Pagination pagination;
                ASSERT_TRUE(pagination.run(lines, metrics, Encoding::Windows1252, options));
                ASSERT_EQ(pagination.pageCount(), static_cast<long>(whole.size()));
                for (long page = 1; page <= pagination.pageCount(); ++page) {
                    const Pages one = printRange(
                        lines, options, paper.width, paper.height, &pagination, page, page);
                    ASSERT_EQ(one.size(), 1u) << "page " << page;
                    EXPECT_EQ(one[0], whole[static_cast<std::size_t>(page - 1)]) << "page " << page;
                }
                // A range from the record equals the same range laid out from the first line.
                const long last = pagination.pageCount();
                const long first = last > 1 ? 2 : 1;
                EXPECT_EQ(
                    printRange(lines, options, paper.width, paper.height, &pagination, first, last),
                    printRange(lines, options, paper.width, paper.height, nullptr, first, last));
            }
        }
    }
}

TEST(Pagination, RangesHoldExactlyTheirPages)
{
    const LinesInMemory lines(fixtures()[3].lines);
    const PrintOptions options { ControlMode::Basic, false };
    const Pages whole = printAll(lines, options, 200, 130);
    const PagesSurface metrics(200, 130);
    Pagination pagination;
    ASSERT_TRUE(pagination.run(lines, metrics, Encoding::Windows1252, options));
    const long count = pagination.pageCount();
    ASSERT_GE(count, 4);
    // The empty pages form feeds in a row leave are pages of their own.
    EXPECT_TRUE(std::find(whole.begin(), whole.end(), std::vector<std::string> {}) != whole.end());

    EXPECT_EQ(printRange(lines, options, 200, 130, &pagination, 2, 3),
        Pages(whole.begin() + 1, whole.begin() + 3));
    EXPECT_EQ(printRange(lines, options, 200, 130, &pagination, count - 1, count + 10),
        Pages(whole.end() - 2, whole.end()))
        << "a range past the end stops at the last page";
    EXPECT_TRUE(printRange(lines, options, 200, 130, &pagination, count + 1, count + 5).empty())
        << "a range wholly past the end prints nothing";
    EXPECT_EQ(printRange(lines, options, 200, 130, &pagination, 1, count), whole);
}

TEST(Pagination, CancelLeavesNoCount)
{
    const LinesInMemory lines(repeat(10000, " line"));
    const PagesSurface metrics(200, 130);
    Pagination pagination;
    int calls = 0;
    EXPECT_FALSE(pagination.run(lines, metrics, Encoding::Windows1252, {}, {},
        [&calls](std::size_t done, std::size_t total) {
            EXPECT_LE(done, total);
            return ++calls < 2;
        }));
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(pagination.pageCount(), 0);
}

TEST(Pagination, APassInPiecesShowsFinishedPagesEarly)
{
    const LinesInMemory lines(fixtures()[0].lines);
    const PrintOptions options { ControlMode::Basic, true };
    const PagesSurface metrics(200, 130);
    Pagination whole;
    ASSERT_TRUE(whole.run(lines, metrics, Encoding::Windows1252, options));
    Pagination pieces;
    pieces.begin(lines, metrics, Encoding::Windows1252, options);
    long seen = 1;
    while (!pieces.step(3)) {
        EXPECT_FALSE(pieces.done());
        EXPECT_GE(pieces.pageCount(), seen);
        seen = pieces.pageCount();
        // Every page but the last counted can be shown already.
        for (long page = 1; page < pieces.pageCount(); ++page) {
            EXPECT_EQ(printRange(lines, options, 200, 130, &pieces, page, page),
                printRange(lines, options, 200, 130, &whole, page, page));
        }
    }
    EXPECT_TRUE(pieces.done());
    EXPECT_EQ(pieces.pageCount(), whole.pageCount());
}

TEST(HeadersFooters, CodesExpand)
{
    const PageFacts facts { "report.txt", "2024-03-31", "09:15" };
    const struct
    {
        const char *text;
        const char *expanded;
    } cases[] = {
        { "", "" },
        { "&f", "report.txt" },
        { "Page &p of &P", "Page 7 of 12" },
        { "&d &t", "2024-03-31 09:15" },
        { "A && B", "A & B" },
        { "&&P is not the count", "&P is not the count" },
        { "&x stays, and so does a last &", "&x stays, and so does a last &" },
    };
    for (const auto &c : cases)
        EXPECT_EQ(expandCodes(c.text, facts, 7, 12), c.expanded) << c.text;

    HeadersFooters hf;
    EXPECT_FALSE(hf.needsPageCount());
    hf.footer.right = "&&P";
    EXPECT_FALSE(hf.needsPageCount());
    hf.footer.centre = "of &P";
    EXPECT_TRUE(hf.needsPageCount());
}

// Page N of M on a report whose "1" lines break the pages: each page's header and footer carry
// its own number and the count, and the body moves down below the header.
TEST(HeadersFooters, PageNumbersAcrossBrokenPages)
{
    const LinesInMemory lines({ "1ONE", " a", "1TWO", "1THREE", " b" });
    const PrintOptions options { ControlMode::Basic, false };
    HeadersFooters hf;
    hf.header = { "&f", "", "Page &p of &P" };
    hf.footer = { "", "- &p -", "" };
    const PageFacts facts { "r.txt", "", "" };
    const PagesSurface metrics(200, 130);
    Pagination pagination;
    ASSERT_TRUE(pagination.run(lines, metrics, Encoding::Windows1252, options, hf));
    ASSERT_EQ(pagination.pageCount(), 3);
    const Pages pages = printRange(lines, options, 200, 130, &pagination, 1, 3, hf, facts);
    const int footerY = 130 - 12;
    const Pages expected = {
        { "0,0 r.txt", "90,0 Page 1 of 3", "75," + std::to_string(footerY) + " - 1 -", "0,24  ONE",
            "0,36  a" },
        { "0,0 r.txt", "90,0 Page 2 of 3", "75," + std::to_string(footerY) + " - 2 -",
            "0,24  TWO" },
        { "0,0 r.txt", "90,0 Page 3 of 3", "75," + std::to_string(footerY) + " - 3 -",
            "0,24  THREE", "0,36  b" },
    };
    EXPECT_EQ(pages, expected);
    // Page 3 alone carries the same lines.
    EXPECT_EQ(
        printRange(lines, options, 200, 130, &pagination, 3, 3, hf, facts), Pages { expected[2] });
}

// On a line 20 characters wide the parts never overlap: the centre keeps the middle, the sides
// share what is left a space apart, and a part too long for its room ends in "…".
TEST(HeadersFooters, LongPartsAreShortenedNotOverprinted)
{
    const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    const struct
    {
        const char *name;
        PageLine header;
        std::vector<std::string> drawn;
    } cases[] = {
        { "all fit", { "&f", "- &p -", "Page &p" }, { "0,0 r.txt", "75,0 - 1 -", "140,0 Page 1" } },
        { "left alone, too long", { alphabet, "", "" }, { "0,0 ABCDEFGHIJKLMNOPQRS\u2026" } },
        { "right alone, too long", { "", "", alphabet }, { "0,0 ABCDEFGHIJKLMNOPQRS\u2026" } },
        { "sides beside a centre", { "LEFTLEFTLEFT", "CENTRE", "RIGHTRIGHT" },
            { "0,0 LEFTL\u2026", "70,0 CENTRE", "140,0 RIGHT\u2026" } },
        { "a short right side leaves the rest to the left", { alphabet.substr(0, 18), "", "abc" },
            { "0,0 ABCDEFGHIJKLMNO\u2026", "170,0 abc" } },
        { "two long sides share the line", { alphabet, "", alphabet },
            { "0,0 ABCDEFGH\u2026", "110,0 ABCDEFGH\u2026" } },
        { "a centre as wide as the line leaves no room for the sides", { "L", alphabet, "R" },
            { "0,0 ABCDEFGHIJKLMNOPQRS\u2026" } },
    };
    const PageFacts facts { "r.txt", "", "" };
    for (const auto &c : cases) {
        PagesSurface page(200, 130);
        const HeadersFooters lines { c.header, {} };
        HeadersFootersSurface decorated(page, lines, facts, 1, 1);
        decorated.finish();
        ASSERT_EQ(page.pages.size(), 1u) << c.name;
        EXPECT_EQ(page.pages[0], c.drawn) << c.name;
    }
}

TEST(HeadersFooters, TheyTakeTheirLinesFromThePage)
{
    // Nine lines fit a page of 130 units; with a header and a footer of two lines each, five.
    const LinesInMemory lines(repeat(20, "x"));
    const PagesSurface metrics(200, 130);
    HeadersFooters hf;
    Pagination plain;
    ASSERT_TRUE(plain.run(lines, metrics, Encoding::Windows1252, {}, hf));
    hf.header.left = "H";
    hf.footer.right = "F";
    Pagination decorated;
    ASSERT_TRUE(decorated.run(lines, metrics, Encoding::Windows1252, {}, hf));
    EXPECT_EQ(plain.pageCount(), 3);
    EXPECT_EQ(decorated.pageCount(), 4);
}

TEST(HeadersFooters, EmptyLeavesThePagesAsToday)
{
    for (const Fixture &fixture : fixtures()) {
        const LinesInMemory lines(fixture.lines);
        EXPECT_EQ(printRange(lines, { ControlMode::Basic, true }, 200, 130, nullptr, 1, LONG_MAX),
            printAll(lines, { ControlMode::Basic, true }, 200, 130))
            << fixture.name;
    }
}

TEST(FitWidth, WidestLineCountsNumbersCodesAndTabs)
{
    const PagesSurface metrics(200, 130);
    const LinesInMemory lines({ "1ABC", "0AB", "A\tB", "", "ABCDEFG\t\t" });
    // Tab stops every 80 units: "A\tB" reaches 80 + 10. Tabs with no text after them reach
    // nothing.
    EXPECT_EQ(widestLine(lines, metrics, Encoding::Windows1252, { ControlMode::Basic, false }), 90);
    // Numbers add "n: " (three characters for six lines).
    EXPECT_EQ(widestLine(lines, metrics, Encoding::Windows1252, { ControlMode::None, true }), 100);
    EXPECT_EQ(widestLine(LinesInMemory({}), metrics, Encoding::Windows1252, {}), 0);
}
