// The preview's keys: moving the cursor, selecting with Shift, copy and select all.
#include "ui/view/PreviewView.h"

#include <QKeyEvent>

#include <algorithm>

namespace tarnelle::ui {

// A key press becomes a copy, a select-all, a cursor move, or a press left to the base class.
// keyPressEvent asks keyTarget for the new position and hands it to moveCursorTo, which leaves the
// anchor in place while Shift is held. The lookup and the move run inside guarded, because reading
// the file can throw. m_goalColumn ties successive keys together: sideways moves, Home and End set
// it, vertical moves only read it.
bool PreviewView::event(QEvent *event)
{
    // Our copy and select-all keys win over any shortcut of the window while we have focus.
    if (event->type() == QEvent::ShortcutOverride) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->matches(QKeySequence::Copy) || key->matches(QKeySequence::SelectAll)) {
            // Accepting the override makes Qt send the combination on as an ordinary key press,
            // which keyPressEvent then handles.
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
    bool handled = true;
    // If reading the file fails, handled stays true, so a cursor key cut short by the error does
    // not also scroll the base class.
    guarded([&] {
        const std::optional<Position> target = keyTarget(*event);
        if (!target) {
            handled = false;
            return;
        }
        moveCursorTo(*target, event->modifiers() & Qt::ShiftModifier);
    });
    if (!handled)
        QAbstractScrollArea::keyPressEvent(event);
}

std::optional<PreviewView::Position> PreviewView::keyTarget(const QKeyEvent &event)
{
    const bool wholeDocument = event.modifiers() & Qt::ControlModifier;
    Position p;
    switch (event.key()) {
    case Qt::Key_Left:
        p = previousCharacter(m_cursor);
        break;
    case Qt::Key_Right:
        p = nextCharacter(m_cursor);
        break;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        return lineUpOrDown(m_cursor, event.key()); // keeps the goal column
    case Qt::Key_Home:
    case Qt::Key_End:
        p = lineStartOrEnd(m_cursor, event.key(), wholeDocument);
        break;
    default:
        return std::nullopt;
    }
    // The vertical keys have returned above, so the goal survives them: from column 40, Down onto
    // a line of 10 lands on 10, and Down again onto a line of 60 is back at 40.
    m_goalColumn = p.column;
    return p;
}

// One character back: a surrogate pair is one character; from a line's start, the end of the
// line before.
PreviewView::Position PreviewView::previousCharacter(Position p) const
{
    if (p.column > 0) {
        // From column 1 this asks for column -1, so the arithmetic below goes by piece.start
        // instead of the start asked for.
        const Piece piece = readPiece(p.line, p.column - 2, 2);
        const QString &text = piece.text;
        p.column = std::min(p.column, piece.start + text.size());
        const qint64 at = p.column - piece.start;
        const bool pair
            = at >= 2 && text[at - 1].isLowSurrogate() && text[at - 2].isHighSurrogate();
        p.column -= pair ? 2 : 1;
    } else if (p.line > 0) {
        --p.line;
        p.column = lineLength(p.line);
    }
    return p;
}

PreviewView::Position PreviewView::nextCharacter(Position p) const
{
    const Piece piece = readPiece(p.line, p.column, 2);
    const QString &text = piece.text;
    // No text at the cursor means the line's end: go on to the next line, or stay put on the last
    // one.
    if (!text.isEmpty()) {
        const bool pair = text.size() == 2 && text[0].isHighSurrogate() && text[1].isLowSurrogate();
        p.column += pair ? 2 : 1;
    } else if (p.line + 1 < lineCount()) {
        ++p.line;
        p.column = 0;
    }
    return p;
}

// Up, Down, Page Up and Page Down keep the column the cursor had before the first of them.
PreviewView::Position PreviewView::lineUpOrDown(Position p, int key)
{
    const std::size_t count = lineCount();
    const std::size_t last = count > 0 ? count - 1 : 0;
    const auto rows = static_cast<std::size_t>(fullRows());
    switch (key) {
    case Qt::Key_Up:
        p.line = p.line > 0 ? p.line - 1 : 0;
        break;
    case Qt::Key_Down:
        p.line = std::min(p.line + 1, last);
        break;
    case Qt::Key_PageUp:
        setFirstLine(m_firstLine > rows ? m_firstLine - rows : 0);
        p.line = p.line > rows ? p.line - rows : 0;
        break;
    default:
        setFirstLine(m_firstLine + rows);
        p.line = std::min(p.line + rows, last);
        break;
    }
    p.column = std::min(m_goalColumn, lineLength(p.line));
    return p;
}

PreviewView::Position PreviewView::lineStartOrEnd(Position p, int key, bool wholeDocument) const
{
    if (key == Qt::Key_Home)
        return wholeDocument ? Position {} : Position { p.line, 0 };
    if (wholeDocument) {
        const std::size_t count = lineCount();
        p.line = count > 0 ? count - 1 : 0;
    }
    p.column = lineLength(p.line);
    return p;
}

} // namespace tarnelle::ui
