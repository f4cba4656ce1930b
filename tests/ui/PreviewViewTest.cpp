/*
 * Drives a shown PreviewView with synthetic mouse and key events and checks what it reports back:
 * visible lines, scroll bars, selection, clipboard text and reload notices. The fixture builds a
 * new view with a fixed font and size for a test; the test writes its bytes into a temporary
 * folder, opens the path in the view and turns text columns into viewport points for the mouse.
 * Clipboard and error display are shared by the whole process, so a test sets them to a known
 * state before it relies on them. Calls to grab() force a paint without running the event loop.
 */
#include "ui/PreviewView.h"
#include "document/Document.h"
#include "ui/Application.h"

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

#include <cmath>
#include <memory>

using tarnelle::document::Document;
using tarnelle::document::Encoding;
using tarnelle::ui::Application;
using tarnelle::ui::ErrorDisplay;
using tarnelle::ui::PreviewView;

namespace {

// Keeps the messages in the order they arrive, so that a test can count them and compare their
// wording without a dialog opening.
class RecordingDisplay : public ErrorDisplay
{
public:
    void showError(const QString &message) override { messages.append(message); }
    QStringList messages;
};

class PreviewViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps gtest from running the test body, so no test goes on
        // without a folder to write to.
        ASSERT_TRUE(m_dir.isValid());
        m_view = std::make_unique<PreviewView>();
        // rowHeight() and pointAt() measure with this same font, so the points they compute match
        // the rows and columns on screen.
        m_view->setFont(QFont(QStringLiteral("DejaVu Sans Mono"), 10));
        m_view->resize(400, 200);
        // Scroll bars report isVisible() as true only when their parents are shown as well.
        m_view->show();
    }

    // A registered RecordingDisplay is a local of a test body. Clearing the registration keeps
    // later tests from reporting to an object that is gone.
    void TearDown() override
    {
        m_view.reset();
        Application::setErrorDisplay(nullptr);
    }

    QString write(const QString &name, const QByteArray &bytes)
    {
        QString path = m_dir.filePath(name);
        // The destructor closes the file at the return, which flushes the bytes, so the caller can
        // open the path at once. A file of the same name is truncated first.
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        return path;
    }

    void open(const QString &path)
    {
        m_view->setDocument(Document::open(path.toStdString()));
        QCoreApplication::processEvents(); // scroll bars are laid out from a posted event
    }

    int rowHeight() const
    {
        // Rounded up to whole pixels: a line spacing of 11.6 gives rows of 12. pointAt()
        // multiplies this by the row number, so a height that differed from the view's would miss
        // by more with each row down.
        return static_cast<int>(std::ceil(QFontMetricsF(m_view->font()).lineSpacing()));
    }

    // The viewport point just right of the boundary before `column` on visible row `row`.
    QPoint pointAt(int row, const QString &line, int column) const
    {
        const QFontMetricsF metrics(m_view->font());
        // The text starts at x = 3, so a column's boundary lies at 3 plus the width of the text
        // before it. The prefix is measured as a whole and rounded once, which keeps rounding
        // errors from adding up along the line.
        const int x
            = static_cast<int>(std::lround(3 + metrics.horizontalAdvance(line.left(column))));
        // One pixel past the boundary and half way down the row: with rows of 12 pixels, row 2
        // gives y = 24 + 6 = 30.
        return QPoint(x + 1, row * rowHeight() + rowHeight() / 2);
    }

    // Mouse events go here, because the viewport receives them in a scroll area. Key events go to
    // the view itself.
    QWidget *viewport() const { return m_view->viewport(); }

    static QString clipboardText() { return QGuiApplication::clipboard()->text(); }

    // gtest builds a new fixture for each test, so file names may repeat between tests. The folder
    // and its files go away with the fixture.
    QTemporaryDir m_dir;
    std::unique_ptr<PreviewView> m_view;
};

TEST_F(PreviewViewTest, PlaceholderBeforeADocumentAndHowItTakesFocus)
{
    // The placeholder counts as one line of text although document() is null, so lineCount() is
    // not a sign that a document is open.
    EXPECT_EQ(m_view->lineCount(), 1u);
    EXPECT_EQ(m_view->lineText(0), QStringLiteral("<Select file to print>"));
    EXPECT_EQ(m_view->document(), nullptr);
    EXPECT_EQ(m_view->focusPolicy(), Qt::ClickFocus);
    EXPECT_EQ(viewport()->cursor().shape(), Qt::ArrowCursor);
    EXPECT_FALSE(m_view->horizontalScrollBar()->isVisible());
    EXPECT_FALSE(m_view->verticalScrollBar()->isVisible());
}

