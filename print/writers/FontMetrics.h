#pragma once

#include "print/PageSurface.h"
#include "print/TextRules.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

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

// The pages of a document written with one embedded font, as the layout measures them: every
// character measured from the font file, at the geometry's resolution. Draws nothing and begins
// no page, so the measuring passes and the preview lay text out exactly as the writers built on
// it print it.
//
// The soft hyphen is measured as the font's hyphen. Characters the font draws with no width
// (controls) and characters it has no glyph for measure as the replacement mark, one average
// character wide.
class FontMetrics : public PageSurface
{
public:
    FontMetrics(const FontFile &font, const PageGeometry &geometry, const TextStyle &style);
    // The same, keeping `font` for as long as the metrics live.
    FontMetrics(
        std::shared_ptr<const FontFile> font, const PageGeometry &geometry, const TextStyle &style);
    ~FontMetrics() override;

    int printableWidth() const override { return m_width; }
    int printableHeight() const override { return m_height; }
    int characterHeight() const override { return m_characterHeight; }
    int averageCharacterWidth() const override { return m_averageWidth; }
    int characterWidth(char32_t c) const override { return glyphFor(c).advance; }
    int textHeight(std::u32string_view text) const override;
    void drawText(int, int, std::u32string_view) override { }
    void fillRect(int, int, int, int, Rgb) override { }
    void newPage() override { }

protected:
    struct Glyph
    {
        std::uint32_t index = 0;
        std::int32_t advance = -1; // -1: not measured yet
        bool blank = false;
        bool substituted = false; // drawn as the replacement mark
    };
    // Inline for the characters of a code page, which every drawn character is looked up by.
    const Glyph &glyphFor(char32_t c) const
    {
        if (c < m_narrow.size() && m_narrow[c].advance >= 0)
            return m_narrow[c];
        return measuredGlyph(c);
    }
    // The character the replacement mark stands for in the document's text (the mark's own).
    char32_t substituteCharacter() const { return m_substituteCharacter; }

    double pointsPerUnit() const { return m_pointsPerUnit; }
    // Font units to points at the print size.
    double fontToPoints(double fontUnits) const;
    int ascent() const { return m_ascent; }

    const FontFile &m_font;
    const PageGeometry m_geometry;
    const TextStyle m_style;

private:
    const Glyph &measuredGlyph(char32_t c) const;
    Glyph measure(char32_t c) const;

    std::shared_ptr<const FontFile> m_ownedFont;
    double m_pointsPerUnit;
    double m_unitsPerFontUnit;
    int m_width;
    int m_height;
    int m_ascent;
    int m_characterHeight;
    int m_averageWidth;
    Glyph m_substitute;
    char32_t m_substituteCharacter;

    mutable std::array<Glyph, 256> m_narrow {};
    mutable std::unordered_map<char32_t, Glyph> m_wide;
};

} // namespace tarnelle::print
