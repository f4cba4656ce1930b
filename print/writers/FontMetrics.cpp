/*
 * Turns font units into whole device units and gives each character the glyph and width the layout
 * works with. The constructor settles the scale, the page size and the replacement mark. Lookups
 * are then answered from two caches; a character not met before goes through measuredGlyph() to
 * measure(), which chooses between its own glyph and the mark.
 */
#include "print/writers/FontMetrics.h"

#include "print/TextRules.h"
#include "print/writers/FontFile.h"

#include <algorithm>
#include <cmath>

namespace tarnelle::print {

namespace {

int toUnits(double value)
{
    return int(std::lround(value));
}

} // namespace

// At 8 points, 1200 units per inch and 1000 font units per em the scale is 0.1333, so an advance
// of 600 becomes 80. Later initializers use earlier members, so the declaration order matters.
FontMetrics::FontMetrics(const FontFile &font, const PageGeometry &geometry, const TextStyle &style)
    : m_font(font)
    , m_geometry(geometry)
    , m_style(style)
    , m_pointsPerUnit(72.0 / geometry.resolution)
    , m_unitsPerFontUnit(style.pointSize * geometry.resolution / 72.0 / font.unitsPerEm())
    , m_width(toUnits(geometry.printableWidth / m_pointsPerUnit))
    , m_height(toUnits(geometry.printableHeight / m_pointsPerUnit))
    , m_ascent(toUnits(font.ascender() * m_unitsPerFontUnit))
    , m_characterHeight(m_ascent + toUnits(font.descender() * m_unitsPerFontUnit))
    , m_averageWidth(std::max(1, toUnits(font.averageWidth() * m_unitsPerFontUnit)))
{
    const ReplacementMark mark = replacementMark([&](char32_t c) { return font.glyphIndex(c); });
    m_substitute.index = mark.glyph;
    m_substitute.advance = m_averageWidth;
    m_substitute.substituted = true;
    m_substituteCharacter = mark.character;
}

FontMetrics::FontMetrics(
    std::shared_ptr<const FontFile> font, const PageGeometry &geometry, const TextStyle &style)
    : FontMetrics(*font, geometry, style)
{
    // Moving the pointer does not move the font, so m_font stays bound to it.
    m_ownedFont = std::move(font);
}

FontMetrics::~FontMetrics() = default;

int FontMetrics::textHeight(std::u32string_view) const
{
    return m_characterHeight;
}

double FontMetrics::fontToPoints(double fontUnits) const
{
    return fontUnits * m_style.pointSize / m_font.unitsPerEm();
}

const FontMetrics::Glyph &FontMetrics::measuredGlyph(char32_t c) const
{
    if (c < m_narrow.size()) {
        Glyph &g = m_narrow[c];
        if (g.advance < 0)
            g = measure(c);
        return g;
    }
    // Growing the map does not move its elements, so references returned earlier stay valid.
    auto found = m_wide.find(c);
    if (found == m_wide.end())
        found = m_wide.emplace(c, measure(c)).first;
    return found->second;
}

FontMetrics::Glyph FontMetrics::measure(char32_t c) const
{
    if (c == kSoftHyphen)
        return measure(printedCharacter(c));
    // No font has a glyph worth looking up for a control.
    if (isControl(c))
        return m_substitute;
    const unsigned glyph = m_font.glyphIndex(c);
    if (glyph == 0)
        return m_substitute;
    const int advance = toUnits(m_font.advance(glyph) * m_unitsPerFontUnit);
    // A small advance can round to 0: 3 font units at 0.1333 make 0.4. Combining marks keep their
    // glyph even then.
    if (drawsAsReplacement(c, advance))
        return m_substitute;
    const bool blank = isBlank(c) && !m_style.underline && !m_style.strikeOut;
    return { glyph, advance, blank };
}

} // namespace tarnelle::print
