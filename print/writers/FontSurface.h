#pragma once

#include "print/PageSurface.h"

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace tarnelle::print {

class FontFile;

// The paper a document writer lays out on, in points (1/72 inch). The page is described as the
// layout sees it: a landscape page is wider than it is tall.
struct PageGeometry
{
    double paperWidth = 595.28;
    double paperHeight = 841.89;
    // The printable area: its top left corner's distance from the paper's, and its size.
    double left = 0;
    double top = 0;
    double printableWidth = 595.28;
    double printableHeight = 841.89;
    // The paper's name for the printing system ("A4", "Letter"); empty when it has none.
    std::string mediaName;
    // Device units per inch of the layout's coordinates.
    int resolution = 1200;
};

// The print font as a document writer uses it: the file, its size and its decorations.
struct TextStyle
{
    double pointSize = 8;
    bool underline = false;
    bool strikeOut = false;
};

// A page surface that writes a document itself with one embedded font: measures every
// character from the font file it prints with, at the geometry's resolution. A piece starts
// where the layout puts it and is drawn as one run of glyphs at the font's own advances; the
// layout adds up advances rounded to device units, so within a long piece a glyph may stand a
// fraction of a unit per character away from where the layout counted it.
//
// The soft hyphen is drawn, and measured, as the font's hyphen. Characters the font draws with no
// width (controls) and characters it has no glyph for are drawn as a replacement mark one
// average character wide, so the columns after
// them stay where the report put them; the document's text keeps the original character.
class FontSurface : public PageSurface
{
public:
    FontSurface(const FontFile &font, const PageGeometry &geometry, const TextStyle &style);

    int printableWidth() const override { return m_width; }
    int printableHeight() const override { return m_height; }
    int characterHeight() const override { return m_characterHeight; }
    int averageCharacterWidth() const override { return m_averageWidth; }
    int characterWidth(char32_t c) const override { return glyphFor(c).advance; }
    int textHeight(std::u32string_view text) const override;

    // Writes what is still held and ends the document; throws when it cannot be delivered.
    virtual void finish() = 0;

protected:
    struct Glyph
    {
        std::uint32_t index = 0;
        std::int32_t advance = -1; // -1: not measured yet
        bool blank = false;
        bool substituted = false; // drawn as the replacement mark
    };
    const Glyph &glyphFor(char32_t c) const;
    // `text` without its trailing blanks (unless they are underlined or struck out).
    std::u32string_view visiblePart(std::u32string_view text) const;
    // Remembers the character a glyph stands for, for the document's text: the first one drawn
    // with it. A replacement mark stands for itself.
    void noteUse(const Glyph &glyph, char32_t c)
    {
        if (glyph.index < m_used.size() && m_used[glyph.index] == 0)
            m_used[glyph.index] = (glyph.substituted ? m_substituteCharacter : c) + 1;
    }
    // The glyphs drawn so far, sorted, with the character each stands for.
    std::vector<std::pair<std::uint32_t, char32_t>> usedGlyphs() const;
    // The character drawn for `c`. The soft hyphen prints as the font's hyphen, and reads as one
    // in the document's text: a report that holds one means a hyphen on paper.
    static char32_t printedCharacter(char32_t c) { return c == 0xAD ? U'-' : c; }
    // The character the replacement mark stands for in the document's text (the mark's own).
    char32_t substituteCharacter() const { return m_substituteCharacter; }

    // Appends `visible` as the body of a string literal in the CID-keyed text encoding:
    // printable ASCII as one byte each (escaped where the literal needs it), every other glyph
    // as two bytes, the high bit set and the glyph's index. Returns its width in device units.
    int appendCodes(std::string &out, std::u32string_view visible);
    // The body of the CMap (begincmap to endcmap) that decodes appendCodes' bytes into glyph
    // indexes, named `name`.
    std::string textCMap(const std::string &name) const;
    // Glyph of each printable ASCII character, or 0 when the font has none.
    unsigned asciiGlyph(char32_t c) const { return c < 0x80 ? m_asciiGlyph[c] : 0; }

    double pointsPerUnit() const { return m_pointsPerUnit; }
    // Font units to points at the print size.
    double fontToPoints(double fontUnits) const;
    // The underline and strike-out of a piece `width` device units wide drawn at (left,
    // baseline) in points: one filled rectangle each, written as "x y w h" and `fillOperator`.
    void appendDecorations(
        std::string &out, double left, double baseline, int width, const char *fillOperator) const;

    const FontFile &m_font;
    const PageGeometry m_geometry;
    const TextStyle m_style;

private:
    Glyph measure(char32_t c) const;

    double m_pointsPerUnit;
    double m_unitsPerFontUnit;
    int m_width;
    int m_height;
    int m_ascent;
    int m_characterHeight;
    int m_averageWidth;
    Glyph m_substitute;
    char32_t m_substituteCharacter = U'?';
    unsigned m_asciiGlyph[128] = {};

    mutable std::array<Glyph, 256> m_narrow {};
    mutable std::unordered_map<char32_t, Glyph> m_wide;
    // For each glyph drawn, the character it stands for plus one; 0 while unused.
    std::vector<char32_t> m_used;

protected:
    int ascent() const { return m_ascent; }
};

} // namespace tarnelle::print
