/*
 * Shows a document's printed pages in a dialog while the number of pages is still being counted.
 * Setting a source builds the print metrics and begins a pagination, which a single-shot timer
 * then advances in short slices between window events. The page widget works out which pages the
 * exposed area touches and hands them back to the dialog, which lays out just those pages and
 * draws them through a scaled painter. Dialog and widget share the current page, the pagination
 * and the zoom, so a change to one of these is followed by a new layout or repaint and a fresh
 * page label.
 */
#include "ui/PrintPreview.h"

#include "print/LineSource.h"
#include "print/PageSurface.h"
#include "ui/PrintMetrics.h"
#include "ui/QtPageSurface.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>

#include <algorithm>
#include <climits>
#include <cmath>

namespace tarnelle::ui {

namespace {

// Lays out with the print job's metrics and draws through the screen's painter, so every piece
// of text starts where the job puts it on paper.
class PreviewSurface : public print::PageSurface
{
public:
    // Both surfaces are held by reference and must outlive this object. Every measurement comes
    // from the first and every piece of text goes to the second, so screen font rounding cannot
    // move a line break.
    PreviewSurface(const print::PageSurface &metrics, print::PageSurface &drawing)
        : m_metrics(metrics)
        , m_drawing(drawing)
    { }

    int printableWidth() const override { return m_metrics.printableWidth(); }
    int printableHeight() const override { return m_metrics.printableHeight(); }
    int characterHeight() const override { return m_metrics.characterHeight(); }
    int averageCharacterWidth() const override { return m_metrics.averageCharacterWidth(); }
    int characterWidth(char32_t c) const override { return m_metrics.characterWidth(c); }
    int textHeight(std::u32string_view text) const override { return m_metrics.textHeight(text); }
    void drawText(int x, int y, std::u32string_view text) override
    {
        m_drawing.drawText(x, y, text);
    }
    void newPage() override { m_drawing.newPage(); }

private:
    const print::PageSurface &m_metrics;
    print::PageSurface &m_drawing;
};

constexpr int kGap = 12; // screen pixels around and between pages
constexpr int kSliceMs = 30; // counting runs this long before the window gets a turn
// The clock is read between steps, not within them, so a slice can run over kSliceMs by the time
// one step of this many lines takes.
constexpr std::size_t kStepLines = 2048;

} // namespace

// The pages on screen: one, or all of them one below the other. Paints only the pages that
// the scroll area shows.
class PreviewPages : public QWidget
{
public:
    explicit PreviewPages(TPrintPreview &preview)
        : m_preview(preview)
    {
        setObjectName(QStringLiteral("PreviewPages"));
    }

    TPrintPreview::Zoom zoom = TPrintPreview::WholePage;
    bool continuous = false;

    // The whole sheet, unprintable margins included, in printer pixels.
    QRect paper() const
    {
        const QPageLayout layout = m_preview.m_printer.pageLayout();
        return layout.fullRectPixels(m_preview.m_printer.resolution());
    }

    // From the sheet's corner to the printable area, in printer pixels; paintPage applies it after
    // scaling for that reason.
    QPoint printableOffset() const
    {
        const QPageLayout layout = m_preview.m_printer.pageLayout();
        return layout.paintRectPixels(m_preview.m_printer.resolution()).topLeft();
    }

    // Factor from printer pixels to screen pixels. A sheet of 5000 x 7000 pixels in a room of 500
    // x 1000 gives min(0.1, 0.143) = 0.1 for the whole page.
    double scale() const
    {
        const QRect page = paper();
        if (page.isEmpty())
            return 1.0;
        // The maximum viewport size does not depend on whether scroll bars are showing, and the
        // vertical bar's width is taken off in any case. Otherwise a bar that appears would change
        // the scale, and with it the need for the bar.
        const QSize room = m_preview.m_scroll->maximumViewportSize()
            - QSize(
                2 * kGap + m_preview.m_scroll->verticalScrollBar()->sizeHint().width(), 2 * kGap);
        switch (zoom) {
        case TPrintPreview::WholePage:
            // The lower bound keeps the factor positive when the window is smaller than the gaps
            // and the room comes out negative.
            return std::max(0.01,
                std::min(
                    double(room.width()) / page.width(), double(room.height()) / page.height()));
        case TPrintPreview::PageWidth:
            return std::max(0.01, double(room.width()) / page.width());
        case TPrintPreview::Actual:
            break;
        }
        // Actual size is the ratio of the two resolutions: 96 dpi on screen and 1200 dpi on the
        // printer give 0.08.
        return logicalDpiX() / double(m_preview.m_printer.resolution());
    }

