// The preview's painting: the lines on screen, laid out one at a time.
#include "ui/view/PreviewView.h"

#include "document/Document.h"
#include "ui/view/PreviewViewPrivate.h"

#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace tarnelle::ui {

using namespace preview;

namespace {

QList<QTextLayout::FormatRange> underlineFormats(const std::vector<bool> &underlined)
{
    QList<QTextLayout::FormatRange> formats;
    for (std::size_t at = 0; at < underlined.size();) {
        if (!underlined[at]) {
            ++at;
            continue;
        }
        const std::size_t from = at;
        while (at < underlined.size() && underlined[at])
            ++at;
        QTextLayout::FormatRange range;
        range.start = static_cast<int>(from);
        range.length = static_cast<int>(at - from);
        range.format.setFontUnderline(true);
        formats.append(range);
    }
    return formats;
}

} // namespace

// A record printed over another is drawn in the text colour at reduced contrast, so that the
// eye reads the merged row above it.
QColor PreviewView::textColour(bool dimmed) const
{
    const QColor text = palette().text().color();
    if (!dimmed)
        return text;
    const QColor base = palette().base().color();
    const auto mix = [](int a, int b) { return (a * 2 + b * 3) / 5; };
    return QColor(mix(text.red(), base.red()), mix(text.green(), base.green()),
        mix(text.blue(), base.blue()));
}

// The layout of the line with `column` in it. A short line is laid out whole. A long one is
// read a piece at a time, from a multiple of kPieceStep columns before `column` to a screen and
// a step after it, so moving within the screen keeps the piece; its characters are placed on a
// grid of the font's character width, so that a column's place needs nothing left of it.
PreviewView::ShownLine &PreviewView::layoutFor(std::size_t index, qint64 column)
{
    auto found = m_shown.find(index);
    if (found != m_shown.end()) {
        const ShownLine &shown = found->second;
        const bool covered = column >= shown.start
            && (shown.reachesEnd || column + visibleColumns() <= shown.start + shown.length);
        if (shown.whole || covered)
            return found->second;
    }
    ShownLine &shown = m_shown[index];
    if (isLongLine(index)) {
        const qint64 length = lineLength(index);
        column = std::min(column, length);
        const qint64 from = std::max<qint64>(0, (column / kPieceStep - 1) * kPieceStep);
        const Piece piece
            = readPiece(index, from, column - from + visibleColumns() + 2 * kPieceStep);
        shown.start = piece.start;
        shown.length = piece.text.size();
        shown.whole = false;
        shown.reachesEnd = piece.start + piece.text.size() >= length;
        shown.text = displayText(piece.text);
        shown.dimmed = rowKind(index) == print::RowKind::Overprints;
        shown.layout.reset();
        return shown;
    }
    const Row row = this->row(index);
    auto layout = std::make_unique<QTextLayout>(displayText(row.text), font());
    layout->setFormats(underlineFormats(row.underlined));
    QTextOption option;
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
    shown.start = 0;
    shown.length = layout->text().size();
    shown.whole = true;
    shown.reachesEnd = true;
    shown.dimmed = row.dimmed;
    shown.text.clear();
    shown.layout = std::move(layout);
    return shown;
}

// Content x of a column: in a laid-out line where the layout puts it, in a long line's piece on
// the grid.
qreal PreviewView::xOf(const ShownLine &shown, qint64 column) const
{
    if (!shown.layout)
        return static_cast<qreal>(column) * m_charWidth;
    const QTextLine line = shown.layout->lineAt(0);
    if (!line.isValid())
        return 0;
    return line.cursorToX(static_cast<int>(std::clamp<qint64>(column, 0, shown.length)));
}

// The column nearest content x, between two characters (never inside a surrogate pair).
qint64 PreviewView::columnAt(const ShownLine &shown, qreal x) const
{
    if (shown.layout) {
        const QTextLine line = shown.layout->lineAt(0);
        return line.isValid() ? line.xToCursor(x, QTextLine::CursorBetweenCharacters) : 0;
    }
    const auto column = std::clamp<qint64>(
        static_cast<qint64>(std::lround(x / m_charWidth)), shown.start, shown.start + shown.length);
    const qint64 at = column - shown.start;
    return at < shown.text.size() && shown.text[at].isLowSurrogate() ? column - 1 : column;
}

// The right end of the line's text, when the shown piece reaches it.
qreal PreviewView::rightOf(const ShownLine &shown) const
{
    if (!shown.layout)
        return static_cast<qreal>(shown.start + shown.length) * m_charWidth;
    const QTextLine line = shown.layout->lineAt(0);
    return line.isValid() ? line.naturalTextWidth() : 0;
}

