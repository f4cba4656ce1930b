#pragma once

#include "ui/printpreview/PrintPreview.h"

#include <QAbstractScrollArea>
#include <QPoint>
#include <QRect>
#include <QSize>

namespace tarnelle::print {
class Pagination;
}

namespace tarnelle::ui {

// The pages on screen: one, or all of them one below the other. The scroll position is kept in
// 64-bit pixels and the scroll bars step in units large enough for their int range, so every
// page of any document can be reached. Paints only the pages in view.
class PreviewPages : public QAbstractScrollArea
{
public:
    static constexpr int kGap = 12; // screen pixels around and between pages

    // While the pages are counted, the last page counted may still grow: only the ones before it
    // are shown.
    static long shownPageLimit(const print::Pagination &pagination);

    explicit PreviewPages(TPrintPreview &preview);

    TPrintPreview::Zoom zoom = TPrintPreview::WholePage;
    double factor = 1.0; // of 100 %, for a custom zoom
    bool continuous = false;

    // A place on the pages that survives a zoom or a resize: on page `page`, at a fraction of
    // its width and height (outside 0 to 1 in the gaps).
    struct Spot
    {
        long page = 1;
        double x = 0.0;
        double y = 0.0;
    };

    QRect paper() const;
    QPoint printableOffset() const;
    double actualScale() const;
    double fitScale(TPrintPreview::Zoom fit) const;
    double scale() const;
    QSize pageSize() const;

    qint64 pitch() const { return pageSize().height() + kGap; }
    long shownPages() const;
    qint64 contentHeight() const { return shownPages() * pitch() + kGap; }
    int contentWidth() const { return pageSize().width() + 2 * kGap; }
    qint64 maxTop() const;
    bool atTop() const { return m_top <= 0; }
    bool atBottom() const { return m_top >= maxTop(); }

    // The left edge of the pages in the viewport.
    int pagesLeft() const;
    qint64 pageTop(long page) const { return kGap + (continuous ? (page - 1) * pitch() : 0); }
    // Where `page` is drawn in the viewport.
    QPoint originOf(long page) const;
    // The page at the viewport's height `y`.
    long pageAt(int y) const;
    // The page a scroll shows: the one that takes most of the view (the first of equals), or
    // the last one at the end.
    long pageInView() const;
    Spot spotAt(QPoint at) const;

    // Scrolls so that `spot` is at `at` in the viewport, as far as the pages allow.
    void scrollToSpot(const Spot &spot, QPoint at);
    void scrollToTop(qint64 top);
    // The size of the pages or their number changed: the bars follow, the view keeps its spot.
    void relayout();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    void updateBars();
    void scrolled();

    TPrintPreview &m_preview;
    qint64 m_top = 0; // of the viewport, in pixels from the top of the first page's gap
    int m_left = 0;
    qint64 m_unit = 1; // pixels a step of the vertical bar
    bool m_settingBars = false;
    Spot m_topSpot;
};

} // namespace tarnelle::ui
