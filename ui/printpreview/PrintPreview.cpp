#include "ui/printpreview/PrintPreview.h"

#include "print/LineSource.h"
#include "print/PageSurfaces.h"
#include "ui/printing/PrintMetrics.h"
#include "ui/printing/QtPageSurface.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSpinBox>
#include <QWheelEvent>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <vector>

namespace tarnelle::ui {

namespace {

// Lays out with the print job's metrics and draws through the screen's painter, so every piece
// of text starts where the job puts it on paper.
class PreviewSurface : public print::ForwardingSurface
{
public:
    PreviewSurface(const print::PageSurface &metrics, print::PageSurface &drawing)
        : ForwardingSurface(metrics)
        , m_drawing(drawing)
    { }

    void drawText(int x, int y, std::u32string_view text) override
    {
        m_drawing.drawText(x, y, text);
    }
    void fillRect(int x, int y, int width, int height, print::Rgb colour) override
    {
        m_drawing.fillRect(x, y, width, height, colour);
    }
    void newPage() override { m_drawing.newPage(); }

private:
    print::PageSurface &m_drawing;
};

constexpr int kGap = 12; // screen pixels around and between pages
constexpr int kSliceMs = 30; // counting runs this long before the window gets a turn
constexpr std::size_t kStepLines = 2048;
// The zoom steps, as multiples of 100 %; the fits of the moment are steps too.
constexpr std::array kZoomSteps { 0.1, 0.15, 0.2, 0.25, 0.33, 0.5, 0.67, 0.75, 0.9, 1.0, 1.1, 1.25,
    1.5, 1.75, 2.0, 2.5, 3.0, 4.0, 5.0 };
// The window's size when the screen has room for it.
constexpr QSize kPreferredSize(720, 820);

// While the pages are counted, the last page counted may still grow: only the ones before it
// are shown.
long shownPageLimit(const print::Pagination &pagination)
{
    if (pagination.done())
        return std::max(1L, pagination.pageCount());
    return std::max(1L, pagination.pageCount() - 1);
}

// The first page that begins during line `line` or after it; pageCount() + 1 when none does.
long firstPageFrom(const print::Pagination &pagination, std::uint64_t line)
{
    long low = 1;
    long high = pagination.pageCount() + 1;
    while (low < high) {
        const long middle = low + (high - low) / 2;
        if (pagination.start(middle).line < line)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

} // namespace

// The pages on screen: one, or all of them one below the other. The scroll position is kept in
// 64-bit pixels and the scroll bars step in units large enough for their int range, so every
// page of any document can be reached. Paints only the pages in view.
class PreviewPages : public QAbstractScrollArea
{
public:
    explicit PreviewPages(TPrintPreview &preview)
        : m_preview(preview)
    {
        setObjectName(QStringLiteral("PreviewPages"));
        setBackgroundRole(QPalette::Dark);
        viewport()->setBackgroundRole(QPalette::Dark);
        setFocusPolicy(Qt::StrongFocus);
        connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
            if (m_settingBars)
                return;
            m_top = std::min(qint64(value) * m_unit, maxTop());
            scrolled();
        });
        connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] {
            if (!m_settingBars)
                scrolled();
        });
    }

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

    QRect paper() const
    {
        const QPageLayout layout = m_preview.m_printer.pageLayout();
        return layout.fullRectPixels(m_preview.m_printer.resolution());
    }

    QPoint printableOffset() const
    {
        const QPageLayout layout = m_preview.m_printer.pageLayout();
        return layout.paintRectPixels(m_preview.m_printer.resolution()).topLeft();
    }

    double actualScale() const
    {
        return logicalDpiX() / double(std::max(1, m_preview.m_printer.resolution()));
    }

    double fitScale(TPrintPreview::Zoom fit) const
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

    double scale() const
    {
        switch (zoom) {
        case TPrintPreview::WholePage:
        case TPrintPreview::PageWidth:
            return fitScale(zoom);
        case TPrintPreview::Actual:
            break;
        case TPrintPreview::Custom:
            return factor * actualScale();
        }
        return actualScale();
    }

    QSize pageSize() const
    {
        const double s = scale();
        const QRect page = paper();
        return { std::max(1, int(std::lround(page.width() * s))),
            std::max(1, int(std::lround(page.height() * s))) };
    }

    qint64 pitch() const { return pageSize().height() + kGap; }
    long shownPages() const { return continuous ? std::max(1L, m_preview.pageCount()) : 1; }
    qint64 contentHeight() const { return shownPages() * pitch() + kGap; }
    int contentWidth() const { return pageSize().width() + 2 * kGap; }
    qint64 maxTop() const { return std::max<qint64>(0, contentHeight() - viewport()->height()); }
    bool atTop() const { return m_top <= 0; }
    bool atBottom() const { return m_top >= maxTop(); }

    // The left edge of the pages in the viewport.
    int pagesLeft() const
    {
        const int room = viewport()->width() - contentWidth();
        return room > 0 ? room / 2 + kGap : kGap - horizontalScrollBar()->value();
    }

    qint64 pageTop(long page) const { return kGap + (continuous ? (page - 1) * pitch() : 0); }

    // Where `page` is drawn in the viewport.
    QPoint originOf(long page) const
    {
        const qint64 y = std::clamp<qint64>(pageTop(page) - m_top, INT_MIN / 2, INT_MAX / 2);
        return { pagesLeft(), int(y) };
    }

    // The page at the viewport's height `y`.
    long pageAt(int y) const
    {
        if (!continuous)
            return m_preview.m_page;
        const qint64 content = std::max<qint64>(0, m_top + y - kGap);
        return std::clamp(long(content / pitch()) + 1, 1L, shownPages());
    }

    // The page a scroll shows: the one that takes most of the view (the first of equals), or
    // the last one at the end.
    long pageInView() const
    {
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

    Spot spotAt(QPoint at) const
    {
        const QSize size = pageSize();
        Spot spot;
        spot.page = pageAt(at.y());
        spot.x = double(at.x() - pagesLeft()) / size.width();
        spot.y = double(m_top + at.y() - pageTop(spot.page)) / size.height();
        return spot;
    }

    // Scrolls so that `spot` is at `at` in the viewport, as far as the pages allow.
    void scrollToSpot(const Spot &spot, QPoint at)
    {
        const QSize size = pageSize();
        m_top = pageTop(spot.page) + qint64(std::llround(spot.y * size.height())) - at.y();
        const int left = kGap + int(std::lround(spot.x * size.width())) - at.x();
        m_left = left;
        updateBars();
    }

    void scrollToTop(qint64 top)
    {
        m_top = top;
        m_left = horizontalScrollBar()->value();
        updateBars();
    }

    // The size of the pages or their number changed: the bars follow, the view keeps its spot.
    void relayout()
    {
        const Spot spot = m_topSpot;
        scrollToSpot(spot, {});
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter painter(viewport());
        painter.fillRect(event->rect(), palette().dark());
        const QSize size = pageSize();
        long first = m_preview.m_page;
        long last = first;
        if (continuous) {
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

    void resizeEvent(QResizeEvent *) override
    {
        // The fits follow the window; every zoom keeps the spot at the top left.
        relayout();
        m_preview.updateZoomBox();
    }

    void keyPressEvent(QKeyEvent *event) override
    {
        const bool control = event->modifiers() & Qt::ControlModifier;
        switch (event->key()) {
        case Qt::Key_PageDown:
            // In page mode the page turns at its end.
            if (!continuous && atBottom() && !control) {
                if (m_preview.m_page < shownPageLimit(m_preview.m_pagination))
                    m_preview.showPage(m_preview.m_page + 1);
                return;
            }
            break;
        case Qt::Key_PageUp:
            if (!continuous && atTop() && !control) {
                if (m_preview.m_page > 1) {
                    m_preview.showPage(m_preview.m_page - 1);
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

    void wheelEvent(QWheelEvent *event) override
    {
        if (!(event->modifiers() & Qt::ControlModifier)) {
            QAbstractScrollArea::wheelEvent(event);
            return;
        }
        const int steps = event->angleDelta().y() / 120;
        const QPoint at = event->position().toPoint();
        for (int i = 0; i < std::abs(steps); ++i)
            m_preview.stepZoom(steps > 0, at);
        event->accept();
    }

private:
    void updateBars()
    {
        const qint64 max = maxTop();
        // Values stay below 2^30: a bar is an int, and a document can be taller.
        m_unit = max / (qint64(1) << 30) + 1;
        m_top = std::clamp<qint64>(m_top, 0, max);
        const int range = int((max + m_unit - 1) / m_unit);
        const int wide = std::max(0, contentWidth() - viewport()->width());
        m_left = std::clamp(m_left, 0, wide);
        m_settingBars = true;
        QScrollBar *vertical = verticalScrollBar();
        vertical->setRange(0, range);
        vertical->setPageStep(int(std::max<qint64>(1, viewport()->height() / m_unit)));
        vertical->setSingleStep(int(std::max<qint64>(1, 40 / m_unit)));
        vertical->setValue(m_top >= max ? range : int(m_top / m_unit));
        QScrollBar *horizontal = horizontalScrollBar();
        horizontal->setRange(0, wide);
        horizontal->setPageStep(std::max(1, viewport()->width()));
        horizontal->setSingleStep(20);
        horizontal->setValue(m_left);
        m_settingBars = false;
        scrolled();
    }

    void scrolled()
    {
        m_left = horizontalScrollBar()->value();
        m_topSpot = spotAt({});
        viewport()->update();
        m_preview.pageScrolled();
    }

    TPrintPreview &m_preview;
    qint64 m_top = 0; // of the viewport, in pixels from the top of the first page's gap
    int m_left = 0;
    qint64 m_unit = 1; // pixels a step of the vertical bar
    bool m_settingBars = false;
    Spot m_topSpot;
};

TPrintPreview::TPrintPreview(QPrinter &printer, QWidget *parent)
    : QDialog(parent, Qt::Window)
    , m_printer(printer)
{
    setObjectName(QStringLiteral("PrintPreview"));
    setWindowTitle(tr("Print Preview"));
    resize(kPreferredSize);

    PrevButton = new QPushButton(tr("&Previous"), this);
    NextButton = new QPushButton(tr("&Next"), this);
    PageSpin = new QSpinBox(this);
    PageSpin->setObjectName(QStringLiteral("PageSpin"));
    PageSpin->setToolTip(tr("Go to page"));
    // Wide enough for any count from the start: the bar does not grow while pages are counted.
    PageSpin->setRange(1, 9'999'999);
    PageSpin->setFixedWidth(PageSpin->sizeHint().width());
    PageSpin->setRange(1, 1);
    PageLabel = new QLabel(this);
    PageLabel->setObjectName(QStringLiteral("PageLabel"));
    // The label's text changes as the pages are counted: it takes the room there is, and the
    // window keeps its size.
    PageLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    ZoomOutButton = new QPushButton(QStringLiteral("\u2212"), this);
    ZoomOutButton->setToolTip(
        tr("Zoom out (%1)")
            .arg(QKeySequence(QKeySequence::ZoomOut).toString(QKeySequence::NativeText)));
    ZoomBox = new QComboBox(this);
    ZoomBox->addItems({ tr("Whole page"), tr("Page width"), tr("100%") });
    ZoomBox->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    ZoomInButton = new QPushButton(QStringLiteral("+"), this);
    ZoomInButton->setToolTip(
        tr("Zoom in (%1)")
            .arg(QKeySequence(QKeySequence::ZoomIn).toString(QKeySequence::NativeText)));
    for (QPushButton *button : { ZoomOutButton, ZoomInButton })
        button->setFixedWidth(button->fontMetrics().height() * 2);
    ContinuousBox = new QCheckBox(tr("&Continuous"), this);
    StopButton = new QPushButton(tr("&Stop counting"), this);
    // Its room stays when it hides, so the window does not change height when the count ends.
    QSizePolicy keepRoom = StopButton->sizePolicy();
    keepRoom.setRetainSizeWhenHidden(true);
    StopButton->setSizePolicy(keepRoom);
    PrintButton = new QPushButton(tr("P&rint..."), this);
    CloseButton = new QPushButton(tr("Close"), this);
    for (QPushButton *button : { PrevButton, NextButton, ZoomOutButton, ZoomInButton, StopButton,
             PrintButton, CloseButton })
        button->setAutoDefault(false);

    auto *bar = new QHBoxLayout;
    bar->addWidget(PrevButton);
    bar->addWidget(NextButton);
    bar->addWidget(PageSpin);
    bar->addStretch(1);
    bar->addWidget(ZoomOutButton);
    bar->addWidget(ZoomBox);
    bar->addWidget(ZoomInButton);
    bar->addWidget(ContinuousBox);
    bar->addStretch(1);
    bar->addWidget(PrintButton);
    bar->addWidget(CloseButton);

    auto *status = new QHBoxLayout;
    status->addWidget(PageLabel, 1);
    status->addWidget(StopButton);

    m_view = new PreviewPages(*this);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(m_view, 1);
    layout->addLayout(status);

    auto *zoomIn = new QAction(this);
    zoomIn->setShortcuts({ QKeySequence::ZoomIn, QKeySequence(Qt::CTRL | Qt::Key_Equal) });
    auto *zoomOut = new QAction(this);
    zoomOut->setShortcuts(QKeySequence::ZoomOut);
    addActions({ zoomIn, zoomOut });

    m_countTimer.setSingleShot(true);
    m_countTimer.setInterval(0);
    connect(&m_countTimer, &QTimer::timeout, this, &TPrintPreview::countSome);
    connect(PrevButton, &QPushButton::clicked, this, [this] { showPage(m_page - 1); });
    connect(NextButton, &QPushButton::clicked, this, [this] { showPage(m_page + 1); });
    connect(PageSpin, &QSpinBox::valueChanged, this, [this](int page) { showPage(page); });
    connect(ZoomBox, &QComboBox::activated, this, [this](int index) {
        if (index <= Actual)
            setZoom(Zoom(index));
    });
    connect(zoomIn, &QAction::triggered, this, &TPrintPreview::zoomIn);
    connect(ZoomInButton, &QPushButton::clicked, this, &TPrintPreview::zoomIn);
    connect(zoomOut, &QAction::triggered, this, &TPrintPreview::zoomOut);
    connect(ZoomOutButton, &QPushButton::clicked, this, &TPrintPreview::zoomOut);
    connect(ContinuousBox, &QCheckBox::toggled, this, &TPrintPreview::setContinuous);
    connect(StopButton, &QPushButton::clicked, this, &TPrintPreview::stopCounting);
    connect(PrintButton, &QPushButton::clicked, this, [this] {
        if (onPrint)
            onPrint(m_page);
    });
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::close);
    setFocusProxy(m_view);
    m_view->scrollToTop(0);
    updatePageLabel();
}

TPrintPreview::~TPrintPreview() = default;

void TPrintPreview::setVisible(bool visible)
{
    if (visible && !m_placed)
        placeOnScreen();
    QDialog::setVisible(visible);
    // The page keys turn the pages from the start.
    if (visible)
        m_view->setFocus();
}

// The first time it shows, the window keeps its size where the screen has room for it, frame
// included, centred on the main window as far as the screen allows. Later it stays where the user
// put it.
void TPrintPreview::placeOnScreen()
{
    m_placed = true;
    QWidget *owner = parentWidget() ? parentWidget()->window() : nullptr;
    const QScreen *screen = owner ? owner->screen() : this->screen();
    if (!screen)
        return;
    // The frame the window manager puts around the main window will be put around this one.
    QMargins frame;
    if (owner && owner->isVisible()) {
        const QRect outer = owner->frameGeometry();
        const QRect inner = owner->geometry();
        frame = QMargins(inner.left() - outer.left(), inner.top() - outer.top(),
            outer.right() - inner.right(), outer.bottom() - inner.bottom());
    }
    const QRect room = screen->availableGeometry().marginsRemoved(frame);
    const QSize size = this->size().boundedTo(room.size()).expandedTo(minimumSizeHint());
    QRect rect({}, size);
    rect.moveCenter(owner ? owner->geometry().center() : room.center());
    rect.moveLeft(std::clamp(
        rect.left(), room.left(), std::max(room.left(), room.right() + 1 - size.width())));
    rect.moveTop(std::clamp(
        rect.top(), room.top(), std::max(room.top(), room.bottom() + 1 - size.height())));
    resize(size);
    // A window's position is that of its frame.
    move(rect.topLeft() - QPoint(frame.left(), frame.top()));
}

void TPrintPreview::setSource(PreviewSource source)
{
    m_countTimer.stop();
    const bool sameOrigin = source.origin && m_source.lines && source.origin == m_source.origin;
    if (sameOrigin) {
        // Laid out anew: the first line of the page shown is found again. A spot still sought
        // from the layout before stays the one sought.
        if (!m_anchor && m_pagination.pageCount() > 0)
            m_anchor = anchorOf(m_page);
    } else {
        m_anchor.reset();
        m_page = 1;
    }
    m_source = std::move(source);
    if (!m_target || !m_target->isFor(m_printer, m_source.font)) {
        m_target = resolvePrintTarget(m_printer, m_source.font);
        m_metrics = printMetrics(*m_target);
    } else if (m_target->font != m_source.font) {
        // Fit to width, or the user, changed only the size.
        m_target = m_target->withPointSize(m_source.font.pointSizeF());
        m_metrics = printMetrics(*m_target);
    }
    m_pagination = {};
    m_stopped = false;
    if (m_source.lines) {
        m_pagination.begin(*m_source.lines, *m_metrics, m_source.encoding, m_source.options,
            m_source.headersFooters);
        countSome();
    }
    if (!sameOrigin)
        m_view->scrollToTop(0);
    m_view->relayout();
    m_view->viewport()->update();
    updatePageLabel();
}

long TPrintPreview::pageForPrint(PreviewSource source)
{
    setSource(std::move(source));
    while (m_anchor && !m_pagination.done()) {
        m_pagination.step(kStepLines);
        resolveAnchor();
    }
    resolveAnchor();
    m_view->relayout();
    updatePageLabel();
    return m_page;
}

TPrintPreview::Anchor TPrintPreview::anchorOf(long page) const
{
    if (page < 1 || page > m_pagination.pageCount())
        return {};
    Anchor anchor;
    anchor.line = m_pagination.start(page).line;
    anchor.nth = page - firstPageFrom(m_pagination, anchor.line);
    return anchor;
}

std::optional<long> TPrintPreview::pageOf(const Anchor &anchor) const
{
    if (!m_pagination.done() && m_pagination.linesDone() <= anchor.line)
        return std::nullopt;
    const long count = m_pagination.pageCount();
    const long first = firstPageFrom(m_pagination, anchor.line);
    if (first <= count && m_pagination.start(first).line == anchor.line) {
        long page = first;
        while (page < count && page - first < anchor.nth
            && m_pagination.start(page + 1).line == anchor.line)
            ++page;
        return page;
    }
    // The line begins on a page that began during an earlier line.
    return std::max(1L, first - 1);
}

void TPrintPreview::resolveAnchor()
{
    if (!m_anchor)
        return;
    std::optional<long> page = pageOf(*m_anchor);
    if (!page && m_stopped)
        page = shownPageLimit(m_pagination);
    if (page)
        showPage(*page);
}

void TPrintPreview::showLine(std::uint64_t line)
{
    m_anchor = Anchor { line, 0 };
    resolveAnchor();
}

void TPrintPreview::countSome()
{
    QElapsedTimer clock;
    clock.start();
    while (!m_pagination.done() && clock.elapsed() < kSliceMs)
        m_pagination.step(kStepLines);
    if (!m_pagination.done() && !m_stopped)
        m_countTimer.start();
    resolveAnchor();
    if (m_view->continuous)
        m_view->relayout();
    m_view->viewport()->update();
    updatePageLabel();
}

void TPrintPreview::finishCounting()
{
    m_countTimer.stop();
    while (!m_pagination.step(kStepLines)) { }
    resolveAnchor();
    m_view->relayout();
    m_view->viewport()->update();
    updatePageLabel();
}

void TPrintPreview::stopCounting()
{
    m_stopped = true;
    m_countTimer.stop();
    resolveAnchor();
    m_view->viewport()->update();
    updatePageLabel();
}

void TPrintPreview::showPage(long page)
{
    m_anchor.reset();
    page = std::clamp(page, 1L, shownPageLimit(m_pagination));
    m_page = page;
    m_view->scrollToTop(m_view->pageTop(page) - kGap);
    // Near the end the scroll stops short of the page's top; it is still the page asked for.
    m_page = page;
    m_view->viewport()->update();
    updatePageLabel();
}

void TPrintPreview::pageScrolled()
{
    if (!m_view->continuous)
        return;
    m_page = m_view->pageInView();
    updatePageLabel();
}

void TPrintPreview::setZoom(Zoom zoom)
{
    changeZoom(zoom, 1.0, m_view->viewport()->rect().center());
}

TPrintPreview::Zoom TPrintPreview::zoom() const
{
    return m_view->zoom;
}

double TPrintPreview::zoomFactor() const
{
    return m_view->scale() / m_view->actualScale();
}

// The zoom changes about `at`, a point of the view: what is there stays there.
void TPrintPreview::changeZoom(Zoom zoom, double factor, QPoint at)
{
    const PreviewPages::Spot spot = m_view->spotAt(at);
    m_view->zoom = zoom;
    m_view->factor = factor;
    m_view->scrollToSpot(spot, at);
    if (m_view->continuous)
        m_page = m_view->pageInView();
    updateZoomBox();
    updatePageLabel();
}

void TPrintPreview::zoomIn()
{
    stepZoom(true, m_view->viewport()->rect().center());
}

void TPrintPreview::zoomOut()
{
    stepZoom(false, m_view->viewport()->rect().center());
}

void TPrintPreview::stepZoom(bool in, QPoint at)
{
    const double actual = m_view->actualScale();
    const double now = zoomFactor();
    struct Step
    {
        double factor;
        Zoom zoom;
    };
    std::vector<Step> steps;
    steps.reserve(kZoomSteps.size() + 2);
    for (const double factor : kZoomSteps)
        steps.push_back({ factor, factor == 1.0 ? Actual : Custom });
    steps.push_back({ m_view->fitScale(WholePage) / actual, WholePage });
    steps.push_back({ m_view->fitScale(PageWidth) / actual, PageWidth });
    // Steps closer than a percent to the zoom of the moment are where the view is already.
    std::optional<Step> next;
    for (const Step &step : steps) {
        const bool beyond = in ? step.factor > now * 1.01 : step.factor < now / 1.01;
        if (!beyond)
            continue;
        if (!next || (in ? step.factor < next->factor : step.factor > next->factor))
            next = step;
    }
    if (next)
        changeZoom(next->zoom, next->factor, at);
}

void TPrintPreview::updateZoomBox()
{
    const QSignalBlocker block(ZoomBox);
    while (ZoomBox->count() > Custom)
        ZoomBox->removeItem(Custom);
    if (m_view->zoom == Custom) {
        ZoomBox->addItem(QStringLiteral("%1%").arg(std::lround(zoomFactor() * 100)));
        ZoomBox->setCurrentIndex(Custom);
    } else {
        ZoomBox->setCurrentIndex(int(m_view->zoom));
    }
    ZoomOutButton->setEnabled(zoomFactor() > kZoomSteps.front() * 1.01);
    ZoomInButton->setEnabled(zoomFactor() < kZoomSteps.back() / 1.01);
}

void TPrintPreview::setContinuous(bool continuous)
{
    m_view->continuous = continuous;
    if (ContinuousBox->isChecked() != continuous)
        ContinuousBox->setChecked(continuous);
    showPage(m_page);
}

void TPrintPreview::updatePageLabel()
{
    const long limit = shownPageLimit(m_pagination);
    m_page = std::clamp(m_page, 1L, limit);
    const long counted = m_pagination.pageCount();
    QString text = tr("Page %1 of %2").arg(m_page).arg(std::max(1L, counted));
    if (!m_pagination.done() && m_source.lines) {
        const std::size_t total = m_source.lines->lineCount();
        const qint64 percent = total ? qint64(m_pagination.linesDone() * 100 / total) : 100;
        text = m_stopped ? tr("Page %1 of at least %2 (counting stopped)").arg(m_page).arg(counted)
                         : tr("Page %1 of at least %2 (counting pages... %3%)")
                               .arg(m_page)
                               .arg(counted)
                               .arg(percent);
        // The pages show before the count is known: "&P" gives the count so far.
        if (m_source.headersFooters.needsPageCount())
            text += tr("; the page count in the header and footer is the %1 counted so far")
                        .arg(counted);
    }
    PageLabel->setText(text);
    PageLabel->setToolTip(text);
    StopButton->setVisible(!m_pagination.done() && !m_stopped);
    const QSignalBlocker block(PageSpin);
    PageSpin->setRange(1, int(std::min<long>(limit, INT_MAX)));
    PageSpin->setValue(int(std::min<long>(m_page, INT_MAX)));
    PrevButton->setEnabled(m_page > 1);
    NextButton->setEnabled(m_page < limit);
}

void TPrintPreview::renderPage(long page, print::PageSurface &out) const
{
    if (!m_source.lines || page > shownPageLimit(m_pagination))
        return;
    ++m_pagesRendered;
    print::layOutPages(*m_source.lines, out, m_source.encoding, m_source.options,
        m_source.headersFooters, m_source.facts, &m_pagination, page, page);
}

QRect TPrintPreview::pageRect(long page) const
{
    const QRect rect(m_view->originOf(page), m_view->pageSize());
    const QRect shown = rect.intersected(m_view->viewport()->rect());
    if (shown.isEmpty() || (!m_view->continuous && page != m_page))
        return {};
    return rect.translated(m_view->viewport()->pos());
}

void TPrintPreview::paintPage(QPainter &painter, long page, QPoint origin, double scale)
{
    if (!m_source.lines || m_pagination.pageCount() == 0)
        return;
    painter.save();
    painter.translate(origin);
    painter.scale(scale, scale);
    painter.translate(m_view->printableOffset());
    painter.setRenderHint(QPainter::TextAntialiasing);
    // The job's metrics, drawn through this painter: what the page shows is what the job lays
    // out. A page is counted only once setSource has taken the metrics.
    QtPageSurface drawing(painter, m_printer, m_source.font);
    PreviewSurface surface(*m_metrics, drawing);
    renderPage(page, surface);
    painter.restore();
}

} // namespace tarnelle::ui
