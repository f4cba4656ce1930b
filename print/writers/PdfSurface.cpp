/*
 * Builds a PDF front to back, never going back over bytes already written. drawText and fillRect
 * fill m_page and m_fills, endPage joins them and hands the page to the compressing thread, and
 * writeOldestPage writes finished pages in page order. Every byte passes through put, whose
 * m_offset is what beginObject records for the cross-reference table in writeTrailer. The font and
 * the page tree have fixed numbers, so pages refer to them before they exist; finish writes them
 * last, when the glyphs and pages are all known.
 */
#include "print/writers/PdfSurface.h"

#include "print/writers/ByteSink.h"
#include "print/writers/FontFile.h"
#include "print/writers/StreamCompressor.h"
#include "print/writers/WriterText.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace tarnelle::print {

using writer::appendInteger;
using writer::appendNumber;

namespace {

// The objects every document has; pages and their contents follow.
enum : int {
    // Numbering starts at 1 because object 0 heads the free list. The first page's contents are
    // object 10 and the page itself 11. Each number here must be written by finish, since
    // writeTrailer lists every one as in use.
    kCatalog = 1,
    kPages,
    kFont,
    kCidFont,
    kDescriptor,
    kFontFile,
    kToUnicode,
    kInfo,
    kEncoding,
    kFirstPageObject
};

constexpr std::size_t kFlushSize = std::size_t(64) * 1024;

// libdeflate's level 6 keeps a long report's PDF small (under 4 MB per 100 000 lines of 132
// columns) and, on the second core, compresses a page in less time than it takes to lay it out.
constexpr int kCompression = 6;

// Pages laid out ahead of the one being written: enough to keep the compressing thread busy,
// few enough that memory stays flat.
constexpr std::size_t kPagesAhead = 8;

void appendHex4(std::string &out, std::uint32_t value)
{
    static const char digits[] = "0123456789ABCDEF";
    for (int shift = 12; shift >= 0; shift -= 4)
        out.push_back(digits[(value >> shift) & 0xF]);
}

void appendUtf16Hex(std::string &out, char32_t c)
{
    if (c >= 0x10000 && c <= 0x10FFFF) {
        // U+1F600 leaves 0xF600, which gives the surrogates D83D and DE00.
        const char32_t v = c - 0x10000;
        appendHex4(out, 0xD800 + (v >> 10));
        appendHex4(out, 0xDC00 + (v & 0x3FF));
    } else {
        appendHex4(out, c > 0xFFFF ? 0xFFFD : c);
    }
}

// "N 0 R": a reference to object N.
std::string ref(int object)
{
    std::string text;
    appendInteger(text, object);
    return text + " 0 R";
}

// A tag that marks an embedded font as a subset, from the glyphs it holds.
std::string subsetTag(const std::vector<std::pair<std::uint32_t, char32_t>> &glyphs)
{
    // Hashes the glyph indexes only. usedGlyphs is sorted, so the same set of glyphs gives the
    // same tag whatever order they were drawn in; PDF wants six capitals and a plus sign.
    std::uint32_t hash = 2166136261u;
    for (const auto &[g, c] : glyphs)
        hash = (hash ^ g) * 16777619u;
    std::string tag;
    for (int i = 0; i < 6; ++i) {
        tag.push_back(char('A' + hash % 26));
        hash /= 26;
    }
    return tag + "+";
}

} // namespace

