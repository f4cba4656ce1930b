#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace tarnelle::settings {

// Reads an integer setting. The rules accept the spellings found in settings files edited by
// hand, and the same text always gives the same number:
//  - a text longer than two characters that starts with "0x" or "0X" counts as if it started
//    with "$";
//  - leading space characters are skipped (tabs are not);
//  - then "+" or "-" and decimal digits, or "$" and hexadecimal digits (no sign), or decimal
//    digits alone, running to the very end of the text;
//  - decimal values must fit in 32 bits; hexadecimal values may have at most eight significant
//    digits, and 80000000 to FFFFFFFF wrap to negative numbers, so $FFFFFFFF is -1.
// Anything else gives no value, and the caller falls back to its default.
std::optional<std::int32_t> parseInteger(std::string_view text);

} // namespace tarnelle::settings
