#pragma once

#include "document/Encoding.h"
#include "print/HeadersFooters.h"
#include "print/Pagination.h"
#include "print/PrintJob.h"

#include <QDialog>
#include <QFont>
#include <QTimer>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QPrinter;
class QPushButton;
class QScrollArea;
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
};

// The print preview: the pages exactly as the print job lays them out on the printer's paper,
// in its metrics, page by page or one below the other, at the whole page, the page width or
// 100 %. The pages are counted by the measuring pass a piece at a time while the window stays
// usable; the first pages show before the count is done, and the count can be stopped. Only
// the pages on screen are laid out, each from where the pass recorded its start.
class TPrintPreview : public QDialog
{
    Q_OBJECT

public:
    enum Zoom { WholePage, PageWidth, Actual };

    TPrintPreview(QPrinter &printer, QWidget *parent = nullptr);
    ~TPrintPreview() override;

    // Shows `source` from its first page on (or the page shown, when there is one still);
    // counting starts again.
    void setSource(PreviewSource source);

    // Called by the Print button with the page shown.
    std::function<void(long currentPage)> onPrint;

    long pageCount() const { return m_pagination.pageCount(); }
    bool counting() const { return !m_pagination.done(); }
    long currentPage() const { return m_page; }
    void showPage(long page);
    void setZoom(Zoom zoom);
    void setContinuous(bool continuous);
    // Counts every page now, without returning to the event loop: for tests and for printing.
    void finishCounting();

    // Lays page `page` out on `out`, which must have the metrics of the printer's pages.
    void renderPage(long page, print::PageSurface &out) const;
    // Pages laid out so far by the window itself (tests check that it lays out only what it
    // shows).
    long pagesRendered() const { return m_pagesRendered; }

    QLabel *PageLabel = nullptr;
    QSpinBox *PageSpin = nullptr;
    QPushButton *PrevButton = nullptr;
    QPushButton *NextButton = nullptr;
    QComboBox *ZoomBox = nullptr;
    QCheckBox *ContinuousBox = nullptr;
    QPushButton *StopButton = nullptr;
    QPushButton *PrintButton = nullptr;
    QPushButton *CloseButton = nullptr;

private:
    friend class PreviewPages;

    void countSome();
    void stopCounting();
    void updatePageLabel();
    void paintPage(QPainter &painter, long page, QPoint origin, double scale);

    QPrinter &m_printer;
    PreviewSource m_source;
    std::unique_ptr<print::PageSurface> m_metrics;
    print::Pagination m_pagination;
    bool m_stopped = false;
    QTimer m_countTimer;
    long m_page = 1;
    mutable long m_pagesRendered = 0;
    PreviewPages *m_view = nullptr;
    QScrollArea *m_scroll = nullptr;
};

} // namespace tarnelle::ui