    QSize pageSize() const
    {
        const double s = scale();
        const QRect page = paper();
        return { std::max(1, int(std::lround(page.width() * s))),
            std::max(1, int(std::lround(page.height() * s))) };
    }

    long shownPages() const { return continuous ? std::max(1L, m_preview.pageCount()) : 1; }

    void relayout()
    {
        const QSize page = pageSize();
        const long pages = shownPages();
        // Computed in 64 bits and capped, because a long report would pass both int and the
        // largest size Qt gives a widget. Ten pages of 800 pixels need 10 * 812 + 12 = 8132.
        const qint64 height
            = std::min<qint64>(qint64(pages) * (page.height() + kGap) + kGap, 16'000'000);
        setFixedSize(page.width() + 2 * kGap, int(height));
        update();
    }

    QPoint originOf(long page) const
    {
        if (!continuous)
            return { kGap, kGap };
        // With pages 800 pixels high, page 3 starts at 12 + 2 * 812 = 1636. pageAt must stay the
        // inverse of this.
        return { kGap, int(kGap + (page - 1) * (pageSize().height() + kGap)) };
    }

    long pageAt(int y) const
    {
        if (!continuous)
            return m_preview.m_page;
        // The gap above a page counts as part of it: with pages 800 pixels high, 1624 to 2435 all
        // give page 3. There is no upper bound here; paintEvent applies its own.
        return std::max(1L, long(y / (pageSize().height() + kGap)) + 1);
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter painter(this);
        painter.fillRect(event->rect(), palette().dark());
        const QSize size = pageSize();
        long first = m_preview.m_page;
        long last = first;
        if (continuous) {
            first = pageAt(event->rect().top());
            // The exposed area can reach below the last page, so the result is held to the pages
            // counted so far.
            last = std::min(pageAt(event->rect().bottom()), std::max(1L, m_preview.pageCount()));
        }
        for (long page = first; page <= last; ++page) {
            const QPoint origin = originOf(page);
            // The shadow goes first, three pixels down and right, so that the white sheet covers
            // all but its edge.
            painter.fillRect(QRect(origin + QPoint(3, 3), size), Qt::black);
            painter.fillRect(QRect(origin, size), Qt::white);
            m_preview.paintPage(painter, page, origin, scale());
        }
    }

private:
    TPrintPreview &m_preview;
};

TPrintPreview::TPrintPreview(QPrinter &printer, QWidget *parent)
    : QDialog(parent, Qt::Window)
    , m_printer(printer)
{
    setObjectName(QStringLiteral("PrintPreview"));
    setWindowTitle(tr("Print Preview"));
    resize(720, 820);

    PrevButton = new QPushButton(tr("&Previous"), this);
    NextButton = new QPushButton(tr("&Next"), this);
    PageSpin = new QSpinBox(this);
    PageSpin->setObjectName(QStringLiteral("PageSpin"));
    PageSpin->setRange(1, 1);
    PageSpin->setToolTip(tr("Go to page"));
    PageLabel = new QLabel(this);
    PageLabel->setObjectName(QStringLiteral("PageLabel"));
    ZoomBox = new QComboBox(this);
    ZoomBox->addItems({ tr("Whole page"), tr("Page width"), tr("100%") });
    ContinuousBox = new QCheckBox(tr("&Continuous"), this);
    StopButton = new QPushButton(tr("&Stop counting"), this);
    PrintButton = new QPushButton(tr("P&rint..."), this);
    CloseButton = new QPushButton(tr("Close"), this);
    // Push buttons in a dialog are auto-default, so Enter in the page box would press one of them.
    for (QPushButton *button : { PrevButton, NextButton, StopButton, PrintButton, CloseButton })
        button->setAutoDefault(false);

    auto *bar = new QHBoxLayout;
    bar->addWidget(PrevButton);
    bar->addWidget(NextButton);
    bar->addWidget(PageSpin);
    bar->addWidget(PageLabel, 1);
    bar->addWidget(StopButton);
    bar->addWidget(ZoomBox);
    bar->addWidget(ContinuousBox);
    bar->addWidget(PrintButton);
    bar->addWidget(CloseButton);

    m_scroll = new QScrollArea(this);
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_view = new PreviewPages(*this);
    m_scroll->setWidget(m_view);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(m_scroll, 1);

    m_countTimer.setSingleShot(true);
    // A zero interval fires once the pending window events are handled, which lets input and
    // painting in between two slices.
    m_countTimer.setInterval(0);
    // The signals are connected only after the widgets are filled: adding the zoom items changes
    // the current index, and setZoom needs m_view.
    connect(&m_countTimer, &QTimer::timeout, this, &TPrintPreview::countSome);
    connect(PrevButton, &QPushButton::clicked, this, [this] { showPage(m_page - 1); });
    connect(NextButton, &QPushButton::clicked, this, [this] { showPage(m_page + 1); });
    connect(PageSpin, &QSpinBox::valueChanged, this, [this](int page) { showPage(page); });
    connect(ZoomBox, &QComboBox::currentIndexChanged, this,
        [this](int index) { setZoom(Zoom(index)); });
    connect(ContinuousBox, &QCheckBox::toggled, this, &TPrintPreview::setContinuous);
    connect(StopButton, &QPushButton::clicked, this, &TPrintPreview::stopCounting);
    connect(PrintButton, &QPushButton::clicked, this, [this] {
        if (onPrint)
            onPrint(m_page);
    });
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::close);
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int y) {
        // In single-page mode the bar only moves over one sheet, so scrolling must not change the
        // page.
        if (!m_view->continuous)
            return;
        m_page = m_view->pageAt(y);
        updatePageLabel();
    });
    updatePageLabel();
}

