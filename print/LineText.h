#pragma once

#include "document/Encoding.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

namespace tarnelle::print {

class PageSurface;

// What a layout keeps of the text it writes: each write decoded into a buffer that lives from
// one write to the next, so a line costs no allocation, and each character's advance asked of
// the surface once. Both layouts measure every character of every line through it.
class LineText
{
public:
    LineText(const PageSurface &surface, document::Encoding encoding);

    // `bytes` decoded; the text stays until the next decode().
    const std::u32string &decode(std::string_view bytes);
    const std::u32string &text() const { return m_text; }

    // The advance of `c`, never negative.
    int widthOf(char32_t c)
    {
        // The common case stays inline.
        if (c < m_narrowWidths.size() && m_narrowWidths[c] >= 0)
            return m_narrowWidths[c];
        return measure(c);
    }

private:
    int measure(char32_t c);

    const PageSurface &m_surface;
    document::Encoding m_encoding;
    // The code page, for every single-byte encoding: decoding is then one load a byte.
    const std::array<char32_t, 256> *m_table;
    std::array<std::int32_t, 256> m_narrowWidths;
    std::unordered_map<char32_t, int> m_wideWidths;
    std::u32string m_text;
};

} // namespace tarnelle::print
