/*
 * Shows a document one screenful at a time, reading, decoding and laying out lines only as
 * painting, the cursor or the mouse needs them. Input handlers turn keys and pointer positions
 * into line and column pairs, store them in m_anchor and m_cursor, and scroll through
 * setFirstLine(), which keeps m_firstLine and the vertical bar in step. Work that reads the file
 * mostly runs inside guarded(), which turns a document error into one scheduled reload. Until
 * setDocument() ends that reload, m_changed keeps painting blank and copying off.
 */
#include "ui/PreviewView.h"

#include "document/Document.h"
#include "ui/Application.h"
#include "ui/ProgressPump.h"

#include <QClipboard>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressDialog>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <limits>

namespace tarnelle::ui {

using document::Document;
using document::Encoding;

namespace {

constexpr int kMargin = 3; // pixels left of the text, and right of the widest line
constexpr int kBarMax = 1 << 30; // beyond this many lines the scroll bar is scaled
// Documents this small get their widest line measured exactly when they are set; larger ones
// get an estimate from the index, refined by every line painted.
constexpr std::size_t kMeasureAllLines = 5000;
constexpr std::uint64_t kMeasureAllBytes = 1 << 20;
constexpr std::size_t kCopyProgressEvery = 1024; // lines

QString placeholderText()
{
    return QStringLiteral("<Select file to print>");
}

// Decodes the raw bytes of one line. Outside UTF-8 each byte becomes exactly one QChar, so a
// column equals a byte offset; in UTF-8 a column counts UTF-16 units, so a four-byte sequence
// takes two columns.
QString decodeLine(const std::string &bytes, Encoding encoding)
{
    if (encoding == Encoding::Utf8)
        return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QString text(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
    QChar *out = text.data();
    for (char c : bytes)
        *out++ = QChar(
            static_cast<char16_t>(document::windows1252ToUnicode(static_cast<unsigned char>(c))));
    return text;
}

// What is painted for a line: control characters (NUL, tab, escape, C1 controls, and the
// Unicode line and paragraph separators that would break the line) become blanks. One
// character for one, so columns on screen are columns in the text.
QString displayText(QString text)
{
    for (QChar &c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20 || (u >= 0x7F && u < 0xA0) || u == 0x2028 || u == 0x2029)
            c = QLatin1Char(' ');
    }
    return text;
}

// Marks count as part of a word so that a letter followed by a combining accent is not split by a
// double-click.
bool isWordCharacter(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c.isMark();
}

// Shows the progress of long work in a small window once the pump says it is taking a while.
class ProgressWindow
{
public:
    ProgressWindow(QWidget *parent, QString label)
        : m_parent(parent)
        , m_label(std::move(label))
    { }