// A long line's piece, character by character on the grid: only the columns on screen.
void PreviewView::paintPiece(
    QPainter &painter, const ShownLine &shown, qreal top, qint64 selectedFrom, qint64 selectedTo)
{
    const qreal left = static_cast<qreal>(kMargin - m_xOffset);
    const qint64 first = std::max(
        shown.start, static_cast<qint64>(static_cast<qreal>(m_xOffset) / m_charWidth) - 2);
    const qint64 last = std::min(shown.start + shown.length, first + visibleColumns() + 4);
    if (selectedTo > selectedFrom)
        painter.fillRect(
            QRectF(left + static_cast<qreal>(selectedFrom) * m_charWidth, top,
                static_cast<qreal>(selectedTo - selectedFrom) * m_charWidth, m_rowHeight),
            palette().highlight());
    const qreal baseline = top + QFontMetricsF(font()).ascent();
    for (qint64 column = first; column < last; ++column) {
        const qint64 at = column - shown.start;
        const bool pair = shown.text[at].isHighSurrogate() && at + 1 < shown.text.size();
        const QString character = shown.text.mid(at, pair ? 2 : 1);
        const bool selected = column >= selectedFrom && column < selectedTo;
        painter.setPen(selected ? palette().highlightedText().color() : textColour(shown.dimmed));
        painter.drawText(
            QPointF(left + static_cast<qreal>(column) * m_charWidth, baseline), character);
        if (pair)
            ++column;
    }
    painter.setPen(palette().text().color());
}

void PreviewView::setBands(const print::Bands &bands)
{
    if (bands == m_bands)
        return;
    m_bands = bands;
    viewport()->update();
}

// The band spans the viewport's width, as the band of the paper spans the sheet, so that a
// short line still shows which band it is in.
bool PreviewView::inBand(std::size_t index) const
{
    if (!m_bands.on() || !m_document || m_bands.lines < 1)
        return false;
    std::uint64_t start = 0;
    if (m_bandStart) {
        const std::optional<std::uint64_t> found = m_bandStart(index);
        if (found && *found <= index)
            start = *found;
        else
            m_bandStartsMissing = true;
    }
    const auto lines = static_cast<std::uint64_t>(m_bands.lines);
    return ((index - start) / lines) % 2 == 0;
}

void PreviewView::bandStartsFound()
{
    if (m_bandStartsMissing && m_bands.on())
        viewport()->update();
}

void PreviewView::paintBand(QPainter &painter, std::size_t index, int row)
{
    if (!inBand(index))
        return;
    const print::Rgb tint = print::bandColour(m_bands.tint);
    painter.fillRect(QRect(0, row * m_rowHeight, viewport()->width(), m_rowHeight),
        QColor(tint.red, tint.green, tint.blue));
}

void PreviewView::paintLine(
    QPainter &painter, std::size_t index, int row, Position from, Position to)
{
    const qint64 leftColumn = static_cast<qint64>(static_cast<qreal>(m_xOffset) / m_charWidth);
    ShownLine &shown = layoutFor(index, leftColumn);
    const qreal left = static_cast<qreal>(kMargin - m_xOffset);
    const qreal top = row * m_rowHeight;
    const qint64 end = shown.start + shown.length;
    qint64 selectedFrom = 0;
    qint64 selectedTo = 0;
    if (from != to && index >= from.line && index <= to.line) {
        selectedFrom = std::clamp(index == from.line ? from.column : 0, shown.start, end);
        selectedTo = std::clamp(index == to.line ? to.column : end, shown.start, end);
        if (index < to.line && shown.reachesEnd) // the line end is selected too
            painter.fillRect(QRectF(left + rightOf(shown), top, m_charWidth / 2, m_rowHeight),
                palette().highlight());
    }
    if (shown.layout) {
        QList<QTextLayout::FormatRange> selections;
        if (selectedTo > selectedFrom) {
            QTextLayout::FormatRange range;
            range.start = static_cast<int>(selectedFrom);
            range.length = static_cast<int>(selectedTo - selectedFrom);
            range.format.setBackground(palette().highlight());
            range.format.setForeground(palette().highlightedText());
            selections.append(range);
        }
        painter.setPen(textColour(shown.dimmed));
        shown.layout->draw(&painter, QPointF(left, top), selections);
        painter.setPen(palette().text().color());
        m_widest = std::max(m_widest, rightOf(shown));
    } else {
        paintPiece(painter, shown, top, selectedFrom, selectedTo);
    }
    if (hasFocus() && index == m_cursor.line)
        painter.fillRect(
            QRectF(left + xOf(shown, m_cursor.column), top, 1, m_rowHeight), palette().text());
}

void PreviewView::paintEvent(QPaintEvent *event)
{
    QPainter painter(viewport());
    painter.fillRect(event->rect(), palette().base());
    if (m_changed)
        return; // blank until the change of the file is taken in
    painter.setPen(palette().text().color());
    const std::size_t count = lineCount();
    const int rows = viewport()->height() / m_rowHeight + 1;
    const Position from = std::min(m_anchor, m_cursor);
    const Position to = std::max(m_anchor, m_cursor);
    const qreal widest = m_widest;
    m_bandStartsMissing = false;
    guarded([&] {
        // The lines on screen may all be laid out already: look at the file first.
        if (m_document)
            m_document->checkUnchanged();
        for (int row = 0; row < rows; ++row) {
            const std::size_t index = m_firstLine + static_cast<std::size_t>(row);
            if (index >= count)
                break;
            paintBand(painter, index, row);
            paintLine(painter, index, row, from, to);
        }
    });
    // Keep the layouts of the lines on screen only.
    const std::size_t last = m_firstLine + static_cast<std::size_t>(rows);
    std::erase_if(m_shown,
        [&](const auto &entry) { return entry.first < m_firstLine || entry.first >= last; });
    if (m_widest > widest) {
        // A line wider than the estimate: widen the scroll range, though not from inside paint.
        QMetaObject::invokeMethod(this, &PreviewView::updateScrollBars, Qt::QueuedConnection);
    }
}

} // namespace tarnelle::ui
