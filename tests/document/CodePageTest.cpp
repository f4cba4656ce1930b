// The checked-in code page tables against the C library's own converters: Linux only, since
// the tables were made from glibc's and the program itself never calls iconv.
#include "document/Encoding.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <iconv.h>
#include <string>

using namespace tarnelle::document;

namespace {

// The one character glibc decodes `byte` to, or nothing when it takes the byte for no character.
std::optional<char32_t> iconvDecode(iconv_t converter, unsigned char byte)
{
    char in[1] = { static_cast<char>(byte) };
    char out[16] = {};
    char *inAt = in;
    char *outAt = out;
    std::size_t inLeft = 1;
    std::size_t outLeft = sizeof out;
    iconv(converter, nullptr, nullptr, nullptr, nullptr);
    if (iconv(converter, &inAt, &inLeft, &outAt, &outLeft) == static_cast<std::size_t>(-1))
        return std::nullopt;
    if (sizeof out - outLeft != 4)
        return std::nullopt;
    const auto *u = reinterpret_cast<const unsigned char *>(out);
    return char32_t(u[0]) | char32_t(u[1]) << 8 | char32_t(u[2]) << 16 | char32_t(u[3]) << 24;
}

} // namespace

TEST(CodePage, EveryEbcdicTableIsGlibcs)
{
    int pages = 0;
    for (const Encoding encoding : kEncodings) {
        if (!isEbcdic(encoding))
            continue;
        ++pages;
        std::string name(encodingKey(encoding));
        for (char &c : name)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        SCOPED_TRACE(name);
        const iconv_t converter = iconv_open("UTF-32LE", name.c_str());
        // iconv_open says it failed with (iconv_t)-1: every bit set.
        ASSERT_NE(reinterpret_cast<std::uintptr_t>(converter), ~std::uintptr_t { 0 })
            << "glibc lacks " << name;
        const std::array<char32_t, 256> &table = byteTable(encoding);
        for (int b = 0; b < 256; ++b) {
            const std::optional<char32_t> expected
                = iconvDecode(converter, static_cast<unsigned char>(b));
            ASSERT_TRUE(expected) << "glibc decodes no character from byte " << b;
            EXPECT_EQ(static_cast<unsigned>(table[static_cast<std::size_t>(b)]),
                static_cast<unsigned>(*expected))
                << "byte 0x" << std::hex << b;
        }
        iconv_close(converter);
    }
    EXPECT_EQ(pages, 19);
}