    // The dialog is built on the first call, so work that ends before the pump reports never
    // flashes a window. Progress is scaled to thousandths: 3072 of 10000 gives 307. Because the
    // dialog is modal, setValue() also processes pending events, so paints and timers can run
    // while the caller's work is half done.
    void show(qint64 done, qint64 total)
    {
        if (!m_dialog) {
            m_dialog = std::make_unique<QProgressDialog>(m_label, QString(), 0, 1000, m_parent);
            m_dialog->setWindowModality(Qt::WindowModal);
            m_dialog->setMinimumDuration(0);
            // Reaching 1000 must not hide the dialog while the caller is still finishing; it goes
            // away with this object.
            m_dialog->setAutoClose(false);
        }
        m_dialog->setValue(total > 0 ? static_cast<int>(done * 1000 / total) : 0);
    }

private:
    QWidget *m_parent;
    QString m_label;
    std::unique_ptr<QProgressDialog> m_dialog;
};

} // namespace

PreviewView::PreviewView(QWidget *parent)
    : QAbstractScrollArea(parent)
{
    setFocusPolicy(Qt::ClickFocus);
    viewport()->setCursor(Qt::ArrowCursor);
    // Qt then no longer clears the viewport before a paint, so paintEvent() has to fill the
    // exposed area itself before it does anything else.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_autoScroll.setInterval(50);
    connect(&m_autoScroll, &QTimer::timeout, this, &PreviewView::autoScroll);
    // Replaces the default row height and character width of 1 with real ones and sizes the scroll
    // bars for the placeholder line.
    fontChanged();
}

PreviewView::~PreviewView() = default;

// Resets everything tied to the old text: layouts, selection, drag and scroll position. The change
// flags are cleared before measureWidest() runs, because measuring reads the new file and may
// itself set m_changed and schedule another reload; clearing them afterwards would lose that.
void PreviewView::setDocument(std::shared_ptr<document::Document> document)
{
    m_document = std::move(document);
    m_changed = false;
    m_tellUser = false;
    m_changeMessage.clear();
    m_shown.clear();
    m_anchor = m_cursor = {};
    m_goalColumn = 0;
    m_dragging = false;
    m_autoScroll.stop();
    m_firstLine = 0;
    guarded([this] { measureWidest(); });
    updateScrollBars();
    horizontalScrollBar()->setValue(0);
    viewport()->update();
}

// Without a document the placeholder counts as one line, but an open document may report zero, so
// callers that compute count - 1 check for zero first.
std::size_t PreviewView::lineCount() const
{
    return m_document ? m_document->lineCount() : 1;
}

QString PreviewView::readLine(std::size_t index) const
{
    if (!m_document)
        return index == 0 ? placeholderText() : QString();
    if (index >= m_document->lineCount())
        return {};
    return decodeLine(m_document->line(index), m_document->encoding());
}

QString PreviewView::lineText(std::size_t index) const
{
    try {
        return readLine(index);
    } catch (const document::FileChangedError &error) {
        // The caller gets the error, and shows it; the reload need not say it again.
        const_cast<PreviewView *>(this)->fileChanged(QString::fromUtf8(error.what()), false);
        throw;
    }
}

// Counts UTF-16 units of the decoded line, the same unit as Position::column. It reads the file
// each time and can throw.
int PreviewView::lineLength(std::size_t index) const
{
    return static_cast<int>(readLine(index).size());
}

// Returns the cached layout of a line, building it on first use. The cache is keyed by line index
// alone, so it has to be emptied whenever the document or the font changes. The reference stays
// valid until the entry is erased, which paintEvent() does for lines off the screen.
QTextLayout &PreviewView::layoutFor(std::size_t index)
{
    auto found = m_shown.find(index);
    if (found != m_shown.end())
        return *found->second.layout;
    auto layout = std::make_unique<QTextLayout>(displayText(readLine(index)), font());
    QTextOption option;
    // One unwrapped, left-aligned line per layout is what lets callers use lineAt(0) and treat
    // naturalTextWidth() as the width of the whole line.
    option.setWrapMode(QTextOption::NoWrap);
    option.setTextDirection(Qt::LeftToRight);
    option.setAlignment(Qt::AlignLeft);
    layout->setTextOption(option);
    layout->setCacheEnabled(true);
    layout->beginLayout();
    QTextLine line = layout->createLine();
    if (line.isValid()) {
        line.setLineWidth(1e7);
        line.setPosition(QPointF(0, 0));
    }
    layout->endLayout();
    QTextLayout &result = *layout;
    m_shown[index].layout = std::move(layout);
    return result;
}

// Runs work and turns any DocumentError into a scheduled reload. The work may stop halfway, so
// state it has already changed stays changed, and code after the call still runs.
template <typename Work> void PreviewView::guarded(Work work)
{
    try {
        work();
    } catch (const document::DocumentError &error) {
        // The file changed, or can no longer be read: tell the user and open it again, outside
        // whatever event found out (a paint must not run a message box).
        fileChanged(QString::fromUtf8(error.what()), true);
    }
}

// Only the first call schedules a reload and keeps its message. The request to tell the user is
// merged before the early return, so a silent report from lineText() followed by one from
// guarded() still ends in a message.
void PreviewView::fileChanged(const QString &message, bool tellUser)
{
    m_tellUser = m_tellUser || tellUser;
    if (m_changed)
        return;
    m_changed = true;
    m_changeMessage = message;
    m_dragging = false;
    m_autoScroll.stop();
    // A zero timer runs once control is back in the event loop, after the paint or key handler
    // that found the change has returned.
    QTimer::singleShot(0, this, &PreviewView::reloadChangedDocument);
    viewport()->update();
}

// If setDocument() was called before the timer fired, m_changed is already false and the stale
// reload does nothing. The path and first line are copied before setDocument() replaces the
// document and resets the position. When opening fails, reopened stays null, so the view falls
// back to the placeholder; documentReloaded() is emitted in that case too.
void PreviewView::reloadChangedDocument()
{
    if (!m_changed || !m_document)
        return;
    // Until the new document is set, m_changed keeps paints blank and stops a second message.
    if (m_tellUser)
        Application::showError(m_changeMessage);
    const std::filesystem::path path = m_document->path();
    const std::size_t first = m_firstLine;
    std::shared_ptr<Document> reopened;
    try {
        WaitCursor wait;
        ProgressWindow window(this, tr("Opening the file again..."));
        // The pump's callback refers to window, so window is declared first and destroyed last.
        ProgressPump pump([&window](qint64 done, qint64 total) { window.show(done, total); });
        reopened = Document::open(path, [&pump](std::uint64_t done, std::uint64_t total) {
            pump.step(static_cast<qint64>(done), static_cast<qint64>(total));
        });
    } catch (const document::DocumentError &error) {
        // By now unwinding has destroyed the pump, the progress window and the wait cursor, so the
        // message appears without them.
        Application::showError(QString::fromUtf8(error.what()));
    }
    setDocument(std::move(reopened));
    scrollToLine(first);
    emit documentReloaded();
}

// Both metrics are kept at 1 or more because row numbers come from dividing by m_rowHeight. Cached
// layouts hold the old font and are dropped before anything is measured again.
void PreviewView::fontChanged()
{
    const QFontMetricsF metrics(font());
    m_rowHeight = std::max(1, static_cast<int>(std::ceil(metrics.lineSpacing())));
    m_charWidth = std::max<qreal>(1, metrics.horizontalAdvance(QLatin1Char('M')));
    m_shown.clear();
    guarded([this] { measureWidest(); });
    updateScrollBars();
    viewport()->update();
}

// Sets the text width that the horizontal range is built from. It can throw while reading lines,
// which leaves m_widest at the largest width found so far.
void PreviewView::measureWidest()
{
    const QFontMetricsF metrics(font());
    m_widest = 0;
    if (!m_document) {
        m_widest = metrics.horizontalAdvance(placeholderText());
        return;
    }
    // Both limits must hold: a file with few but huge lines would be as slow to measure as one
    // with many lines.
    if (m_document->lineCount() <= kMeasureAllLines && m_document->fileSize() <= kMeasureAllBytes) {
        for (std::size_t i = 0; i < m_document->lineCount(); ++i)
            m_widest = std::max(m_widest, metrics.horizontalAdvance(displayText(readLine(i))));
        return;
    }
    // Bytes are never fewer than characters; in a fixed-pitch font this is exact for 8-bit text.
    const auto longest
        = std::min<std::uint64_t>(m_document->longestLineBytes(), Document::kReadLimit);
    // For example, a longest line of 200 bytes at 8 pixels a character gives 1600. Painting or
    // moving the cursor onto a wider line raises the value later.
    m_widest = static_cast<qreal>(longest) * m_charWidth;
}

// Counts only rows that fit whole, and at least one, so paging and scrolling still move in a view
// shorter than a line.
int PreviewView::fullRows() const
{
    return std::max(1, viewport()->height() / m_rowHeight);
}

// The largest first line that still fills the view: 100 lines with 20 rows give 80, and a document
// that fits gives 0.
std::size_t PreviewView::maxFirstLine() const
{
    const std::size_t count = lineCount();
    const auto rows = static_cast<std::size_t>(fullRows());
    return count > rows ? count - rows : 0;
}

bool PreviewView::barScaled() const
{
    return maxFirstLine() > static_cast<std::size_t>(kBarMax);
}

int PreviewView::barValueFor(std::size_t line) const
{
    if (!barScaled())
        return static_cast<int>(line);
    return static_cast<int>(static_cast<long double>(line) * kBarMax / maxFirstLine());
}

std::size_t PreviewView::lineForBarValue(int value) const
{
    if (!barScaled())
        return static_cast<std::size_t>(std::max(0, value));
    return static_cast<std::size_t>(static_cast<long double>(value) * maxFirstLine() / kBarMax);
}

// Fits both bars to the current line count, row height, width and view size. It has to run after
// any of these change, and it pulls m_firstLine back when the view has grown or the document is
// shorter.
void PreviewView::updateScrollBars()
{
    {
        // Changing the range or value calls scrollContentsBy() at once; the flag stops it from
        // replacing m_firstLine with a rounded bar position.
        QScopedValueRollback syncing(m_syncingBar, true);
        QScrollBar *bar = verticalScrollBar();
        const std::size_t maxFirst = maxFirstLine();
        bar->setRange(0, barScaled() ? kBarMax : static_cast<int>(maxFirst));
        // On a scaled bar a page can round down to 0: 40 rows at 64 lines per position do. The
        // minimum of 1 keeps page clicks moving.
        bar->setPageStep(std::max(1, barValueFor(static_cast<std::size_t>(fullRows()))));
        bar->setSingleStep(1);
        m_firstLine = std::min(m_firstLine, maxFirst);
        bar->setValue(barValueFor(m_firstLine));
    }
    QScrollBar *bar = horizontalScrollBar();
    const int width = viewport()->width();
    const int content = static_cast<int>(std::ceil(m_widest)) + 2 * kMargin;
    bar->setRange(0, std::max(0, content - width));
    bar->setPageStep(std::max(1, width));
    bar->setSingleStep(std::max(1, static_cast<int>(m_charWidth * 2)));
    m_xOffset = bar->value();
}

// Every code-driven vertical scroll ends here, clamped to the last full screen, so callers may
// pass a line that is too large.
void PreviewView::setFirstLine(std::size_t line)
{
    line = std::min(line, maxFirstLine());
    if (line == m_firstLine)
        return;
    m_firstLine = line;
    {
        QScopedValueRollback syncing(m_syncingBar, true);
        verticalScrollBar()->setValue(barValueFor(line));
    }
    // Needed even after setValue(): on a scaled bar two different lines can share a value, and
    // then the bar reports no scroll and nothing else would repaint.
    viewport()->update();
}

void PreviewView::scrollToLine(std::size_t line)
{
    setFirstLine(line);
}

std::size_t PreviewView::lastVisibleLine() const
{
    const std::size_t count = lineCount();
    if (count == 0)
        return 0;
    return std::min(count, m_firstLine + static_cast<std::size_t>(fullRows())) - 1;
}

void PreviewView::scrollContentsBy(int, int)
{
    // The bar is the truth when the user moved it; when the code did, m_firstLine already is.
    if (!m_syncingBar)
        m_firstLine = lineForBarValue(verticalScrollBar()->value());
    m_xOffset = horizontalScrollBar()->value();
    viewport()->update();
}

void PreviewView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
}

