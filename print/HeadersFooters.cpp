#include "print/HeadersFooters.h"

#include "document/Encoding.h"
#include "print/LayoutRules.h"

#include <algorithm>
#include <cstdint>
#include <string>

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
    : ForwardingSurface(out)
    , m_out(out)
    , m_lines(lines)
    , m_facts(facts)
    , m_page(page)
    , m_pageCount(pageCount)
    // The height the layout gives a line of text in this font.
    , m_lineHeight(textLinePitch(out.characterHeight()))
    , m_headerBand(lines.header.empty() ? 0 : 2 * m_lineHeight)
    , m_footerBand(lines.footer.empty() ? 0 : 2 * m_lineHeight)
    , m_bodyHeight(std::max(0, out.printableHeight() - m_headerBand - m_footerBand))
{ }

void HeadersFootersSurface::drawText(int x, int y, std::u32string_view text)
{
    decorate();
    m_out.drawText(x, y + m_headerBand, text);
}

void HeadersFootersSurface::fillRect(int x, int y, int width, int height, Rgb colour)
{
    decorate();
    const int top = std::clamp(y, 0, m_bodyHeight);
    const int bottom = static_cast<int>(
        std::clamp<std::int64_t>(static_cast<std::int64_t>(y) + height, top, m_bodyHeight));
    if (bottom > top)
        m_out.fillRect(x, top + m_headerBand, width, bottom - top, colour);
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

namespace {

constexpr char32_t kEllipsis = U'\u2026';

std::int64_t widthOf(const PageSurface &metrics, std::u32string_view text)
{
    std::int64_t w = 0;
    for (char32_t c : text)
        w += std::max(0, metrics.characterWidth(c));
    return w;
}

// `text` as it fits `room`: whole, or its beginning followed by "…", or nothing when not even
// the ellipsis fits.
std::u32string shortened(const PageSurface &metrics, std::u32string text, std::int64_t room)
{
    if (widthOf(metrics, text) <= room)
        return text;
    const std::int64_t ellipsis = std::max(0, metrics.characterWidth(kEllipsis));
    if (room < ellipsis)
        return {};
    std::int64_t w = ellipsis;
    std::size_t fits = 0;
    for (; fits < text.size(); ++fits) {
        const int cw = std::max(0, metrics.characterWidth(text[fits]));
        if (w + cw > room)
            break;
        w += cw;
    }
    text.resize(fits);
    text.push_back(kEllipsis);
    return text;
}

} // namespace

// The centre part keeps the middle of the line; the left and right parts get what is left on
// either side of it, a space apart, so no part ever prints over another. Without a centre part
// the two share the line, the shorter one whole when it takes no more than half.
void HeadersFootersSurface::drawLine(const PageLine &line, int y)
{
    const std::int64_t width = std::max(0, m_out.printableWidth());
    const std::int64_t gap = std::max(0, m_out.characterWidth(U' '));
    const auto expand = [&](const std::string &part) {
        std::u32string text = document::decode(
            expandCodes(part, m_facts, m_page, m_pageCount), document::Encoding::Utf8);
        // Steering characters have no place in a one-line header.
        std::replace_if(
            text.begin(), text.end(), [](char32_t c) { return c < 0x20; }, U' ');
        return text;
    };
    std::u32string left = expand(line.left);
    const std::u32string centre = shortened(m_out, expand(line.centre), width);
    std::u32string right = expand(line.right);

    std::int64_t leftRoom = width;
    std::int64_t rightRoom = width;
    if (!centre.empty()) {
        const std::int64_t side = (width - widthOf(m_out, centre)) / 2 - gap;
        leftRoom = side;
        rightRoom = side;
    } else if (!left.empty() && !right.empty()) {
        const std::int64_t shared = width - gap;
        const std::int64_t leftWidth = widthOf(m_out, left);
        const std::int64_t rightWidth = widthOf(m_out, right);
        if (leftWidth + rightWidth > shared) {
            leftRoom = shared / 2;
            rightRoom = shared - leftRoom;
            if (leftWidth <= leftRoom)
                rightRoom = shared - leftWidth;
            else if (rightWidth <= rightRoom)
                leftRoom = shared - rightWidth;
        }
    }
    left = shortened(m_out, std::move(left), leftRoom);
    right = shortened(m_out, std::move(right), rightRoom);

    const int top = std::max(0, y);
    if (!left.empty())
        m_out.drawText(0, top, left);
    if (!centre.empty())
        m_out.drawText(static_cast<int>((width - widthOf(m_out, centre)) / 2), top, centre);
    if (!right.empty())
        m_out.drawText(static_cast<int>(width - widthOf(m_out, right)), top, right);
}

} // namespace tarnelle::print
