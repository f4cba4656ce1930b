/*
 * Drives a preview widget through real mouse and key events, and checks what it shows, selects,
 * scrolls to and copies. Tests write bytes to files in a temporary directory, open them as
 * documents and compare line text, clipboard text, scroll positions or grabbed pictures with the
 * expected ones. Picture tests mostly open a second, plain text file that should look the same and
 * compare pixel by pixel. Mouse positions are worked out from the font, so the helpers must agree
 * with the view on left margin and row height. Grabs also force a paint, which several tests need
 * before the view looks at its file again.
 */
#include "ui/view/PreviewView.h"
#include "document/Document.h"
#include "print/PrintJob.h"
#include "ui/common/Application.h"

#include <QClipboard>
#include <QFile>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <set>
#include <vector>

#include <cmath>
#include <memory>

using tarnelle::document::Document;
using tarnelle::document::Encoding;
using tarnelle::ui::Application;
using tarnelle::ui::ErrorDisplay;
using tarnelle::ui::PreviewView;

namespace {

// Collects messages in order instead of showing them, so a test can both count them and prove that
// none came. It is installed by pointer and has to outlive the work that may report to it.
class RecordingDisplay : public ErrorDisplay
{
public:
    void showError(const QString &message) override { messages.append(message); }
    QStringList messages;
};

// GoogleTest builds a new fixture for each test, so the directory, the view and its scroll
// position start fresh and tests can reuse file names such as report.txt.
class PreviewViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here makes GoogleTest skip the test body, so no test runs without a
        // directory to write to.
        ASSERT_TRUE(m_dir.isValid());
        m_view = std::make_unique<PreviewView>();
        // A fixed-pitch font gives columns of equal width. The tests that divide a width by one
        // character's advance, or map a pixel back to a column, depend on it.
        m_view->setFont(QFont(QStringLiteral("DejaVu Sans Mono"), 10));
        // Small on purpose: files of 100 lines and more have to overflow the height, and a line of
        // a few dozen characters has to come close to the width.
        m_view->resize(400, 200);
        // A scroll bar reports itself visible only when its parents are shown too, so without this
        // the scroll bar checks could not succeed.
        m_view->show();
    }

    void TearDown() override
    {
        m_view.reset();
        // The display setting is shared by the whole program, while the recording displays are
        // locals of a test body. Clearing it keeps the next test from reporting to an object that
        // is gone.
        Application::setErrorDisplay(nullptr);
    }

    // Creates the file or overwrites it in place, since Truncate drops the old content. Tests use
    // the second case to change a file the view has open. The bytes are flushed when the local
    // QFile closes on return. A failure to open is an EXPECT because ASSERT cannot be used in a
    // function that returns a value.
    QString write(const QString &name, const QByteArray &bytes)
    {
        QString path = m_dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        return path;
    }

    // Opens with no format choice, so encoding and line structure are left to the document code.
    // Tests that need a certain encoding or record length call Document::open with a choice
    // themselves.
    void open(const QString &path)
    {
        m_view->setDocument(Document::open(path.toStdString()));
        QCoreApplication::processEvents(); // scroll bars are laid out from a posted event
    }

    // Rounded up to whole pixels, as the rows must be spaced in the view: a line spacing of 15.6
    // gives rows of 16 pixels. Every vertical position in these tests is a multiple of this.
    int rowHeight() const
    {
        return static_cast<int>(std::ceil(QFontMetricsF(m_view->font()).lineSpacing()));
    }

    // The viewport point just right of the boundary before `column` on visible row `row`.
    QPoint pointAt(int row, const QString &line, int column) const
    {
        // The 3 is the left margin before column 0. The extra pixel puts the point inside the
        // character after the boundary, so it does not round to the one before: column 0 gives x =
        // 4. Vertically it is the middle of the row, so row 1 at a height of 16 gives y = 24.
        // Horizontal scrolling is not taken into account, so the view must be at its left end.
        const QFontMetricsF metrics(m_view->font());
        const int x
            = static_cast<int>(std::lround(3 + metrics.horizontalAdvance(line.left(column))));
        return QPoint(x + 1, row * rowHeight() + rowHeight() / 2);
    }

    QWidget *viewport() const { return m_view->viewport(); }

    static QString clipboardText() { return QGuiApplication::clipboard()->text(); }

    // Declared before the view, so it is destroyed after it, and the files are removed once
    // nothing shows them.
    QTemporaryDir m_dir;
    std::unique_ptr<PreviewView> m_view;
};

// With no document the view still counts one line, the placeholder text, so code that walks the
// lines must not take a count of 1 as proof that a file is open.
TEST_F(PreviewViewTest, PlaceholderBeforeADocumentAndHowItTakesFocus)
{
    EXPECT_EQ(m_view->lineCount(), 1u);
    EXPECT_EQ(m_view->lineText(0), QStringLiteral("<Select file to print>"));
    EXPECT_EQ(m_view->document(), nullptr);
    EXPECT_EQ(m_view->focusPolicy(), Qt::ClickFocus);
    EXPECT_EQ(viewport()->cursor().shape(), Qt::ArrowCursor);
    EXPECT_FALSE(m_view->horizontalScrollBar()->isVisible());
    EXPECT_FALSE(m_view->verticalScrollBar()->isVisible());
}

// Puts the preview between two line edits, so that Tab from the first has to pass over it to reach
// the second.
TEST_F(PreviewViewTest, TabSkipsThePreview)
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    // The layout hands its widgets to the window as children, so the window on the stack deletes
    // all three.
    auto *before = new QLineEdit;
    auto *preview = new PreviewView;
    auto *after = new QLineEdit;
    layout->addWidget(before);
    layout->addWidget(preview);
    layout->addWidget(after);
    window.show();
    window.activateWindow();
    // The application has a focus widget only while one of its windows is active. Without this
    // wait both focus checks could fail for reasons that have nothing to do with the view.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    before->setFocus();
    QTest::keyClick(before, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), after);
    // A click does focus it, so the keyboard can select.
    QTest::mouseClick(preview->viewport(), Qt::LeftButton);
    EXPECT_EQ(QApplication::focusWidget(), preview);
}

