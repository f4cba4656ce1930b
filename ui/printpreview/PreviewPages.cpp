/*
 * Shows the pages of a print preview in a scroll area, either the current page alone or all of
 * them in one column. The position is m_top, a 64-bit offset in content pixels, which the int
 * scroll bar follows in steps of m_unit. Moves made by code pass through updateBars(), moves of a
 * bar through its signal, and both end in scrolled(), which records the spot at the top left and
 * repaints. relayout() returns to that spot after a size change. Paper sizes come in printer
 * pixels and are multiplied by scale() for the screen.
 */
#include "ui/printpreview/PreviewPages.h"

#include "print/Pagination.h"

#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPrinter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <climits>
#include <cmath>

namespace tarnelle::ui {

// Until the pagination is done, its newest page is held back: 5 pages counted give 4, and 5 once
// it is done. The result is at least 1, even with nothing counted.
long PreviewPages::shownPageLimit(const print::Pagination &pagination)
{
    if (pagination.done())
        return std::max(1L, pagination.pageCount());
    return std::max(1L, pagination.pageCount() - 1);
}

PreviewPages::PreviewPages(TPrintPreview &preview)
    : m_preview(preview)
{
    setObjectName(QStringLiteral("PreviewPages"));
    setBackgroundRole(QPalette::Dark);
    viewport()->setBackgroundRole(QPalette::Dark);
    setFocusPolicy(Qt::StrongFocus);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        // updateBars() moves the bars itself. Reacting to that would replace the exact m_top with
        // one rounded to m_unit, while the bars are only half set.
        if (m_settingBars)
            return;
        // The bar's range is rounded up, so its last value times m_unit can lie past the end.
        m_top = std::min(qint64(value) * m_unit, maxTop());
        scrolled();
    });
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        if (!m_settingBars)
            scrolled();
    });
}

QRect PreviewPages::paper() const
{
    const QPageLayout layout = m_preview.m_printer.pageLayout();
    return layout.fullRectPixels(m_preview.m_printer.resolution());
}

QPoint PreviewPages::printableOffset() const
{
    const QPageLayout layout = m_preview.m_printer.pageLayout();
    return layout.paintRectPixels(m_preview.m_printer.resolution()).topLeft();
}

// Screen pixels per printer pixel at real size: a 96 dpi screen and a 1200 dpi printer give 0.08.
double PreviewPages::actualScale() const
{
    return logicalDpiX() / double(std::max(1, m_preview.m_printer.resolution()));
}

// Paper of 5000 by 7000 in a room of 1000 by 700 gives 0.2 for the page width and 0.1 for the
// whole page. The floor of 0.01 also covers a window smaller than the gaps, where the room turns
// negative.
double PreviewPages::fitScale(TPrintPreview::Zoom fit) const
{
    const QRect page = paper();
    if (page.isEmpty())
        return 1.0;
    // The room without scroll bars, less a vertical one: a page that fits does not change
    // size when the bar comes and goes.
    const QSize room = maximumViewportSize()
        - QSize(2 * kGap + verticalScrollBar()->sizeHint().width(), 2 * kGap);
    const double width = double(room.width()) / page.width();
    if (fit == TPrintPreview::PageWidth)
        return std::max(0.01, width);
    return std::max(0.01, std::min(width, double(room.height()) / page.height()));
}

double PreviewPages::scale() const
{
    switch (zoom) {
    case TPrintPreview::WholePage:
    case TPrintPreview::PageWidth:
        return fitScale(zoom);
    case TPrintPreview::Actual:
        break;
    case TPrintPreview::Custom:
        // The custom factor is relative to real size, not to printer pixels: 2 means twice as
        // large as on paper.
        return factor * actualScale();
    }
    return actualScale();
}

// At least one pixel each way, since spotAt() divides by these sizes.
QSize PreviewPages::pageSize() const
{
    const double s = scale();
    const QRect page = paper();
    return { std::max(1, int(std::lround(page.width() * s))),
        std::max(1, int(std::lround(page.height() * s))) };
}

