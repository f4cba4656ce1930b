#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tarnelle::document {

// A document's text is 8-bit. A text file is read as UTF-8 when the whole file is valid UTF-8
// and as Windows-1252 otherwise; a file from a mainframe is read in one of the EBCDIC code
// pages. The bytes themselves are never changed, only how they are shown.
enum class Encoding {
    Utf8,
    Windows1252,
    Ibm037, // the EBCDIC of US and English-language hosts, and the one assumed by default
    Ibm1047, // z/OS UNIX: 037 with other brackets, caret and not sign
    Ibm273,
    Ibm277,
    Ibm278,
    Ibm280,
    Ibm284,
    Ibm285,
    Ibm297,
    Ibm500,
    Ibm1140,
    Ibm1141,
    Ibm1142,
    Ibm1143,
    Ibm1144,
    Ibm1145,
    Ibm1146,
    Ibm1147,
    Ibm1148,
};

// Every encoding, in the order the user is offered them.
inline constexpr std::array kEncodings = { Encoding::Utf8, Encoding::Windows1252, Encoding::Ibm037,
    Encoding::Ibm1047, Encoding::Ibm273, Encoding::Ibm277, Encoding::Ibm278, Encoding::Ibm280,
    Encoding::Ibm284, Encoding::Ibm285, Encoding::Ibm297, Encoding::Ibm500, Encoding::Ibm1140,
    Encoding::Ibm1141, Encoding::Ibm1142, Encoding::Ibm1143, Encoding::Ibm1144, Encoding::Ibm1145,
    Encoding::Ibm1146, Encoding::Ibm1147, Encoding::Ibm1148 };

// One byte is one character, and every character lies in the Basic Multilingual Plane.
constexpr bool isSingleByte(Encoding encoding)
{
    return encoding != Encoding::Utf8;
}

constexpr bool isEbcdic(Encoding encoding)
{
    return encoding >= Encoding::Ibm037;
}

// The name the user reads: "UTF-8", "Windows-1252", "EBCDIC 037".
std::string_view encodingName(Encoding encoding);
// The name with where the code page is used, for a list to choose from: "EBCDIC 273 — German,
// Austrian", "EBCDIC 1141 — German, Austrian, with €".
std::string encodingTitle(Encoding encoding);

// The name the command line takes and remembered formats keep: "utf-8", "windows-1252",
// "ibm037". encodingFromKey() reads it back in any case; nothing for an unknown name.
std::string_view encodingKey(Encoding encoding);
std::optional<Encoding> encodingFromKey(std::string_view key);

// The code point each byte of a single-byte encoding stands for (Windows-1252 as
// windows1252ToUnicode() gives it). Decoding through it is one load a byte.
const std::array<char32_t, 256> &byteTable(Encoding encoding);

// The byte a single-byte encoding writes `c` as; nothing when it has no such character.
std::optional<unsigned char> encodeCharacter(char32_t c, Encoding encoding);

// ASCII text in the bytes of `encoding`: for what the program itself writes into a document's
// text (line ends, form feeds, blanks, line numbers). Every code page has these characters; a
// character one lacks would become its "?".
std::string encodeAscii(std::string_view ascii, Encoding encoding);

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
