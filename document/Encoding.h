#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tarnelle::document {

// A document's text is 8-bit. It is read as UTF-8 when the whole file is valid UTF-8 and as
// Windows-1252 otherwise; the bytes themselves are never changed, only how they are shown.
enum class Encoding { Utf8, Windows1252 };

// One byte is one character, and every character lies in the Basic Multilingual Plane.
constexpr bool isSingleByte(Encoding encoding)
{
    return encoding != Encoding::Utf8;
}

// The code point a Windows-1252 byte stands for. The five bytes the code page leaves undefined
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the C1 control of the same value: every byte stands for
// a character, and no two bytes for the same one.
char32_t windows1252ToUnicode(unsigned char byte);

// Decodes 8-bit text into code points. Malformed UTF-8 (possible only in a piece cut out of a
// valid file at a byte boundary) decodes to U+FFFD for each offending byte.
std::u32string decode(std::string_view bytes, Encoding encoding);

// Appends the UTF-8 form of the decoded bytes: what Qt's fromUtf8 wants.
void appendAsUtf8(std::string &out, std::string_view bytes, Encoding encoding);

// Strict streaming UTF-8 check (no overlong forms, no surrogates, nothing above U+10FFFF).
// Feed the file in blocks of any size; a sequence may straddle two blocks.
class Utf8Validator
{
public:
    void feed(std::string_view block);
    // True when everything fed so far, taken as a whole file, is valid UTF-8.
    bool finish() const { return m_valid && m_pending == 0; }
    bool stillValid() const { return m_valid; }
    // True while every byte fed so far is below 0x80.
    bool allAscii() const { return m_ascii; }

private:
    bool m_valid = true;
    bool m_ascii = true;
    int m_pending = 0; // continuation bytes still expected
    unsigned char m_lower = 0x80; // allowed range of the next continuation byte
    unsigned char m_upper = 0xBF;
};

// Number of bytes of `bytes` that make up its first `maxChars` characters, never splitting a
// multi-byte UTF-8 character. For Windows-1252 a character is a byte.
std::size_t prefixBytesForChars(std::string_view bytes, std::size_t maxChars, Encoding encoding);

} // namespace tarnelle::document