// Moves the view by scroll bar, keyboard and direct call, and after each move checks that first
// line, last line, line text and scroll bar value agree with each other.
TEST_F(PreviewViewTest, ScrollingShowsTheRightLines)
{
    QByteArray bytes;
    for (int i = 0; i < 1000; ++i)
        bytes += "line " + QByteArray::number(i) + "\r\n";
    open(write(QStringLiteral("lines.txt"), bytes));
    // The line end after the last line does not start another one, so 1000 written lines count as
    // 1000.
    ASSERT_EQ(m_view->lineCount(), 1000u);
    EXPECT_TRUE(m_view->verticalScrollBar()->isVisible());
    // Measured at the top of the file, this is the number of rows on screen, and the checks below
    // expect it to stay the same at every position.
    const std::size_t rows = m_view->lastVisibleLine() + 1;
    ASSERT_GT(rows, 3u);

    struct Step
    {
        const char *what;
        std::function<void()> act;
        std::size_t first;
    };
    const std::size_t end = 1000 - rows;
    const Step steps[] = {
        { "scrollToLine", [&] { m_view->scrollToLine(500); }, 500 },
        { "scroll bar", [&] { m_view->verticalScrollBar()->setValue(300); }, 300 },
        { "past the end", [&] { m_view->scrollToLine(5000); }, end },
        { "ctrl+home", [&] { QTest::keyClick(m_view.get(), Qt::Key_Home, Qt::ControlModifier); },
            0 },
        { "page down", [&] { QTest::keyClick(m_view.get(), Qt::Key_PageDown); }, rows },
        { "ctrl+end", [&] { QTest::keyClick(m_view.get(), Qt::Key_End, Qt::ControlModifier); },
            end },
        { "up from the end",
            [&] {
                for (std::size_t i = 0; i < rows; ++i)
                    QTest::keyClick(m_view.get(), Qt::Key_Up);
            },
            end - 1 },
    };
    for (const Step &step : steps) {
        step.act();
        const std::size_t first = m_view->firstVisibleLine();
        const std::size_t last = m_view->lastVisibleLine();
        EXPECT_EQ(first, step.first) << step.what;
        EXPECT_EQ(last, first + rows - 1) << step.what;
        EXPECT_EQ(m_view->lineText(first), QStringLiteral("line %1").arg(first)) << step.what;
        EXPECT_EQ(m_view->lineText(last), QStringLiteral("line %1").arg(last)) << step.what;
        EXPECT_EQ(m_view->verticalScrollBar()->value(), static_cast<int>(first)) << step.what;
        m_view->grab(); // paints the lines now on screen
    }
}

TEST_F(PreviewViewTest, HorizontalScrollBarOnlyForALineWiderThanTheView)
{
    const QFontMetricsF metrics(m_view->font());
    // The number of characters that just fit. The 10 pixels held back cover the left margin and
    // some slack: a viewport of 398 pixels and characters of 8 give 48.
    const int fits = static_cast<int>((viewport()->width() - 10) / metrics.horizontalAdvance('M'));
    struct Case
    {
        QByteArray bytes;
        bool bar;
    };
    // The third case makes the bar appear and the empty file after it checks that the bar goes
    // away again, so the order is part of the test.
    const Case cases[] = {
        { "short\r\nlines\r\n", false },
        { QByteArray(fits, 'x') + "\r\nshort\r\n", false },
        { "short\r\n" + QByteArray(fits + 20, 'x') + "\r\nshort\r\n", true },
        { "", false },
    };
    // A new name for each case, so that writing the next file does not change the one the view
    // still has open.
    int n = 0;
    for (const Case &c : cases) {
        open(write(QStringLiteral("wide%1.txt").arg(n++), c.bytes));
        EXPECT_EQ(m_view->horizontalScrollBar()->isVisible(), c.bar) << c.bytes.size();
    }
    // Back to the placeholder, which is narrow.
    m_view->setDocument(nullptr);
    EXPECT_FALSE(m_view->horizontalScrollBar()->isVisible());
}

