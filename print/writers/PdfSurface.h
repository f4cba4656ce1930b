#pragma once

#include "print/writers/FontSurface.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tarnelle::print {

class ByteSink;
class Deflater;
class StreamCompressor;

// Writes the pages as a PDF document into a sink as they are laid out: one compressed content
// stream per page, one text operator per piece of text, filled rectangles under all the text, the
// font embedded as a subset of the glyphs used (a CID-keyed TrueType font, so any character the
// font has prints) with a map back to the characters, so the document's text can be searched and
// copied.
//
// Only the last few pages are held in memory, while a second thread compresses them; the font
// goes out at the end, once its glyphs are known.
class PdfSurface : public FontSurface
{
public:
    // The font must have TrueType outlines and outlive the surface. `title` (UTF-8) names the
    // document.
    PdfSurface(ByteSink &sink, const FontFile &font, const PageGeometry &geometry,
        const TextStyle &style, const std::string &title = {});
    ~PdfSurface() override;
    PdfSurface(const PdfSurface &) = delete;
    PdfSurface &operator=(const PdfSurface &) = delete;

    void drawText(int x, int y, std::u32string_view text) override;
    // Fills go under the page's text, whenever they are drawn. A fill that continues the last
    // one straight down in the same colour joins it.
    void fillRect(int x, int y, int width, int height, Rgb colour) override;
    void newPage() override;
    void finish() override;

private:
    void put(std::string_view bytes);
    void flush();
    void beginObject(int number);
    void endPage();
    void writeHeldFill();
    void writeOldestPage();
    void writeCompressedStream(int number, const std::string &extra = {});
    void writeStream(int number, const std::string &data, const std::string &extra = {});
    void writeFont();
    std::string fontDescriptor(const std::string &name) const;
    void writeDocumentObjects();
    void writeTrailer();
    std::string toUnicodeMap() const;
    std::string widths() const;

    ByteSink &m_sink;
    std::string m_out; // bytes not handed to the sink yet
    std::uint64_t m_offset = 0;
    std::vector<std::uint64_t> m_objectOffsets; // by object number; 0: object 0
    std::vector<int> m_pageObjects;
    std::deque<int> m_pagesAhead; // contents objects of pages being compressed, oldest first
    int m_nextObject = 0;
    std::string m_page; // the current page's content
    // The current page's fills, and the last one, held back to join the next.
    std::string m_fills;
    struct Fill
    {
        int x = 0;
        int y = 0;
        int width = 0;
        std::int64_t height = 0;
        Rgb colour;
    };
    Fill m_heldFill;
    bool m_fillHeld = false;
    std::optional<Rgb> m_fillColour; // what m_fills has set last
    std::string m_compressed;
    std::unique_ptr<Deflater> m_deflater; // this thread's, for the font and the maps
    std::unique_ptr<StreamCompressor> m_pageCompressor;
    bool m_inText = false; // a text object is open on the page
    bool m_finished = false;
    std::string m_title;
};

} // namespace tarnelle::print
