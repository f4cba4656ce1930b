/*
 * Checks the table of font styles in both directions. A StyleCase row turns flags into a name and,
 * if there is one, the name back into the same flags. A NameCase row starts from text that must
 * match no style at all.
 */
#include "settings/FontStyles.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace tarnelle::settings {
namespace {

void PrintTo(const FontStyle &s, std::ostream *os)
{
    *os << "{bold " << s.bold << ", italic " << s.italic << ", underline " << s.underline
        << ", strikeout " << s.strikeout << '}';
}

struct StyleCase
{
    FontStyle style;
    std::optional<std::string> name; // nullopt: not in the table
};

void PrintTo(const StyleCase &c, std::ostream *os)
{
    PrintTo(c.style, os);
}

class FontStylesTest : public testing::TestWithParam<StyleCase>
{
};

TEST_P(FontStylesTest, namesOnlyTheListedSets)
{
    const StyleCase &c = GetParam();
    EXPECT_EQ(styleName(c.style), c.name);
    // A set outside the table is described as "Regular", the same as no flags at all; only
    // styleName tells the two apart, by nullopt.
    EXPECT_EQ(describeStyle(c.style), c.name.value_or("Regular"));
    if (c.name) {
        EXPECT_EQ(styleFromName(*c.name), c.style);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, FontStylesTest,
    testing::Values(StyleCase { {}, "Regular" }, StyleCase { { .bold = true }, "Bold" },
        StyleCase { { .italic = true }, "Italic" },
        StyleCase { { .bold = true, .italic = true }, "Bold Italic" },
        StyleCase { { .underline = true }, "Underline" },
        StyleCase { { .strikeout = true }, "StrikeOut" },
        StyleCase { { .bold = true, .underline = true }, std::nullopt },
        StyleCase { { .italic = true, .strikeout = true }, std::nullopt },
        StyleCase { { .underline = true, .strikeout = true }, std::nullopt },
        StyleCase { { true, true, true, true }, std::nullopt }));

struct NameCase
{
    std::string name;
};

void PrintTo(const NameCase &c, std::ostream *os)
{
    *os << '"' << c.name << '"';
}

class UnknownStyleNameTest : public testing::TestWithParam<NameCase>
{
};

TEST_P(UnknownStyleNameTest, matchesNoRow)
{
    EXPECT_EQ(styleFromName(GetParam().name), std::nullopt);
}

// Matching is exact, with no folding, trimming or reordering: "Strikeout" misses "StrikeOut" by
// the case of one letter, and "Bold Underline" doesn't fall back to "Bold".
INSTANTIATE_TEST_SUITE_P(Table, UnknownStyleNameTest,
    testing::Values(NameCase { "bold" }, NameCase { "BOLD" }, NameCase { "Strikeout" },
        NameCase { "Bold  Italic" }, NameCase { "Italic Bold" }, NameCase { " Bold" },
        NameCase { "Bold " }, NameCase { "" }, NameCase { "Bold Underline" }));

} // namespace
} // namespace tarnelle::settings
