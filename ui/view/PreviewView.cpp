// The preview's document and its lines, and scrolling.
#include "ui/view/PreviewView.h"

#include "document/Document.h"
#include "print/TextRules.h"
#include "ui/view/PreviewViewPrivate.h"

#include <QFontMetricsF>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace tarnelle::ui {

using document::Document;
using document::Encoding;
using namespace preview;

namespace preview {

// For a code page the result has exactly one unit per byte, so a column is also a byte offset;
// lineLength() and readPiece() rely on that when bytesAreCharacters() holds. For UTF-8 the two
// differ, and the checkpoints do the translation.
QString decodeLine(const std::string &bytes, Encoding encoding)
{
    if (encoding == Encoding::Utf8)
        return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
    // Every code page's characters lie in the Basic Multilingual Plane: one unit a byte.
    const std::array<char32_t, 256> &table = document::byteTable(encoding);
    QString text(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
    QChar *out = text.data();
    // The cast to unsigned char matters: where char is signed, a byte such as 0xE9 would otherwise
    // index the table at a negative place.
    for (char c : bytes)
        *out++ = QChar(static_cast<char16_t>(table[static_cast<unsigned char>(c)]));
    return text;
}

// Each replacement is one unit for one unit, so the length never changes and a column in the drawn
// text is the same column in the line's decoded text.
QString displayText(QString text)
{
    for (QChar &c : text) {
        const char16_t u = c.unicode();
        // The soft hyphen shows as it prints; a line end inside a record shows the mark it
        // prints as; other controls and line separators show blank.
        if (u == print::kSoftHyphen)
            c = QChar(static_cast<char16_t>(print::printedCharacter(u)));
        else if (u == 0x0A || u == 0x0D || u == 0x85)
            c = QChar(QChar::ReplacementCharacter);
        else if (print::isControl(u) || u == 0x2028 || u == 0x2029)
            c = QLatin1Char(' ');
    }
    return text;
}

// Marks count so that a combining accent does not split the word it sits in.
bool isWordCharacter(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c.isMark();
}

} // namespace preview

PreviewView::PreviewView(QWidget *parent)
    : QAbstractScrollArea(parent)
{
    setFocusPolicy(Qt::ClickFocus);
    viewport()->setCursor(Qt::ArrowCursor);
    // Qt does not clear the background of an opaque widget before painting, so paintEvent() has to
    // cover every pixel it is asked for.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_autoScroll.setInterval(50);
    connect(&m_autoScroll, &QTimer::timeout, this, &PreviewView::autoScroll);
    m_follow.setSingleShot(true);
    connect(&m_follow, &QTimer::timeout, this, [this] { followFile(); });
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, &PreviewView::scheduleFollow);
    fontChanged();
}

// Defined here, not in the header, because ShownLine owns a QTextLayout through a unique_ptr, and
// the header only forward declares that class; destroying it needs the full type.
PreviewView::~PreviewView() = default;

// Layouts and checkpoints are keyed by line index alone, so they must go before anything is read
// from the new document, or its lines would be answered with the old one's. The width is measured
// before the scroll bars are updated because their range comes from it.
void PreviewView::setDocument(std::shared_ptr<document::Document> document)
{
    m_document = std::move(document);
    m_changed = false;
    m_follow.stop();
    m_shown.clear();
    m_checkpoints.clear();
    m_anchor = m_cursor = {};
    m_goalColumn = 0;
    m_dragging = false;
    m_autoScroll.stop();
    m_firstLine = 0;
    watchFile();
    guarded([this] { measureWidest(); });
    updateScrollBars();
    setXOffset(0);
    viewport()->update();
    noteMove();
}

std::size_t PreviewView::lineCount() const
{
    return m_document ? m_document->lineCount() : 1;
}

// True only with a document and a valid index, so callers may use m_document unchecked after it.
// The size compared is in bytes, not columns, and a line of exactly kWholeLineBytes still counts
// as short.
bool PreviewView::isLongLine(std::size_t index) const
{
    return m_document && index < m_document->lineCount()
        && m_document->lineBytes(index) > kWholeLineBytes;
}

QString PreviewView::readFileLine(std::size_t index) const
{
    if (!m_document)
        return index == 0 ? placeholderText() : QString();
    const std::uint64_t bytes = m_document->lineBytes(index);
    return decodeLine(
        m_document->lineBytesAt(index, 0, static_cast<std::size_t>(bytes)), m_document->encoding());
}

// On forms this goes through row(), so lengths and columns follow the merged text. row() itself
// reads with readFileLine(), which keeps the two from calling each other endlessly.
QString PreviewView::readWholeLine(std::size_t index) const
{
    if (!m_document || !print::printsOnForms(m_controlMode))
        return readFileLine(index);
    return row(index).text;
}

