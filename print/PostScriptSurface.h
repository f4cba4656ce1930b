#pragma once

#include "print/FontSurface.h"

#include <string>

namespace tarnelle::print {

class ByteSink;

// Writes the pages as a DSC-conforming PostScript (LanguageLevel 3) document into a sink as they
// are laid out, so that a print server can count, select and reorder its pages. Each page is
// independent of the others; one `show` per piece of text.
//
// The font is embedded whole in the document's setup (a CID-keyed TrueType font), since the
// pages follow it and the characters to come are not known: printable ASCII goes as single
// bytes, every other glyph as two.
class PostScriptSurface : public FontSurface
{
public:
    // The font must have TrueType outlines and outlive the surface.
    PostScriptSurface(ByteSink &sink, const FontFile &font, const PageGeometry &geometry,
        const TextStyle &style, const std::string &title = {});

    void drawText(int x, int y, std::u32string_view text) override;
    void newPage() override;
    void finish() override;

    int pageCount() const { return m_pages; }

private:
    void put(std::string_view bytes);
    void flush();
    void writeHeader(const std::string &title);
    void writeFont();
    void beginPage();
    void endPage();

    ByteSink &m_sink;
    std::string m_out;
    bool m_landscape = false;
    double m_portraitWidth = 0;
    double m_portraitHeight = 0;
    int m_pages = 0;
    bool m_finished = false;
};

} // namespace tarnelle::print
