#include "settings/IntegerRules.h"

#include <string>

namespace tarnelle::settings {

namespace {

constexpr bool isDecimalDigit(char c)
{
    return c >= '0' && c <= '9';
}

constexpr int hexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::optional<std::int32_t> parseHex(std::string_view digits)
{
    if (digits.empty())
        return std::nullopt;
    std::uint32_t value = 0;
    int significant = 0;
    for (char c : digits) {
        const int digit = hexDigitValue(c);
        if (digit < 0)
            return std::nullopt;
        if (significant > 0 || digit != 0)
            ++significant;
        if (significant > 8)
            return std::nullopt;
        value = (value << 4) | static_cast<std::uint32_t>(digit);
    }
    // Eight hexadecimal digits are the 32 bits of the value in two's complement: $FFFFFFFF is -1.
    return static_cast<std::int32_t>(value);
}

std::optional<std::int32_t> parseDecimal(std::string_view digits, bool negative)
{
    if (digits.empty())
        return std::nullopt;
    constexpr std::int64_t limit = std::int64_t { 1 } << 31; // magnitude of INT32_MIN
    std::int64_t magnitude = 0;
    for (char c : digits) {
        if (!isDecimalDigit(c))
            return std::nullopt;
        magnitude = magnitude * 10 + (c - '0');
        // Stop growing once out of range; the rest must still be digits for the text to be
        // well formed, but its value no longer matters.
        if (magnitude > limit)
            magnitude = limit + 1;
    }
    const std::int64_t value = negative ? -magnitude : magnitude;
    if (value < -limit || value > limit - 1)
        return std::nullopt;
    return static_cast<std::int32_t>(value);
}

} // namespace

std::optional<std::int32_t> parseInteger(std::string_view text)
{
    // The "0x" spelling is rewritten before anything else, so " 0x10" (with its leading space)
    // is not hexadecimal but a malformed decimal.
    std::string rewritten;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        rewritten = "$";
        rewritten.append(text.substr(2));
        text = rewritten;
    }

    std::size_t pos = 0;
    while (pos < text.size() && text[pos] == ' ')
        ++pos;
    text.remove_prefix(pos);
    if (text.empty())
        return std::nullopt;

    switch (text.front()) {
    case '$':
        return parseHex(text.substr(1));
    case '+':
        return parseDecimal(text.substr(1), false);
    case '-':
        return parseDecimal(text.substr(1), true);
    default:
        return parseDecimal(text, false);
    }
}

} // namespace tarnelle::settings