void PreviewView::setControlMode(print::ControlMode mode)
{
    if (mode == m_controlMode)
        return;
    m_controlMode = mode;
    // Layouts hold text that depends on the mode. The checkpoints may stay: they depend only on
    // the file's bytes, and long lines are never merged.
    m_shown.clear();
    guarded([this] {
        // Merged rows may be longer than the lines they show.
        m_anchor = clamped(m_anchor);
        m_cursor = clamped(m_cursor);
        measureWidest();
    });
    updateScrollBars();
    viewport()->update();
    noteMove();
}

namespace {

// Reads a single byte, however long the record is. An empty record gives a default RecordCode. In
// UTF-8, byte 0x31 gives the character '1', while 0xC3, which begins a longer character, gives
// U+FFFD.
print::RecordCode recordCode(const Document &document, std::size_t index)
{
    const std::string first = document.lineBytesAt(index, 0, 1);
    if (first.empty())
        return {};
    const auto byte = static_cast<unsigned char>(first[0]);
    // A UTF-8 line's code is an ASCII character; a lead byte stands for none.
    const char32_t character = document.encoding() == Encoding::Utf8
        ? (byte < 0x80 ? char32_t(byte) : char32_t(0xFFFD))
        : document::byteTable(document.encoding())[byte];
    return { true, byte, character };
}

// The reader holds a reference, so it must not outlive the document; the callers here use it only
// within one call.
print::CodeReader codeReader(const Document &document)
{
    return [&document](std::size_t index) { return recordCode(document, index); };
}

// The view points into the string's own buffer: it is valid only while that string lives and is
// not modified.
std::u16string_view unitsOf(const QString &text)
{
    return { reinterpret_cast<const char16_t *>(text.utf16()),
        static_cast<std::size_t>(text.size()) };
}

} // namespace

print::RowKind PreviewView::rowKind(std::size_t index) const
{
    if (!m_document || index >= m_document->lineCount())
        return print::RowKind::Prints;
    return print::rowKind(m_controlMode, codeReader(*m_document), index);
}

// A row reads the few records that print over it (the run is capped), never further: the
// screen's rows cost a bounded number of reads each, whatever the file holds.
PreviewView::Row PreviewView::row(std::size_t index) const
{
    Row shown;
    // This test comes first so that a very long line is never read whole, whatever the mode.
    if (isLongLine(index)) {
        // Painted a piece at a time, and never merged.
        shown.text = readPiece(index, 0, static_cast<qint64>(kWholeLineBytes)).text;
        shown.dimmed = rowKind(index) == print::RowKind::Overprints;
        return shown;
    }
    if (!m_document || !print::printsOnForms(m_controlMode) || index >= m_document->lineCount()) {
        shown.text = readFileLine(index);
        return shown;
    }
    const std::vector<std::size_t> over = print::overprintsOf(
        m_controlMode, codeReader(*m_document), index, m_document->lineCount());
    shown.text = readFileLine(index);
    // Only a row that nothing prints over can be dimmed; one that has records over it shows the
    // merged text undimmed.
    if (over.empty()) {
        shown.dimmed = rowKind(index) == print::RowKind::Overprints;
        return shown;
    }
    std::vector<QString> texts;
    texts.reserve(over.size());
    for (const std::size_t record : over) {
        // A record too long to read whole is past any report's width: it is left out.
        if (!isLongLine(record))
            texts.push_back(readFileLine(record));
    }
    // The views are taken once texts is complete, and texts must live until the merge is done,
    // since they point into its strings. Likewise shown.text is replaced only after mergeRow() has
    // read it.
    std::vector<std::u16string_view> records;
    records.reserve(texts.size());
    for (const QString &text : texts)
        records.push_back(unitsOf(text));
    const print::MergedRow merged = print::mergeRow(unitsOf(shown.text), records);
    shown.text = QString::fromStdU16String(merged.text);
    shown.underlined = merged.underlined;
    return shown;
}

QString PreviewView::lineText(std::size_t index) const
{
    return readPiece(index, 0, lineLength(index)).text;
}

// Counts in UTF-16 units. A short line is read and decoded on each call; a long one costs no read
// in a one-byte encoding, and in UTF-8 only the first call scans it.
qint64 PreviewView::lineLength(std::size_t index) const
{
    if (!isLongLine(index))
        return readWholeLine(index).size();
    if (m_document->bytesAreCharacters())
        return static_cast<qint64>(m_document->lineBytes(index));
    return checkpointsFor(index).back().column;
}