void PreviewView::changeEvent(QEvent *event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        fontChanged();
}

// The cursor is painted only while the view has focus, so gaining or losing it needs a repaint.
void PreviewView::focusInEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update();
}

void PreviewView::focusOutEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

void PreviewView::paintEvent(QPaintEvent *event)
{
    QPainter painter(viewport());
    painter.fillRect(event->rect(), palette().base());
    if (m_changed)
        return; // blank until the document is opened again
    painter.setPen(palette().text().color());
    const std::size_t count = lineCount();
    // One row more than fits whole, for the partly visible line at the bottom: 105 pixels at 20 a
    // row give 6 rows.
    const int rows = viewport()->height() / m_rowHeight + 1;
    // std::minmax returns references, so from and to are m_anchor and m_cursor themselves in
    // document order; neither may change while the loop uses them.
    const auto [from, to] = std::minmax(m_anchor, m_cursor);
    const bool selecting = from != to;
    qreal widest = m_widest;
    guarded([&] {
        if (m_document)
            m_document->checkUnchanged(); // the lines on screen may all be laid out already
        for (int row = 0; row < rows; ++row) {
            const std::size_t index = m_firstLine + static_cast<std::size_t>(row);
            if (index >= count)
                break;
            QTextLayout &layout = layoutFor(index);
            const QTextLine line = layout.lineAt(0);
            const QPointF origin(kMargin - m_xOffset, row * m_rowHeight);
            QList<QTextLayout::FormatRange> selections;
            if (selecting && index >= from.line && index <= to.line) {
                const int start = index == from.line ? from.column : 0;
                const int end
                    = index == to.line ? to.column : static_cast<int>(layout.text().size());
                if (end > start) {
                    QTextLayout::FormatRange range;
                    range.start = start;
                    range.length = end - start;
                    range.format.setBackground(palette().highlight());
                    range.format.setForeground(palette().highlightedText());
                    selections.append(range);
                }
                if (index < to.line) // the line end is selected too
                    painter.fillRect(QRectF(origin.x() + line.naturalTextWidth(), origin.y(),
                                         m_charWidth / 2, m_rowHeight),
                        palette().highlight());
            }
            layout.draw(&painter, origin, selections);
            if (hasFocus() && index == m_cursor.line)
                painter.fillRect(QRectF(origin.x() + line.cursorToX(m_cursor.column), origin.y(), 1,
                                     m_rowHeight),
                    palette().text());
            widest = std::max(widest, line.naturalTextWidth());
        }
    });
    // Keep the layouts of the lines on screen only.
    const std::size_t last = m_firstLine + static_cast<std::size_t>(rows);
    // This also drops layouts that positionAt() or ensureVisible() made for lines that are no
    // longer on screen, which bounds the cache.
    std::erase_if(m_shown,
        [&](const auto &entry) { return entry.first < m_firstLine || entry.first >= last; });
    if (widest > m_widest) {
        // A line wider than the estimate: widen the scroll range, though not from inside paint.
        m_widest = widest;
        QMetaObject::invokeMethod(this, &PreviewView::updateScrollBars, Qt::QueuedConnection);
    }
}

