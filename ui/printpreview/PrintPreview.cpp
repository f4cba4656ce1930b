#include "ui/printpreview/PrintPreview.h"

#include "print/LineSource.h"
#include "print/PageSurfaces.h"
#include "ui/printing/PrintMetrics.h"
#include "ui/printing/QtPageSurface.h"
#include "ui/printpreview/PreviewPages.h"

#include <QAction>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>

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

constexpr std::size_t kStepLines = 2048;

PassDriver::Rules countRules()
{
    PassDriver::Rules rules;
    rules.sliceMs = 30; // counting runs this long before the window gets a turn
    rules.stepLines = kStepLines;
    return rules;
}
// The zoom steps, as multiples of 100 %; the fits of the moment are steps too.
constexpr std::array kZoomSteps { 0.1, 0.15, 0.2, 0.25, 0.33, 0.5, 0.67, 0.75, 0.9, 1.0, 1.1, 1.25,
    1.5, 1.75, 2.0, 2.5, 3.0, 4.0, 5.0 };
// The window's size when the screen has room for it.
constexpr QSize kPreferredSize(720, 820);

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

TPrintPreview::TPrintPreview(QPrinter &printer, QWidget *parent)
    : QDialog(parent, Qt::Window)
    , m_printer(printer)
    , m_counter(countRules(), this)
{
    setObjectName(QStringLiteral("PrintPreview"));
    setWindowTitle(tr("Print Preview"));
    resize(kPreferredSize);
    createControls();
    m_view = new PreviewPages(*this);
    layOutControls();
    connectControls();
    setFocusProxy(m_view);
    m_view->scrollToTop(0);
    updatePageLabel();
}

void TPrintPreview::createControls()
{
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
}

void TPrintPreview::layOutControls()
{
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

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(m_view, 1);
    layout->addLayout(status);
}

void TPrintPreview::connectControls()
{
    auto *zoomIn = new QAction(this);
    zoomIn->setShortcuts({ QKeySequence::ZoomIn, QKeySequence(Qt::CTRL | Qt::Key_Equal) });
    auto *zoomOut = new QAction(this);
    zoomOut->setShortcuts(QKeySequence::ZoomOut);
    addActions({ zoomIn, zoomOut });

    connect(&m_counter, &PassDriver::progressed, this, &TPrintPreview::counted);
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
    m_counter.stop();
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
        m_counter.start(m_pagination);
        m_counter.sliceNow();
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
        page = PreviewPages::shownPageLimit(m_pagination);
    if (page)
        showPage(*page);
}

void TPrintPreview::showLine(std::uint64_t line)
{
    m_anchor = Anchor { line, 0 };
    resolveAnchor();
}

void TPrintPreview::counted()
{
    resolveAnchor();
    if (m_view->continuous)
        m_view->relayout();
    m_view->viewport()->update();
    updatePageLabel();
}

void TPrintPreview::finishCounting()
{
    m_counter.stop();
    while (!m_pagination.step(kStepLines)) { }
    resolveAnchor();
    m_view->relayout();
    m_view->viewport()->update();
    updatePageLabel();
}

void TPrintPreview::stopCounting()
{
    m_stopped = true;
    m_counter.stop();
    resolveAnchor();
    m_view->viewport()->update();
    updatePageLabel();
}

void TPrintPreview::showPage(long page)
{
    m_anchor.reset();
    page = std::clamp(page, 1L, PreviewPages::shownPageLimit(m_pagination));
    m_page = page;
    m_view->scrollToTop(m_view->pageTop(page) - PreviewPages::kGap);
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
    const long limit = PreviewPages::shownPageLimit(m_pagination);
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
    if (!m_source.lines || page > PreviewPages::shownPageLimit(m_pagination))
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