// A long UTF-8 line is counted once, from start to end, when first needed; its checkpoints then
// take any later read straight to the right bytes. The last one is the line's end.
const std::vector<PreviewView::Checkpoint> &PreviewView::checkpointsFor(std::size_t index) const
{
    auto found = m_checkpoints.find(index);
    if (found != m_checkpoints.end())
        return found->second;
    // The point at column 0 guarantees that readPiece() finds a checkpoint at or before any
    // column.
    std::vector<Checkpoint> points { { 0, 0 } };
    const std::uint64_t length = m_document->lineBytes(index);
    qint64 column = 0;
    for (std::uint64_t at = 0; at < length;) {
        const std::string block = m_document->lineBytesAt(index, at, std::size_t(1) << 20);
        // Without this an empty read would leave the offset where it is and the loop would never
        // end.
        if (block.empty())
            break;
        for (std::size_t i = 0; i < block.size(); ++i) {
            const auto b = static_cast<unsigned char>(block[i]);
            if ((b & 0xC0) == 0x80)
                continue; // inside a character
            // Checked at a character's first byte and before it is counted, so a checkpoint never
            // falls inside a character or a surrogate pair. The spacing may exceed
            // kCheckpointEvery by one column when a pair straddles the mark.
            if (column >= points.back().column + kCheckpointEvery)
                points.push_back({ column, at + i });
            // For example, the bytes 61, C3 A9, F0 9F 98 80 count 1, 1 and 2 columns: seven bytes,
            // four columns.
            column += b >= 0xF0 ? 2 : 1; // four bytes make a surrogate pair
        }
        at += block.size();
    }
    points.push_back({ column, length });
    // Adding other lines to a std::map leaves this reference valid; clearing m_checkpoints does
    // not.
    return m_checkpoints.emplace(index, std::move(points)).first->second;
}

// Columns [from, from + count) of a line, cut to its end. A piece of a very long line may start
// one column early, so as not to begin inside a surrogate pair.
PreviewView::Piece PreviewView::readPiece(std::size_t index, qint64 from, qint64 count) const
{
    from = std::max<qint64>(0, from);
    count = std::max<qint64>(0, count);
    if (!isLongLine(index))
        return { from, readWholeLine(index).mid(from, count) };
    const Encoding encoding = m_document->encoding();
    if (m_document->bytesAreCharacters()) {
        return { from,
            decodeLine(m_document->lineBytesAt(index, static_cast<std::uint64_t>(from),
                           static_cast<std::size_t>(count)),
                encoding) };
    }
    const std::vector<Checkpoint> &points = checkpointsFor(index);
    // Finds the first checkpoint past the column, then steps back one. With checkpoints at columns
    // 0, 1000 and 2000, column 1500 starts from 1000 with 500 columns to skip; for 100 columns,
    // (500 + 100) * 3 + 4 = 1804 bytes are read.
    const auto after = std::upper_bound(points.begin(), points.end(), from,
        [](qint64 column, const Checkpoint &point) { return column < point.column; });
    const Checkpoint &base = *std::prev(after);
    const qint64 skip = from - base.column;
    // A column takes at most three bytes of UTF-8.
    const auto bytes = static_cast<std::size_t>((skip + count) * 3 + 4);
    QString text = decodeLine(m_document->lineBytesAt(index, base.byte, bytes), encoding);
    qint64 start = base.column + skip;
    // The checkpoint itself starts a character, so only a skip can land on the second half of a
    // pair. The start then moves back one and the count grows by one, which leaves the end where
    // it was asked for.
    if (skip > 0 && skip < text.size() && text[skip].isLowSurrogate())
        --start;
    return { start, text.mid(start - base.column, count + (from - start)) };
}

void PreviewView::fontChanged()
{
    const QFontMetricsF metrics(font());
    // At least one pixel, because fullRows() divides by it; visibleColumns() divides by the
    // character width in the same way. Both must be set before the measuring and the scroll bars
    // that use them.
    m_rowHeight = std::max(1, static_cast<int>(std::ceil(metrics.lineSpacing())));
    m_charWidth = std::max<qreal>(1, metrics.horizontalAdvance(QLatin1Char('M')));
    m_shown.clear();
    guarded([this] { measureWidest(); });
    updateScrollBars();
    viewport()->update();
}

