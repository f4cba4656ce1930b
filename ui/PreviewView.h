#pragma once

#include <QAbstractScrollArea>
#include <QPoint>
#include <QString>
#include <QTimer>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <utility>

class QTextLayout;

namespace tarnelle::document {
class Document;
}

namespace tarnelle::ui {

// The preview: a read-only viewer of the open document that lays out and paints only the lines
// on screen, so a file of millions of lines shows and scrolls as fast as a short one. No wrap;
// scroll bars only while needed; text in the widget's font. Before a document is set it shows
// one line, "<Select file to print>".
//
// The user selects with the mouse (drag, double-click a word, shift-click) or the keyboard
// (arrows, Page Up/Down, Home/End, with Ctrl for the whole document, with Shift to extend), and
// copies with the copy key. A copy reads the selected lines from the file, showing its progress
// when it takes a while; one spanning more than kCopyLimitBytes of the file is refused with a
// message, so a copy never holds the window for more than a few seconds nor fills the memory.
//
// When the file turns out to have been changed on disk, the user is told once, the document is
// opened again from the same path and documentReloaded() is emitted.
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
    // A line as shown, decoded from the document's encoding. Throws FileChangedError when the
    // file changed on disk; the reload is then already on its way.
    QString lineText(std::size_t index) const;

    // Copies larger than this many bytes of the file are refused with a message.
    void setCopyLimit(std::uint64_t bytes) { m_copyLimit = bytes; }

    bool hasSelection() const;
    QString selectedText() const;
    void copy();
    void selectAll();

    // Selects from one place to another (line index, column in the line's decoded text) and
    // scrolls the second into view. The selection's ends, in document order, are read back as
    // selectionStart() and selectionEnd(); with nothing selected both are the cursor.
    void selectRange(std::size_t fromLine, qint64 fromColumn, std::size_t toLine, qint64 toColumn);
    std::pair<std::size_t, qint64> selectionStart() const;
    std::pair<std::size_t, qint64> selectionEnd() const;

    void scrollToLine(std::size_t line);
    std::size_t firstVisibleLine() const { return m_firstLine; }
    // The last line shown whole (the first one when the view is shorter than a line).
    std::size_t lastVisibleLine() const;

signals:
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
    // A place between two characters: the line, and the index in its text.
    struct Position
    {
        std::size_t line = 0;
        int column = 0;
        auto operator<=>(const Position &) const = default;
    };

    struct ShownLine
    {
        std::unique_ptr<QTextLayout> layout;
    };

    QString readLine(std::size_t index) const;
    QTextLayout &layoutFor(std::size_t index);
    int lineLength(std::size_t index) const;

    void fontChanged();
    void measureWidest();
    void updateScrollBars();
    int fullRows() const;
    std::size_t maxFirstLine() const;
    bool barScaled() const;
    int barValueFor(std::size_t line) const;
    std::size_t lineForBarValue(int value) const;
    void setFirstLine(std::size_t line);

    Position positionAt(QPoint point);
    void moveCursorTo(Position position, bool extend);
    void ensureVisible(Position position);
    void autoScroll();
    Position wordStart(Position position) const;
    Position wordEnd(Position position) const;

    QString collectSelection(const std::function<void(qint64, qint64)> &progress) const;

    template <typename Work> void guarded(Work work);
    void fileChanged(const QString &message, bool tellUser);
    void reloadChangedDocument();

    std::shared_ptr<document::Document> m_document;
    std::size_t m_firstLine = 0;
    int m_xOffset = 0;
    int m_rowHeight = 1;
    qreal m_charWidth = 1;
    qreal m_widest = 0;
    bool m_syncingBar = false;

    std::map<std::size_t, ShownLine> m_shown; // layouts of the lines on screen

    Position m_anchor;
    Position m_cursor;
    int m_goalColumn = 0; // kept by up and down moves
    bool m_dragging = false;
    QPoint m_dragPoint;
    QTimer m_autoScroll;
    std::uint64_t m_copyLimit = kCopyLimitBytes;

    bool m_changed = false; // the file changed; a reload is scheduled
    bool m_tellUser = false; // the reload shows the message
    QString m_changeMessage;
};

} // namespace tarnelle::ui
