#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tarnelle::print {

// One face of a TrueType or OpenType font file, read once into memory: its glyphs, their
// advances and the face's vertical metrics in font units, and the file's bytes for embedding.
// What the page surfaces measure comes from here, so that a piece of text measures what the
// same file prints.
//
// Throws std::runtime_error naming the file when it cannot be read or is not a font.
class FontFile
{
public:
    FontFile(const std::string &path, int faceIndex = 0);
    ~FontFile();
    FontFile(const FontFile &) = delete;
    FontFile &operator=(const FontFile &) = delete;

    const std::string &path() const { return m_path; }
    int faceIndex() const { return m_faceIndex; }
    const std::vector<unsigned char> &bytes() const { return m_bytes; }

    // TrueType outlines (a 'glyf' table): what the PDF and PostScript writers can embed.
    bool hasTrueTypeOutlines() const { return m_trueType; }
    bool isFixedPitch() const { return m_fixedPitch; }
    bool isItalic() const { return m_italic; }
    std::string postScriptName() const;

    int unitsPerEm() const { return m_unitsPerEm; }
    int ascender() const { return m_ascender; } // above the baseline, positive
    int descender() const { return m_descender; } // below the baseline, positive
    int averageWidth() const { return m_averageWidth; }
    int capHeight() const { return m_capHeight; }
    double italicAngle() const { return m_italicAngle; }
    // Below the baseline, positive; and the line's thickness.
    int underlinePosition() const { return m_underlinePosition; }
    int underlineThickness() const { return m_underlineThickness; }
    // xMin, yMin, xMax, yMax
    const std::int32_t *boundingBox() const { return m_bbox; }
    unsigned glyphCount() const { return m_glyphCount; }

    // 0 when the face has no glyph for `c`.
    unsigned glyphIndex(char32_t c) const;
    int advance(unsigned glyph) const;
    // Every character the face maps, with its glyph.
    std::vector<std::pair<char32_t, unsigned>> characterMap() const;

private:
    struct Face;
    std::string m_path;
    int m_faceIndex = 0;
    std::vector<unsigned char> m_bytes;
    std::unique_ptr<Face> m_face;
    bool m_trueType = false;
    bool m_fixedPitch = false;
    bool m_italic = false;
    int m_unitsPerEm = 1000;
    int m_ascender = 0;
    int m_descender = 0;
    int m_averageWidth = 0;
    int m_capHeight = 0;
    double m_italicAngle = 0;
    int m_underlinePosition = 0;
    int m_underlineThickness = 0;
    std::int32_t m_bbox[4] = {};
    unsigned m_glyphCount = 0;
    mutable std::vector<std::int32_t> m_advances; // -1: not asked yet
};

// A sorted subset of the face holding the given glyphs under their own indexes (glyph 0
// included), as a TrueType file: what a document embeds.
std::vector<unsigned char> subsetFont(const FontFile &font, const std::vector<unsigned> &glyphs);

} // namespace tarnelle::print