long PreviewPages::shownPages() const
{
    return continuous ? std::max(1L, m_preview.pageCount()) : 1;
}

qint64 PreviewPages::maxTop() const
{
    return std::max<qint64>(0, contentHeight() - viewport()->height());
}

// Spare width is split evenly on both sides; without any, the left edge follows the horizontal
// bar.
int PreviewPages::pagesLeft() const
{
    const int room = viewport()->width() - contentWidth();
    return room > 0 ? room / 2 + kGap : kGap - horizontalScrollBar()->value();
}

QPoint PreviewPages::originOf(long page) const
{
    // Pages far from the view can lie beyond an int. Half its range leaves room to add page sizes
    // and offsets to the result.
    const qint64 y = std::clamp<qint64>(pageTop(page) - m_top, INT_MIN / 2, INT_MAX / 2);
    return { pagesLeft(), int(y) };
}

long PreviewPages::pageAt(int y) const
{
    if (!continuous)
        return m_preview.m_page;
    // A point above the first page counts as page 1. With a pitch of 1010, content offset 2500
    // gives 2500 / 1010 + 1 = page 3.
    const qint64 content = std::max<qint64>(0, m_top + y - kGap);
    return std::clamp(long(content / pitch()) + 1, 1L, shownPages());
}

long PreviewPages::pageInView() const
{
    // At the very end the last page wins, even when an earlier one shows just as much. Elsewhere
    // the page with the largest visible part is taken, the earlier one on a tie.
    if (continuous && atBottom())
        return shownPages();
    const int height = viewport()->height();
    long best = pageAt(0);
    qint64 bestShown = -1;
    for (long page = best; page <= pageAt(height - 1); ++page) {
        const qint64 top = std::max<qint64>(pageTop(page), m_top);
        const qint64 bottom = std::min<qint64>(pageTop(page) + pitch(), m_top + height);
        if (bottom - top > bestShown) {
            best = page;
            bestShown = bottom - top;
        }
    }
    return best;
}

// The spot is kept as fractions of the page, so it survives a change of zoom or paper. In the gaps
// around a page they fall below 0 or above 1.
PreviewPages::Spot PreviewPages::spotAt(QPoint at) const
{
    const QSize size = pageSize();
    Spot spot;
    spot.page = pageAt(at.y());
    spot.x = double(at.x() - pagesLeft()) / size.width();
    spot.y = double(m_top + at.y() - pageTop(spot.page)) / size.height();
    return spot;
}

// The inverse of spotAt(): puts the spot back under the viewport point `at`. It uses the current
// page size, so take the spot before a zoom change and call this after it. updateBars() pulls a
// position outside the document back in.
void PreviewPages::scrollToSpot(const Spot &spot, QPoint at)
{
    const QSize size = pageSize();
    m_top = pageTop(spot.page) + qint64(std::llround(spot.y * size.height())) - at.y();
    const int left = kGap + int(std::lround(spot.x * size.width())) - at.x();
    m_left = left;
    updateBars();
}

void PreviewPages::scrollToTop(qint64 top)
{
    m_top = top;
    m_left = horizontalScrollBar()->value();
    updateBars();
}

void PreviewPages::relayout()
{
    // Uses the spot recorded at the last scroll; spotAt() would now mix the old m_top with the new
    // page size.
    const Spot spot = m_topSpot;
    scrollToSpot(spot, {});
}

