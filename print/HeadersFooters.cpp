#include "print/HeadersFooters.h"

#include "document/Encoding.h"

#include <algorithm>
#include <cstdint>

namespace tarnelle::print {

bool HeadersFooters::needsPageCount() const
{
    for (const std::string *part : { &header.left, &header.centre, &header.right, &footer.left,
             &footer.centre, &footer.right }) {
        // "&&P" is an ampersand and a P, not the count.
        for (std::size_t i = 0; i + 1 < part->size(); ++i) {
            if ((*part)[i] != '&')
                continue;
            if ((*part)[i + 1] == 'P')
                return true;
            ++i;
        }
    }
    return false;
}

std::string expandCodes(std::string_view text, const PageFacts &facts, long page, long pageCount)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '&' || i + 1 == text.size()) {
            out.push_back(text[i]);
            continue;
        }
        switch (text[i + 1]) {
        case 'f':
            out += facts.fileName;
            break;
        case 'p':
            out += std::to_string(page);
            break;
        case 'P':
            out += std::to_string(pageCount);
            break;
        case 'd':
            out += facts.date;
            break;
        case 't':
            out += facts.time;
            break;
        case '&':
            out.push_back('&');
            break;
        default:
            out.push_back('&');
            out.push_back(text[i + 1]);
            break;
        }
        ++i;
    }
    return out;
}

HeadersFootersSurface::HeadersFootersSurface(PageSurface &out, const HeadersFooters &lines,
    const PageFacts &facts, long page, long pageCount)
    : m_out(out)
    , m_lines(lines)
    , m_facts(facts)
    , m_page(page)
    , m_pageCount(pageCount)
    // The height the layout gives a line of text in this font.
    , m_lineHeight(out.characterHeight() + 2)
    , m_headerBand(lines.header.empty() ? 0 : 2 * m_lineHeight)
    , m_footerBand(lines.footer.empty() ? 0 : 2 * m_lineHeight)
    , m_bodyHeight(std::max(0, out.printableHeight() - m_headerBand - m_footerBand))
{ }

void HeadersFootersSurface::drawText(int x, int y, std::u32string_view text)
{
    decorate();
    m_out.drawText(x, y + m_headerBand, text);
}

void HeadersFootersSurface::newPage()
{
    decorate();
    m_out.newPage();
    ++m_page;
    m_decorated = false;
    // A page the layout begins is a page, drawn on or not: it gets its lines now.
    decorate();
}

void HeadersFootersSurface::finish()
{
    decorate();
}

void HeadersFootersSurface::decorate()
{
    if (m_decorated)
        return;
    m_decorated = true;
    if (!m_lines.header.empty())
        drawLine(m_lines.header, 0);
    if (!m_lines.footer.empty())
        drawLine(m_lines.footer, m_out.printableHeight() - m_lineHeight);
}

void HeadersFootersSurface::drawLine(const PageLine &line, int y)
{
    const int width = m_out.printableWidth();
    const auto place = [&](const std::string &part, int align) {
        if (part.empty())
            return;
        std::u32string text = document::decode(
            expandCodes(part, m_facts, m_page, m_pageCount), document::Encoding::Utf8);
        // Steering characters have no place in a one-line header; a part wider than the page
        // is cut at its edge.
        std::replace_if(
            text.begin(), text.end(), [](char32_t c) { return c < 0x20; }, U' ');
        std::int64_t w = 0;
        std::size_t fits = 0;
        for (; fits < text.size(); ++fits) {
            const int cw = std::max(0, m_out.characterWidth(text[fits]));
            if (w + cw > width)
                break;
            w += cw;
        }
        text.resize(fits);
        if (text.empty())
            return;
        const std::int64_t x = align == 0 ? 0 : align == 1 ? (width - w) / 2 : width - w;
        m_out.drawText(static_cast<int>(x), std::max(0, y), text);
    };
    place(line.left, 0);
    place(line.centre, 1);
    place(line.right, 2);
}

} // namespace tarnelle::print