// Finds the character boundary nearest to a point in viewport coordinates. Points above or below
// the view map to lines beyond the screen, limited to the document, and autoScroll() relies on
// that to move on. It may read the file and throw.
PreviewView::Position PreviewView::positionAt(QPoint point)
{
    const std::size_t count = lineCount();
    if (count == 0)
        return {};
    // Plain division would round -1 to row 0, so negative rows are counted apart: at 20 pixels a
    // row, -1 to -20 give row -1 and -21 gives -2.
    const int row = point.y() >= 0 ? point.y() / m_rowHeight : -1 - (-point.y() - 1) / m_rowHeight;
    std::size_t index;
    if (row < 0)
        index = m_firstLine > static_cast<std::size_t>(-row) ? m_firstLine + row : 0;
    else
        index = std::min(m_firstLine + static_cast<std::size_t>(row), count - 1);
    const QTextLine line = layoutFor(index).lineAt(0);
    const qreal x = point.x() + m_xOffset - kMargin;
    return { index, line.isValid() ? line.xToCursor(x, QTextLine::CursorBetweenCharacters) : 0 };
}

void PreviewView::ensureVisible(Position position)
{
    if (position.line < m_firstLine)
        setFirstLine(position.line);
    else if (position.line >= m_firstLine + static_cast<std::size_t>(fullRows()))
        setFirstLine(position.line - static_cast<std::size_t>(fullRows()) + 1);

    const QTextLine line = layoutFor(position.line).lineAt(0);
    if (!line.isValid())
        return;
    // The range must grow before the bar is moved below, or setValue() would stop at the old,
    // narrower maximum.
    if (line.naturalTextWidth() > m_widest) {
        m_widest = line.naturalTextWidth();
        updateScrollBars();
    }
    // Here x includes the left margin. For a cursor 500 pixels into the text and a view 400 wide,
    // x is 503 and the bar goes to 106, which leaves the cursor at 397, just inside the right
    // edge.
    const int x = static_cast<int>(line.cursorToX(position.column)) + kMargin;
    const int width = viewport()->width();
    QScrollBar *bar = horizontalScrollBar();
    if (x - kMargin < m_xOffset)
        bar->setValue(x - kMargin);
    else if (x + kMargin > m_xOffset + width)
        bar->setValue(x + kMargin - width);
}

