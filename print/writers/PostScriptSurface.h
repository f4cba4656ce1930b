#pragma once

#include "print/writers/FontSurface.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace tarnelle::print {

class ByteSink;

// Writes the pages as a DSC-conforming PostScript (LanguageLevel 3) document into a sink as they
// are laid out, so that a print server can count, select and reorder its pages. Each page is
// independent of the others; one `show` per piece of text.
//
// The font is embedded whole in the document's setup, since the pages follow it and the
// characters to come are not known. It goes as Type 42 fonts that share one copy of the outlines,
// each encoding up to 256 of the face's characters with glyphs named after them (uniXXXX): a
// program that turns the document into PDF (Ghostscript's pdfwrite) maps those names back to
// text, where it drops the map of a CID-keyed font. The first font holds Windows-1252 at its
// own codes, so a report's text goes as one byte a character; a character of another font
// switches to that font for its run.
class PostScriptSurface : public FontSurface
{
public:
    // The font must have TrueType outlines and outlive the surface. `title` (UTF-8) names the
    // document.
    PostScriptSurface(ByteSink &sink, const FontFile &font, const PageGeometry &geometry,
        const TextStyle &style, const std::string &title = {});

    void drawText(int x, int y, std::u32string_view text) override;
    // The page goes out as it is drawn: a fill hides the text drawn before it.
    void fillRect(int x, int y, int width, int height, Rgb colour) override;
    void newPage() override;
    void finish() override;

    int pageCount() const { return m_pages; }

private:
    void put(std::string_view bytes);
    void flush();
    void assignCodes();
    // The font (high bits) and code (low 8 bits) that print `c`.
    std::uint32_t codeOf(char32_t c) const;
    void writeHeader(const std::string &title);
    // The document's setup: the paper, the title and the fonts.
    void writeFont(const std::string &title);
    // Every glyph the fonts map a character to, each once, in order.
    std::vector<unsigned> usedGlyphs() const;
    void writePaperAndTitle(const std::string &title);
    // Font `index` as a resource; the first carries `outlines`, the others share them.
    void writeFontResource(std::size_t index, const std::vector<unsigned char> &outlines);
    // The font dictionary's start: its name, matrix and box.
    void appendFontHead(std::string &out, std::size_t index) const;
    // The name of each code, the glyph of each name, and the characters of the names a
    // converter to PDF does not read itself.
    void appendEncoding(std::string &out, std::size_t index) const;
    void writeSfnts(const std::vector<unsigned char> &font);
    void beginPage();
    void endPage();

    ByteSink &m_sink;
    std::string m_out;
    bool m_landscape = false;
    double m_portraitWidth = 0;
    double m_portraitHeight = 0;
    int m_pages = 0;
    bool m_finished = false;

    // Per font, the character of each code (0: none) and its glyph.
    struct Slot
    {
        char32_t character = 0;
        unsigned glyph = 0;
    };
    std::vector<std::array<Slot, 256>> m_fonts;
    std::array<std::uint32_t, 256> m_narrowCodes {};
    std::unordered_map<char32_t, std::uint32_t> m_wideCodes;
    std::uint32_t m_fallbackCode = 0; // a character the font does not map
    unsigned m_currentFont = 0; // the font the page has selected
    // What the page's fill procedure fills: a colour, from a left edge, a width wide.
    struct FillKind
    {
        Rgb colour;
        int x = 0;
        int width = 0;
        bool operator==(const FillKind &) const = default;
    };
    std::optional<FillKind> m_fillKind;
};

} // namespace tarnelle::print
