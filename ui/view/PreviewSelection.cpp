// The preview's selection: positions under the mouse, selecting, and copying.
#include "ui/view/PreviewView.h"

#include "document/Document.h"
#include "ui/common/Application.h"
#include "ui/common/ProgressPump.h"
#include "ui/view/PreviewViewPrivate.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLocale>
#include <QMouseEvent>

#include <algorithm>

namespace tarnelle::ui {

using namespace preview;

// Turns mouse positions and requested ranges into a selection, and the selection into text. The
// selection lies between m_anchor, which stays, and m_cursor, which moves; they may stand in
// either order, so code that reads the range sorts them first, and equal positions mean nothing is
// selected. Most moves pass through moveCursorTo, which also scrolls the cursor into view. A drag
// that leaves the viewport goes on through autoScroll, which reuses the last pointer position.
// Mouse handlers wrap their reading of the file in guarded, which ends the drag when the file
// turns out to have changed.
PreviewView::Position PreviewView::positionAt(QPoint point)
{
    const std::size_t count = lineCount();
    if (count == 0)
        return {};
    // Rounds away from zero above the top edge: with rows of 20 pixels, y = -1 and y = -20 give
    // row -1, and y = -21 gives -2. Plain division would put y = -1 in row 0.
    const int row = point.y() >= 0 ? point.y() / m_rowHeight : -1 - (-point.y() - 1) / m_rowHeight;
    std::size_t index;
    if (row < 0)
        index = m_firstLine > static_cast<std::size_t>(-row) ? m_firstLine + row : 0;
    else
        index = std::min(m_firstLine + static_cast<std::size_t>(row), count - 1);
    const qreal x = std::max<qreal>(0, static_cast<qreal>(point.x() + m_xOffset - kMargin));
    // The character width gives only an estimate of the column, enough to pick the piece to lay
    // out; columnAt then finds the exact one.
    const ShownLine &shown = layoutFor(index, static_cast<qint64>(x / m_charWidth));
    return { index, columnAt(shown, x) };
}

PreviewView::Position PreviewView::clamped(Position position) const
{
    const std::size_t count = lineCount();
    if (count == 0)
        return {};
    // The line is limited first, because the column's limit is the length of that line.
    position.line = std::min(position.line, count - 1);
    position.column = std::clamp<qint64>(position.column, 0, lineLength(position.line));
    return position;
}

void PreviewView::ensureVisible(Position position)
{
    if (position.line < m_firstLine)
        setFirstLine(position.line);
    else if (position.line >= m_firstLine + static_cast<std::size_t>(fullRows()))
        setFirstLine(position.line - static_cast<std::size_t>(fullRows()) + 1);

    const ShownLine &shown = layoutFor(position.line, position.column);
    // A piece that stops short of the line's end says nothing of its width, and the 0 leaves
    // m_widest alone.
    const qreal right = shown.reachesEnd ? rightOf(shown) : 0;
    if (right > m_widest) {
        m_widest = right;
        updateScrollBars();
    }
    // x includes the left margin, and a margin is kept on the right too. With a margin of 4, a
    // width of 400 and no offset, content x 500 gives x = 504 and an offset of 504 + 4 - 400 =
    // 108.
    const auto x = static_cast<qint64>(xOf(shown, position.column)) + kMargin;
    const int width = viewport()->width();
    if (x - kMargin < m_xOffset)
        setXOffset(x - kMargin);
    else if (x + kMargin > m_xOffset + width)
        setXOffset(x + kMargin - width);
}

// Leaves m_goalColumn to the callers, since vertical keys must keep it. Laying out the line may
// read the file and throw, so call this inside guarded.
void PreviewView::moveCursorTo(Position position, bool extend)
{
    m_cursor = position;
    if (!extend)
        m_anchor = position;
    ensureVisible(position);
    viewport()->update();
    noteMove();
}

bool PreviewView::hasSelection() const
{
    return m_anchor != m_cursor;
}

void PreviewView::selectAll()
{
    guarded([this] {
        const std::size_t count = lineCount();
        const std::size_t last = count > 0 ? count - 1 : 0;
        // Set directly instead of through moveCursorTo, so the view does not jump to the last
        // line.
        m_anchor = {};
        m_cursor = { last, lineLength(last) };
        viewport()->update();
        noteMove();
    });
}

void PreviewView::selectRange(std::size_t fromLine, qint64 fromColumn, std::size_t toLine,
    qint64 toColumn, Placement placement)
{
    guarded([&] {
        m_anchor = clamped({ fromLine, fromColumn });
        const Position cursor = clamped({ toLine, toColumn });
        m_goalColumn = cursor.column;
        const auto rows = static_cast<std::size_t>(fullRows());
        const bool offScreen = cursor.line < m_firstLine || cursor.line >= m_firstLine + rows;
        if (placement == Placement::Centre && offScreen)
            setFirstLine(cursor.line > rows / 2 ? cursor.line - rows / 2 : 0);
        moveCursorTo(cursor, true);
    });
}

// A word is a run of letters, digits and underscores; on anything else the double-click takes
// the one character under the pointer.
PreviewView::Position PreviewView::wordStart(Position position) const
{
    // Reads only kWordReach columns to each side, so on a very long run the word ends where the
    // piece does.
    const Piece piece = readPiece(position.line, position.column - kWordReach, 2 * kWordReach);
    const QString &text = piece.text;
    auto at
        = static_cast<qsizetype>(std::clamp<qint64>(position.column - piece.start, 0, text.size()));
    // The character to the left counts too: in "foo bar", column 3 is the space, yet "foo" is
    // taken.
    const bool inWord = (at < text.size() && isWordCharacter(text[at]))
        || (at > 0 && isWordCharacter(text[at - 1]));
    if (inWord) {
        while (at > 0 && isWordCharacter(text[at - 1]))
            --at;
    }
    return { position.line, piece.start + at };
}

PreviewView::Position PreviewView::wordEnd(Position position) const
{
    const Piece piece = readPiece(position.line, position.column - kWordReach, 2 * kWordReach);
    const QString &text = piece.text;
    auto at
        = static_cast<qsizetype>(std::clamp<qint64>(position.column - piece.start, 0, text.size()));
    const bool inWord = (at < text.size() && isWordCharacter(text[at]))
        || (at > 0 && isWordCharacter(text[at - 1]));
    if (inWord) {
        while (at < text.size() && isWordCharacter(text[at]))
            ++at;
    } else if (at < text.size()) {
        // In "a + b", column 2 gives 2 to 3, the plus sign. At the line's end there is nothing to
        // take, and the selection is empty.
        ++at;
    }
    return { position.line, piece.start + at };
}

QString PreviewView::collectSelection(const std::function<void(qint64, qint64)> &progress) const
{
    const auto [from, to] = std::minmax(m_anchor, m_cursor);
    if (from == to)
        return {};
    QString text;
    if (m_document) {
        const std::uint64_t bytes = m_document->bytesOfLines(from.line, to.line);
        // The byte count is only a size hint; capping it keeps a huge selection from reserving
        // more than m_copyLimit up front.
        text.reserve(static_cast<qsizetype>(std::min(bytes, m_copyLimit)));
    }
    const auto total = static_cast<qint64>(to.line - from.line) + 1;
    for (std::size_t index = from.line; index <= to.line; ++index) {
        const qint64 length = lineLength(index);
        const qint64 start = index == from.line ? std::min(from.column, length) : 0;
        const qint64 end = index == to.line ? std::min(to.column, length) : length;
        for (qint64 at = start; at < end;) {
            const Piece piece = readPiece(index, at, std::min(kCopyPiece, end - at));
            // Without text, at would not advance and the loop would never end.
            if (piece.text.isEmpty())
                break;
            // A piece may begin before the column asked for; the overlap is dropped. With at = 5
            // and a piece of 10 characters from 4, one is skipped and reading goes on at 14.
            text += QStringView(piece.text).mid(at - piece.start);
            at = piece.start + piece.text.size();
        }
        if (index < to.line)
            text += QLatin1Char('\n');
        const auto done = static_cast<qint64>(index - from.line) + 1;
        if (progress && done % kCopyProgressEvery == 0)
            progress(done, total);
    }
    return text;
}

QString PreviewView::selectedText() const
{
    return collectSelection({});
}

void PreviewView::copy()
{
    if (!hasSelection() || m_changed)
        return;
    const auto [from, to] = std::minmax(m_anchor, m_cursor);
    if (m_document) {
        // The size is that of all the lines touched, whatever the columns, and is checked before
        // any text is collected.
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
        // The pump's callback refers to the window, so the window is declared first and outlives
        // it.
        ProgressPump pump([&window](qint64 done, qint64 total) { window.show(done, total); });
        const QString text
            = collectSelection([&pump](qint64 done, qint64 total) { pump.step(done, total); });
        // Reached only once the whole text is collected; a read error before this leaves the
        // clipboard as it was.
        QGuiApplication::clipboard()->setText(text);
    });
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
        // Set last, so a press whose position could not be read starts no drag.
        m_dragging = true;
        m_dragPoint = event->position().toPoint();
    });
}

void PreviewView::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragging)
        return;
    // Kept for autoScroll, which has no mouse event of its own.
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

void PreviewView::autoScroll()
{
    // mouseMoveEvent can start m_autoScroll again just after guarded has ended the drag; this
    // stops it.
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
        // With no drag running, moving the mouse before the release leaves the word selected.
        m_dragging = false;
        viewport()->update();
        noteMove();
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

} // namespace tarnelle::ui