// Defined here because deleting through the unique_ptr needs PageSurface as a complete type, and
// the header only declares it.
TPrintPreview::~TPrintPreview() = default;

// The timer stops first, so no slice of the old count is left waiting, and the metrics are built
// before begin takes them. The first slice runs directly: a document counted within it is complete
// when this returns.
void TPrintPreview::setSource(PreviewSource source)
{
    m_countTimer.stop();
    m_source = std::move(source);
    m_metrics = printMetrics(m_printer, m_source.font);
    m_pagination = {};
    m_stopped = false;
    if (m_source.lines) {
        m_pagination.begin(*m_source.lines, *m_metrics, m_source.encoding, m_source.options,
            m_source.headersFooters);
        countSome();
    }
    m_view->relayout();
    updatePageLabel();
}

void TPrintPreview::countSome()
{
    QElapsedTimer clock;
    clock.start();
    while (!m_pagination.done() && clock.elapsed() < kSliceMs)
        m_pagination.step(kStepLines);
    if (!m_pagination.done() && !m_stopped)
        m_countTimer.start();
    // Continuous mode must grow the widget as pages are added; a single page keeps its size and
    // only needs repainting.
    if (m_view->continuous)
        m_view->relayout();
    else
        m_view->update();
    updatePageLabel();
}

// Ignores an earlier stop. m_stopped may stay set, since the label and the Stop button look at it
// only while the count is unfinished.
void TPrintPreview::finishCounting()
{
    m_countTimer.stop();
    while (!m_pagination.step(kStepLines)) { }
    m_view->relayout();
    updatePageLabel();
}

void TPrintPreview::stopCounting()
{
    m_stopped = true;
    m_countTimer.stop();
    updatePageLabel();
}

// While the pages are counted, the last page counted may still grow: only the ones before it
// are shown.
static long shownPageLimit(const print::Pagination &pagination)
{
    if (pagination.done())
        return std::max(1L, pagination.pageCount());
    // With five pages counted the limit is 4; with none or one it is 1, so page 1 can be asked for
    // from the start.
    return std::max(1L, pagination.pageCount() - 1);
}

