#pragma once

#include "print/Bands.h"
#include "print/Overprint.h"

#include <QAbstractScrollArea>
#include <QFileSystemWatcher>
#include <QPoint>
#include <QString>
#include <QTimer>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QColor;
class QPainter;
class QTextLayout;

namespace tarnelle::document {
class Document;
}

namespace tarnelle::ui {

// The preview: a read-only viewer of the open document that lays out and paints only what is on
// screen, so a file of millions of lines, or a line of a gigabyte, shows and scrolls as fast as
// a short one. No wrap; scroll bars only while needed; text in the widget's font. Before a
// document is set it shows one line, "<Select file to print>".
//
// Positions are a line index and a column: an index into the line's decoded text (UTF-16 code
// units). A line is shown whole however long it is; a very long one is laid out a piece at a
// time around what is on screen, its columns placed at the font's character width.
//
// The user selects with the mouse (drag, double-click a word, shift-click) or the keyboard
// (arrows, Page Up/Down, Home/End, with Ctrl for the whole document, with Shift to extend), and
// copies with the copy key. A copy reads the selected lines from the file, showing its progress
// when it takes a while; one spanning more than kCopyLimitBytes of the file is refused with a
// message, so a copy never holds the window for more than a few seconds nor fills the memory.
//
// In a mode that prints on forms (ASA or machine carriage control) a record that prints over the
// line before it stays a row of its own, shown as in the file but dimmed, while the row it prints
// over shows what the paper shows: the characters of both merged column by column, an
// underscore under a character drawn as an underline. Positions, selection and copy on such a
// row go by its merged text; a search looks at the file's own.
//
// The view follows its file on disk: a file that only grew (a report still being written, a log)
// shows its new lines and documentGrown() is emitted; any other change (rewritten, truncated,
// replaced) opens the file again, once, and documentReloaded() is emitted.
class PreviewView : public QAbstractScrollArea
{
    Q_OBJECT

public:
    static constexpr std::uint64_t kCopyLimitBytes = std::uint64_t(64) << 20;

    explicit PreviewView(QWidget *parent = nullptr);
    ~PreviewView() override;

    // nullptr shows the placeholder line again.
    void setDocument(std::shared_ptr<document::Document> document);
    std::shared_ptr<document::Document> document() const { return m_document; }

    // The lines shown: the document's, or the one placeholder line.
    std::size_t lineCount() const;
    // A line as shown, whole, decoded from the document's encoding (on forms, a row that others
    // print over shows their merged characters). Throws DocumentError when the file can no
    // longer be read as it was.
    QString lineText(std::size_t index) const;
    // Its length in columns.
    qint64 lineLength(std::size_t index) const;

    // How column 1 of the document's records is read. Only the modes that print on forms change
    // what the rows show.
    void setControlMode(print::ControlMode mode);
    print::ControlMode controlMode() const { return m_controlMode; }

    // The rows drawn as banded paper: from the document's first line, `lines` rows in the tint,
    // as many white, and so on, so that a line keeps its band however the view scrolls. A tint
    // of None draws none.
    void setBands(const print::Bands &bands);
    const print::Bands &bands() const { return m_bands; }
    // Where the bands start again above a line, as they start again at the top of each sheet:
    // the first line of the line's report page, or nothing while that is not known yet (the
    // bands then run from the document's first line).
    using BandStart = std::function<std::optional<std::uint64_t>(std::size_t index)>;
    void setBandStart(BandStart start) { m_bandStart = std::move(start); }
    // Whether line `index` is drawn in the tint.
    bool inBand(std::size_t index) const;
    // More of where the bands start is known: rows drawn without it are drawn again.
    void bandStartsFound();

    // A row as it is painted: the line's text, merged with those printed over it; the columns
    // drawn underlined (none when empty); and whether the row is drawn dimmed, as a record that
    // prints over another. Throws DocumentError as lineText() does.
    struct Row
    {
        QString text;
        std::vector<bool> underlined;
        bool dimmed = false;
    };
    Row row(std::size_t index) const;

    // Copies larger than this many bytes of the file are refused with a message.
    void setCopyLimit(std::uint64_t bytes) { m_copyLimit = bytes; }

    bool hasSelection() const;
    QString selectedText() const;
    void copy();
    void selectAll();
    // Where a selection that goes off screen comes into view: at the nearest edge, as the keys
    // bring the cursor, or in the middle, as a search or a jump brings its target, with what
    // surrounds it.
    enum class Placement { Nearest, Centre };
    // Selects from one position to another (in either order) and scrolls the second, where the
    // cursor goes, into view. Positions past the end of a line or of the document are moved
    // back to it.
    void selectRange(std::size_t fromLine, qint64 fromColumn, std::size_t toLine, qint64 toColumn,
        Placement placement = Placement::Nearest);
    // The selection's ends in document order (line index, column in the line's decoded text);
    // with nothing selected both are the cursor.
    std::pair<std::size_t, qint64> selectionStart() const;
    std::pair<std::size_t, qint64> selectionEnd() const;
    // The line the cursor is on (the end of a selection where it was extended to).
    std::size_t cursorLine() const { return m_cursor.line; }

    void scrollToLine(std::size_t line);
    std::size_t firstVisibleLine() const { return m_firstLine; }
    // The last line shown whole (the first one when the view is shorter than a line).
    std::size_t lastVisibleLine() const;
    // The horizontal scroll position in pixels.
    qint64 horizontalOffset() const { return m_xOffset; }

