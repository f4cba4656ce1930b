#pragma once

#include "document/Encoding.h"
#include "print/HeadersFooters.h"
#include "print/Pagination.h"
#include "print/PrintJob.h"
#include "ui/common/PassDriver.h"
#include "ui/printing/PrintTarget.h"

#include <QDialog>
#include <QFont>
#include <QPoint>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QAbstractScrollArea;
class QCheckBox;
class QComboBox;
class QLabel;
class QPrinter;
class QPushButton;
class QSpinBox;

namespace tarnelle::print {
class LineSource;
class PageSurface;
}

namespace tarnelle::ui {

class PreviewPages;

// What the preview shows: the document, the options and the font as the print job would take
// them (the font as printed, fit to width applied), and the header and footer lines.
struct PreviewSource
{
    std::shared_ptr<const print::LineSource> lines;
    document::Encoding encoding = document::Encoding::Windows1252;
    print::PrintOptions options;
    QFont font;
    print::HeadersFooters headersFooters;
    print::PageFacts facts;
    // What the lines are read from (the opened document). The same origin laid out again keeps
    // the spot shown; another one starts at its first page.
    const void *origin = nullptr;
};

// The print preview: the pages exactly as the print job lays them out on the printer's paper,
// in its metrics, page by page or one below the other, at the whole page, the page width,
// 100 % or a zoom stepped from them. The pages are counted by the measuring pass a piece at a
// time while the window stays usable; the first pages show before the count is done, and the
// count can be stopped. Only the pages on screen are laid out, each from where the pass
// recorded its start.
class TPrintPreview : public QDialog
{
    Q_OBJECT

public:
    // Custom: a zoom stepped to with zoomIn() and zoomOut(), as a multiple of 100 %.
    enum Zoom { WholePage, PageWidth, Actual, Custom };

    TPrintPreview(QPrinter &printer, QWidget *parent = nullptr);
    ~TPrintPreview() override;

    // Shows `source`: from its first page on when it comes from another origin than the one
    // shown, else from the page of the new layout that holds the first line of the page shown.
    // Counting starts again.
    void setSource(PreviewSource source);

    // Lays `source` out again (the print dialog may have chosen another printer), shows the
    // page that holds the first line of the page shown and returns its number: the page a
    // print of the current page prints.
    long pageForPrint(PreviewSource source);
    // What the pages shown are laid out from.
    const PreviewSource &source() const { return m_source; }

    // Called by the Print button with the page shown.
    std::function<void(long currentPage)> onPrint;

    long pageCount() const { return m_pagination.pageCount(); }
    bool counting() const { return !m_pagination.done(); }
    long currentPage() const { return m_page; }
    void showPage(long page);
    // Shows the page that holds line `line` (from 0) of the document, once the count has gone
    // that far.
    void showLine(std::uint64_t line);
    void setZoom(Zoom zoom);
    Zoom zoom() const;
    // The scale of the pages on screen against their size at 100 %.
    double zoomFactor() const;
    // One step nearer or further, through the fits on the way.
    void zoomIn();
    void zoomOut();
    void setContinuous(bool continuous);
    // Counts every page now, without returning to the event loop: for tests and for printing.
    void finishCounting();
    // The clock the count's slices are measured with. Tests give one that moves a whole slice
    // at each look, so that every slice is one step whatever the speed of the machine.
    void setCountClock(PassDriver::Clock clock) { m_counter.setClock(std::move(clock)); }

    // Lays page `page` out on `out`, which must have the metrics of the printer's pages.
    void renderPage(long page, print::PageSurface &out) const;
    // Pages laid out so far by the window itself (tests check that it lays out only what it
    // shows).
    long pagesRendered() const { return m_pagesRendered; }
    // Where page `page` is, in the pixels of the widget that shows the pages; empty when it is
    // out of view.
    QRect pageRect(long page) const;

    void setVisible(bool visible) override;

    QLabel *PageLabel = nullptr;
    QSpinBox *PageSpin = nullptr;
    QPushButton *PrevButton = nullptr;
    QPushButton *NextButton = nullptr;
    QPushButton *ZoomOutButton = nullptr;
    QComboBox *ZoomBox = nullptr;
    QPushButton *ZoomInButton = nullptr;
    QCheckBox *ContinuousBox = nullptr;
    QPushButton *StopButton = nullptr;
    QPushButton *PrintButton = nullptr;
    QPushButton *CloseButton = nullptr;

private:
    friend class PreviewPages;

    // A spot in the document that outlives a new layout: line `line`, on the `nth` page that
    // begins during it (a line can fill several pages).
    struct Anchor
    {
        std::uint64_t line = 0;
        long nth = 0;
    };
    Anchor anchorOf(long page) const;
    // The page of the layout that holds `anchor`, once the count has gone past its line.
    std::optional<long> pageOf(const Anchor &anchor) const;
    void resolveAnchor();

    void createControls();
    void layOutControls();
    // The buttons, the zoom's keys and the count.
    void connectControls();
    void counted();
    void stopCounting();
    void pageScrolled();
    void changeZoom(Zoom zoom, double factor, QPoint at);
    void stepZoom(bool in, QPoint at);
    void updatePageLabel();
    void updateZoomBox();
    void placeOnScreen();
    void paintPage(QPainter &painter, long page, QPoint origin, double scale);

    QPrinter &m_printer;
    PreviewSource m_source;
    // Resolved anew only when the printer or the font's face changed: a new source of the same
    // printer and font, in any size, asks neither the print server nor fontconfig again.
    std::optional<PrintTarget> m_target;
    std::unique_ptr<print::PageSurface> m_metrics;
    print::Pagination m_pagination;
    bool m_stopped = false;
    bool m_placed = false;
    std::optional<Anchor> m_anchor;
    PassDriver m_counter;
    long m_page = 1;
    mutable long m_pagesRendered = 0;
    PreviewPages *m_view = nullptr;
};

} // namespace tarnelle::ui
