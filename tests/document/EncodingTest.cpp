#include "document/Encoding.h"

#include <gtest/gtest.h>

using namespace tarnelle::document;

TEST(Encoding, Utf8ValidatorAcrossBlocks)
{
    struct Case
    {
        std::string text;
        bool valid;
    };
    const Case cases[] = {
        { "", true }, { "plain ascii", true }, { "caf\xC3\xA9", true },
        { "\xE2\x82\xAC euro", true }, { "\xF0\x9F\x98\x80", true },
        { "caf\xE9", false }, // Windows-1252 e acute
        { "\xC0\x80", false }, // overlong NUL
        { "\xED\xA0\x80", false }, // surrogate
        { "\xF4\x90\x80\x80", false }, // above U+10FFFF
        { "\xE2\x82", false }, // cut short at the end
    };
    for (const Case &c : cases) {
        for (std::size_t split = 0; split <= c.text.size(); ++split) {
            Utf8Validator v;
            v.feed(std::string_view(c.text).substr(0, split));
            v.feed(std::string_view(c.text).substr(split));
            EXPECT_EQ(v.finish(), c.valid) << c.text << " split at " << split;
        }
    }
}

TEST(Encoding, DecodesBothEncodings)
{
    EXPECT_EQ(decode("a\x80\x81\xE9", Encoding::Windows1252), U"a\u20AC\u0081\u00E9");
    EXPECT_EQ(decode("a\xC3\xA9\xE2\x82\xAC", Encoding::Utf8), U"a\u00E9\u20AC");
    EXPECT_EQ(decode("\xC3", Encoding::Utf8), U"\uFFFD");
    std::string out;
    appendAsUtf8(out, "\x80", Encoding::Windows1252);
    EXPECT_EQ(out, "\xE2\x82\xAC");
}

TEST(Encoding, PrefixNeverSplitsACharacter)
{
    const std::string text = "\xC3\xA9\xC3\xA9x"; // two e acute and an x
    EXPECT_EQ(prefixBytesForChars(text, 1, Encoding::Utf8), 2u);
    EXPECT_EQ(prefixBytesForChars(text, 2, Encoding::Utf8), 4u);
    EXPECT_EQ(prefixBytesForChars(text, 9, Encoding::Utf8), 5u);
    EXPECT_EQ(prefixBytesForChars(text, 1, Encoding::Windows1252), 1u);
}

// Every byte of every code page stands for its own character, so a character put into a code
// page and read back is itself: what find and the print job's own characters rely on.
TEST(Encoding, EveryCodePageRoundTrips)
{
    std::string ascii;
    for (char c = ' '; c < 0x7F; ++c)
        ascii.push_back(c);
    ascii += "\t\f";
    for (const Encoding encoding : kEncodings) {
        SCOPED_TRACE(std::string(encodingName(encoding)));
        std::u32string expected(ascii.begin(), ascii.end());
        EXPECT_EQ(decode(encodeAscii(ascii, encoding), encoding), expected);
        if (!isSingleByte(encoding))
            continue;
        const std::array<char32_t, 256> &table = byteTable(encoding);
        for (int b = 0; b < 256; ++b) {
            const std::optional<unsigned char> back
                = encodeCharacter(table[static_cast<std::size_t>(b)], encoding);
            ASSERT_TRUE(back) << "byte " << b;
            EXPECT_EQ(*back, b);
        }
    }
    EXPECT_EQ(encodeCharacter(U'a', Encoding::Utf8), 'a');
    EXPECT_EQ(encodeCharacter(U'\u00E9', Encoding::Utf8), std::nullopt);
    // The euro sign: only the pages that were made for it have it.
    EXPECT_EQ(encodeCharacter(U'\u20AC', Encoding::Ibm037), std::nullopt);
    EXPECT_EQ(encodeCharacter(U'\u20AC', Encoding::Ibm1140), 0x9F);
    EXPECT_EQ(encodeCharacter(U'\u20AC', Encoding::Windows1252), 0x80);
    EXPECT_EQ(encodeAscii("1 A", Encoding::Ibm037), "\xF1\x40\xC1");
}
