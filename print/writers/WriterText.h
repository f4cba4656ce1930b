#pragma once

#include "document/Encoding.h"

#include <charconv>
#include <cmath>
#include <string>
#include <string_view>

namespace tarnelle::print::writer {

// Numbers and bytes as the PDF and PostScript writers put them in their documents: plain ASCII,
// as short as the value allows, whatever the program's locale.

// A coordinate or size: two decimals at most, no trailing zeros, never "-0".
inline void appendNumber(std::string &out, double value)
{
    char buffer[32];
    const double rounded = std::round(value * 100) / 100;
    auto [end, error] = std::to_chars(
        buffer, buffer + sizeof buffer, rounded == 0 ? 0.0 : rounded, std::chars_format::fixed, 2);
    if (error != std::errc())
        return;
    char *last = end;
    while (last > buffer && last[-1] == '0')
        --last;
    if (last > buffer && last[-1] == '.')
        --last;
    out.append(buffer, last);
}

inline void appendInteger(std::string &out, long long value)
{
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

// Two upper-case hexadecimal digits.
inline void appendHexByte(std::string &out, unsigned byte)
{
    static const char digits[] = "0123456789ABCDEF";
    out.push_back(digits[(byte >> 4) & 0xF]);
    out.push_back(digits[byte & 0xF]);
}

// UTF-8 text as the hexadecimal body of a PDF text string: UTF-16BE with its byte order mark,
// the form both PDF readers and Ghostscript's pdfmarks take for any character.
inline void appendUtf16Hex(std::string &out, std::string_view utf8)
{
    out += "FEFF";
    const auto unit = [&out](unsigned value) {
        appendHexByte(out, value >> 8);
        appendHexByte(out, value & 0xFF);
    };
    for (const char32_t c : document::decode(utf8, document::Encoding::Utf8)) {
        if (c < 0x10000) {
            unit(c);
        } else {
            unit(0xD800 + ((c - 0x10000) >> 10));
            unit(0xDC00 + ((c - 0x10000) & 0x3FF));
        }
    }
}

} // namespace tarnelle::print::writer
