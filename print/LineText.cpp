/*
 * Turns the bytes of a write into characters and supplies their advances, keeping each advance
 * once the surface has given it. Characters below 256 use an array that widthOf() can read inline,
 * the others a map.
 */
#include "print/LineText.h"

#include "print/PageSurface.h"

#include <algorithm>

namespace tarnelle::print {

LineText::LineText(const PageSurface &surface, document::Encoding encoding)
    : m_surface(surface)
    , m_encoding(encoding)
    , m_table(document::isSingleByte(encoding) ? &document::byteTable(encoding) : nullptr)
{
    // Negative marks a width not yet asked for; zero cannot, being a valid advance.
    m_narrowWidths.fill(-1);
}

const std::u32string &LineText::decode(std::string_view bytes)
{
    if (m_table) {
        const std::array<char32_t, 256> &table = *m_table;
        m_text.resize(bytes.size());
        // Where char is signed, an uncast byte above 0x7F would give a negative index.
        for (std::size_t i = 0; i < bytes.size(); ++i)
            m_text[i] = table[static_cast<unsigned char>(bytes[i])];
    } else {
        m_text = document::decode(bytes, m_encoding);
    }
    return m_text;
}

int LineText::measure(char32_t c)
{
    if (c < m_narrowWidths.size()) {
        std::int32_t &w = m_narrowWidths[c];
        if (w < 0)
            w = std::max(0, m_surface.characterWidth(c));
        return w;
    }
    const auto found = m_wideWidths.find(c);
    if (found != m_wideWidths.end())
        return found->second;
    const int w = std::max(0, m_surface.characterWidth(c));
    m_wideWidths.emplace(c, w);
    return w;
}

} // namespace tarnelle::print
