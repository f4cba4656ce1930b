#pragma once

#include "print/FontSurface.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tarnelle::print {

class ByteSink;

// Writes the pages as a PDF document into a sink as they are laid out: one compressed content
// stream per page, one text operator per piece of text, the font embedded as a subset of the
// glyphs used (a CID-keyed TrueType font, so any character the font has prints) with a map back
// to the characters, so the document's text can be searched and copied.
//
// Only the page being drawn is held in memory; the font goes out at the end, once its glyphs
// are known.
class PdfSurface : public FontSurface
{
public:
    // The font must have TrueType outlines and outlive the surface. `title` (UTF-8) names the
    // document.
    PdfSurface(ByteSink &sink, const FontFile &font, const PageGeometry &geometry,
        const TextStyle &style, const std::string &title = {});

    void drawText(int x, int y, std::u32string_view text) override;
    void newPage() override;
    void finish() override;

    int pageCount() const { return int(m_pageObjects.size()); }

private:
    void put(std::string_view bytes);
    void putNumber(double value);
    void flush();
    void beginObject(int number);
    void endPage();
    void writeStream(int number, const std::string &data, const std::string &extra = {});
    int newObject() { return m_nextObject++; }
    std::string toUnicodeMap() const;
    std::string widths() const;

    ByteSink &m_sink;
    std::string m_out; // bytes not handed to the sink yet
    std::uint64_t m_offset = 0;
    std::vector<std::uint64_t> m_objectOffsets; // by object number; 0: object 0
    std::vector<int> m_pageObjects;
    int m_nextObject = 0;
    std::string m_page; // the current page's content
    std::string m_compressed;
    bool m_inText = false; // a text object is open on the page
    bool m_finished = false;
    std::string m_title;
};

} // namespace tarnelle::print
