// parseInteger against a model of the integer rules written the plain way: strip what the rules
// allow in front, then count and value the digits. The model keeps no state between digits, so
// it shares none of the parser's overflow tricks.

#include "FuzzSupport.h"

#include "settings/IntegerRules.h"

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace {

// True for empty text as well, so the model tests for missing digits before calling it.
bool allOf(std::string_view text, bool (*accept)(char))
{
    for (char c : text) {
        if (!accept(c))
            return false;
    }
    return true;
}

bool isDecimal(char c)
{
    return c >= '0' && c <= '9';
}

bool isHex(char c)
{
    return isDecimal(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

std::string_view withoutLeadingZeros(std::string_view digits)
{
    while (!digits.empty() && digits.front() == '0')
        digits.remove_prefix(1);
    return digits;
}

// Returns nullopt where the rules refuse the text, so refusals are compared as well as values.
std::optional<std::int32_t> model(std::string_view input)
{
    std::string text(input);
    // Runs before blanks are stripped, so "0x1F" becomes "$1F" but " 0x1F" keeps its x and fails
    // as decimal. A bare "0x" is too short to rewrite and fails the same way.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        text = "$" + text.substr(2);
    std::string_view rest = text;
    while (!rest.empty() && rest.front() == ' ')
        rest.remove_prefix(1);
    if (rest.empty())
        return std::nullopt;

    if (rest.front() == '$') {
        const std::string_view digits = rest.substr(1);
        if (digits.empty() || !allOf(digits, isHex))
            return std::nullopt;
        const std::string_view significant = withoutLeadingZeros(digits);
        // Leading zeros are gone by now, so "$000000001" passes. Eight hex digits fill 32 bits
        // exactly, which keeps stoul within range.
        if (significant.size() > 8)
            return std::nullopt;
        const std::uint32_t value = significant.empty()
            ? 0
            : static_cast<std::uint32_t>(std::stoul(std::string(significant), nullptr, 16));
        std::int32_t result;
        // Copies the bit pattern, so "$FFFFFFFF" gives -1 and "$80000000" gives INT32_MIN.
        std::memcpy(&result, &value, sizeof result);
        return result;
    }

    bool negative = false;
    // One sign at most, and only before decimal digits: "+-5" and "-$10" both fail the digit test
    // below.
    if (rest.front() == '+' || rest.front() == '-') {
        negative = rest.front() == '-';
        rest.remove_prefix(1);
    }
    if (rest.empty() || !allOf(rest, isDecimal))
        return std::nullopt;
    const std::string_view significant = withoutLeadingZeros(rest);
    // Ten digits reach at most 9999999999, which stoll and the negation below hold in 64 bits. The
    // range check can then accept -2147483648 and refuse 2147483648.
    if (significant.size() > 10)
        return std::nullopt;
    std::int64_t value = significant.empty() ? 0 : std::stoll(std::string(significant));
    if (negative)
        value = -value;
    if (value < INT32_MIN || value > INT32_MAX)
        return std::nullopt;
    return static_cast<std::int32_t>(value);
}

std::string hexDigits(std::uint32_t value)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    // The body runs once even for zero, giving "0"; a "$" without digits would be refused.
    do {
        text.insert(text.begin(), digits[value & 15]);
        value >>= 4;
    } while (value != 0);
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using tarnelle::settings::parseInteger;
    const std::string_view text(reinterpret_cast<const char *>(data), size);

    FUZZ_CHECK(parseInteger(text) == model(text));

    // Whatever the program writes, it reads back: decimal with its sign, and the hexadecimal
    // spellings a hand-edited file may hold.
    if (size >= 4) {
        std::int32_t value;
        std::memcpy(&value, data, sizeof value);
        std::uint32_t bits;
        // The same four bytes as value, so the hexadecimal spelling of bits must read back as
        // value, negative ones included.
        std::memcpy(&bits, data, sizeof bits);
        FUZZ_CHECK(parseInteger(std::to_string(value)) == value);
        FUZZ_CHECK(parseInteger("   " + std::to_string(value)) == value);
        FUZZ_CHECK(parseInteger("$" + hexDigits(bits)) == value);
        // The extra zeros make up to eleven digits, which must not count towards the limit of
        // eight.
        FUZZ_CHECK(parseInteger("0X000" + hexDigits(bits)) == value);
        if (value >= 0)
            FUZZ_CHECK(parseInteger("+" + std::to_string(value)) == value);
    }
    return 0;
}
