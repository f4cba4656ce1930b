#include "print/LayoutRules.h"
#include "print/Form.h"
#include "print/FormLayout.h"
#include "print/HeadersFooters.h"
#include "print/PageLayout.h"
#include "print/PageSurface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <utility>
#include <vector>

using namespace tarnelle::print;
using tarnelle::document::Encoding;

namespace {

// A page `height` high and wide enough for any line, its text `textHeight` high and its
// character height `characterHeight`: where each piece lands, page by page.
class RecordingSurface : public PageSurface
{
public:
    RecordingSurface(int textHeight, int characterHeight, int height)
        : m_textHeight(textHeight)
        , m_characterHeight(characterHeight)
        , m_height(height)
    { }

    int printableWidth() const override { return 1'000'000; }
    int printableHeight() const override { return m_height; }
    int characterHeight() const override { return m_characterHeight; }
    int averageCharacterWidth() const override { return 10; }
    int characterWidth(char32_t) const override { return 10; }
    int textHeight(std::u32string_view) const override { return m_textHeight; }
    void drawText(int, int y, std::u32string_view) override { drawn.emplace_back(page, y); }
    void fillRect(int, int, int, int, Rgb) override { }
    void newPage() override { ++page; }

    int page = 0;
    std::vector<std::pair<int, int>> drawn; // (page, y)

private:
    int m_textHeight;
    int m_characterHeight;
    int m_height;
};

// Where the rules put the text lines of `lines` (true: a line of text, false: an empty one).
std::vector<std::pair<int, int>> byTheRules(
    const std::vector<bool> &lines, int textHeight, int characterHeight, int height)
{
    std::vector<std::pair<int, int>> drawn;
    int page = 0;
    bool pending = false;
    std::int64_t y = 0;
    for (const bool text : lines) {
        int pitch = 0;
        if (text) {
            page += pending ? 1 : 0;
            pending = false;
            drawn.emplace_back(page, int(y));
            pitch = textLinePitch(textHeight);
        }
        y += pitch != 0 ? pitch : emptyLinePitch(characterHeight);
        if (pageEndsAfter(y, pitch, height)) {
            page += pending ? 1 : 0;
            pending = true;
            y = 0;
        }
    }
    return drawn;
}

} // namespace

// The flowing layout moves down and starts pages exactly as the rules the fit counts with say:
// text lines at their pitch, empty lines at the character height, and a page that ends when a
// line leaves no room for two more of its kind. Fonts whose text and character heights differ,
// pages that hold a line or two, and runs of empty lines are the edges.
TEST(LayoutRules, TheFlowingLayoutFollowsThePitchAndBreakRules)
{
    struct Case
    {
        int textHeight;
        int characterHeight;
        int height;
    };
    const std::vector<Case> cases = {
        { 10, 10, 100 },
        { 10, 12, 100 },
        { 12, 9, 97 },
        { 37, 30, 1000 },
        { 40, 40, 100 },
        { 5, 20, 61 },
    };
    // Text and empty lines in a mix that repeats only after the pages have broken often.
    std::vector<bool> lines(400);
    for (std::size_t i = 0; i < lines.size(); ++i)
        lines[i] = (i * 7 + i / 13) % 5 != 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.textHeight) + "/" + std::to_string(c.characterHeight) + " on "
            + std::to_string(c.height));
        RecordingSurface surface(c.textHeight, c.characterHeight, c.height);
        PageLayout layout(surface, Encoding::Windows1252);
        for (const bool text : lines) {
            if (text)
                layout.write("LINE");
            layout.lineFeed();
        }
        layout.close();
        EXPECT_EQ(surface.drawn, byTheRules(lines, c.textHeight, c.characterHeight, c.height));
        EXPECT_GT(surface.page, 3);
    }
}

// The rules keep their edges: an absurd height saturates, an empty line keeps no room below it.
TEST(LayoutRules, PitchesAndBreaksAtTheirEdges)
{
    EXPECT_EQ(textLinePitch(10), 12);
    EXPECT_EQ(textLinePitch(INT32_MAX - 1), INT32_MAX);
    EXPECT_EQ(emptyLinePitch(10), 10);
    EXPECT_FALSE(pageEndsAfter(76, 12, 100));
    EXPECT_TRUE(pageEndsAfter(77, 12, 100));
    EXPECT_FALSE(pageEndsAfter(100, 0, 100));
    EXPECT_TRUE(pageEndsAfter(101, 0, 100));
    EXPECT_TRUE(pageEndsAfter(0, INT32_MAX, INT32_MAX));
}

// Each line of a form is drawn at the top of its slot, and the narrowest slot the fit keeps a line
// within is the narrowest the layout gives: no line of text that fits it spills into the next.
TEST(LayoutRules, FormLinesSitInTheSlotsTheFitMeasures)
{
    struct Case
    {
        int formLines;
        int height;
    };
    const std::vector<Case> cases
        = { { 66, 7200 }, { 66, 6999 }, { 88, 5400 }, { 255, 1000 }, { 12, 12 }, { 7, 100 } };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.formLines) + " lines on " + std::to_string(c.height));
        RecordingSurface surface(10, 10, c.height);
        FormLayout layout(
            surface, Encoding::Windows1252, Form::standard(c.formLines), Carriage::kAboveFirstLine);
        for (int line = 1; line <= c.formLines; ++line) {
            layout.space(1);
            layout.write("x");
            layout.endLine();
        }
        layout.close();
        ASSERT_EQ(surface.drawn.size(), std::size_t(c.formLines));
        int narrowest = INT32_MAX;
        for (int line = 1; line <= c.formLines; ++line) {
            const auto &[page, y] = surface.drawn[std::size_t(line - 1)];
            EXPECT_EQ(page, 0);
            EXPECT_EQ(y, formSlotTop(line, c.formLines, c.height));
            const int below
                = line < c.formLines ? surface.drawn[std::size_t(line)].second : c.height;
            narrowest = std::min(narrowest, below - y);
        }
        EXPECT_EQ(narrowestFormSlot(c.formLines, c.height), narrowest);
    }
}

// A header and a footer each take a text line's pitch and a blank one of the same below or above
// the body, so a fit that measures the body measures what the layout fills.
TEST(LayoutRules, HeadersAndFootersTakeTwoTextLinesEach)
{
    RecordingSurface surface(10, 13, 1000);
    const PageFacts facts;
    const int pitch = textLinePitch(13);
    const struct
    {
        HeadersFooters lines;
        int body;
    } cases[] = {
        { {}, 1000 },
        { { { "h", "", "" }, {} }, 1000 - 2 * pitch },
        { { {}, { "", "f", "" } }, 1000 - 2 * pitch },
        { { { "h", "", "" }, { "", "f", "" } }, 1000 - 4 * pitch },
    };
    for (const auto &c : cases)
        EXPECT_EQ(HeadersFootersSurface(surface, c.lines, facts).printableHeight(), c.body);
}
