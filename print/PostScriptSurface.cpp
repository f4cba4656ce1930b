/*
 * Turns laid-out text into a PostScript document written strictly front to back. The constructor
 * sends the header comments and the font setup and opens the first page; drawText then appends
 * show operators, newPage closes one page and opens the next, and finish closes the last page and
 * puts the page count in the trailer. Output collects in m_out and goes to the sink once
 * kFlushSize is reached, so the tail of the document arrives only through finish. The font is
 * subsetted, cut at places sfntsBreaks finds, and defined as F1, which each page selects for
 * itself.
 */
#include "print/PostScriptSurface.h"

#include "print/ByteSink.h"
#include "print/FontFile.h"
#include "print/WriterText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <set>
#include <stdexcept>

namespace tarnelle::print {

using writer::appendHexByte;
using writer::appendInteger;
using writer::appendNumber;

namespace {

constexpr std::size_t kFlushSize = std::size_t(64) * 1024;
// A string in a Type 42 font's sfnts array holds at most this much.
constexpr std::size_t kMaxSfntsString = 65534;
// writeFont hands this name to textCMap and later looks the CMap up by it for F1, so both uses
// must agree.
constexpr const char *kCMapName = "Tarnelle-Text";

// Font files are big-endian. A read that would run past the end gives 0 instead of failing, so a
// truncated font yields fewer breaks rather than a bad access.
std::uint32_t readU32(const std::vector<unsigned char> &b, std::size_t at)
{
    if (at + 4 > b.size())
        return 0;
    return (std::uint32_t(b[at]) << 24) | (std::uint32_t(b[at + 1]) << 16)
        | (std::uint32_t(b[at + 2]) << 8) | b[at + 3];
}

std::uint16_t readU16(const std::vector<unsigned char> &b, std::size_t at)
{
    if (at + 2 > b.size())
        return 0;
    return std::uint16_t((b[at] << 8) | b[at + 1]);
}

// Where the font's bytes may be cut into the strings of an sfnts array: at the start of a table,
// and inside the glyph table at the start of a glyph.
std::vector<std::size_t> sfntsBreaks(const std::vector<unsigned char> &font)
{
    // The set sorts the breaks and drops duplicates. With font.size() in it, writeFont finds a
    // break after any start inside the font.
    std::set<std::size_t> breaks { 0, font.size() };
    const unsigned tables = readU16(font, 4);
    std::size_t glyf = 0, glyfLength = 0, loca = 0, locaLength = 0;
    bool longLoca = false;
    for (unsigned i = 0; i < tables; ++i) {
        // The table directory begins at byte 12 with 16 bytes a record: tag at 0, offset at 8,
        // length at 12.
        const std::size_t record = 12 + 16 * std::size_t(i);
        const std::uint32_t tag = readU32(font, record);
        const std::size_t offset = readU32(font, record + 8);
        const std::size_t length = readU32(font, record + 12);
        if (offset >= font.size())
            continue;
        breaks.insert(offset);
        // Tables are padded to four bytes, so the padding stays with its table: a length of 10
        // ends at offset + 12.
        breaks.insert(std::min(font.size(), offset + ((length + 3) & ~std::size_t(3))));
        if (tag == 0x676C7966) { // glyf
            glyf = offset;
            glyfLength = length;
        } else if (tag == 0x6C6F6361) { // loca
            loca = offset;
            locaLength = length;
        } else if (tag == 0x68656164) { // head
            // This field of head tells whether loca holds 4-byte offsets or 2-byte ones.
            longLoca = readU16(font, offset + 50) != 0;
        }
    }
    // Zero means the table was not found; no real table starts there, as the file's own header
    // does.
    if (glyf != 0 && loca != 0) {
        const std::size_t entries = locaLength / (longLoca ? 4 : 2);
        for (std::size_t i = 0; i < entries; ++i) {
            // Short entries hold half the offset: a stored 100 means byte 200 of the glyph table.
            const std::size_t at = longLoca ? readU32(font, loca + 4 * i)
                                            : std::size_t(readU16(font, loca + 2 * i)) * 2;
            // The last loca entry equals the table's length, so the end is allowed too; anything
            // beyond it is no glyph start.
            if (at <= glyfLength)
                breaks.insert(glyf + at);
        }
    }
    return { breaks.begin(), breaks.end() };
}

} // namespace

PostScriptSurface::PostScriptSurface(ByteSink &sink, const FontFile &font,
    const PageGeometry &geometry, const TextStyle &style, const std::string &title)
    : FontSurface(font, geometry, style)
    , m_sink(sink)
{
    // Checked before the first put, so a font that is refused leaves the sink untouched.
    if (!font.hasTrueTypeOutlines())
        throw std::runtime_error("The font " + font.path() + " cannot be embedded in PostScript.");
    // The sheet is described upright whichever way it prints: 842 by 595 becomes 595 by 842 with
    // m_landscape set, and beginPage turns the coordinates.
    m_landscape = geometry.paperWidth > geometry.paperHeight;
    m_portraitWidth = std::min(geometry.paperWidth, geometry.paperHeight);
    m_portraitHeight = std::max(geometry.paperWidth, geometry.paperHeight);
    m_out.reserve(kFlushSize * 2);
    writeHeader(title);
    writeFont();
    beginPage();
}

void PostScriptSurface::put(std::string_view bytes)
{
    m_out.append(bytes);
    if (m_out.size() >= kFlushSize)
        flush();
}

void PostScriptSurface::flush()
{
    if (m_out.empty())
        return;
    m_sink.write(m_out);
    m_out.clear();
}

void PostScriptSurface::writeHeader(const std::string &title)
{
    // Parentheses and backslashes would upset the string, and a line break would end the comment.
    // The test is per byte, so a two-byte UTF-8 character becomes two underscores.
    std::string safeTitle;
    for (const char c : title)
        safeTitle += (c >= 0x20 && c < 0x7F && c != '(' && c != ')' && c != '\\') ? c : '_';
    std::string h = "%!PS-Adobe-3.0\n%%Creator: Tarnelle\n";
    if (!safeTitle.empty())
        h += "%%Title: (" + safeTitle + ")\n";
    h += "%%LanguageLevel: 3\n%%BoundingBox: 0 0 ";
    appendInteger(h, std::lround(m_portraitWidth));
    h += ' ';
    appendInteger(h, std::lround(m_portraitHeight));
    h += "\n%%HiResBoundingBox: 0 0 ";
    appendNumber(h, m_portraitWidth);
    h += ' ';
    appendNumber(h, m_portraitHeight);
    // Spaces separate the fields of the media comment, so they are dropped from the name.
    // writeFont filters the name the same way, and the two must stay alike.
    std::string media;
    for (const char c : m_geometry.mediaName)
        if (c > 0x20 && c < 0x7F && c != '(' && c != ')')
            media += c;
    if (media.empty())
        media = "Plain";
    h += "\n%%DocumentMedia: " + media + " ";
    appendNumber(h, m_portraitWidth);
    h += ' ';
    appendNumber(h, m_portraitHeight);
    h += " 0 () ()\n%%Orientation: ";
    h += m_landscape ? "Landscape" : "Portrait";
    // The page count is unknown until finish, hence the promise here of a value in the trailer.
    h += "\n%%Pages: (atend)\n%%PageOrder: Ascend\n%%DocumentSuppliedResources: font ";
    h += m_font.postScriptName();
    h += "\n%%EndComments\n%%BeginProlog\n"
         "/T { moveto show } bind def\n"
         "/R { rectfill } bind def\n"
         "%%EndProlog\n";
    put(h);
}

void PostScriptSurface::writeFont()
{
    // Every glyph the font maps a character to, under its own index.
    std::vector<unsigned> glyphs;
    for (const auto &[c, g] : m_font.characterMap())
        glyphs.push_back(g);
    // Several characters can share a glyph; each index is wanted once.
    std::sort(glyphs.begin(), glyphs.end());
    glyphs.erase(std::unique(glyphs.begin(), glyphs.end()), glyphs.end());
    const std::vector<unsigned char> font = subsetFont(m_font, glyphs);
    const unsigned glyphCount = std::max<unsigned>(
        readU16(font,
            [&] {
                const unsigned tables = readU16(font, 4);
                for (unsigned i = 0; i < tables; ++i)
                    if (readU32(font, 12 + 16 * std::size_t(i)) == 0x6D617870) // maxp
                        return std::size_t(readU32(font, 12 + 16 * std::size_t(i) + 8)) + 4;
                return std::size_t(0);
            }()),
        1);

    const double upem = m_font.unitsPerEm();
    const std::int32_t *box = m_font.boundingBox();
    const std::string fontName = m_font.postScriptName();
    std::string f = "%%BeginSetup\n";
    // The paper, in the form a print server recognises and replaces with the printer's own code.
    std::string media;
    for (const char c : m_geometry.mediaName)
        if (c > 0x20 && c < 0x7F && c != '(' && c != ')')
            media += c;
    // Without a name no page size is requested, though the header still says "Plain".
    if (!media.empty()) {
        f += "%%BeginFeature: *PageSize " + media + "\n<< /PageSize [";
        appendNumber(f, m_portraitWidth);
        f += ' ';
        appendNumber(f, m_portraitHeight);
        f += "] >> setpagedevice\n%%EndFeature\n";
    }
    f += "%%BeginResource: font ";
    f += fontName;
    f += "\n/CIDInit /ProcSet findresource begin\n20 dict begin\n/CIDFontName /";
    f += fontName;
    f += " def\n/CIDFontType 2 def\n/FontType 42 def\n/PaintType 0 def\n"
         "/CIDSystemInfo 3 dict dup begin /Registry (Adobe) def /Ordering (Identity) def "
         "/Supplement 0 def end def\n/FontMatrix [1 0 0 1 0 0] def\n/FontBBox [";
    // The font matrix is the identity, so the box is in ems: 1024 units at 2048 to the em is
    // written as 0.5.
    for (int i = 0; i < 4; ++i) {
        appendNumber(f, box[i] / upem);
        f += i < 3 ? " " : "] def\n";
    }
    f += "/CIDCount ";
    appendInteger(f, glyphCount);
    // A CIDMap of 0 adds nothing to a CID, which is then the glyph index itself. The subset must
    // therefore keep the font's original numbering.
    f += " def\n/GDBytes 2 def\n/CIDMap 0 def\n"
         "/CharStrings 1 dict dup begin /.notdef 0 def end def\n/Encoding [] def\n";
    // The character of each glyph, for programs that turn the document back into text.
    const auto characters = m_font.characterMap();
    std::vector<std::pair<unsigned, char32_t>> byGlyph;
    for (const auto &[c, g] : characters)
        if (c < 0x10000 && g <= 0x7FFF)
            byGlyph.emplace_back(g, c);
    // Pairs sort by glyph, then character, so the lowest character of each glyph survives: glyph 3
    // reached from U+0020 and U+00A0 keeps U+0020. Characters above U+FFFF were left out because
    // each value is written as two bytes.
    std::sort(byGlyph.begin(), byGlyph.end());
    byGlyph.erase(std::unique(byGlyph.begin(), byGlyph.end(),
                      [](const auto &a, const auto &b) { return a.first == b.first; }),
        byGlyph.end());
    std::string toUnicode = "/FontInfo 1 dict dup begin /GlyphNames2Unicode ";
    appendInteger(toUnicode, static_cast<long long>(byGlyph.size()));
    toUnicode += " dict dup begin\n";
    int onLine = 0;
    for (const auto &[g, c] : byGlyph) {
        appendInteger(toUnicode, g);
        toUnicode += " <";
        appendHexByte(toUnicode, static_cast<unsigned char>(c >> 8));
        appendHexByte(toUnicode, static_cast<unsigned char>(c & 0xFF));
        toUnicode += "> def";
        toUnicode += ++onLine % 8 == 0 ? '\n' : ' ';
    }
    toUnicode += "\nend def end def\n";
    f += "/sfnts [\n";
    put(f);
    f.clear();

    const std::vector<std::size_t> breaks = sfntsBreaks(font);
    std::size_t start = 0;
    while (start < font.size()) {
        // The furthest break that keeps the string short enough; a glyph longer than a whole
        // string cannot be split and goes alone.
        auto next = std::upper_bound(breaks.begin(), breaks.end(), start + kMaxSfntsString);
        // upper_bound finds the first break beyond the limit, and the one before it is taken. From
        // start 0 with breaks at 40000, 60000 and 70000, the string ends at 60000 and the next
        // starts there.
        std::size_t end = next == breaks.begin() ? font.size() : *(next - 1);
        // No break but start itself lies within reach, so the next one is taken; this keeps the
        // loop moving forward.
        if (end <= start)
            end = *std::upper_bound(breaks.begin(), breaks.end(), start);
        f = "<";
        for (std::size_t i = start; i < end; ++i) {
            appendHexByte(f, font[i]);
            if ((i - start) % 40 == 39)
                f += '\n';
        }
        // Each string ends in one byte that is not part of the font.
        f += "00>\n";
        put(f);
        start = end;
    }

    f = "] def\nCIDFontName currentdict end /CIDFont defineresource pop\nend\n"
        "%%EndResource\n"
        "/CIDInit /ProcSet findresource begin\n12 dict begin\n";
    f += textCMap(kCMapName);
    // The composite font is built by hand rather than with composefont, so that it carries the
    // map from glyphs back to characters where text extraction looks for it.
    f += "CMapName currentdict /CMap defineresource pop\nend\nend\n"
         "/F1 10 dict begin\n/FontType 0 def\n/FMapType 9 def\n/FontMatrix [1 0 0 1 0 0] def\n"
         "/Encoding [0] def\n/FDepVector [/";
    f += fontName;
    f += " /CIDFont findresource] def\n/CMap /";
    f += kCMapName;
    f += " /CMap findresource def\n";
    f += toUnicode;
    f += "currentdict end definefont pop\n%%EndSetup\n";
    put(f);
}

void PostScriptSurface::beginPage()
{
    ++m_pages;
    std::string p = "%%Page: ";
    appendInteger(p, m_pages);
    p += ' ';
    appendInteger(p, m_pages);
    // The save is undone by endPage, so nothing set on one page reaches another. That is also why
    // the font is selected anew on each page.
    p += "\n%%BeginPageSetup\n/tarnellePage save def\n";
    if (m_landscape) {
        // Moves the origin to the lower right corner and turns the axes, so drawText can work in
        // landscape coordinates. On 595 by 842 paper, landscape (842, 595) lands at (0, 842), the
        // upper left corner.
        appendNumber(p, m_portraitWidth);
        p += " 0 translate 90 rotate\n";
    }
    p += "/F1 findfont ";
    appendNumber(p, m_style.pointSize);
    p += " scalefont setfont\n%%EndPageSetup\n";
    put(p);
}

void PostScriptSurface::endPage()
{
    // restore resets the graphics state but leaves the marks on the page, so showpage can follow
    // it.
    put("tarnellePage restore showpage\n%%PageTrailer\n");
}

void PostScriptSurface::drawText(int x, int y, std::u32string_view text)
{
    const std::u32string_view visible = visiblePart(text);
    if (visible.empty())
        return;
    const double ppu = pointsPerUnit();
    const double left = m_geometry.left + x * ppu;
    // PostScript measures y up from the bottom edge, the layout down from the top margin. With
    // paper 842 high, a top margin of 36 and an ascent of 9 points, a line at y 0 has its baseline
    // at 797.
    const double baseline = m_geometry.paperHeight - m_geometry.top - (y + ascent()) * ppu;
    std::string &out = m_out;
    out += '(';
    const int width = appendCodes(out, visible);
    out += ')';
    // T expects the string, then x and y: moveto uses up the two numbers and show takes the string
    // left on the stack.
    appendNumber(out, left);
    out += ' ';
    appendNumber(out, baseline);
    out += " T\n";
    if (m_style.underline || m_style.strikeOut)
        appendDecorations(out, left, baseline, width, "R");
    // The text went straight into m_out, bypassing put, so the size is checked here.
    if (m_out.size() >= kFlushSize)
        flush();
}

// The constructor has already opened the first page, so a document has one page more than there
// were calls to this.
void PostScriptSurface::newPage()
{
    endPage();
    beginPage();
}

void PostScriptSurface::finish()
{
    // A second call writes nothing, so the trailer appears once.
    if (m_finished)
        return;
    m_finished = true;
    endPage();
    std::string t = "%%Trailer\n%%Pages: ";
    appendInteger(t, m_pages);
    t += "\n%%EOF\n";
    put(t);
    flush();
}

} // namespace tarnelle::print
