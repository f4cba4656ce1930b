/*
 * Runs parseInteger over a table of texts, each paired with the number it must give or with
 * nullopt. One parameterised test body serves the whole table, so a further rule is covered by
 * adding a row. The rows fix how signs, blanks, malformed text and the two hexadecimal spellings
 * are taken, up to the limits of a signed 32-bit integer.
 */
#include "settings/IntegerRules.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>

namespace tarnelle::settings {
namespace {

struct IntegerCase
{
    std::string text;
    std::optional<std::int32_t> expected; // nullopt: the caller's default
};

// googletest finds this by argument-dependent lookup when it reports a row. The quotes make
// leading and trailing spaces visible, as in "12 ".
void PrintTo(const IntegerCase &c, std::ostream *os)
{
    *os << '"' << c.text << '"';
}

class IntegerRulesTest : public testing::TestWithParam<IntegerCase>
{
};

TEST_P(IntegerRulesTest, parsesAsHandEditedFilesExpect)
{
    EXPECT_EQ(parseInteger(GetParam().text), GetParam().expected);
}

// The two notations treat the limits differently. Decimal 2147483648 is out of range and gives
// nullopt, while $80000000, the same magnitude, is taken as a 32-bit pattern and gives int32Min.
constexpr std::int32_t int32Min = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t int32Max = std::numeric_limits<std::int32_t>::max();

// Leading zeros don't count towards overflow: $00000000FFFFFFFF is still -1, but $123456789 needs
// 33 bits and gives nullopt. A leading space is accepted before "$" but not before "0x".
INSTANTIATE_TEST_SUITE_P(Table, IntegerRulesTest,
    testing::Values(
        // plain decimal
        IntegerCase { "8", 8 }, IntegerCase { "0", 0 }, IntegerCase { "+5", 5 },
        IntegerCase { "-12", -12 }, IntegerCase { "-0", 0 }, IntegerCase { "007", 7 },
        IntegerCase { "2147483647", int32Max }, IntegerCase { "-2147483648", int32Min },
        IntegerCase { "000000000000002147483647", int32Max },
        IntegerCase { "2147483648", std::nullopt }, IntegerCase { "-2147483649", std::nullopt },
        IntegerCase { "99999999999999999999999", std::nullopt },
        // blanks: leading spaces only
        IntegerCase { " 12", 12 }, IntegerCase { "    -3", -3 },
        IntegerCase { "\t12", std::nullopt }, IntegerCase { "12 ", std::nullopt },
        IntegerCase { "- 1", std::nullopt }, IntegerCase { "", std::nullopt },
        IntegerCase { "   ", std::nullopt },
        // malformed
        IntegerCase { "abc", std::nullopt }, IntegerCase { "12pt", std::nullopt },
        IntegerCase { "+", std::nullopt }, IntegerCase { "-", std::nullopt },
        IntegerCase { "+-1", std::nullopt }, IntegerCase { "1.5", std::nullopt },
        IntegerCase { std::string("1\0", 2), std::nullopt },
        // hexadecimal after "$"
        IntegerCase { "$C", 12 }, IntegerCase { "$c", 12 }, IntegerCase { "$7FFFFFFF", int32Max },
        IntegerCase { "$80000000", int32Min }, IntegerCase { "$FFFFFFFF", -1 },
        IntegerCase { "$000000001", 1 }, IntegerCase { "$00000000FFFFFFFF", -1 },
        IntegerCase { "$123456789", std::nullopt }, IntegerCase { "$", std::nullopt },
        IntegerCase { "$-1", std::nullopt }, IntegerCase { "$+1", std::nullopt },
        IntegerCase { "$G", std::nullopt }, IntegerCase { "-$C", std::nullopt },
        IntegerCase { "+$C", std::nullopt }, IntegerCase { " $C", 12 },
        // "0x" and "0X" stand for "$" only in texts longer than two characters
        IntegerCase { "0xC", 12 }, IntegerCase { "0XC", 12 }, IntegerCase { "0x10", 16 },
        IntegerCase { "0xFFFFFFFF", -1 }, IntegerCase { "0x100000000", std::nullopt },
        IntegerCase { "0x", std::nullopt }, IntegerCase { "0X", std::nullopt },
        IntegerCase { "0x-1", std::nullopt }, IntegerCase { "0x$1", std::nullopt },
        IntegerCase { " 0xC", std::nullopt }, IntegerCase { "-0xC", std::nullopt }));

} // namespace
} // namespace tarnelle::settings