TEST_F(PreviewViewTest, TabSkipsThePreview)
{
    QWidget window;
    // The layout makes the three widgets children of the window, which deletes them when it goes
    // out of scope. The fixture's own view has no neighbours to tab to, hence the separate window.
    auto *layout = new QVBoxLayout(&window);
    auto *before = new QLineEdit;
    auto *preview = new PreviewView;
    auto *after = new QLineEdit;
    layout->addWidget(before);
    layout->addWidget(preview);
    layout->addWidget(after);
    window.show();
    window.activateWindow();
    // Focus moves only in an active window, so the checks below would mean nothing without this
    // wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    before->setFocus();
    QTest::keyClick(before, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), after);
    // A click does focus it, so the keyboard can select.
    QTest::mouseClick(preview->viewport(), Qt::LeftButton);
    EXPECT_EQ(QApplication::focusWidget(), preview);
}

TEST_F(PreviewViewTest, ScrollingShowsTheRightLines)
{
    QByteArray bytes;
    for (int i = 0; i < 1000; ++i)
        bytes += "line " + QByteArray::number(i) + "\r\n";
    open(write(QStringLiteral("lines.txt"), bytes));
    // A thousand line ends give a thousand lines: the last one does not open an empty line after
    // it.
    ASSERT_EQ(m_view->lineCount(), 1000u);
    EXPECT_TRUE(m_view->verticalScrollBar()->isVisible());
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
        // The scroll bar counts in lines, not pixels.
        EXPECT_EQ(m_view->verticalScrollBar()->value(), static_cast<int>(first)) << step.what;
        m_view->grab(); // paints the lines now on screen
    }
}

TEST_F(PreviewViewTest, HorizontalScrollBarOnlyForALineWiderThanTheView)
{
    const QFontMetricsF metrics(m_view->font());
    // Subtracting 10 pixels and cutting the fraction leaves at least that much room beside the
    // longest line that should still fit. One letter is enough to measure because the font has a
    // fixed pitch.
    const int fits = static_cast<int>((viewport()->width() - 10) / metrics.horizontalAdvance('M'));
    struct Case
    {
        QByteArray bytes;
        bool bar;
    };
    // The wide line stands second, so looking at the first line alone would not pass. The empty
    // file follows it and also shows that the bar goes away again.
    const Case cases[] = {
        { "short\r\nlines\r\n", false },
        { QByteArray(fits, 'x') + "\r\nshort\r\n", false },
        { "short\r\n" + QByteArray(fits + 20, 'x') + "\r\nshort\r\n", true },
        { "", false },
    };
    int n = 0;
    for (const Case &c : cases) {
        open(write(QStringLiteral("wide%1.txt").arg(n++), c.bytes));
        EXPECT_EQ(m_view->horizontalScrollBar()->isVisible(), c.bar) << c.bytes.size();
    }
    // Back to the placeholder, which is narrow.
    m_view->setDocument(nullptr);
    EXPECT_FALSE(m_view->horizontalScrollBar()->isVisible());
}

