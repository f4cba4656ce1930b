#pragma once

namespace tarnelle::document {

// EBCDIC's line ends: NL and LF end a line alone, and after a CR. ASCII's LF (X'0A') is no line
// end in EBCDIC text, nor is X'15' or X'25' in ASCII text.
inline constexpr char kEbcdicCr = 0x0D;
inline constexpr char kEbcdicLf = 0x25;
inline constexpr char kEbcdicNl = 0x15;

// NL or LF: what ends a line alone, or after a CR.
constexpr bool isEbcdicFeed(char byte)
{
    return byte == kEbcdicLf || byte == kEbcdicNl;
}

constexpr bool isEbcdicLineEnd(char byte)
{
    return byte == kEbcdicCr || isEbcdicFeed(byte);
}

} // namespace tarnelle::document