void PreviewView::moveCursorTo(Position position, bool extend)
{
    m_cursor = position;
    if (!extend)
        m_anchor = position;
    ensureVisible(position);
    viewport()->update();
}

// Lines are clamped to the document, but columns only to the int range, not to the length of the
// line. A stored column may therefore lie past the line's end, and code that indexes the text has
// to clamp it first, as collectSelection() does.
void PreviewView::selectRange(
    std::size_t fromLine, qint64 fromColumn, std::size_t toLine, qint64 toColumn)
{
    const std::size_t count = lineCount();
    if (count == 0)
        return;
    const auto clampColumn = [](qint64 column) {
        return static_cast<int>(std::clamp<qint64>(column, 0, std::numeric_limits<int>::max()));
    };
    guarded([&] {
        m_anchor = { std::min(fromLine, count - 1), clampColumn(fromColumn) };
        m_cursor = { std::min(toLine, count - 1), clampColumn(toColumn) };
        m_goalColumn = m_cursor.column;
        ensureVisible(m_cursor);
        viewport()->update();
    });
}

std::pair<std::size_t, qint64> PreviewView::selectionStart() const
{
    const Position p = std::min(m_anchor, m_cursor);
    return { p.line, p.column };
}

std::pair<std::size_t, qint64> PreviewView::selectionEnd() const
{
    const Position p = std::max(m_anchor, m_cursor);
    return { p.line, p.column };
}