TEST_F(PreviewViewTest, SelectsAndCopiesInEitherEncoding)
{
    const QString lines[] = { QStringLiteral("caf\u00E9 cr\u00E8me"),
        QStringLiteral("na\u00EFve \u20ACuro"), QStringLiteral("third line") };
    struct Fixture
    {
        QByteArray bytes;
        Encoding encoding;
    };
    // The same three lines in two encodings: the euro sign is the single byte 80 in Windows-1252
    // and E2 82 AC in UTF-8. Just the first fixture ends with a line end, yet both must give three
    // lines.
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
        EXPECT_EQ(m_view->selectedText(), QStringLiteral("\u00E9 cr\u00E8me\nna\u00EFve "));
        // Emptied so that the text read back can only come from Ctrl+C.
        QGuiApplication::clipboard()->clear();
        QTest::keyClick(m_view.get(), Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(clipboardText(), QStringLiteral("\u00E9 cr\u00E8me\nna\u00EFve "));

        // Shift-click extends from where the last click was.
        QTest::mouseClick(viewport(), Qt::LeftButton, {}, pointAt(0, lines[0], 5));
        QTest::mouseClick(viewport(), Qt::LeftButton, Qt::ShiftModifier, pointAt(2, lines[2], 5));
        // The plain click drops the old selection and sets the anchor at column 5, before the
        // second word. Column 5 of the third line is the end of "third".
        EXPECT_EQ(
            m_view->selectedText(), QStringLiteral("cr\u00E8me\nna\u00EFve \u20ACuro\nthird"));

        // Double-click takes a word.
        QTest::mouseDClick(viewport(), Qt::LeftButton, {}, pointAt(0, lines[0], 7));
        // Column 7 is inside the second word, before its accented letter, which must not end the
        // word.
        EXPECT_EQ(m_view->selectedText(), QStringLiteral("cr\u00E8me"));

        // The keyboard: from the start of line two, Shift+End, Shift+Down, Shift+Left.
        QTest::mouseClick(viewport(), Qt::LeftButton, {}, pointAt(1, lines[1], 0));
        QTest::keyClick(m_view.get(), Qt::Key_End, Qt::ShiftModifier);
        // End stops before the line end, so the selection holds no \n yet.
        EXPECT_EQ(m_view->selectedText(), lines[1]);
        QTest::keyClick(m_view.get(), Qt::Key_Down, Qt::ShiftModifier);
        QTest::keyClick(m_view.get(), Qt::Key_Left, Qt::ShiftModifier);
        QTest::keyClick(m_view.get(), Qt::Key_C, Qt::ControlModifier);
        // Lines two and three both have ten characters, so Down goes from the end of one to the
        // end of the other, and Left then gives up the last "e".
        EXPECT_EQ(clipboardText(), lines[1] + QStringLiteral("\nthird lin"));
        QTest::keyClick(m_view.get(), Qt::Key_Up, Qt::ShiftModifier);
        QTest::keyClick(m_view.get(), Qt::Key_Home, Qt::ShiftModifier | Qt::ControlModifier);
        // The anchor is still at the start of line two. Once the caret passes it, the selection
        // lies on its other side: line one with its line end.
        EXPECT_EQ(m_view->selectedText(), lines[0] + QLatin1Char('\n'));

        // Select all.
        QTest::keyClick(m_view.get(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(m_view.get(), Qt::Key_C, Qt::ControlModifier);
        // No \n follows the last line, even for the fixture whose file ends with one.
        EXPECT_EQ(clipboardText(), lines[0] + '\n' + lines[1] + '\n' + lines[2]);
        m_view->grab();
    }
}

TEST_F(PreviewViewTest, ControlCharactersAndLongLines)
{
    // The length is passed because a plain C string would end at the NUL. The literal is split
    // after \x01 since a hex escape swallows the hex digits that follow, and "c" is one.
    const QByteArray nul("a\0b\x01"
                         "c\tz\x1b\x7f",
        9);
    open(write(
        QStringLiteral("controls.txt"), nul + "\r\n" + QByteArray(5000, 'w') + "\r\n\x85\x9d\r\n"));
    ASSERT_EQ(m_view->lineCount(), 3u);
    EXPECT_EQ(m_view->lineText(0), QString::fromLatin1(nul)); // nothing cut at the NUL
    // Of the 5000 characters the view keeps the first 4096.
    EXPECT_EQ(m_view->lineText(1), QString(4096, QLatin1Char('w')));
    // Byte 85 is the ellipsis in Windows-1252; 9D has no character there and comes through as the
    // control character U+009D.
    EXPECT_EQ(m_view->lineText(2), QStringLiteral("\u2026\u009D"));
    EXPECT_TRUE(m_view->horizontalScrollBar()->isVisible());
    m_view->horizontalScrollBar()->setValue(m_view->horizontalScrollBar()->maximum());
    m_view->grab();
    m_view->selectAll();
    m_view->copy();
    // Two \n join the three lines, 4109 characters in all: the copy takes the long line as cut,
    // not as stored.
    EXPECT_EQ(clipboardText().size(), 9 + 1 + 4096 + 1 + 2);
}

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
    // One step down ends at the start of line two and so touches two lines, 24 bytes with their
    // line ends. Two steps touch three lines, 36 bytes, and are refused although the selected text
    // has just 22 characters.
    const Case cases[] = {
        { Qt::ShiftModifier, 1, QStringLiteral("0123456789\n"), 0 },
        { Qt::ShiftModifier, 2, QStringLiteral("0123456789\n0123456789\n"), 1 },
    };
    for (const Case &c : cases) {
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        QTest::keyClick(m_view.get(), Qt::Key_Home, Qt::ControlModifier);
        for (int i = 0; i < c.downs; ++i)
            QTest::keyClick(m_view.get(), Qt::Key_Down, c.downModifiers);
        QTest::keyClick(m_view.get(), Qt::Key_C, Qt::ControlModifier);
        // The display is not emptied between cases, so this is a running total.
        EXPECT_EQ(display.messages.size(), c.messages);
        // A refused copy leaves the clipboard as it was.
        EXPECT_EQ(clipboardText(), c.messages ? QStringLiteral("before") : c.clipboard);
        EXPECT_EQ(m_view->selectedText(), c.clipboard); // the text itself is still there
    }
    EXPECT_TRUE(display.messages.value(0).startsWith(QStringLiteral("The selection is too large")));
}

TEST_F(PreviewViewTest, DraggingBelowTheViewScrollsIt)
{
    QByteArray bytes;
    for (int i = 0; i < 100; ++i)
        bytes += "row " + QByteArray::number(i) + "\n";
    open(write(QStringLiteral("drag.txt"), bytes));
    const std::size_t rows = m_view->lastVisibleLine() + 1;
    QTest::mousePress(viewport(), Qt::LeftButton, {}, QPoint(5, 2));
    // With the button held, one move to a point below the viewport scrolls by exactly one line.
    QTest::mouseMove(viewport(), QPoint(5, viewport()->height() + 2));
    EXPECT_EQ(m_view->firstVisibleLine(), 1u);
    QTest::mouseRelease(viewport(), Qt::LeftButton, {}, QPoint(5, viewport()->height() + 2));
    EXPECT_TRUE(m_view->selectedText().startsWith(QStringLiteral("row 0\nrow 1\n")));
    EXPECT_EQ(m_view->selectedText().count(QLatin1Char('\n')), static_cast<qsizetype>(rows));
}

TEST_F(PreviewViewTest, FileChangedInPlaceIsReloadedAndToldOnce)
{
    RecordingDisplay display;
    Application::setErrorDisplay(&display);
    const QString path = write(QStringLiteral("grow.txt"), "one\r\ntwo\r\n");
    open(path);
    m_view->grab();
    QSignalSpy reloaded(m_view.get(), &PreviewView::documentReloaded);
    {
        // The block closes the file, so the added line is on disk before the next paint.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::Append));
        file.write("three\r\n");
    }
    // The paint finds out; the message waits until the paint is over.
    m_view->grab();
    // A second paint before the event loop runs must not queue a second message.
    m_view->grab();
    EXPECT_TRUE(display.messages.isEmpty());
    // Runs the event loop until the signal comes, and returns false after five seconds without it.
    ASSERT_TRUE(reloaded.wait(5000));
    EXPECT_EQ(reloaded.count(), 1);
    EXPECT_EQ(display.messages,
        QStringList { QStringLiteral("The file \"%1\" changed since it was opened.").arg(path) });
    EXPECT_EQ(m_view->lineCount(), 3u);
    EXPECT_EQ(m_view->lineText(2), QStringLiteral("three"));
    // Painting the reloaded document must find nothing new to report.
    m_view->grab();
    QCoreApplication::processEvents();
    EXPECT_EQ(display.messages.size(), 1);
    EXPECT_EQ(reloaded.count(), 1);
}

TEST_F(PreviewViewTest, FileReplacedOnDiskStillShowsAsOpened)
{
    const QString path = write(QStringLiteral("report.txt"), "old one\r\nold two\r\n");
    open(path);
    const QString next = write(QStringLiteral("report.new"), "new\r\n");
    // QFile::rename does not replace an existing file, so the old one goes first. The path then
    // leads to a different file, not to the opened one with other contents.
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QFile::rename(next, path));
    m_view->grab();
    EXPECT_EQ(m_view->lineCount(), 2u);
    EXPECT_EQ(m_view->lineText(1), QStringLiteral("old two"));
}

} // namespace