PdfSurface::PdfSurface(ByteSink &sink, const FontFile &font, const PageGeometry &geometry,
    const TextStyle &style, const std::string &title)
    : FontSurface(font, geometry, style)
    , m_sink(sink)
    , m_nextObject(kFirstPageObject)
    , m_deflater(std::make_unique<Deflater>(kCompression))
    , m_pageCompressor(std::make_unique<StreamCompressor>(kCompression, kPagesAhead))
    , m_title(title)
{
    // Checked before the first put, so nothing of a refused document reaches the sink.
    if (!font.hasTrueTypeOutlines())
        throw std::runtime_error("The font " + font.path() + " cannot be embedded in a PDF.");
    m_out.reserve(kFlushSize * 2);
    m_objectOffsets.assign(kFirstPageObject, 0);
    // The binary comment tells transfer programs the file is not text.
    put("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
}

void PdfSurface::put(std::string_view bytes)
{
    m_out.append(bytes);
    // Counts bytes still in m_out as well, so it is the position in the finished file, not in the
    // buffer.
    m_offset += bytes.size();
    if (m_out.size() >= kFlushSize)
        flush();
}

void PdfSurface::flush()
{
    if (m_out.empty())
        return;
    m_sink.write(m_out);
    m_out.clear();
}

void PdfSurface::beginObject(int number)
{
    if (std::size_t(number) >= m_objectOffsets.size())
        m_objectOffsets.resize(std::size_t(number) + 1, 0);
    // Taken before the header is put, because the cross-reference entry must point at the object
    // number.
    m_objectOffsets[std::size_t(number)] = m_offset;
    std::string head;
    appendInteger(head, number);
    head += " 0 obj\n";
    put(head);
}

PdfSurface::~PdfSurface() = default;

void PdfSurface::writeStream(int number, const std::string &data, const std::string &extra)
{
    m_deflater->compress(data, m_compressed);
    writeCompressedStream(number, extra);
}

void PdfSurface::writeCompressedStream(int number, const std::string &extra)
{
    beginObject(number);
    std::string head = "<< /Length ";
    // The line break before endstream is not part of the length.
    appendInteger(head, static_cast<long long>(m_compressed.size()));
    head += " /Filter /FlateDecode";
    head += extra;
    head += " >>\nstream\n";
    put(head);
    put(m_compressed);
    put("\nendstream\nendobj\n");
}

void PdfSurface::drawText(int x, int y, std::u32string_view text)
{
    const std::u32string_view visible = visiblePart(text);
    if (visible.empty())
        return;
    const PaperPlace place = paperPlace(x, y);
    const double left = place.left;
    const double baseline = place.baseline;
    std::string &out = m_page;
    // One text object per page, as long as no line is drawn between pieces.
    if (!m_inText) {
        out += "BT\n/F1 ";
        appendNumber(out, m_style.pointSize);
        out += " Tf\n";
        m_inText = true;
    }
    out += "1 0 0 1 ";
    appendNumber(out, left);
    out += ' ';
    appendNumber(out, baseline);
    out += " Tm\n(";
    const int width = appendCodes(out, visible);
    out += ")Tj\n";
    // A rectangle may not be drawn inside a text object, so it is closed here and the next piece
    // opens a new one.
    if (m_style.underline || m_style.strikeOut) {
        out += "ET\n";
        m_inText = false;
        appendDecorations(out, left, baseline, width, "re f");
    }
}

void PdfSurface::fillRect(int x, int y, int width, int height, Rgb colour)
{
    if (width <= 0 || height <= 0)
        return;
    Fill &held = m_heldFill;
    // A band at y 20 that follows one of height 20 at y 0 makes a single rectangle of height 40.
    // Only the last fill is compared, so any other fill in between ends the joining.
    if (m_fillHeld && held.x == x && held.width == width && held.colour == colour
        && held.y + held.height == y) {
        held.height += height;
        return;
    }
    // Must come before the assignment, as `held` is m_heldFill itself.
    writeHeldFill();
    held = { x, y, width, height, colour };
    m_fillHeld = true;
}

void PdfSurface::writeHeldFill()
{
    if (!m_fillHeld)
        return;
    m_fillHeld = false;
    const Fill &fill = m_heldFill;
    if (m_fillColour != fill.colour) {
        appendColour(m_fills, fill.colour);
        m_fills += "rg\n";
        m_fillColour = fill.colour;
    }
    // Joined heights are added up in 64 bits, but paperRect takes an int.
    const PaperRect rect = paperRect(fill.x, fill.y, fill.width,
        static_cast<int>(std::min<std::int64_t>(fill.height, INT32_MAX)));
    for (const double number : { rect.left, rect.bottom, rect.width, rect.height }) {
        appendNumber(m_fills, number);
        m_fills += ' ';
    }
    m_fills += "re f\n";
}

void PdfSurface::endPage()
{
    if (m_inText)
        m_page += "ET\n";
    m_inText = false;
    // The fills start the page, so text drawn before them still lies on top; saving and
    // restoring the graphics state around them leaves the text black.
    writeHeldFill();
    if (!m_fills.empty()) {
        m_page.insert(0, "q\n" + m_fills + "Q\n");
        m_fills.clear();
        // Q drops the colour and the next page starts without it; a colour remembered here would
        // make that page leave out its rg.
        m_fillColour.reset();
    }
    // A full compressor gives up its oldest page before it takes another, which bounds the pages
    // in memory.
    if (m_pageCompressor->full())
        writeOldestPage();
    m_pageCompressor->submit(std::move(m_page));
    // The moved-from string has no defined content, so it is replaced before the next page is
    // drawn.
    m_page = std::string();
    // The numbers are given out now though the objects are written later; m_pagesAhead stays in
    // step with the compressor's queue.
    m_pagesAhead.push_back(m_nextObject);
    m_nextObject += 2; // the page's contents, then the page
    while (m_pageCompressor->oldestReady())
        writeOldestPage();
}

void PdfSurface::writeOldestPage()
{
    const int contents = m_pagesAhead.front();
    const int page = contents + 1;
    m_pagesAhead.pop_front();
    m_compressed = m_pageCompressor->takeOldest();
    writeCompressedStream(contents);
    beginObject(page);
    std::string dict = "<< /Type /Page /Parent " + ref(kPages) + " /MediaBox [0 0 ";
    appendNumber(dict, m_geometry.paperWidth);
    dict += ' ';
    appendNumber(dict, m_geometry.paperHeight);
    dict += "] /Resources << /Font << /F1 " + ref(kFont) + " >> >> /Contents " + ref(contents)
        + " >>\nendobj\n";
    put(dict);
    // Pages are taken oldest first, so this list is in reading order for /Kids.
    m_pageObjects.push_back(page);
}

void PdfSurface::newPage()
{
    endPage();
}

std::string PdfSurface::widths() const
{
    std::string w = "[";
    for (const auto &[glyph, c] : usedGlyphs()) {
        appendInteger(w, glyph);
        w += " [";
        // Widths are in thousandths of the em: an advance of 1024 at 2048 units per em gives 500.
        appendNumber(w, m_font.advance(glyph) * 1000.0 / m_font.unitsPerEm());
        w += "] ";
    }
    w += "]";
    return w;
}

std::string PdfSurface::toUnicodeMap() const
{
    std::string map = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                      "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                      "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                      "2 begincodespacerange\n<00> <7F>\n<8000> <FFFF>\nendcodespacerange\n";
    // Codes as appendCodes writes them: one byte for printable ASCII, two for other glyphs.
    std::vector<std::pair<std::string, char32_t>> codes;
    for (char32_t c = 0x20; c < 0x7F; ++c) {
        if (asciiGlyph(c)) {
            std::string code;
            appendHex4(code, c);
            // appendHex4 writes 0041 for A, and the one-byte code is its last two digits.
            codes.emplace_back(code.substr(2), c);
        }
    }
    for (const auto &[glyph, c] : usedGlyphs()) {
        // appendCodes writes these as glyph 0. With the high bit set, index 0x9000 would also pass
        // for glyph 0x1000.
        if (glyph > 0x7FFF)
            continue;
        std::string code;
        appendHex4(code, 0x8000 | glyph);
        codes.emplace_back(code, c);
    }
    // A CMap block may hold at most 100 entries.
    for (std::size_t start = 0; start < codes.size(); start += 100) {
        const std::size_t end = std::min(codes.size(), start + 100);
        appendInteger(map, static_cast<long long>(end - start));
        map += " beginbfchar\n";
        for (std::size_t i = start; i < end; ++i) {
            map += '<' + codes[i].first + "> <";
            appendUtf16Hex(map, codes[i].second);
            map += ">\n";
        }
        map += "endbfchar\n";
    }
    map += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    return map;
}

void PdfSurface::finish()
{
    if (m_finished)
        return;
    // Set first, so a second call adds nothing, even after a write that threw.
    m_finished = true;
    // Runs even when nothing was drawn, so the document has at least one page.
    endPage();
    // The page tree needs every page's number, which is only listed once the page is written.
    while (!m_pagesAhead.empty())
        writeOldestPage();
    writeFont();
    writeDocumentObjects();
    writeTrailer();
    flush();
}

void PdfSurface::writeFont()
{
    const auto glyphs = usedGlyphs();
    std::vector<unsigned> indexes;
    indexes.reserve(glyphs.size());
    for (const auto &[g, c] : glyphs)
        indexes.push_back(g);
    // The codes carry the font's own glyph indexes and /CIDToGIDMap is /Identity, so the subset
    // has to keep that numbering.
    const std::vector<unsigned char> subset = subsetFont(m_font, indexes);
    const std::string name = subsetTag(glyphs) + m_font.postScriptName();
    const double scale = 1000.0 / m_font.unitsPerEm();

    beginObject(kFont);
    put("<< /Type /Font /Subtype /Type0 /BaseFont /" + name + " /Encoding " + ref(kEncoding)
        + " /DescendantFonts [" + ref(kCidFont) + "] /ToUnicode " + ref(kToUnicode)
        + " >>\nendobj\n");

    beginObject(kCidFont);
    std::string text = "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /" + name
        + " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >>"
          " /FontDescriptor "
        + ref(kDescriptor) + " /CIDToGIDMap /Identity /DW ";
    appendNumber(text, m_font.averageWidth() * scale);
    text += " /W " + widths() + " >>\nendobj\n";
    put(text);

    beginObject(kDescriptor);
    put(fontDescriptor(name) + " /FontFile2 " + ref(kFontFile) + " >>\nendobj\n");

    // /Length1 is the size before compression; /Length, added by writeCompressedStream, is the
    // size after.
    std::string length1 = " /Length1 ";
    appendInteger(length1, static_cast<long long>(subset.size()));
    writeStream(kFontFile, std::string(subset.begin(), subset.end()), length1);
    writeStream(kToUnicode, toUnicodeMap());
    // The CMap's name appears in the stream and in its dictionary, and the two must match.
    writeStream(kEncoding,
        "/CIDInit /ProcSet findresource begin\n12 dict begin\n" + textCMap("Tarnelle-Text")
            + "CMapName currentdict /CMap defineresource pop\nend\nend\n",
        " /Type /CMap /CMapName /Tarnelle-Text /CIDSystemInfo << /Registry (Adobe) /Ordering "
        "(Identity) /Supplement 0 >>");
}

// The descriptor's dictionary up to the font file's entry.
std::string PdfSurface::fontDescriptor(const std::string &name) const
{
    const double scale = 1000.0 / m_font.unitsPerEm();
    const std::int32_t *box = m_font.boundingBox();
    int flags = 32; // not symbolic
    // A fixed-pitch italic font ends up with 32 + 1 + 64 = 97.
    if (m_font.isFixedPitch())
        flags |= 1;
    if (m_font.isItalic())
        flags |= 64;
    std::string text = "<< /Type /FontDescriptor /FontName /" + name + " /Flags ";
    appendInteger(text, flags);
    text += " /FontBBox [";
    for (int i = 0; i < 4; ++i) {
        appendNumber(text, box[i] * scale);
        text += i < 3 ? " " : "]";
    }
    text += " /ItalicAngle ";
    appendNumber(text, m_font.italicAngle());
    text += " /Ascent ";
    appendNumber(text, m_font.ascender() * scale);
    text += " /Descent ";
    // PDF counts a descent below the baseline as negative.
    appendNumber(text, -m_font.descender() * scale);
    text += " /CapHeight ";
    appendNumber(text, m_font.capHeight() * scale);
    text += " /StemV 80";
    return text;
}

void PdfSurface::writeDocumentObjects()
{
    beginObject(kInfo);
    std::string text = "<< /Producer (Tarnelle)";
    if (!m_title.empty()) {
        text += " /Title <";
        writer::appendUtf16Hex(text, m_title);
        text += '>';
    }
    text += " >>\nendobj\n";
    put(text);

    beginObject(kPages);
    text = "<< /Type /Pages /Count ";
    appendInteger(text, static_cast<long long>(m_pageObjects.size()));
    text += " /Kids [";
    for (const int page : m_pageObjects) {
        text += ref(page) + ' ';
        // Sends the list in parts, so a long report does not gather it in one string.
        if (text.size() > 4096) {
            put(text);
            text.clear();
        }
    }
    text += "] >>\nendobj\n";
    put(text);

    beginObject(kCatalog);
    put("<< /Type /Catalog /Pages " + ref(kPages) + " >>\nendobj\n");
}

void PdfSurface::writeTrailer()
{
    // Read before the table is put, since startxref has to point at its first byte.
    const std::uint64_t xref = m_offset;
    std::string text = "xref\n0 ";
    appendInteger(text, static_cast<long long>(m_objectOffsets.size()));
    text += "\n0000000000 65535 f \n";
    put(text);
    // Each entry is exactly 20 bytes, so a reader can find an object's entry by its number alone.
    // Every number up to the end must have been begun, or its entry would point at offset 0.
    for (std::size_t i = 1; i < m_objectOffsets.size(); ++i) {
        char entry[24];
        std::snprintf(entry, sizeof entry, "%010llu 00000 n \n",
            static_cast<unsigned long long>(m_objectOffsets[i]));
        put(entry);
    }
    text = "trailer\n<< /Size ";
    appendInteger(text, static_cast<long long>(m_objectOffsets.size()));
    text += " /Root " + ref(kCatalog) + " /Info " + ref(kInfo) + " >>\nstartxref\n";
    appendInteger(text, static_cast<long long>(xref));
    text += "\n%%EOF\n";
    put(text);
}

} // namespace tarnelle::print