    // Takes in a change of the file on disk now, rather than when it is next noticed: a file
    // that grew shows its new lines; any other change opens the file again. False when it
    // changed and could not be opened again (the error has been shown then).
    bool followFile();

signals:
    // The top line, the cursor's line or whether there is a selection changed.
    void placeChanged();
    void documentGrown();
    void documentReloaded();

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void changeEvent(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    // A place between two characters: the line, and the column in its text.
    struct Position
    {
        std::size_t line = 0;
        qint64 column = 0;
        // NOLINTNEXTLINE(modernize-use-nullptr): clang-tidy 14 misreads the defaulted comparison.
        auto operator<=>(const Position &) const = default;
    };

    // Columns [start, start + text.size()) of a line.
    struct Piece
    {
        qint64 start = 0;
        QString text;
    };

    // A line on screen: laid out whole, or for a very long one the piece around what is shown,
    // its characters on a grid of the font's character width.
    struct ShownLine
    {
        qint64 start = 0;
        qint64 length = 0;
        bool whole = true; // the piece is the whole line
        bool reachesEnd = true; // the piece goes to the line's end
        bool dimmed = false; // a record printed over another
        QString text; // a piece's text as drawn
        std::unique_ptr<QTextLayout> layout; // a whole line's layout
    };

    // Where each stretch of a very long UTF-8 line starts: column and byte offset.
    struct Checkpoint
    {
        qint64 column;
        std::uint64_t byte;
    };

    // Reading lines (PreviewView.cpp).
    bool isLongLine(std::size_t index) const;
    Piece readPiece(std::size_t index, qint64 from, qint64 count) const;
    QString readWholeLine(std::size_t index) const;
    QString readFileLine(std::size_t index) const;
    print::RowKind rowKind(std::size_t index) const;
    const std::vector<Checkpoint> &checkpointsFor(std::size_t index) const;

    // Following the file (PreviewView.cpp).
    void watchFile();
    void scheduleFollow();
    void takeInGrowth();
    bool reloadChangedDocument();
    void guarded(const std::function<void()> &work);

    // Geometry and scrolling (PreviewView.cpp).
    void fontChanged();
    void measureWidest();
    void updateScrollBars();
    int fullRows() const;
    qint64 visibleColumns() const;
    std::size_t maxFirstLine() const;
    bool barScaled() const;
    int barValueFor(std::size_t line) const;
    std::size_t lineForBarValue(int value) const;
    void setFirstLine(std::size_t line);
    // Emits placeChanged() when the place differs from the one last told.
    void noteMove();
    void setXOffset(qint64 offset);

    // Layout and painting (PreviewPaint.cpp).
    ShownLine &layoutFor(std::size_t index, qint64 column);
    qreal xOf(const ShownLine &shown, qint64 column) const;
    qint64 columnAt(const ShownLine &shown, qreal x) const;
    qreal rightOf(const ShownLine &shown) const;
    QColor textColour(bool dimmed) const;
    void paintBand(QPainter &painter, std::size_t index, int row);
    void paintLine(QPainter &painter, std::size_t index, int row, Position from, Position to);
    void paintPiece(QPainter &painter, const ShownLine &shown, qreal top, qint64 selectedFrom,
        qint64 selectedTo);

    // Positions, the mouse, selection and copy (PreviewSelection.cpp).
    Position positionAt(QPoint point);
    Position clamped(Position position) const;
    void moveCursorTo(Position position, bool extend);
    void ensureVisible(Position position);
    void autoScroll();
    Position wordStart(Position position) const;
    Position wordEnd(Position position) const;
    QString collectSelection(const std::function<void(qint64, qint64)> &progress) const;

    // Keys (PreviewKeys.cpp): each gives where the cursor goes, or nothing for another key.
    std::optional<Position> keyTarget(const QKeyEvent &event);
    Position previousCharacter(Position p) const;
    Position nextCharacter(Position p) const;
    Position lineUpOrDown(Position p, int key);
    Position lineStartOrEnd(Position p, int key, bool wholeDocument) const;

    std::shared_ptr<document::Document> m_document;
    print::ControlMode m_controlMode = print::ControlMode::None;
    print::Bands m_bands;
    BandStart m_bandStart;
    mutable bool m_bandStartsMissing = false; // rows on screen were banded from the first line
    std::size_t m_firstLine = 0;
    qint64 m_xOffset = 0;
    qint64 m_xScale = 1; // pixels per step of the horizontal bar
    int m_rowHeight = 1;
    qreal m_charWidth = 1;
    qreal m_widest = 0;
    bool m_syncingBar = false;

    std::map<std::size_t, ShownLine> m_shown; // layouts of the lines on screen
    mutable std::map<std::size_t, std::vector<Checkpoint>> m_checkpoints;

    Position m_anchor;
    Position m_cursor;
    qint64 m_goalColumn = 0; // kept by up and down moves
    bool m_dragging = false;
    QPoint m_dragPoint;
    QTimer m_autoScroll;
    std::uint64_t m_copyLimit = kCopyLimitBytes;

    struct Place
    {
        std::size_t firstLine = 0;
        std::size_t cursorLine = 0;
        bool selection = false;
        bool operator==(const Place &) const = default;
    };
    Place m_notedPlace;

    QFileSystemWatcher m_watcher;
    QTimer m_follow; // gathers a writer's many changes into one look at the file
    bool m_changed = false; // the file changed under the view; paints stay blank until followed
};

} // namespace tarnelle::ui
