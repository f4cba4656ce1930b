/*
 * Turns layout positions and text into the numbers and bytes a page description takes. Layout
 * units counted down from the top margin become points counted up from the paper's bottom edge.
 * appendCodes writes text as string bytes and marks its glyphs in m_used, so usedGlyphs is
 * complete only after the last piece is drawn. textCMap describes those same bytes, so the two
 * must change together.
 */
#include "print/writers/FontSurface.h"

#include "print/writers/FontFile.h"
#include "print/writers/WriterText.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace tarnelle::print {

using writer::appendHexByte;

FontSurface::FontSurface(const FontFile &font, const PageGeometry &geometry, const TextStyle &style)
    : FontMetrics(font, geometry, style)
    , m_used(font.glyphCount(), 0)
{
    for (char32_t c = 0x20; c < 0x7F; ++c)
        m_asciiGlyph[c] = font.glyphIndex(c);
}

// The result points into the caller's text and is empty when every character is blank.
std::u32string_view FontSurface::visiblePart(std::u32string_view text) const
{
    std::size_t end = text.size();
    while (end > 0 && glyphFor(text[end - 1]).blank)
        --end;
    return text.substr(0, end);
}

std::vector<std::pair<std::uint32_t, char32_t>> FontSurface::usedGlyphs() const
{
    std::vector<std::pair<std::uint32_t, char32_t>> glyphs;
    for (std::uint32_t g = 0; g < m_used.size(); ++g) {
        // noteUse stores the character plus one: a glyph first drawn for A (0x41) holds 0x42 and
        // comes back as 0x41.
        if (m_used[g] != 0)
            glyphs.emplace_back(g, m_used[g] - 1);
    }
    return glyphs;
}

namespace {

// Writes three digits even for small values, so a digit that follows in the string cannot be read
// as part of the escape: 0x83 becomes \203.
void appendOctal(std::string &out, unsigned char byte)
{
    out.push_back('\\');
    out.push_back(char('0' + (byte >> 6)));
    out.push_back(char('0' + ((byte >> 3) & 7)));
    out.push_back(char('0' + (byte & 7)));
}

} // namespace

int FontSurface::appendCodes(std::string &out, std::u32string_view visible)
{
    int width = 0;
    for (const char32_t character : visible) {
        const char32_t c = printedCharacter(character);
        const Glyph &g = glyphFor(c);
        noteUse(g, c);
        width += g.advance;
        // One byte is enough only when the CMap leads that character to this very glyph. The test
        // against 0 keeps characters the font lacks out of this branch.
        if (c < 0x7F && g.index != 0 && m_asciiGlyph[c] == g.index) {
            const char byte = char(c);
            if (byte == '(' || byte == ')' || byte == '\\')
                out += '\\';
            out += byte;
            continue;
        }
        // Glyphs past the two-byte range cannot be named; a notdef keeps the column.
        const unsigned index = g.index <= 0x7FFF ? g.index : 0;
        // Glyph 300 is 0x012C: the high byte becomes 0x81, written \201, and the low byte 0x2C is
        // a plain comma.
        appendOctal(out, static_cast<unsigned char>(0x80 | (index >> 8)));
        const auto low = static_cast<unsigned char>(index & 0xFF);
        if (low >= 0x20 && low < 0x7F && low != '(' && low != ')' && low != '\\')
            out += char(low);
        else
            appendOctal(out, low);
    }
    return width;
}

std::string FontSurface::textCMap(const std::string &name) const
{
    std::string f = "begincmap\n/CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) "
                    "/Supplement 0 >> def\n/CMapName /"
        + name
        + " def\n/CMapType 1 def\n2 begincodespacerange\n<00> <7F>\n<8000> <FFFF>\n"
          "endcodespacerange\n";
    // Printable ASCII: one byte for the character's glyph.
    std::vector<std::pair<unsigned, unsigned>> single;
    for (unsigned c = 0x20; c < 0x7F; ++c)
        if (m_asciiGlyph[c])
            single.emplace_back(c, m_asciiGlyph[c]);
    for (std::size_t i = 0; i < single.size(); i += 100) {
        const std::size_t end = std::min(single.size(), i + 100);
        f += std::to_string(end - i) + " begincidchar\n";
        for (std::size_t k = i; k < end; ++k) {
            f += '<';
            appendHexByte(f, single[k].first);
            f += "> " + std::to_string(single[k].second) + "\n";
        }
        f += "endcidchar\n";
    }
    // Everything else: two bytes, the high bit set, the glyph's index.
    for (unsigned high = 0x80; high <= 0xFF; high += 100) {
        const unsigned last = std::min(0xFFu, high + 99);
        f += std::to_string(last - high + 1) + " begincidrange\n";
        for (unsigned h = high; h <= last; ++h) {
            f += '<';
            appendHexByte(f, h);
            f += "00> <";
            appendHexByte(f, h);
            f += "FF> " + std::to_string((h - 0x80) * 256) + "\n";
        }
        f += "endcidrange\n";
    }
    f += "endcmap\n";
    return f;
}

void FontSurface::appendDecorations(
    std::string &out, double left, double baseline, int width, const char *fillOperator) const
{
    const double thickness = std::max(0.1, fontToPoints(m_font.underlineThickness()));
    // `below` runs from the baseline down to the line's middle; a negative value, as for the
    // strike-out, puts the line above.
    const auto line = [&](double below) {
        writer::appendNumber(out, left);
        out += ' ';
        writer::appendNumber(out, baseline - below - thickness / 2);
        out += ' ';
        writer::appendNumber(out, width * pointsPerUnit());
        out += ' ';
        writer::appendNumber(out, thickness);
        out += ' ';
        out += fillOperator;
        out += '\n';
    };
    if (m_style.underline)
        line(fontToPoints(m_font.underlinePosition()));
    if (m_style.strikeOut)
        line(-fontToPoints(m_font.capHeight()) / 2);
}

FontSurface::PaperRect FontSurface::paperRect(int x, int y, int width, int height) const
{
    // The layout's lower edge, y + height, becomes the rectangle's bottom. The sum is made in
    // double because a joined fill may be too tall for int.
    const double ppu = pointsPerUnit();
    return { m_geometry.left + x * ppu,
        m_geometry.paperHeight - m_geometry.top - (double(y) + height) * ppu, width * ppu,
        height * ppu };
}

void FontSurface::appendColour(std::string &out, Rgb colour)
{
    for (const std::uint8_t component : { colour.red, colour.green, colour.blue }) {
        // Rounds to the nearest thousandth: 128 gives 502, written .502, and 51 gives 200,
        // shortened to .2. Only 255 reaches 1000.
        const int thousandths = (component * 1000 + 127) / 255;
        if (thousandths >= 1000) {
            out += "1 ";
            continue;
        }
        char digits[8];
        std::snprintf(digits, sizeof digits, ".%03d", thousandths);
        std::string_view text(digits);
        while (text.size() > 1 && text.back() == '0')
            text.remove_suffix(1);
        out += text.size() == 1 ? std::string_view("0") : text;
        out += ' ';
    }
}

FontSurface::PaperPlace FontSurface::paperPlace(int x, int y) const
{
    // The layout's y is the top of the line; adding the ascent leads down to the baseline.
    const double ppu = pointsPerUnit();
    return { m_geometry.left + x * ppu,
        m_geometry.paperHeight - m_geometry.top - (y + ascent()) * ppu };
}

} // namespace tarnelle::print
