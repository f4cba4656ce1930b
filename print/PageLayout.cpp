#include "print/PageLayout.h"

#include "print/LayoutRules.h"
#include "print/PageSurface.h"
#include "print/TextRules.h"

#include <algorithm>

namespace tarnelle::print {

namespace {

constexpr char32_t kTab = 9;
constexpr char32_t kFormFeed = 12;

} // namespace

PageLayout::PageLayout(PageSurface &surface, document::Encoding encoding, const Bands &bands)
    : m_surface(surface)
    , m_encoding(encoding)
    , m_line(surface, encoding)
    , m_width(surface.printableWidth())
    , m_height(surface.printableHeight())
    , m_characterHeight(surface.characterHeight())
    , m_tabWidth(static_cast<int>(tabWidth(surface.averageCharacterWidth())))
    , m_banded(bands.on())
    , m_bandColour(bandColour(bands.tint))
    , m_bandLines(std::clamp(bands.lines, kFewestBandLines, kMostBandLines))
{ }

void PageLayout::write(std::string_view bytes)
{
    if (bytes.empty())
        return;
    const std::u32string &text = m_line.decode(bytes);
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char32_t c = text[i];
        // Line feeds and carriage returns in the text draw as the mark: only the job ends lines.
        if (c != kTab && c != kFormFeed)
            continue;
        if (i > start)
            writeText(std::u32string_view(text).substr(start, i - start));
        start = i + 1;
        if (c == kFormFeed)
            formFeed();
        else
            tab();
    }
    if (start < text.size())
        writeText(std::u32string_view(text).substr(start));
}

void PageLayout::lineFeed()
{
    advanceLine();
}

void PageLayout::close()
{
    // A page that only a line feed began and that nothing was drawn on stays unprinted.
    if (!m_pagePending)
        bandRestOfSheet();
    m_pagePending = false;
}

void PageLayout::restore(LineStart state)
{
    m_x = 0;
    m_lineHeight = 0;
    m_y = state.y;
    m_pagePending = state.pagePending;
    m_bandLine = std::clamp(state.bands, 0, 2 * m_bandLines - 1);
    m_bandedTo = m_y;
}

void PageLayout::writeText(std::u32string_view text)
{
    // Cumulative widths make "the longest leading piece that fits" a binary search instead of
    // measuring ever shorter strings: report lines run to thousands of characters.
    const std::size_t n = text.size();
    m_prefix.resize(n + 1);
    m_prefix[0] = 0;
    for (std::size_t i = 0; i < n; ++i)
        m_prefix[i + 1] = m_prefix[i] + m_line.widthOf(text[i]);

    std::size_t start = 0;
    while (start < n) {
        const std::int64_t limit = m_prefix[start] + (static_cast<std::int64_t>(m_width) - m_x);
        const auto firstPast = std::upper_bound(
            m_prefix.begin() + static_cast<std::ptrdiff_t>(start) + 1, m_prefix.end(), limit);
        std::size_t end = static_cast<std::size_t>(firstPast - m_prefix.begin()) - 1;
        if (end == start) {
            if (m_x > 0) {
                // Not even one character fits after what the line already holds.
                advanceLine();
                continue;
            }
            // Wider than the whole page: it goes alone on its line rather than nowhere.
            end = start + 1;
        }
        const std::u32string_view piece = text.substr(start, end - start);
        beginPendingPage();
        const int height = m_surface.textHeight(piece);
        if (height > m_lineHeight)
            m_lineHeight = textLinePitch(height);
        // The band goes first: a streamed page keeps what is drawn in order.
        bandLineTo(static_cast<std::int64_t>(m_y) + m_lineHeight);
        m_surface.drawText(m_x, m_y, piece);
        const std::int64_t pieceWidth = m_prefix[end] - m_prefix[start];
        start = end;
        if (start < n)
            advanceLine();
        else
            m_x = static_cast<int>(std::min<std::int64_t>(m_x + pieceWidth, INT32_MAX));
    }
}

void PageLayout::advanceLine()
{
    const int ended = m_lineHeight;
    m_x = 0;
    const std::int64_t y
        = static_cast<std::int64_t>(m_y) + (ended != 0 ? ended : emptyLinePitch(m_characterHeight));
    // An empty line's band; a line with text has its band already, unless a piece was taller.
    if (!m_pagePending)
        bandLineTo(y);
    m_y = static_cast<int>(std::min<std::int64_t>(y, INT32_MAX));
    m_bandLine = nextBandLine(m_bandLine);
    m_bandedTo = m_y;
    if (pageEndsAfter(y, ended, m_height)) {
        // The page is told about only when something lands on it; an empty page that another
        // break ends is real, though, and goes out blank.
        if (m_pagePending) {
            m_surface.newPage();
            bandPendingLines();
        }
        bandRestOfSheet();
        m_pagePending = true;
        m_y = 0;
        m_bandLine = 0;
        m_bandedTo = 0;
    }
    m_lineHeight = 0;
}

void PageLayout::formFeed()
{
    beginPendingPage();
    bandRestOfSheet();
    m_surface.newPage();
    m_x = 0;
    m_y = 0;
    m_bandLine = 0;
    m_bandedTo = 0;
}

// A tab stop beyond the printable width ends the line instead.
void PageLayout::tab()
{
    const std::int64_t next = nextTabStop(m_x, m_tabWidth);
    if (next > m_width) {
        advanceLine();
        return;
    }
    m_x = static_cast<int>(next);
}

void PageLayout::beginPendingPage()
{
    if (!m_pagePending)
        return;
    m_pagePending = false;
    m_surface.newPage();
    bandPendingLines();
}

// Fills the current line's band down to `bottom`, on a page the surface has.
void PageLayout::bandLineTo(std::int64_t bottom)
{
    if (!m_banded || bottom <= m_bandedTo)
        return;
    const int top = m_bandedTo;
    m_bandedTo = static_cast<int>(std::min<std::int64_t>(bottom, INT32_MAX));
    if (m_bandLine < m_bandLines)
        bandLines(top, m_bandedTo, m_bandedTo - top, m_bandLine);
}

// Fills the tinted bands of the lines from `top` down to `bottom` (the last one cut there),
// `pitch` apart, the first at place `line` in the cycle: one rectangle a band.
void PageLayout::bandLines(int top, int bottom, std::int64_t pitch, int line)
{
    bottom = std::min(bottom, m_height);
    if (pitch <= 0)
        return;
    std::int64_t y = std::max(top, 0);
    while (y < bottom) {
        // The lines left in this band, tinted or white.
        const int left = line < m_bandLines ? m_bandLines - line : 2 * m_bandLines - line;
        const std::int64_t end = std::min<std::int64_t>(y + std::int64_t(left) * pitch, bottom);
        if (line < m_bandLines) {
            m_surface.fillRect(
                0, static_cast<int>(y), m_width, static_cast<int>(end - y), m_bandColour);
        }
        y = end;
        line = line < m_bandLines ? m_bandLines : 0;
    }
}

// A page only line feeds had begun has just reached the surface: the empty lines above the
// current one are all it has, each a character height.
void PageLayout::bandPendingLines()
{
    if (m_banded)
        bandLines(0, m_y, emptyLinePitch(m_characterHeight), 0);
}

// Below the sheet's last line the paper goes on banded, at the pitch of a line of text.
void PageLayout::bandRestOfSheet()
{
    if (!m_banded)
        return;
    int line = m_bandLine;
    if (m_bandedTo > m_y)
        line = nextBandLine(line);
    bandLines(m_bandedTo, m_height, textLinePitch(m_characterHeight), line);
}

} // namespace tarnelle::print
