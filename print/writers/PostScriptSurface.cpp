#include "print/writers/PostScriptSurface.h"

#include "print/writers/ByteSink.h"
#include "print/writers/FontFile.h"
#include "print/writers/WriterText.h"

#include "document/Encoding.h"
#include "print/TextRules.h"

#include <algorithm>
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
constexpr std::uint32_t kNoCode = 0xFFFFFFFF;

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
    std::set<std::size_t> breaks { 0, font.size() };
    const unsigned tables = readU16(font, 4);
    std::size_t glyf = 0, glyfLength = 0, loca = 0, locaLength = 0;
    bool longLoca = false;
    for (unsigned i = 0; i < tables; ++i) {
        const std::size_t record = 12 + 16 * std::size_t(i);
        const std::uint32_t tag = readU32(font, record);
        const std::size_t offset = readU32(font, record + 8);
        const std::size_t length = readU32(font, record + 12);
        if (offset >= font.size())
            continue;
        breaks.insert(offset);
        breaks.insert(std::min(font.size(), offset + ((length + 3) & ~std::size_t(3))));
        if (tag == 0x676C7966) { // glyf
            glyf = offset;
            glyfLength = length;
        } else if (tag == 0x6C6F6361) { // loca
            loca = offset;
            locaLength = length;
        } else if (tag == 0x68656164) { // head
            longLoca = readU16(font, offset + 50) != 0;
        }
    }
    if (glyf != 0 && loca != 0) {
        const std::size_t entries = locaLength / (longLoca ? 4 : 2);
        for (std::size_t i = 0; i < entries; ++i) {
            const std::size_t at = longLoca ? readU32(font, loca + 4 * i)
                                            : std::size_t(readU16(font, loca + 2 * i)) * 2;
            if (at <= glyfLength)
                breaks.insert(glyf + at);
        }
    }
    // A string holds an even number of the font's bytes (see writeSfnts): it ends at an even
    // offset, which table starts always are and glyph starts nearly always.
    std::vector<std::size_t> even;
    for (const std::size_t at : breaks)
        if (at % 2 == 0 || at == font.size())
            even.push_back(at);
    return even;
}

// The name the fonts' procedures find font `index` under.
std::string fontKey(std::size_t index)
{
    return "F" + std::to_string(index);
}

// The paper's name as a DSC comment or feature takes it: printable ASCII without spaces or
// parentheses.
std::string mediaKeyword(const std::string &name)
{
    std::string keyword;
    for (const char c : name)
        if (c > 0x20 && c < 0x7F && c != '(' && c != ')')
            keyword += c;
    return keyword;
}

// A glyph name that maps to the character it is drawn for, as the Adobe Glyph List's rules read
// it: uniXXXX in the Basic Multilingual Plane, uXXXXX beyond.
void appendGlyphName(std::string &out, char32_t c)
{
    out += c < 0x10000 ? "/uni" : "/u";
    if (c >= 0x10000) {
        if (c >= 0x100000)
            appendHexByte(out, static_cast<unsigned char>(c >> 16));
        else
            out += "0123456789ABCDEF"[c >> 16];
    }
    appendHexByte(out, static_cast<unsigned char>((c >> 8) & 0xFF));
    appendHexByte(out, static_cast<unsigned char>(c & 0xFF));
}

// A character beyond the Basic Multilingual Plane in UTF-16BE, as hexadecimal digits.
void appendUtf16(std::string &out, char32_t c)
{
    const char32_t high = 0xD800 + ((c - 0x10000) >> 10);
    const char32_t low = 0xDC00 + ((c - 0x10000) & 0x3FF);
    for (const char32_t unit : { high, low }) {
        appendHexByte(out, static_cast<unsigned char>(unit >> 8));
        appendHexByte(out, static_cast<unsigned char>(unit & 0xFF));
    }
}

void appendOctal(std::string &out, unsigned char byte)
{
    out.push_back('\\');
    out.push_back(char('0' + (byte >> 6)));
    out.push_back(char('0' + ((byte >> 3) & 7)));
    out.push_back(char('0' + (byte & 7)));
}

} // namespace

PostScriptSurface::PostScriptSurface(ByteSink &sink, const FontFile &font,
    const PageGeometry &geometry, const TextStyle &style, const std::string &title)
    : FontSurface(font, geometry, style)
    , m_sink(sink)
{
    if (!font.hasTrueTypeOutlines())
        throw std::runtime_error("The font " + font.path() + " cannot be embedded in PostScript.");
    m_landscape = geometry.paperWidth > geometry.paperHeight;
    m_portraitWidth = std::min(geometry.paperWidth, geometry.paperHeight);
    m_portraitHeight = std::max(geometry.paperWidth, geometry.paperHeight);
    m_out.reserve(kFlushSize * 2);
    assignCodes();
    writeHeader(title);
    writeFont(title);
    beginPage();
}

