#pragma once

#include "print/writers/FontMetrics.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tarnelle::print {

class FontFile;

// A page surface that writes a document itself with one embedded font, measured as FontMetrics
// measures it. A piece starts where the layout puts it and is drawn as one run of glyphs at the
// font's own advances; the layout adds up advances rounded to device units, so within a long
// piece a glyph may stand a fraction of a unit per character away from where the layout counted
// it.
//
// The soft hyphen is drawn as the font's hyphen, and characters measured as the replacement mark
// are drawn as it, so the columns after them stay where the report put them; the document's
// text keeps the original character.
class FontSurface : public FontMetrics
{
public:
    FontSurface(const FontFile &font, const PageGeometry &geometry, const TextStyle &style);

    // A writer draws and ends its pages itself.
    void drawText(int x, int y, std::u32string_view text) override = 0;
    void fillRect(int x, int y, int width, int height, Rgb colour) override = 0;
    void newPage() override = 0;
    // Writes what is still held and ends the document; throws when it cannot be delivered.
    virtual void finish() = 0;

protected:
    // `text` without its trailing blanks (unless they are underlined or struck out).
    std::u32string_view visiblePart(std::u32string_view text) const;
    // Where a piece the layout puts at (x, y) lands on paper, in points from the paper's bottom
    // left corner: its left edge and its baseline.
    struct PaperPlace
    {
        double left;
        double baseline;
    };
    PaperPlace paperPlace(int x, int y) const;
    // The rectangle the layout fills at (x, y) on paper, in points from its bottom left corner.
    struct PaperRect
    {
        double left;
        double bottom;
        double width;
        double height;
    };
    PaperRect paperRect(int x, int y, int width, int height) const;
    // Appends a colour as the three numbers from 0 to 1 both languages take, each followed by a
    // blank: three decimals, so that a tint comes back as the same 8-bit values.
    static void appendColour(std::string &out, Rgb colour);
    // Remembers the character a glyph stands for, for the document's text: the first one drawn
    // with it. A replacement mark stands for itself.
    void noteUse(const Glyph &glyph, char32_t c)
    {
        if (glyph.index < m_used.size() && m_used[glyph.index] == 0)
            m_used[glyph.index] = (glyph.substituted ? substituteCharacter() : c) + 1;
    }
    // The glyphs drawn so far, sorted, with the character each stands for.
    std::vector<std::pair<std::uint32_t, char32_t>> usedGlyphs() const;

    // Appends `visible` as the body of a string literal in the CID-keyed text encoding:
    // printable ASCII as one byte each (escaped where the literal needs it), every other glyph
    // as two bytes, the high bit set and the glyph's index. Returns its width in device units.
    int appendCodes(std::string &out, std::u32string_view visible);
    // The body of the CMap (begincmap to endcmap) that decodes appendCodes' bytes into glyph
    // indexes, named `name`.
    std::string textCMap(const std::string &name) const;
    // Glyph of each printable ASCII character, or 0 when the font has none.
    unsigned asciiGlyph(char32_t c) const { return c < 0x80 ? m_asciiGlyph[c] : 0; }

    // The underline and strike-out of a piece `width` device units wide drawn at (left,
    // baseline) in points: one filled rectangle each, written as "x y w h" and `fillOperator`.
    void appendDecorations(
        std::string &out, double left, double baseline, int width, const char *fillOperator) const;

private:
    unsigned m_asciiGlyph[128] = {};
    // For each glyph drawn, the character it stands for plus one; 0 while unused.
    std::vector<char32_t> m_used;
};

} // namespace tarnelle::print
