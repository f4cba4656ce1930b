#pragma once

#include "print/PageSurface.h"

namespace tarnelle::print {

// Surfaces that stand in front of another one and take the metrics from it, so that whatever
// they do, the text is laid out exactly as on the surface behind them.

// The metrics of another surface; what becomes of the drawing is the subclass's.
class ForwardingSurface : public PageSurface
{
public:
    explicit ForwardingSurface(const PageSurface &metrics)
        : m_metrics(metrics)
    { }

    int printableWidth() const override { return m_metrics.printableWidth(); }
    int printableHeight() const override { return m_metrics.printableHeight(); }
    int characterHeight() const override { return m_metrics.characterHeight(); }
    int averageCharacterWidth() const override { return m_metrics.averageCharacterWidth(); }
    int characterWidth(char32_t c) const override { return m_metrics.characterWidth(c); }
    int textHeight(std::u32string_view text) const override { return m_metrics.textHeight(text); }

private:
    const PageSurface &m_metrics;
};

// Draws nothing and begins no page; counts the pages the layout would produce.
class MeasuringSurface : public ForwardingSurface
{
public:
    explicit MeasuringSurface(const PageSurface &metrics)
        : ForwardingSurface(metrics)
    { }

    void drawText(int, int, std::u32string_view) override { }
    void fillRect(int, int, int, int, Rgb) override { }
    void newPage() override { ++m_pages; }

    // Pages begun so far, the first one included.
    long pages() const { return m_pages; }

private:
    long m_pages = 1;
};

// Passes on only the pages numbered `first` to `last` (from 1, both included); the pages before
// and after are laid out by whoever writes here but never reach the surface behind. A page in
// the range reaches it even when nothing is drawn on it: an empty page a "1" line leaves is a
// page of the report. The surface behind is expected to stand on a fresh page, which becomes
// the first page of the range. Fills count as drawing: a layout fills only pages it prints, so
// a page in the range gets its bands and no fill makes a page of its own.
class PageRangeSurface : public ForwardingSurface
{
public:
    // `page` is the number of the page the writer stands on now.
    PageRangeSurface(PageSurface &out, long first, long last, long page = 1)
        : ForwardingSurface(out)
        , m_out(out)
        , m_first(first)
        , m_last(last)
        , m_page(page)
    { }

    void drawText(int x, int y, std::u32string_view text) override
    {
        if (!inRange())
            return;
        claim();
        m_out.drawText(x, y, text);
    }

    void fillRect(int x, int y, int width, int height, Rgb colour) override
    {
        if (!inRange())
            return;
        claim();
        m_out.fillRect(x, y, width, height, colour);
    }

    void newPage() override
    {
        if (inRange())
            claim();
        ++m_page;
    }

    // The writer is done: the page it stands on is a page too.
    void finish()
    {
        if (inRange())
            claim();
    }

    long page() const { return m_page; }
    long pagesOut() const { return m_pagesOut; }

private:
    bool inRange() const { return m_page >= m_first && m_page <= m_last; }
    void claim()
    {
        if (m_claimed == m_page)
            return;
        if (m_pagesOut > 0)
            m_out.newPage();
        ++m_pagesOut;
        m_claimed = m_page;
    }

    PageSurface &m_out;
    long m_first;
    long m_last;
    long m_page;
    long m_claimed = 0;
    long m_pagesOut = 0;
};

} // namespace tarnelle::print