// Runs the same steps over the same text in two encodings, so columns must mean characters and not
// bytes: an accented letter takes one byte in the first file and two in the second.
TEST_F(PreviewViewTest, SelectsAndCopiesInEitherEncoding)
{
    const QString lines[] = { QStringLiteral("caf\u00E9 cr\u00E8me"),
        QStringLiteral("na\u00EFve \u20ACuro"), QStringLiteral("third line") };
    struct Fixture
    {
        QByteArray bytes;
        Encoding encoding;
    };
    // The files also differ at the end: the first closes its last line with a line end and the
    // second does not. Both must come to three lines.
    const Fixture fixtures[] = {
        { "caf\xE9 cr\xE8me\r\nna\xEFve \x80uro\r\nthird line\r\n", Encoding::Windows1252 },
        { "caf\xC3\xA9 cr\xC3\xA8me\r\nna\xC3\xAFve \xE2\x82\xACuro\r\nthird line",
            Encoding::Utf8 },
    };
    int n = 0;
    for (const Fixture &fixture : fixtures) {
        SCOPED_TRACE(n);
        open(write(QStringLiteral("sel%1.txt").arg(n++), fixture.bytes));
        ASSERT_EQ(m_view->document()->encoding(), fixture.encoding);
        ASSERT_EQ(m_view->lineCount(), 3u);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(m_view->lineText(i), lines[i]);

        // Drag from inside the first line to inside the second.
        QTest::mousePress(viewport(), Qt::LeftButton, {}, pointAt(0, lines[0], 3));
        QTest::mouseMove(viewport(), pointAt(1, lines[1], 6));
        QTest::mouseRelease(viewport(), Qt::LeftButton, {}, pointAt(1, lines[1], 6));
        // Column 3 leaves "caf" out and column 6 takes in the blank after the second word. Lines
        // are joined by a single line feed, although the file ends them with carriage return and
        // line feed.
        EXPECT_EQ(m_view->selectedText(), QStringLiteral("\u00E9 cr\u00E8me\nna\u00EFve "));
        QGuiApplication::clipboard()->clear();
        QTest::keyClick(m_view.get(), Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(clipboardText(), QStringLiteral("\u00E9 cr\u00E8me\nna\u00EFve "));

        // Shift-click extends from where the last click was.
        QTest::mouseClick(viewport(), Qt::LeftButton, {}, pointAt(0, lines[0], 5));
        // The plain click before it dropped the dragged selection and set a new anchor at column 5
        // of the first line. Column 5 of the third line is the end of "third".
        QTest::mouseClick(viewport(), Qt::LeftButton, Qt::ShiftModifier, pointAt(2, lines[2], 5));
        EXPECT_EQ(
            m_view->selectedText(), QStringLiteral("cr\u00E8me\nna\u00EFve \u20ACuro\nthird"));

        // Double-click takes a word.
        QTest::mouseDClick(viewport(), Qt::LeftButton, {}, pointAt(0, lines[0], 7));
        EXPECT_EQ(m_view->selectedText(), QStringLiteral("cr\u00E8me"));

        // The keyboard: from the start of line two, Shift+End, Shift+Down, Shift+Left.
        QTest::mouseClick(viewport(), Qt::LeftButton, {}, pointAt(1, lines[1], 0));
        QTest::keyClick(m_view.get(), Qt::Key_End, Qt::ShiftModifier);
        EXPECT_EQ(m_view->selectedText(), lines[1]);
        // Both lines are 10 characters long, so Down goes from the end of line two to the end of
        // line three, and Left then drops the last letter.
        QTest::keyClick(m_view.get(), Qt::Key_Down, Qt::ShiftModifier);
        QTest::keyClick(m_view.get(), Qt::Key_Left, Qt::ShiftModifier);
        QTest::keyClick(m_view.get(), Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(clipboardText(), lines[1] + QStringLiteral("\nthird lin"));
        QTest::keyClick(m_view.get(), Qt::Key_Up, Qt::ShiftModifier);
        QTest::keyClick(m_view.get(), Qt::Key_Home, Qt::ShiftModifier | Qt::ControlModifier);
        // The anchor is still at the start of line two. Moving the cursor to the start of the file
        // turns the selection round, so it now covers line one and its line end.
        EXPECT_EQ(m_view->selectedText(), lines[0] + QLatin1Char('\n'));

        // Select all.
        QTest::keyClick(m_view.get(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(m_view.get(), Qt::Key_C, Qt::ControlModifier);
        // No line feed follows the last line, not even for the file that ends with a line end.
        EXPECT_EQ(clipboardText(), lines[0] + '\n' + lines[1] + '\n' + lines[2]);
        m_view->grab();
    }
}

TEST_F(PreviewViewTest, ControlCharactersAndLongLines)
{
    // The literal is split because "\x01c" would be read as a single hex escape. The explicit
    // length of 9 is needed since the bytes contain a NUL, at which a length taken from the
    // literal would stop.
    const QByteArray nul("a\0b\x01"
                         "c\tz\x1b\x7f",
        9);
    open(write(
        QStringLiteral("controls.txt"), nul + "\r\n" + QByteArray(5000, 'w') + "\r\n\x85\x9d\r\n"));
    ASSERT_EQ(m_view->lineCount(), 3u);
    EXPECT_EQ(m_view->lineText(0), QString::fromLatin1(nul)); // nothing cut at the NUL
    EXPECT_EQ(m_view->lineText(1), QString(5000, QLatin1Char('w'))); // shown whole
    // Windows-1252 gives byte 85 a character, the ellipsis, but has none for 9D, which comes
    // through as the control character of the same value.
    EXPECT_EQ(m_view->lineText(2), QStringLiteral("\u2026\u009D"));
    EXPECT_TRUE(m_view->horizontalScrollBar()->isVisible());
    // Painting at the far right covers drawing a line from somewhere in its middle, not just from
    // column 0.
    m_view->horizontalScrollBar()->setValue(m_view->horizontalScrollBar()->maximum());
    m_view->grab();
    m_view->selectAll();
    m_view->copy();
    // Nine characters, a line feed, 5000 characters, a line feed and two characters: 5013 in all,
    // so the NUL does not end the copy early and each control counts as one.
    EXPECT_EQ(clipboardText().size(), 9 + 1 + 5000 + 1 + 2);
}

// Lines far longer than the screen, in each way a column maps to the file's bytes: one byte a
// character (Windows-1252, ASCII), and UTF-8 with two- and four-byte characters. The view reads
// only pieces of them, and still scrolls to the end, moves by character and copies whole.
TEST_F(PreviewViewTest, VeryLongLinesScrollAndCopyWhole)
{
    // Columns count UTF-16 units, so the emoji takes two of the six, and 30000 repeats make a line
    // of 180000 columns.
    const QString unit = QStringLiteral("ab\u00E9\U0001F600-"); // 6 columns, 10 bytes of UTF-8
    struct Case
    {
        const char *what;
        QByteArray bytes;
        QString line;
    };
    QString utf8Line;
    for (int i = 0; i < 30000; ++i)
        utf8Line += unit;
    // The short second line gives Down somewhere to go, so that the first line can be selected
    // together with its line end.
    const Case cases[] = {
        { "Windows-1252", QByteArray(200000, 'x') + "\xE9\r\nnext\r\n",
            QString(200000, QLatin1Char('x')) + QStringLiteral("\u00E9") },
        { "ASCII", QByteArray(300000, 'y') + "z\nnext\n",
            QString(300000, QLatin1Char('y')) + QLatin1Char('z') },
        { "UTF-8", utf8Line.toUtf8() + "\r\nnext\r\n", utf8Line },
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        open(write(QStringLiteral("long%1.txt").arg(n++), c.bytes));
        ASSERT_EQ(m_view->lineCount(), 2u);
        const auto length = static_cast<qint64>(c.line.size());
        EXPECT_EQ(m_view->lineLength(0), length);
        EXPECT_EQ(m_view->lineText(0), c.line);

        // End goes to the end of the line and scrolls there; Left steps over a surrogate pair.
        m_view->setFocus();
        // Puts the cursor in column 0 first, so that End has the whole line to cross and the
        // position checked below can only come from that scroll.
        QTest::keyClick(m_view.get(), Qt::Key_Home, Qt::ControlModifier);
        QTest::keyClick(m_view.get(), Qt::Key_End);
        m_view->grab();
        EXPECT_GT(m_view->horizontalScrollBar()->value(), 0);
        QTest::keyClick(m_view.get(), Qt::Key_Left, Qt::ShiftModifier);
        QTest::keyClick(m_view.get(), Qt::Key_Left, Qt::ShiftModifier);
        // Two steps back from the end. The UTF-8 line ends in an emoji and a dash, so they cover
        // one unit and then a pair, three in all; the other lines give two.
        EXPECT_EQ(m_view->selectedText(), c.line.right(c.line.endsWith(QLatin1Char('-')) ? 3 : 2));

        // A piece in the middle, selected by position, and the whole line copied.
        m_view->selectRange(0, length / 2, 0, length / 2 + 12);
        EXPECT_EQ(m_view->selectedText(), c.line.mid(length / 2, 12));
        m_view->grab();
        QTest::keyClick(m_view.get(), Qt::Key_Home, Qt::ControlModifier);
        // Down with Shift goes from the start of line one to the start of line two, which selects
        // the line and its line end. The next check makes sure the view came back to the left
        // edge.
        QTest::keyClick(m_view.get(), Qt::Key_Down, Qt::ShiftModifier);
        EXPECT_EQ(m_view->horizontalScrollBar()->value(), 0);
        QTest::keyClick(m_view.get(), Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(clipboardText(), c.line + QLatin1Char('\n'));

        // The scroll bar's end shows the line's end.
        m_view->horizontalScrollBar()->setValue(m_view->horizontalScrollBar()->maximum());
        const QPoint end(viewport()->width() - 4, rowHeight() / 2);
        // A click near the right edge sets the anchor, and a Shift-click at the left edge extends
        // to the first column on screen. The selection is then the text the mouse can reach, and
        // it has to be the tail of the line.
        QTest::mouseClick(viewport(), Qt::LeftButton, {}, end);
        QTest::mouseClick(
            viewport(), Qt::LeftButton, Qt::ShiftModifier, QPoint(0, rowHeight() / 2));
        const QString shown = m_view->selectedText();
        // Guards the next check, since a string ends with the empty string and an empty selection
        // would pass it.
        EXPECT_GT(shown.size(), 10);
        EXPECT_TRUE(c.line.endsWith(shown)) << shown.toStdString();
    }
}

TEST_F(PreviewViewTest, SelectRangeSelectsAndScrollsTheCursorEndIntoView)
{
    QByteArray bytes;
    for (int i = 0; i < 500; ++i)
        bytes += "line " + QByteArray::number(i) + " " + QByteArray(i, 'w') + "\r\n";
    open(write(QStringLiteral("find.txt"), bytes));
    struct Case
    {
        std::size_t fromLine;
        qint64 fromColumn;
        std::size_t toLine;
        qint64 toColumn;
        QString text;
    };
    const Case cases[] = {
        { 300, 0, 300, 8, QStringLiteral("line 300") },
        { 20, 5, 21, 4,
            QStringLiteral("20 ") + QString(20, QLatin1Char('w')) + QStringLiteral("\nline") },
        { 450, 459, 450, 5, QStringLiteral("450 ") + QString(450, QLatin1Char('w')) },
        { 499, 9999, 9999, 9999, QString() }, // past the ends: moved back to them
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fromLine);
        m_view->selectRange(c.fromLine, c.fromColumn, c.toLine, c.toColumn);
        EXPECT_EQ(m_view->selectedText(), c.text);
        const std::size_t cursorLine = std::min<std::size_t>(c.toLine, 499);
        EXPECT_GE(cursorLine, m_view->firstVisibleLine());
        EXPECT_LE(cursorLine, m_view->lastVisibleLine());
        // The cursor's column is on screen.
        const qint64 column = std::min<qint64>(c.toColumn, m_view->lineLength(cursorLine));
        // The cursor's place on screen: left margin, plus the width of the text before it, less
        // the distance scrolled. It has to fall within the viewport.
        const qreal x = 3
            + QFontMetricsF(m_view->font())
                  .horizontalAdvance(m_view->lineText(cursorLine).left(column))
            - m_view->horizontalOffset();
        EXPECT_GE(x, 0);
        EXPECT_LE(x, viewport()->width());
        m_view->grab();
    }
}

// A soft hyphen is shown as the font's hyphen, one column wide; other controls as blanks.
TEST_F(PreviewViewTest, SoftHyphenShowsAsTheFontsHyphen)
{
    struct Case
    {
        QByteArray bytes;
        QByteArray lookalike;
    };
    // The first two cases are the same character in two encodings and must look alike. The
    // pictures also show that the characters after it keep their columns.
    const Case cases[] = {
        { "co\xADop\r\n", "co-op\r\n" }, // Windows-1252
        { "co\xC2\xADop\r\n", "co-op\r\n" }, // UTF-8
        { "co\x01op\r\n", "co op\r\n" },
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(n);
        open(write(QStringLiteral("soft%1.txt").arg(n), c.bytes));
        // Pictures are taken of the viewport alone, without frame or scroll bars. No selection is
        // made in either file, so differences can come only from the text.
        const QImage shown = viewport()->grab().toImage();
        open(write(QStringLiteral("plain%1.txt").arg(n++), c.lookalike));
        const QImage expected = viewport()->grab().toImage();
        EXPECT_EQ(shown, expected);
    }
}

// A refused copy has to leave both the clipboard and the selection as they were, and tell the user
// once.
TEST_F(PreviewViewTest, CopyLargerThanTheLimitIsRefusedWithAMessage)
{
    RecordingDisplay display;
    Application::setErrorDisplay(&display);
    open(write(QStringLiteral("big.txt"), "0123456789\r\n0123456789\r\n0123456789\r\n"));
    m_view->setCopyLimit(24); // two lines with their line ends fit, three do not
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    struct Case
    {
        Qt::KeyboardModifiers downModifiers;
        int downs;
        QString clipboard;
        int messages;
    };
    const Case cases[] = {
        { Qt::ShiftModifier, 1, QStringLiteral("0123456789\n"), 0 },
        { Qt::ShiftModifier, 2, QStringLiteral("0123456789\n0123456789\n"), 1 },
    };
    for (const Case &c : cases) {
        // Set again for each case, so that a refused copy can be told from one that went through:
        // the old text is still there.
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        QTest::keyClick(m_view.get(), Qt::Key_Home, Qt::ControlModifier);
        for (int i = 0; i < c.downs; ++i)
            QTest::keyClick(m_view.get(), Qt::Key_Down, c.downModifiers);
        QTest::keyClick(m_view.get(), Qt::Key_C, Qt::ControlModifier);
        // The display is not emptied between cases, so the expected count is a running total: 0
        // after the first case and 1 after the second.
        EXPECT_EQ(display.messages.size(), c.messages);
        EXPECT_EQ(clipboardText(), c.messages ? QStringLiteral("before") : c.clipboard);
        EXPECT_EQ(m_view->selectedText(), c.clipboard); // the text itself is still there
    }
    // Asking for the value at index 0 gives an empty string if there is no message, so the check
    // fails instead of reading past the list.
    EXPECT_TRUE(display.messages.value(0).startsWith(QStringLiteral("The selection is too large")));
}

// A drag that leaves the viewport at the bottom scrolls by a line and takes the selection along to
// the line that comes into view.
TEST_F(PreviewViewTest, DraggingBelowTheViewScrollsIt)
{
    QByteArray bytes;
    for (int i = 0; i < 100; ++i)
        bytes += "row " + QByteArray::number(i) + "\n";
    open(write(QStringLiteral("drag.txt"), bytes));
    const std::size_t rows = m_view->lastVisibleLine() + 1;
    // Two pixels to the right of the margin is still at the boundary before column 0, so the
    // selection starts with the whole first line.
    QTest::mousePress(viewport(), Qt::LeftButton, {}, QPoint(5, 2));
    QTest::mouseMove(viewport(), QPoint(5, viewport()->height() + 2));
    EXPECT_EQ(m_view->firstVisibleLine(), 1u);
    QTest::mouseRelease(viewport(), Qt::LeftButton, {}, QPoint(5, viewport()->height() + 2));
    EXPECT_TRUE(m_view->selectedText().startsWith(QStringLiteral("row 0\nrow 1\n")));
    EXPECT_EQ(m_view->selectedText().count(QLatin1Char('\n')), static_cast<qsizetype>(rows));
}

// Appending has to show up as growth of the open document and not as a reload, so that the view
// can stay where it is without a message.
TEST_F(PreviewViewTest, FileThatGrowsIsFollowedWithoutAMessage)
{
    RecordingDisplay display;
    Application::setErrorDisplay(&display);
    const QString path = write(QStringLiteral("grow.txt"), "one\r\ntwo\r\nthr");
    open(path);
    m_view->grab();
    QSignalSpy grown(m_view.get(), &PreviewView::documentGrown);
    QSignalSpy reloaded(m_view.get(), &PreviewView::documentReloaded);
    // The pieces break in the middle of lines: "thr" becomes "three" and "fi" becomes "five". An
    // unfinished last line must therefore be extended, not followed by a new one.
    const QByteArray appends[] = { "ee\r\n", "four\r\nfi", "ve\r\n" };
    for (const QByteArray &append : appends) {
        {
            // The inner block closes the file, so the bytes are on disk before the view is made to
            // look.
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::Append));
            file.write(append);
        }
        // The watch, or the next paint, finds out.
        m_view->grab();
        ASSERT_TRUE(grown.wait(5000));
    }
    EXPECT_EQ(m_view->lineCount(), 5u);
    EXPECT_EQ(m_view->lineText(2), QStringLiteral("three"));
    EXPECT_EQ(m_view->lineText(4), QStringLiteral("five"));
    m_view->grab();
    QCoreApplication::processEvents();
    EXPECT_TRUE(display.messages.isEmpty());
    EXPECT_EQ(reloaded.count(), 0);
}

// Rewritten, truncated or replaced: opened again once, with no message box.
TEST_F(PreviewViewTest, FileChangedOtherwiseIsOpenedAgainOnce)
{
    RecordingDisplay display;
    Application::setErrorDisplay(&display);
    struct Case
    {
        const char *what;
        std::function<void(const QString &)> change;
        QStringList lines;
    };
    const Case cases[] = {
        { "rewritten",
            [this](const QString &) { write(QStringLiteral("report.txt"), "new one\r\n"); },
            { QStringLiteral("new one") } },
        { "truncated", [](const QString &path) { QFile::resize(path, 5); },
            { QStringLiteral("old o") } },
        { "replaced",
            [this](const QString &path) {
                // The new content arrives as another file under the old name. The old one is
                // removed first because QFile::rename does not overwrite an existing file.
                const QString next = write(QStringLiteral("report.new"), "other\r\ntext\r\nmore");
                QFile::remove(path);
                QFile::rename(next, path);
            },
            { QStringLiteral("other"), QStringLiteral("text"), QStringLiteral("more") } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = write(QStringLiteral("report.txt"), "old one\r\nold two\r\n");
        open(path);
        m_view->grab();
        // Created after the open, so it does not count a reload set off by rewriting the file that
        // the view still had open from the case before.
        QSignalSpy reloaded(m_view.get(), &PreviewView::documentReloaded);
        c.change(path);
        // Painted twice, since the second paint may come before or after the reload and must not
        // start one of its own.
        m_view->grab();
        m_view->grab();
        // The count is looked at first because the reload may already have happened during the
        // grabs, and wait() would then sit there for a further signal.
        ASSERT_TRUE(reloaded.count() == 1 || reloaded.wait(5000));
        // Five more paints spread over about 100 milliseconds give a second, unwanted reload time
        // to show itself before the count is checked.
        for (int i = 0; i < 5; ++i) {
            m_view->grab();
            QTest::qWait(20);
        }
        EXPECT_EQ(reloaded.count(), 1);
        QStringList lines;
        for (std::size_t i = 0; i < m_view->lineCount(); ++i)
            lines.append(m_view->lineText(i));
        EXPECT_EQ(lines, c.lines);
    }
    EXPECT_TRUE(display.messages.isEmpty());
}

// What the user chose for the file holds for the file opened again: EBCDIC records of 4 bytes
// stay that, where the program alone would read the new bytes as one row.
TEST_F(PreviewViewTest, FileChangedIsOpenedAgainWithTheFormatChosenForIt)
{
    using tarnelle::document::Encoding;
    using tarnelle::document::FormatChoice;
    using tarnelle::document::RecordFormat;
    const QString path = write(QStringLiteral("records.dat"), "\xC1\xC2\xC3\xC4\xC5\xC6\xC7\xC8");
    const FormatChoice choice { Encoding::Ibm037, RecordFormat { RecordFormat::Kind::Fixed, 4 } };
    // Eight bytes at four a record make two rows. The choice belongs to this call, and the view
    // gets no second chance to hear it before the file changes.
    m_view->setDocument(Document::open(path.toStdString(), choice));
    ASSERT_EQ(m_view->lineCount(), 2u);
    m_view->grab();
    QSignalSpy reloaded(m_view.get(), &PreviewView::documentReloaded);
    write(QStringLiteral("records.dat"), "\xC9\xD1\xD2\xD3\xD4\xD5\xD6\xD7\xD8\xD9\xE2\xE3");
    m_view->grab();
    ASSERT_TRUE(reloaded.count() == 1 || reloaded.wait(5000));
    ASSERT_EQ(m_view->lineCount(), 3u);
    EXPECT_EQ(m_view->lineText(0), QStringLiteral("IJKL"));
    // Twelve new bytes again give rows of four, and row 2 is the last four. Had the choice been
    // lost, there would not be three rows.
    EXPECT_EQ(m_view->lineText(2), QStringLiteral("QRST"));
}

TEST_F(PreviewViewTest, FileDeletedOnDiskStillShowsAsOpened)
{
    const QString path = write(QStringLiteral("report.txt"), "old one\r\nold two\r\n");
    open(path);
    ASSERT_TRUE(QFile::remove(path));
    // Called directly instead of waiting for a watch or a paint. A missing file counts as nothing
    // to follow: the call still reports success and the lines already opened stay readable.
    EXPECT_TRUE(m_view->followFile());
    m_view->grab();
    EXPECT_EQ(m_view->lineCount(), 2u);
    EXPECT_EQ(m_view->lineText(1), QStringLiteral("old two"));
}

} // namespace

// An EBCDIC document shows and copies as the characters its bytes stand for, and a line feed,
// carriage return or NEL inside a record shows as the replacement mark it prints as.
TEST_F(PreviewViewTest, CodePageTextShowsAndCopiesAsUnicode)
{
    using tarnelle::document::encodeCharacter;
    using tarnelle::document::FormatChoice;
    // One byte for each UTF-16 unit, so it suits only text whose characters all exist in the given
    // code page, as those in the cases below do.
    const auto ebcdic = [](const QString &text, Encoding encoding) {
        QByteArray bytes;
        for (const QChar c : text)
            bytes.append(static_cast<char>(encodeCharacter(c.unicode(), encoding).value()));
        return bytes;
    };
    // Like open(), but with the encoding fixed. If no record format is passed, that part of the
    // choice stays unset.
    const auto openIn = [this](const QString &path, Encoding encoding,
                            std::optional<tarnelle::document::RecordFormat> records = {}) {
        m_view->setDocument(Document::open(path.toStdString(), FormatChoice { encoding, records }));
        QCoreApplication::processEvents();
    };
    struct Case
    {
        Encoding encoding;
        QString text;
    };
    const Case cases[] = {
        { Encoding::Ibm037, QStringLiteral("K\u00D6LN [1] \u00AC caf\u00E9 | ~") },
        { Encoding::Ibm273, QStringLiteral("Gr\u00FC\u00DFe aus K\u00F6ln {x} \u00A7") },
        { Encoding::Ibm1140, QStringLiteral("Preis 5 \u20AC") },
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(n);
        openIn(write(QStringLiteral("cp%1.txt").arg(n++), ebcdic(c.text, c.encoding)), c.encoding);
        ASSERT_EQ(m_view->lineCount(), 1u);
        EXPECT_EQ(m_view->lineText(0), c.text);
        // Taken before selecting, since the highlight would make it differ from the text file's
        // picture.
        const QImage shown = viewport()->grab().toImage();
        m_view->selectAll();
        QGuiApplication::clipboard()->clear();
        m_view->copy();
        EXPECT_EQ(clipboardText(), c.text);
        // The same text as a UTF-8 file serves as the model for the picture. It takes a second
        // number from n, so the first case uses cp0 and cp1 and the next cp2 and cp3.
        open(write(QStringLiteral("cp%1.txt").arg(n++), c.text.toUtf8()));
        EXPECT_EQ(shown, viewport()->grab().toImage()) << "does not look like the text file";
    }

    // A long record is read in pieces: each piece is decoded in the code page.
    const QString longText = QString(70000, QChar(0xE4)) + QStringLiteral("end");
    openIn(write(QStringLiteral("long.txt"), ebcdic(longText, Encoding::Ibm037)), Encoding::Ibm037,
        tarnelle::document::RecordFormat {});
    EXPECT_EQ(m_view->lineText(0), longText);
    m_view->horizontalScrollBar()->setValue(m_view->horizontalScrollBar()->maximum());
    m_view->grab();

    // EBCDIC X'25' line feed and X'15' NEL inside a fixed record, and a NEL in a UTF-8 line:
    // each looks like a text file with the mark in its place.
    const QByteArray mark = QStringLiteral("\uFFFD").toUtf8();
    struct Control
    {
        QByteArray bytes;
        Encoding encoding;
    };
    const Control controls[] = {
        { QByteArray("\x83\x96\x25\x96\x97", 5), Encoding::Ibm037 },
        { QByteArray("\x83\x96\x15\x96\x97", 5), Encoding::Ibm037 },
        { QByteArray("co\xC2\x85op"), Encoding::Utf8 },
    };
    for (const Control &c : controls) {
        SCOPED_TRACE(n);
        using tarnelle::document::RecordFormat;
        // One record as long as the bytes, so the whole content is one row of five characters. It
        // is used for the EBCDIC cases, while the UTF-8 case is opened without a record format.
        const RecordFormat record { RecordFormat::Kind::Fixed,
            static_cast<std::uint32_t>(c.bytes.size()) };
        openIn(write(QStringLiteral("ctl%1.txt").arg(n++), c.bytes), c.encoding,
            tarnelle::document::isEbcdic(c.encoding) ? std::optional(record) : std::nullopt);
        // The control must not split the row in two, which is why the count is checked before the
        // pictures.
        ASSERT_EQ(m_view->lineCount(), 1u);
        const QImage shown = viewport()->grab().toImage();
        open(write(QStringLiteral("ctl%1.txt").arg(n++), "co" + mark + "op"));
        EXPECT_EQ(shown, viewport()->grab().toImage());
    }
}

// An ASA report in EBCDIC with "+" records: the row they print over shows what the paper shows
// (characters over blanks filled in, underscores under characters as underlines), the "+" rows
// stay rows of their own, dimmed, and a copy gives the merged characters.
TEST_F(PreviewViewTest, OverprintedRowsShowAndCopyAsPrinted)
{
    using tarnelle::document::FormatChoice;
    using tarnelle::document::RecordFormat;
    using tarnelle::print::ControlMode;
    // The first character of each record is its control character. The second "+" record has its X
    // in column 7, where the amount line is blank.
    const QStringList records = { QStringLiteral("1SALES REPORT"),
        QStringLiteral(" TOTAL   AMOUNT"), QStringLiteral("+_____   ______"),
        QStringLiteral("+      X"), QStringLiteral(" NEXT") };
    constexpr int kRecordLength = 20;
    QByteArray bytes;
    for (const QString &record : records) {
        // Fixed records have no line ends, so each is padded with blanks to 20 characters. The
        // five make a file of 100 bytes.
        const QString padded = record.leftJustified(kRecordLength);
        for (const QChar c : padded)
            bytes.append(static_cast<char>(
                tarnelle::document::encodeCharacter(c.unicode(), Encoding::Ibm037).value()));
    }
    m_view->setDocument(Document::open(write(QStringLiteral("report.bin"), bytes).toStdString(),
        FormatChoice {
            Encoding::Ibm037, RecordFormat { RecordFormat::Kind::Fixed, kRecordLength } }));
    QCoreApplication::processEvents();
    ASSERT_EQ(m_view->lineCount(), 5U);
    EXPECT_EQ(tarnelle::print::controlMode(
                  m_view->document()->format(), true, tarnelle::print::ControlChoice::Auto),
        ControlMode::Asa);
    const QString merged = QStringLiteral(" TOTAL X AMOUNT");
    // One entry for each of the 15 columns: column 0 is the control character, 1 to 5 are TOTAL
    // and 9 to 14 are AMOUNT. The X in column 7 has no underscore over it.
    const std::vector<bool> underlined = { false, true, true, true, true, true, false, false, false,
        true, true, true, true, true, true };

    // Outside the forms modes the rows are the file's lines.
    EXPECT_EQ(m_view->lineText(1), records[1]);
    EXPECT_TRUE(m_view->row(1).underlined.empty());
    const QImage plain = viewport()->grab().toImage();

    m_view->setControlMode(ControlMode::Asa);
    EXPECT_EQ(m_view->lineCount(), 5U) << "the overprint records are rows and lines";
    EXPECT_EQ(m_view->row(1).text, merged);
    EXPECT_EQ(m_view->row(1).underlined, underlined);
    EXPECT_FALSE(m_view->row(1).dimmed);
    for (const int i : { 2, 3 }) {
        EXPECT_EQ(m_view->row(i).text, records[i]) << i;
        EXPECT_TRUE(m_view->row(i).dimmed) << i;
    }
    EXPECT_FALSE(m_view->row(4).dimmed);
    const QImage shown = viewport()->grab().toImage();

    // What is painted: the same text file with the merged row in place of the base row looks the
    // same, but for the underlines under the underlined columns and the dimmed rows.
    QStringList asText = records;
    asText[1] = merged;
    // The text file has the same leading "+" characters, so it has to be drawn with control
    // handling off to show its rows as plain text.
    m_view->setControlMode(ControlMode::None);
    open(write(QStringLiteral("merged.txt"), asText.join(QLatin1Char('\n')).toUtf8()));
    const QImage expected = viewport()->grab().toImage();
    // The loops below use one picture's size to read pixels from both, so a difference in size has
    // to stop the test here.
    ASSERT_EQ(shown.size(), expected.size());
    const int height = rowHeight();
    const QFontMetricsF metrics(m_view->font());
    const qreal charWidth = metrics.horizontalAdvance(QLatin1Char('M'));
    const auto rowDiffers = [&](int row) {
        for (int y = row * height; y < (row + 1) * height; ++y)
            for (int x = 0; x < shown.width(); ++x)
                if (shown.pixel(x, y) != expected.pixel(x, y))
                    return true;
        return false;
    };
    EXPECT_FALSE(rowDiffers(0));
    EXPECT_FALSE(rowDiffers(4));
    EXPECT_NE(shown, plain) << "the file's own text is not what is shown";

    // The base row: every pixel that differs lies under an underlined column, in one thin band,
    // and each underlined column has some.
    std::set<int> lines;
    std::vector<bool> columnHit(underlined.size(), false);
    for (int y = height; y < 2 * height; ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            if (shown.pixel(x, y) == expected.pixel(x, y))
                continue;
            lines.insert(y);
            // Turns a pixel back into a column by taking off the margin and dividing by the
            // character width: at a width of 8, x = 50 gives 47 / 8, which is column 5.
            const auto column = static_cast<std::size_t>(std::floor((x - 3) / charWidth));
            // A pixel belongs to the underline if its column is underlined, or if it lies within
            // one pixel of an underlined neighbour. Character widths need not be whole pixels, so
            // a line may spill over the edge: at a width of 8, x = 51 is the first pixel of column
            // 6 and passes because of column 5.
            const bool near = (column < underlined.size() && underlined[column])
                || (column > 0 && column - 1 < underlined.size() && underlined[column - 1]
                    && x - 3 - column * charWidth < 1)
                || (column + 1 < underlined.size() && underlined[column + 1]
                    && (column + 1) * charWidth - (x - 3) < 1);
            EXPECT_TRUE(near) << "pixel " << x << "," << y << " outside the underlined columns";
            if (column < columnHit.size())
                columnHit[column] = true;
        }
    }
    EXPECT_FALSE(lines.empty()) << "no underline drawn";
    EXPECT_LE(lines.size(), 3U) << "more than an underline differs";
    if (!lines.empty()) {
        EXPECT_GT(*lines.begin(), height + height / 2) << "the line is not under the text";
    }
    // The loop above shows that nothing is drawn where it should not be. This shows the reverse,
    // that the line has no gap under a whole column.
    for (std::size_t column = 0; column < underlined.size(); ++column)
        EXPECT_TRUE(!underlined[column] || columnHit[column]) << "column " << column;

    // The records printed over it are drawn lighter than the same text at full contrast.
    const auto darkest = [&](const QImage &image, int row) {
        int value = 255;
        for (int y = row * height; y < (row + 1) * height; ++y)
            for (int x = 0; x < image.width(); ++x)
                value = std::min(value, qGray(image.pixel(x, y)));
        return value;
    };
    for (const int row : { 2, 3 }) {
        SCOPED_TRACE(row);
        EXPECT_TRUE(rowDiffers(row));
        EXPECT_GT(darkest(shown, row), darkest(expected, row) + 40);
        EXPECT_LT(darkest(shown, row), 200) << "dimmed to nothing";
    }

    // Copy gives the merged row's characters and the other rows as in the file; the mouse
    // finds the merged characters.
    m_view->setDocument(Document::open(write(QStringLiteral("report.bin"), bytes).toStdString(),
        FormatChoice {
            Encoding::Ibm037, RecordFormat { RecordFormat::Kind::Fixed, kRecordLength } }));
    QCoreApplication::processEvents();
    m_view->setControlMode(ControlMode::Asa);
    m_view->setFocus();
    m_view->selectRange(1, 0, 3, records[3].size());
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(m_view.get(), Qt::Key_C, Qt::ControlModifier);
    // The X and the underscores turn up twice over: merged into the base row as characters or
    // underlines, and once more in the "+" rows, which are copied as they stand in the file.
    EXPECT_EQ(clipboardText(), QStringList({ merged, records[2], records[3] }).join('\n'));
    // In the file, column 7 of this record is a blank, so a double-click can find an X there only
    // if the mouse works on the merged text.
    QTest::mouseDClick(viewport(), Qt::LeftButton, {}, pointAt(1, merged, 7));
    EXPECT_EQ(m_view->selectedText(), QStringLiteral("X"));

    // Back to the file's own lines.
    m_view->setControlMode(ControlMode::None);
    EXPECT_EQ(m_view->lineText(1), records[1]);
    EXPECT_FALSE(m_view->row(2).dimmed);
}

// Banded rows go by the document's line, not by the place on screen: line 1 to 3 tinted, 4 to 6
// white, and so on, whatever the view scrolled to. A selection shows over its band, as it does
// over white.
TEST_F(PreviewViewTest, BandsFollowTheLinesOfTheFile)
{
    using tarnelle::print::Bands;
    using tarnelle::print::BandTint;
    const auto colourOf = [](BandTint tint) {
        const tarnelle::print::Rgb rgb = tarnelle::print::bandColour(tint);
        return QColor(rgb.red, rgb.green, rgb.blue);
    };
    // Right of every line's text, in the middle of visible row `row`.
    const auto rowColour = [this](const QImage &image, int row) {
        return image.pixelColor(image.width() - 4, row * rowHeight() + rowHeight() / 2);
    };
    const QColor white = m_view->palette().base().color();
    const QColor green = colourOf(BandTint::Green);

    m_view->setBands(Bands { BandTint::Green, 3 });
    EXPECT_EQ(rowColour(viewport()->grab().toImage(), 0), white) << "the placeholder is no line";

    QByteArray bytes;
    for (int i = 1; i <= 100; ++i)
        bytes += "line " + QByteArray::number(i) + "\n";
    open(write(QStringLiteral("lines.txt"), bytes));
    // The cases below look at eight rows, 0 to 7.
    ASSERT_GE(m_view->lastVisibleLine(), 7u);
    const struct
    {
        std::size_t top;
        std::vector<bool> tinted; // rows 0, 1, ... from the top of the view
    } cases[] = {
        { 0, { true, true, true, false, false, false, true, true } },
        { 1, { true, true, false, false, false, true, true, true } },
        { 3, { false, false, false, true, true, true, false, false } },
        // Lines 49 to 51 are the seventeenth band, a tinted one.
        { 50, { true, false, false, false, true, true, true, false } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.top);
        m_view->scrollToLine(c.top);
        // If the view had stopped short of the wanted line, each colour below would be compared
        // with the wrong row.
        ASSERT_EQ(m_view->firstVisibleLine(), c.top);
        const QImage image = viewport()->grab().toImage();
        for (std::size_t row = 0; row < c.tinted.size(); ++row)
            EXPECT_EQ(rowColour(image, int(row)), c.tinted[row] ? green : white) << "row " << row;
    }

    // Two lines to a band, in grey.
    m_view->scrollToLine(0);
    m_view->setBands(Bands { BandTint::Grey, 2 });
    QImage image = viewport()->grab().toImage();
    for (const int row : { 0, 1, 4, 5 })
        EXPECT_EQ(rowColour(image, row), colourOf(BandTint::Grey)) << row;
    for (const int row : { 2, 3, 6 })
        EXPECT_EQ(rowColour(image, row), white) << row;

    // The selection of a whole tinted line shows in the highlight, its line end included.
    m_view->setBands(Bands { BandTint::Green, 3 });
    // Ending at column 0 of the next line takes in the line end, without selecting any text of
    // that line.
    m_view->selectRange(1, 0, 2, 0);
    image = viewport()->grab().toImage();
    const QColor highlight = m_view->palette().highlight().color();
    // Counts pixels of exactly the highlight colour, so pixels covered by glyphs are left out. It
    // reads `image` by reference and sees whatever was grabbed last.
    const auto highlighted = [&](int row) {
        int count = 0;
        for (int y = row * rowHeight(); y < (row + 1) * rowHeight(); ++y)
            for (int x = 0; x < image.width(); ++x)
                count += image.pixelColor(x, y) == highlight;
        return count;
    };
    // Asks for the equivalent of a block 20 pixels wide over the full row height, enough to show
    // that the highlight is drawn over the tint.
    EXPECT_GT(highlighted(1), rowHeight() * 20);
    EXPECT_EQ(highlighted(0), 0);
    EXPECT_EQ(rowColour(image, 1), green) << "right of the selection the band goes on";

    // White paper, or no bands: the rows are as they always were.
    m_view->selectRange(0, 0, 0, 0);
    const QImage banded = viewport()->grab().toImage();
    // The band height stays at 3, so it is the tint alone that switches the bands off.
    m_view->setBands(Bands { BandTint::None, 3 });
    image = viewport()->grab().toImage();
    EXPECT_NE(image, banded);
    for (int row = 0; row < 8; ++row)
        EXPECT_EQ(rowColour(image, row), white) << row;
}
