#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tarnelle::settings {

struct FontStyle
{
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeout = false;

    friend constexpr bool operator==(const FontStyle &, const FontStyle &) = default;
};

// The one table between style sets and their names. The status bar and the settings file both
// go through it, so a style the table lacks is treated alike in both places.

// The name of a style set, or nothing for a combination the table does not list (bold and
// underlined, say); the settings file then keeps whatever style it held before.
std::optional<std::string> styleName(FontStyle style);

// The style set for a name, matched exactly and case-sensitively: "bold" is not "Bold".
std::optional<FontStyle> styleFromName(std::string_view name);

// The name shown to the user; sets the table does not list read as "Regular".
std::string describeStyle(FontStyle style);

} // namespace tarnelle::settings