void TPrintPreview::showPage(long page)
{
    page = std::clamp(page, 1L, shownPageLimit(m_pagination));
    m_page = page;
    // Moving the bar calls the scroll handler, which sets m_page again from the position. Taking
    // off the gap gives (page - 1) * (height + gap), which pageAt maps back to the same page.
    if (m_view->continuous)
        m_scroll->verticalScrollBar()->setValue(m_view->originOf(page).y() - kGap);
    m_view->update();
    updatePageLabel();
}

void TPrintPreview::setZoom(Zoom zoom)
{
    m_view->zoom = zoom;
    // Setting the index calls setZoom again through the signal; that inner call finds the index
    // equal and goes no deeper. The order of the box's items must match the Zoom enum.
    if (ZoomBox->currentIndex() != int(zoom))
        ZoomBox->setCurrentIndex(int(zoom));
    m_view->relayout();
    showPage(m_page);
}

void TPrintPreview::setContinuous(bool continuous)
{
    m_view->continuous = continuous;
    if (ContinuousBox->isChecked() != continuous)
        ContinuousBox->setChecked(continuous);
    m_view->relayout();
    showPage(m_page);
}

void TPrintPreview::updatePageLabel()
{
    const long limit = shownPageLimit(m_pagination);
    QString text = tr("Page %1 of %2").arg(m_page).arg(std::max(1L, m_pagination.pageCount()));
    if (!m_pagination.done() && m_source.lines) {
        const std::size_t total = m_source.lines->lineCount();
        // An empty document counts as 100 percent, which avoids a division by zero; 2048 of 8192
        // lines give 25.
        const qint64 percent = total ? qint64(m_pagination.linesDone() * 100 / total) : 100;
        text = m_stopped ? tr("Page %1 of at least %2 (counting stopped)")
                               .arg(m_page)
                               .arg(m_pagination.pageCount())
                         : tr("Page %1 of at least %2 (counting pages... %3%)")
                               .arg(m_page)
                               .arg(m_pagination.pageCount())
                               .arg(percent);
    }
    PageLabel->setText(text);
    StopButton->setVisible(!m_pagination.done() && !m_stopped);
    // Without the blocker, the new range or value would call showPage, which calls this method
    // again.
    const QSignalBlocker block(PageSpin);
    PageSpin->setRange(1, int(std::min<long>(limit, INT_MAX)));
    PageSpin->setValue(int(std::min<long>(m_page, INT_MAX)));
    PrevButton->setEnabled(m_page > 1);
    NextButton->setEnabled(m_page < limit);
}

void TPrintPreview::renderPage(long page, print::PageSurface &out) const
{
    // A page past the limit is left blank rather than drawn from an unfinished count.
    if (!m_source.lines || page > shownPageLimit(m_pagination))
        return;
    // The page count is not known until the count is done.
    if (m_source.headersFooters.needsPageCount() && !m_pagination.done())
        return;
    ++m_pagesRendered;
    print::layOutPages(*m_source.lines, out, m_source.encoding, m_source.options,
        m_source.headersFooters, m_source.facts, &m_pagination, page, page);
}

void TPrintPreview::paintPage(QPainter &painter, long page, QPoint origin, double scale)
{
    if (!m_source.lines || m_pagination.pageCount() == 0)
        return;
    // Order matters: the origin is in screen pixels and comes before the scaling, the printable
    // offset is in printer pixels and comes after it. The saved state lets the next page start
    // from an unscaled painter.
    painter.save();
    painter.translate(origin);
    painter.scale(scale, scale);
    painter.translate(m_view->printableOffset());
    painter.setRenderHint(QPainter::TextAntialiasing);
    // The job's metrics, drawn through this painter: what the page shows is what the job lays
    // out.
    QtPageSurface drawing(painter, m_printer, m_source.font);
    if (m_metrics) {
        PreviewSurface surface(*m_metrics, drawing);
        renderPage(page, surface);
    } else {
        renderPage(page, drawing);
    }
    painter.restore();
}

} // namespace tarnelle::ui