void PostScriptSurface::assignCodes()
{
    m_narrowCodes.fill(kNoCode);
    m_fonts.assign(1, {});
    const auto place = [this](char32_t c, unsigned glyph, std::uint32_t code) {
        m_fonts[code >> 8][code & 0xFF] = { c, glyph };
        if (c < m_narrowCodes.size())
            m_narrowCodes[c] = code;
        else
            m_wideCodes.emplace(c, code);
    };
    // The first font: Windows-1252 at its own codes, its controls left out.
    std::unordered_map<char32_t, unsigned> windows1252;
    for (unsigned byte = 0x80; byte < 0xA0; ++byte) {
        const char32_t c = document::windows1252ToUnicode(static_cast<unsigned char>(byte));
        if (c >= 0x100)
            windows1252.emplace(c, byte);
    }
    const auto characters = m_font.characterMap();
    for (const auto &[c, glyph] : characters) {
        if ((c >= 0x20 && c < 0x7F) || (c >= 0xA0 && c < 0x100))
            place(c, glyph, c);
        else if (const auto found = windows1252.find(c); found != windows1252.end())
            place(c, glyph, found->second);
    }
    // The rest in the face's order, 256 to a font.
    std::uint32_t next = 256;
    for (const auto &[c, glyph] : characters) {
        if (isControl(c) || codeOf(c) != kNoCode)
            continue;
        if ((next >> 8) >= m_fonts.size())
            m_fonts.emplace_back();
        place(c, glyph, next++);
    }
    const std::uint32_t substitute = codeOf(substituteCharacter());
    // Code 0 of the first font is never given a character: it draws the font's notdef glyph.
    m_fallbackCode = substitute == kNoCode ? 0 : substitute;
}

std::uint32_t PostScriptSurface::codeOf(char32_t c) const
{
    if (c < m_narrowCodes.size())
        return m_narrowCodes[c];
    const auto found = m_wideCodes.find(c);
    return found == m_wideCodes.end() ? kNoCode : found->second;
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
    // The comment is read as it stands (a converter to PDF takes parentheses for part of the
    // title): plain ASCII, without them. The document's full title goes to PDF in the setup.
    std::string dscTitle;
    for (const char32_t c : document::decode(title, document::Encoding::Utf8))
        dscTitle += c >= 0x20 && c < 0x7F ? char(c) : '?';
    while (!dscTitle.empty() && dscTitle.front() == '(')
        dscTitle.erase(0, 1);
    std::string h = "%!PS-Adobe-3.0\n%%Creator: Tarnelle\n";
    if (!dscTitle.empty())
        h += "%%Title: " + dscTitle + "\n";
    h += "%%LanguageLevel: 3\n%%BoundingBox: 0 0 ";
    appendInteger(h, std::lround(m_portraitWidth));
    h += ' ';
    appendInteger(h, std::lround(m_portraitHeight));
    h += "\n%%HiResBoundingBox: 0 0 ";
    appendNumber(h, m_portraitWidth);
    h += ' ';
    appendNumber(h, m_portraitHeight);
    std::string media = mediaKeyword(m_geometry.mediaName);
    if (media.empty())
        media = "Plain";
    h += "\n%%DocumentMedia: " + media + " ";
    appendNumber(h, m_portraitWidth);
    h += ' ';
    appendNumber(h, m_portraitHeight);
    h += " 0 () ()\n%%Orientation: ";
    h += m_landscape ? "Landscape" : "Portrait";
    h += "\n%%Pages: (atend)\n%%PageOrder: Ascend\n%%DocumentSuppliedResources:";
    for (std::size_t i = 0; i < m_fonts.size(); ++i) {
        h += i == 0 ? " font " : "\n%%+ font ";
        h += fontKey(i);
    }
    h += "\n%%EndComments\n%%BeginProlog\n"
         "/T { moveto show } bind def\n"
         "/R { rectfill } bind def\n"
         "/Z { ";
    appendNumber(h, m_style.pointSize);
    h += " selectfont } bind def\n"
         "%%EndProlog\n";
    put(h);
}

