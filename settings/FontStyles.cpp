/*
 * Translates between sets of font style flags and their names by searching one constant table in
 * either direction. Each set and each name occurs once in it, so a listed style survives the round
 * trip.
 */
#include "settings/FontStyles.h"

#include <array>

namespace tarnelle::settings {

namespace {

struct StyleRow
{
    FontStyle style;
    std::string_view name;
};

// The plain style must stay first: describeStyle takes the front row's name for sets without a
// row, such as bold with underline.
constexpr std::array<StyleRow, 6> styleTable { {
    { {}, "Regular" },
    { { .bold = true }, "Bold" },
    { { .italic = true }, "Italic" },
    { { .bold = true, .italic = true }, "Bold Italic" },
    { { .underline = true }, "Underline" },
    { { .strikeout = true }, "StrikeOut" },
} };

} // namespace

std::optional<std::string> styleName(FontStyle style)
{
    for (const StyleRow &row : styleTable) {
        if (row.style == style)
            return std::string(row.name);
    }
    return std::nullopt;
}

std::optional<FontStyle> styleFromName(std::string_view name)
{
    for (const StyleRow &row : styleTable) {
        if (row.name == name)
            return row.style;
    }
    return std::nullopt;
}

std::string describeStyle(FontStyle style)
{
    return styleName(style).value_or(std::string(styleTable.front().name));
}

} // namespace tarnelle::settings