// A small document has its short lines measured exactly as they are drawn. Both limits must hold,
// since the exact way reads and measures each line; beyond them one multiplication stands in for
// it.
void PreviewView::measureWidest()
{
    const QFontMetricsF metrics(font());
    m_widest = 0;
    if (!m_document) {
        m_widest = metrics.horizontalAdvance(placeholderText());
        return;
    }
    if (m_document->lineCount() <= kMeasureAllLines && m_document->fileSize() <= kMeasureAllBytes) {
        for (std::size_t i = 0; i < m_document->lineCount(); ++i) {
            m_widest = std::max(m_widest,
                isLongLine(i) ? static_cast<qreal>(lineLength(i)) * m_charWidth
                              : metrics.horizontalAdvance(displayText(readWholeLine(i))));
        }
        return;
    }
    // Bytes are never fewer than characters; in a fixed-pitch font this is exact for 8-bit text.
    m_widest = static_cast<qreal>(m_document->longestLineBytes()) * m_charWidth;
}

// Counts only rows that fit whole: a height of 205 with rows of 20 gives 10. It is never less than
// 1, even in a view shorter than a row.
int PreviewView::fullRows() const
{
    return std::max(1, viewport()->height() / m_rowHeight);
}

qint64 PreviewView::visibleColumns() const
{
    return static_cast<qint64>(viewport()->width() / m_charWidth) + 1;
}

// The top line that puts the last line at the bottom: 100 lines with 30 rows give 70. The
// comparison keeps the unsigned subtraction from wrapping when everything fits.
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

// When scaled, many lines can share one bar value, so going through lineForBarValue() and back
// need not return the same line. m_firstLine therefore holds the exact line and the bar only an
// approximation.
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

void PreviewView::updateScrollBars()
{
    // Setting a bar's range or value can call scrollContentsBy(), which would overwrite the exact
    // offsets with the bars' rounded ones. The flag stops that and is restored on leaving.
    QScopedValueRollback syncing(m_syncingBar, true);
    QScrollBar *bar = verticalScrollBar();
    const std::size_t maxFirst = maxFirstLine();
    bar->setRange(0, barScaled() ? kBarMax : static_cast<int>(maxFirst));
    bar->setPageStep(std::max(1, barValueFor(static_cast<std::size_t>(fullRows()))));
    bar->setSingleStep(1);
    m_firstLine = std::min(m_firstLine, maxFirst);
    bar->setValue(barValueFor(m_firstLine));
    noteMove();

    // A line of a gigabyte is billions of pixels wide: past the bar's range, a step of the bar
    // is several pixels.
    QScrollBar *across = horizontalScrollBar();
    const int width = viewport()->width();
    const auto content = static_cast<qint64>(std::ceil(m_widest)) + qint64(2) * kMargin;
    const qint64 maxOffset = std::max<qint64>(0, content - width);
    // Adding one keeps the scaled range within kBarMax and the divisor above zero. An offset range
    // of 2.5 times kBarMax gives a scale of 3 and a bar range of about 0.83 of kBarMax.
    m_xScale = maxOffset / kBarMax + 1;
    across->setRange(0, static_cast<int>(maxOffset / m_xScale));
    across->setPageStep(std::max(1, static_cast<int>(width / m_xScale)));
    across->setSingleStep(std::max(1, static_cast<int>(m_charWidth * 2 / m_xScale)));
    m_xOffset = std::clamp<qint64>(m_xOffset, 0, maxOffset);
    across->setValue(static_cast<int>(m_xOffset / m_xScale));
}

void PreviewView::setXOffset(qint64 offset)
{
    QScrollBar *across = horizontalScrollBar();
    offset = std::clamp<qint64>(offset, 0, static_cast<qint64>(across->maximum()) * m_xScale);
    if (offset == m_xOffset)
        return;
    m_xOffset = offset;
    {
        QScopedValueRollback syncing(m_syncingBar, true);
        across->setValue(static_cast<int>(offset / m_xScale));
    }
    viewport()->update();
}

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
    viewport()->update();
    noteMove();
}

void PreviewView::noteMove()
{
    const Place place { m_firstLine, m_cursor.line, hasSelection() };
    if (place == m_notedPlace)
        return;
    // Stored before the signal goes out, so a slot that moves the view again is compared with the
    // place just told, not an older one.
    m_notedPlace = place;
    emit placeChanged();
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
    // The bars are the truth when the user moved them; when the code did, the offsets already
    // are.
    if (!m_syncingBar) {
        // The distances passed in are ignored: positions are read afresh from the bars and the
        // whole viewport is repainted, as no pixels are moved.
        m_firstLine = lineForBarValue(verticalScrollBar()->value());
        m_xOffset = static_cast<qint64>(horizontalScrollBar()->value()) * m_xScale;
        noteMove();
    }
    viewport()->update();
}

void PreviewView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    // The height decides how many rows fit and the width how far the text can scroll, so both
    // ranges are worked out again and the offsets cut to them.
    updateScrollBars();
}

void PreviewView::changeEvent(QEvent *event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        fontChanged();
}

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

} // namespace tarnelle::ui