void PreviewPages::paintEvent(QPaintEvent *event)
{
    QPainter painter(viewport());
    painter.fillRect(event->rect(), palette().dark());
    const QSize size = pageSize();
    long first = m_preview.m_page;
    long last = first;
    if (continuous) {
        // Only pages that touch the exposed strip are painted, however long the document is.
        first = pageAt(event->rect().top());
        last = std::min(pageAt(event->rect().bottom()), shownPages());
    }
    const double s = scale();
    for (long page = first; page <= last; ++page) {
        const QPoint origin = originOf(page);
        painter.fillRect(QRect(origin + QPoint(3, 3), size), Qt::black);
        painter.fillRect(QRect(origin, size), Qt::white);
        m_preview.paintPage(painter, page, origin, s);
    }
}

void PreviewPages::resizeEvent(QResizeEvent * /*event*/)
{
    // The fits follow the window; every zoom keeps the spot at the top left.
    relayout();
    m_preview.updateZoomBox();
}

void PreviewPages::keyPressEvent(QKeyEvent *event)
{
    const bool control = event->modifiers() & Qt::ControlModifier;
    switch (event->key()) {
    case Qt::Key_PageDown:
        // In page mode the page turns at its end.
        if (!continuous && atBottom() && !control) {
            if (m_preview.m_page < shownPageLimit(m_preview.m_pagination))
                m_preview.showPage(m_preview.m_page + 1);
            // The key is used up on the last page too.
            return;
        }
        break;
    case Qt::Key_PageUp:
        if (!continuous && atTop() && !control) {
            if (m_preview.m_page > 1) {
                m_preview.showPage(m_preview.m_page - 1);
                // Going back lands at the foot of the previous page, so reading upwards carries on
                // without a jump.
                scrollToTop(maxTop());
            }
            return;
        }
        break;
    case Qt::Key_Home:
    case Qt::Key_End:
        if (control) {
            m_preview.showPage(
                event->key() == Qt::Key_Home ? 1 : shownPageLimit(m_preview.m_pagination));
            return;
        }
        break;
    default:
        break;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

void PreviewPages::wheelEvent(QWheelEvent *event)
{
    if (!(event->modifiers() & Qt::ControlModifier)) {
        QAbstractScrollArea::wheelEvent(event);
        return;
    }
    // A usual wheel notch reports 120, so 240 makes two zoom steps.
    const int steps = event->angleDelta().y() / 120;
    const QPoint at = event->position().toPoint();
    for (int i = 0; i < std::abs(steps); ++i)
        m_preview.stepZoom(steps > 0, at);
    event->accept();
}

void PreviewPages::updateBars()
{
    const qint64 max = maxTop();
    // Values stay below 2^30: a bar is an int, and a document can be taller.
    m_unit = max / (qint64(1) << 30) + 1;
    m_top = std::clamp<qint64>(m_top, 0, max);
    // Rounded up so that the end can be reached: a max of 3000000001 gives m_unit 3 and range
    // 1000000001.
    const int range = int((max + m_unit - 1) / m_unit);
    const int wide = std::max(0, contentWidth() - viewport()->width());
    m_left = std::clamp(m_left, 0, wide);
    m_settingBars = true;
    QScrollBar *vertical = verticalScrollBar();
    vertical->setRange(0, range);
    vertical->setPageStep(int(std::max<qint64>(1, viewport()->height() / m_unit)));
    vertical->setSingleStep(int(std::max<qint64>(1, 40 / m_unit)));
    // At the end, dividing would round down to one step short of the range, and the bar would not
    // touch its stop.
    vertical->setValue(m_top >= max ? range : int(m_top / m_unit));
    QScrollBar *horizontal = horizontalScrollBar();
    horizontal->setRange(0, wide);
    horizontal->setPageStep(std::max(1, viewport()->width()));
    horizontal->setSingleStep(20);
    horizontal->setValue(m_left);
    m_settingBars = false;
    // The bars' signals were ignored above, so the follow-up is done here, once, with both bars in
    // place.
    scrolled();
}

void PreviewPages::scrolled()
{
    m_left = horizontalScrollBar()->value();
    m_topSpot = spotAt({});
    viewport()->update();
    m_preview.pageScrolled();
}

} // namespace tarnelle::ui