bool PreviewView::hasSelection() const
{
    return m_anchor != m_cursor;
}

// Reads only the last line, for its length, and leaves the scroll position where it was.
void PreviewView::selectAll()
{
    guarded([this] {
        const std::size_t count = lineCount();
        const std::size_t last = count > 0 ? count - 1 : 0;
        m_anchor = {};
        m_cursor = { last, lineLength(last) };
        viewport()->update();
    });
}

// Joins the selected lines with a newline between them and none after the last. The text comes
// from readLine(), so tabs and control characters that are painted as blanks are copied as they
// are; columns still match because the painted text replaces one for one.
QString PreviewView::collectSelection(const std::function<void(qint64, qint64)> &progress) const
{
    const auto [from, to] = std::minmax(m_anchor, m_cursor);
    if (from == to)
        return {};
    QString text;
    if (m_document) {
        const std::uint64_t bytes = m_document->bytesOfLines(from.line, to.line);
        // No byte decodes to more than one QChar, so the byte count is a sufficient guess. The cap
        // matters for selectedText(), which has no size check of its own.
        text.reserve(static_cast<qsizetype>(std::min(bytes, m_copyLimit)));
    }
    const auto total = static_cast<qint64>(to.line - from.line + 1);
    for (std::size_t index = from.line; index <= to.line; ++index) {
        const QString line = readLine(index);
        const int start = index == from.line ? std::min(from.column, int(line.size())) : 0;
        const int end = index == to.line ? std::min(to.column, int(line.size())) : int(line.size());
        text += QStringView(line).mid(start, std::max(0, end - start));
        if (index < to.line)
            text += QLatin1Char('\n');
        const auto done = static_cast<qint64>(index - from.line + 1);
        if (progress && done % kCopyProgressEvery == 0)
            progress(done, total);
    }
    return text;
}