void PostScriptSurface::writeFont(const std::string &title)
{
    const std::vector<unsigned char> outlines = subsetFont(m_font, usedGlyphs());
    put("%%BeginSetup\n");
    writePaperAndTitle(title);
    for (std::size_t i = 0; i < m_fonts.size(); ++i)
        writeFontResource(i, outlines);
    put("%%EndSetup\n");
}

std::vector<unsigned> PostScriptSurface::usedGlyphs() const
{
    std::vector<unsigned> glyphs;
    for (const auto &font : m_fonts)
        for (const Slot &slot : font)
            if (slot.character != 0)
                glyphs.push_back(slot.glyph);
    std::sort(glyphs.begin(), glyphs.end());
    glyphs.erase(std::unique(glyphs.begin(), glyphs.end()), glyphs.end());
    return glyphs;
}

void PostScriptSurface::writePaperAndTitle(const std::string &title)
{
    std::string f;
    // The paper, in the form a print server recognises and replaces with the printer's own code.
    if (const std::string media = mediaKeyword(m_geometry.mediaName); !media.empty()) {
        f += "%%BeginFeature: *PageSize " + media + "\n<< /PageSize [";
        appendNumber(f, m_portraitWidth);
        f += ' ';
        appendNumber(f, m_portraitHeight);
        f += "] >> setpagedevice\n%%EndFeature\n";
    }
    if (!title.empty()) {
        // The title, for a converter to PDF; a printer has no pdfmark and skips it.
        f += "/pdfmark where { pop [ /Title <";
        writer::appendUtf16Hex(f, title);
        f += "> /DOCINFO pdfmark } if\n";
    }
    put(f);
}

void PostScriptSurface::writeFontResource(
    std::size_t index, const std::vector<unsigned char> &outlines)
{
    std::string f;
    appendFontHead(f, index);
    appendEncoding(f, index);
    if (index == 0) {
        f += "/sfnts [\n";
        put(f);
        f.clear();
        writeSfnts(outlines);
        f += "] def\n";
    } else {
        // The outlines are the first font's.
        f += "/sfnts /" + fontKey(0) + " findfont /sfnts get def\n";
    }
    f += "currentdict end\n/" + fontKey(index) + " exch definefont pop\n%%EndResource\n";
    put(f);
}

void PostScriptSurface::appendFontHead(std::string &out, std::size_t index) const
{
    out += "%%BeginResource: font " + fontKey(index) + "\n12 dict begin\n/FontType 42 def\n"
        + "/FontName /" + m_font.postScriptName();
    if (index > 0) {
        out += '-';
        appendInteger(out, static_cast<long long>(index));
    }
    out += " def\n/PaintType 0 def\n/FontMatrix [1 0 0 1 0 0] def\n/FontBBox [";
    const double upem = m_font.unitsPerEm();
    const std::int32_t *box = m_font.boundingBox();
    for (int k = 0; k < 4; ++k) {
        appendNumber(out, box[k] / upem);
        out += k < 3 ? " " : "] def\n";
    }
}

void PostScriptSurface::appendEncoding(std::string &out, std::size_t index) const
{
    std::string charStrings = "/.notdef 0 def\n";
    int names = 1;
    std::string toUnicode;
    int beyondBmp = 0;
    out += "/Encoding [\n";
    for (unsigned code = 0; code < 256; ++code) {
        const Slot &slot = m_fonts[index][code];
        if (slot.character == 0) {
            out += "/.notdef";
        } else {
            const std::size_t at = out.size();
            appendGlyphName(out, slot.character);
            charStrings.append(out, at);
            charStrings += ' ';
            appendInteger(charStrings, slot.glyph);
            charStrings += names % 6 == 5 ? " def\n" : " def ";
            ++names;
            if (slot.character >= 0x10000) {
                toUnicode.append(out, at);
                toUnicode += " <";
                appendUtf16(toUnicode, slot.character);
                toUnicode += "> def\n";
                ++beyondBmp;
            }
        }
        out += code % 8 == 7 ? '\n' : ' ';
    }
    out += "] def\n/CharStrings ";
    appendInteger(out, names);
    out += " dict dup begin\n" + charStrings + "\nend def\n";
    if (beyondBmp > 0) {
        // Ghostscript reads uniXXXX names itself, but not the longer uXXXXX ones.
        out += "/FontInfo 1 dict dup begin /GlyphNames2Unicode ";
        appendInteger(out, beyondBmp);
        out += " dict dup begin\n" + toUnicode + "end def end def\n";
    }
}

