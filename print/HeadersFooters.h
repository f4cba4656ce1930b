#pragma once

#include "print/PageSurfaces.h"

#include <string>
#include <string_view>

namespace tarnelle::print {

// One header or footer line: three parts, placed at the left edge, in the middle and at the
// right edge of the printable width. Texts are UTF-8 and may hold the codes of expandCodes().
// Parts never print over each other: the centre keeps the middle, the sides get what is left,
// and a part too long for its room ends in "…".
struct PageLine
{
    std::string left;
    std::string centre;
    std::string right;

    bool empty() const { return left.empty() && centre.empty() && right.empty(); }
    bool operator==(const PageLine &) const = default;
};

struct HeadersFooters
{
    PageLine header;
    PageLine footer;

    bool empty() const { return header.empty() && footer.empty(); }
    // Whether any part holds "&P": then the pages must be counted before the first is printed.
    bool needsPageCount() const;
    bool operator==(const HeadersFooters &) const = default;
};

// What the codes stand for, other than the page numbers: UTF-8 texts made by the caller.
struct PageFacts
{
    std::string fileName;
    std::string date;
    std::string time;
};

// Expands "&f" (file name), "&p" (page number), "&P" (page count), "&d" (date), "&t" (time) and
// "&&" (one ampersand). Any other "&" stays as it is.
std::string expandCodes(std::string_view text, const PageFacts &facts, long page, long pageCount);

// Gives each page a header line at the top and a footer line at the bottom, each with a blank
// line between it and the body. The writer sees a page that much shorter, with its origin below
// the header, so the layout's rules run on what is left. An empty line takes no room.
class HeadersFootersSurface : public ForwardingSurface
{
public:
    // `page` is the number of the page `out` stands on; `pageCount` what "&P" shows.
    HeadersFootersSurface(PageSurface &out, const HeadersFooters &lines, const PageFacts &facts,
        long page = 1, long pageCount = 0);

    int printableHeight() const override { return m_bodyHeight; }
    void drawText(int x, int y, std::u32string_view text) override;
    // Fills within the body, so bands stop where the header and footer begin.
    void fillRect(int x, int y, int width, int height, Rgb colour) override;
    void newPage() override;

    // The writer is done: the last page gets its footer.
    void finish();

private:
    void decorate();
    void drawLine(const PageLine &line, int y);

    PageSurface &m_out;
    const HeadersFooters &m_lines;
    const PageFacts &m_facts;
    long m_page;
    long m_pageCount;
    int m_lineHeight;
    int m_headerBand;
    int m_footerBand;
    int m_bodyHeight;
    bool m_decorated = false;
};

} // namespace tarnelle::print