QString PreviewView::selectedText() const
{
    try {
        return collectSelection({});
    } catch (const document::FileChangedError &error) {
        const_cast<PreviewView *>(this)->fileChanged(QString::fromUtf8(error.what()), false);
        throw;
    }
}

// The size check counts whole lines, so a few characters of a huge line weigh as much as the
// entire line, which has to be read anyway. The clipboard is set only once all the text is
// collected, so a failed read leaves its old contents.
void PreviewView::copy()
{
    if (!hasSelection() || m_changed)
        return;
    const auto [from, to] = std::minmax(m_anchor, m_cursor);
    if (m_document) {
        const std::uint64_t bytes = m_document->bytesOfLines(from.line, to.line);
        if (bytes > m_copyLimit) {
            Application::showError(
                tr("The selection is too large to copy: it takes %1 of the file. "
                   "Select at most %2 at a time.")
                    .arg(QLocale::system().formattedDataSize(static_cast<qint64>(bytes)),
                        QLocale::system().formattedDataSize(static_cast<qint64>(m_copyLimit))));
            return;
        }
    }
    guarded([this] {
        WaitCursor wait;
        ProgressWindow window(this, tr("Copying the selection..."));
        ProgressPump pump([&window](qint64 done, qint64 total) { window.show(done, total); });
        const QString text
            = collectSelection([&pump](qint64 done, qint64 total) { pump.step(done, total); });
        QGuiApplication::clipboard()->setText(text);
    });
}

bool PreviewView::event(QEvent *event)
{
    // Our copy and select-all keys win over any shortcut of the window while we have focus.
    if (event->type() == QEvent::ShortcutOverride) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->matches(QKeySequence::Copy) || key->matches(QKeySequence::SelectAll)) {
            // Accepting the override makes Qt send the key as an ordinary press, which
            // keyPressEvent() then handles.
            event->accept();
            return true;
        }
    }
    return QAbstractScrollArea::event(event);
}

void PreviewView::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Copy)) {
        copy();
        return;
    }
    if (event->matches(QKeySequence::SelectAll)) {
        selectAll();
        return;
    }
    const bool extend = event->modifiers() & Qt::ShiftModifier;
    const bool whole = event->modifiers() & Qt::ControlModifier;
    bool handled = true;
    guarded([&] {
        const std::size_t count = lineCount();
        const std::size_t last = count > 0 ? count - 1 : 0;
        const auto rows = static_cast<std::size_t>(fullRows());
        Position p = m_cursor;
        bool keepGoal = false;
        switch (event->key()) {
        case Qt::Key_Left:
            if (p.column > 0) {
                // The column is clamped first because it may lie past the line's end. A surrogate
                // pair is stepped over as one, so the cursor never stops inside such a character.
                const QString text = readLine(p.line);
                p.column = std::min(p.column, int(text.size()));
                p.column -= (p.column >= 2 && text[p.column - 1].isLowSurrogate()
                                && text[p.column - 2].isHighSurrogate())
                    ? 2
                    : 1;
            } else if (p.line > 0) {
                --p.line;
                p.column = lineLength(p.line);
            }
            break;
        case Qt::Key_Right: {
            const QString text = readLine(p.line);
            if (p.column < text.size()) {
                p.column += (p.column + 1 < text.size() && text[p.column].isHighSurrogate()
                                && text[p.column + 1].isLowSurrogate())
                    ? 2
                    : 1;
            } else if (p.line < last) {
                ++p.line;
                p.column = 0;
            }
            break;
        }
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown: {
            keepGoal = true;
            switch (event->key()) {
            case Qt::Key_Up:
                p.line = p.line > 0 ? p.line - 1 : 0;
                break;
            case Qt::Key_Down:
                p.line = std::min(p.line + 1, last);
                break;
            case Qt::Key_PageUp:
                // The view and the cursor move by the same number of rows, so the cursor keeps its
                // place on the screen unless either one meets the end of the document.
                setFirstLine(m_firstLine > rows ? m_firstLine - rows : 0);
                p.line = p.line > rows ? p.line - rows : 0;
                break;
            default:
                setFirstLine(m_firstLine + rows);
                p.line = std::min(p.line + rows, last);
                break;
            }
            // With a goal of 40, passing through a line of 10 characters puts the cursor at 10,
            // and the next line of 80 brings it back to 40.
            p.column = std::min(m_goalColumn, lineLength(p.line));
            break;
        }
        case Qt::Key_Home:
            p = whole ? Position {} : Position { p.line, 0 };
            break;
        case Qt::Key_End:
            if (whole)
                p.line = last;
            p.column = lineLength(p.line);
            break;
        default:
            handled = false;
            // Leaves only the lambda; with handled false, the key goes to the base class below.
            return;
        }
        if (!keepGoal)
            m_goalColumn = p.column;
        moveCursorTo(p, extend);
    });
    if (!handled)
        QAbstractScrollArea::keyPressEvent(event);
}