void PostScriptSurface::writeSfnts(const std::vector<unsigned char> &font)
{
    const std::vector<std::size_t> breaks = sfntsBreaks(font);
    std::string f;
    std::size_t start = 0;
    while (start < font.size()) {
        // The furthest break that keeps the string short enough; a glyph longer than a whole
        // string cannot be split and goes alone.
        auto next = std::upper_bound(breaks.begin(), breaks.end(), start + kMaxSfntsString);
        std::size_t end = next == breaks.begin() ? font.size() : *(next - 1);
        if (end <= start)
            end = *std::upper_bound(breaks.begin(), breaks.end(), start);
        f = "<";
        for (std::size_t i = start; i < end; ++i) {
            appendHexByte(f, font[i]);
            if ((i - start) % 40 == 39)
                f += '\n';
        }
        // The font's bytes in a string are even in number, and one byte that is not part of the
        // font ends it: an interpreter drops the last byte of a string of odd length.
        f += "00>\n";
        put(f);
        start = end;
    }
}

void PostScriptSurface::beginPage()
{
    ++m_pages;
    std::string p = "%%Page: ";
    appendInteger(p, m_pages);
    p += ' ';
    appendInteger(p, m_pages);
    p += "\n%%BeginPageSetup\n/tarnellePage save def\n";
    if (m_landscape) {
        appendNumber(p, m_portraitWidth);
        p += " 0 translate 90 rotate\n";
    }
    p += "/" + fontKey(0) + " Z\n%%EndPageSetup\n";
    m_currentFont = 0;
    m_fillKind.reset();
    put(p);
}

void PostScriptSurface::endPage()
{
    put("tarnellePage restore showpage\n%%PageTrailer\n");
}

void PostScriptSurface::drawText(int x, int y, std::u32string_view text)
{
    const std::u32string_view visible = visiblePart(text);
    if (visible.empty())
        return;
    const PaperPlace place = paperPlace(x, y);
    const double left = place.left;
    const double baseline = place.baseline;
    std::string &out = m_out;
    // One string for each run of characters in one font; the first is placed, the others
    // follow on from where it ends.
    bool placed = false;
    bool open = false;
    const auto closeRun = [&] {
        if (!open)
            return;
        if (placed) {
            out += ")show\n";
            return;
        }
        out += ") ";
        appendNumber(out, left);
        out += ' ';
        appendNumber(out, baseline);
        out += " T\n";
        placed = true;
    };
    int width = 0;
    for (const char32_t character : visible) {
        const char32_t c = printedCharacter(character);
        const Glyph &g = glyphFor(c);
        width += g.advance;
        std::uint32_t code = codeOf(g.substituted ? substituteCharacter() : c);
        if (code == kNoCode)
            code = m_fallbackCode;
        const unsigned font = code >> 8;
        if (!open || font != m_currentFont) {
            closeRun();
            if (font != m_currentFont) {
                out += '/' + fontKey(font) + " Z";
                m_currentFont = font;
            }
            out += '(';
            open = true;
        }
        const auto byte = static_cast<unsigned char>(code & 0xFF);
        if (byte >= 0x20 && byte < 0x7F) {
            if (byte == '(' || byte == ')' || byte == '\\')
                out += '\\';
            out += char(byte);
        } else {
            appendOctal(out, byte);
        }
    }
    closeRun();
    if (m_style.underline || m_style.strikeOut)
        appendDecorations(out, left, baseline, width, "R");
    if (m_out.size() >= kFlushSize)
        flush();
}

void PostScriptSurface::fillRect(int x, int y, int width, int height, Rgb colour)
{
    if (width <= 0 || height <= 0)
        return;
    std::string &out = m_out;
    // Bands come dozens to a page, all in one colour and as wide as the page: the page defines
    // a procedure that holds those, so that a band costs its top and height. The text after a
    // fill is black again.
    const FillKind kind { colour, x, width };
    const PaperRect rect = paperRect(x, y, width, height);
    if (m_fillKind != kind) {
        // "bottom height B" fills from the left edge it holds, as wide as it holds.
        out += "/B { ";
        appendColour(out, colour);
        out += "setrgbcolor ";
        appendNumber(out, rect.left);
        out += " 3 1 roll ";
        appendNumber(out, rect.width);
        out += " exch rectfill 0 setgray } bind def\n";
        m_fillKind = kind;
    }
    appendNumber(out, rect.bottom);
    out += ' ';
    appendNumber(out, rect.height);
    out += " B\n";
    if (m_out.size() >= kFlushSize)
        flush();
}

void PostScriptSurface::newPage()
{
    endPage();
    beginPage();
}

void PostScriptSurface::finish()
{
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