void PreviewView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    guarded([&] {
        const Position p = positionAt(event->position().toPoint());
        moveCursorTo(p, event->modifiers() & Qt::ShiftModifier);
        m_goalColumn = p.column;
        // Set after the reads: if one throws, fileChanged() has cleared the flag and no drag
        // begins.
        m_dragging = true;
        m_dragPoint = event->position().toPoint();
    });
}

void PreviewView::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragging)
        return;
    m_dragPoint = event->position().toPoint();
    guarded([this] {
        const Position p = positionAt(m_dragPoint);
        moveCursorTo(p, true);
        m_goalColumn = p.column;
    });
    // Outside the view, keep scrolling while the button is held.
    if (viewport()->rect().contains(m_dragPoint))
        m_autoScroll.stop();
    else if (!m_autoScroll.isActive())
        m_autoScroll.start();
}

// Repeats the last drag position on each timer tick. The further out the pointer, the faster the
// scroll: with 20 full rows, a pointer at row 22 moves the view 3 lines a tick. The check on
// m_dragging also stops a timer that mouseMoveEvent() started just after fileChanged() ended the
// drag.
void PreviewView::autoScroll()
{
    if (!m_dragging) {
        m_autoScroll.stop();
        return;
    }
    guarded([this] { moveCursorTo(positionAt(m_dragPoint), true); });
}

void PreviewView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mouseReleaseEvent(event);
        return;
    }
    m_dragging = false;
    m_autoScroll.stop();
}

void PreviewView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mouseDoubleClickEvent(event);
        return;
    }
    guarded([&] {
        const Position p = positionAt(event->position().toPoint());
        m_anchor = wordStart(p);
        m_cursor = wordEnd(p);
        m_goalColumn = m_cursor.column;
        // Keeps small movements during the double-click from dragging the new selection away from
        // the word.
        m_dragging = false;
        viewport()->update();
    });
}

// A word is a run of letters, digits and underscores; on anything else the double-click takes
// the one character under the pointer.
PreviewView::Position PreviewView::wordStart(Position position) const
{
    const QString text = readLine(position.line);
    int start = std::min(position.column, int(text.size()));
    // The character on either side counts, because a click on the right half of a word's last
    // letter gives the position after it. In "foo_bar = 1", columns 0 to 7 all select 0 to 7,
    // while column 8 selects just "=". wordEnd() must use the same test, or the two ends would not
    // belong together.
    const bool inWord = (start < text.size() && isWordCharacter(text[start]))
        || (start > 0 && isWordCharacter(text[start - 1]));
    if (inWord) {
        while (start > 0 && isWordCharacter(text[start - 1]))
            --start;
    }
    return { position.line, start };
}

PreviewView::Position PreviewView::wordEnd(Position position) const
{
    const QString text = readLine(position.line);
    int end = std::min(position.column, int(text.size()));
    const bool inWord = (end < text.size() && isWordCharacter(text[end]))
        || (end > 0 && isWordCharacter(text[end - 1]));
    if (inWord) {
        while (end < text.size() && isWordCharacter(text[end]))
            ++end;
    } else if (end < text.size()) {
        ++end;
    }
    return { position.line, end };
}

} // namespace tarnelle::ui
