/*
 * Exercises the main window's Edit menu, find bar, Go to Line and file drops the way a user
 * reaches them: through actions, key clicks and drop events sent to the form. Results are read
 * back from the preview's selection and visible lines, the find bar's message, the status panels
 * and the errors the fixture collects. Dialog answers are queued before the action that asks for
 * them, because the trigger runs the dialog before it returns. Lines and characters in a selection
 * count from 0 and its end is exclusive, while the texts shown to the user count lines from 1.
 */
#include "MainFormFixture.h"
#include "ui/view/FindBar.h"
#include "ui/view/PreviewView.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QDropEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QTest>
#include <QToolButton>
#include <QUrl>

using namespace tarnelle::ui;
using namespace tarnelle::ui::testing;

namespace {

using Place = std::pair<std::size_t, qint64>;

// Adds find, selection and drop helpers to the shared fixture. None of them opens a file, so a
// test that needs one calls openFile itself.
class MainEditTest : public MainFormTest
{
protected:
    // Types the text into the find bar and sets its match case box, as the user would.
    void findText(const QString &text, bool matchCase)
    {
        TMainForm &f = form();
        f.Find1->trigger();
        // setText replaces what an earlier call left, so one test can search for several texts in
        // turn. Nothing is searched yet: the caller triggers FindNext1 or presses Enter.
        f.FindBar1->textEdit()->setText(text);
        f.FindBar1->matchCaseBox()->setChecked(matchCase);
    }

    // Start and end as (line, character) pairs. Characters are counted, not bytes: "KÖLN" ends at
    // 4 although it takes five bytes in UTF-8.
    std::pair<Place, Place> selection()
    {
        return { memo().selectionStart(), memo().selectionEnd() };
    }

    PreviewView &memo() { return *form().Memo1; }

    void drop(const QList<QUrl> &urls)
    {
        // The events only borrow the mime data, so it has to outlive both of them and is deleted
        // here at the end.
        auto *mime = new QMimeData;
        mime->setUrls(urls);
        const QPoint at = form().rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&form(), &enter);
        // A drop event starts out ignored, so this holds only if the form accepted it. Folders and
        // several files must pass here too: their refusal comes with the drop, as an error
        // message.
        EXPECT_TRUE(enter.isAccepted());
        QDropEvent dropped(at, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&form(), &dropped);
        // Lets work the drop has queued run before the caller looks at the window.
        QCoreApplication::processEvents();
        delete mime;
    }
};

TEST_F(MainEditTest, EditMenuSitsBetweenFileAndOptionsWithItsShortcuts)
{
    struct Row
    {
        const char *name;
        const char *caption;
        const char *shortcut;
        bool enabledBeforeOpen;
    };
    // N6 and N7 are the separators: no caption, no shortcut, and enabled even with no file open.
    const Row rows[] = {
        // Until a file is open there is nothing to copy: not even the placeholder line.
        { "Copy1", "&Copy", "Ctrl+C", false },
        { "SelectAll1", "Select &All", "Ctrl+A", false },
        { "N6", "", "", true },
        { "Find1", "&Find...", "Ctrl+F", false },
        { "FindNext1", "Find &Next", "F3", false },
        { "FindPrevious1", "Find &Previous", "Shift+F3", false },
        { "N7", "", "", true },
        { "GoToLine1", "&Go to Line...", "Ctrl+G", false },
        { "GoToReportPage1", "Go to &Report Page...", "", false },
    };
    TMainForm &f = form();
    const QList<QAction *> bar = f.MainMenu1->actions();
    ASSERT_EQ(bar.size(), 4);
    EXPECT_EQ(bar[0]->text(), QLatin1String("&File"));
    EXPECT_EQ(bar[1]->text(), QLatin1String("&Edit"));
    EXPECT_EQ(bar[2]->text(), QLatin1String("&Options"));
    const QList<QAction *> items = bar[1]->menu()->actions();
    // Stops the test on a wrong count, since the loop below uses the same index for rows.
    ASSERT_EQ(items.size(), int(std::size(rows)));
    for (qsizetype i = 0; i < items.size(); ++i) {
        const Row &row = rows[i];
        SCOPED_TRACE(row.name);
        EXPECT_EQ(items[i]->objectName(), QLatin1String(row.name));
        EXPECT_EQ(items[i]->text(), QLatin1String(row.caption));
        EXPECT_EQ(items[i]->shortcut().toString(), QLatin1String(row.shortcut));
        EXPECT_EQ(items[i]->isEnabled(), row.enabledBeforeOpen);
    }
    openFile(writeFile("a.txt", "text\n"));
    // These are the pointers taken before the file was opened, so the same actions must have
    // changed state.
    for (QAction *action : items)
        EXPECT_TRUE(action->isEnabled()) << action->objectName().toStdString();
}

TEST_F(MainEditTest, FindSelectsMatchesNextPreviousAndWrapsInUtf8)
{
    // Line 2 holds "Köln" twice; line 0 "KÖLN" once.
    openFile(writeFile("u.txt", "KÖLN Hbf\nnothing here\nab Köln, cd köln\n"));
    findText(QStringLiteral("köln"), false);
    TMainForm &f = form();
    f.FindNext1->trigger();
    EXPECT_EQ(selection(), (std::pair<Place, Place> { { 0, 0 }, { 0, 4 } }));
    EXPECT_EQ(memo().selectedText(), QStringLiteral("KÖLN"));
    f.FindNext1->trigger();
    // In "ab Köln, cd köln" the first match covers characters 3 to 7 and the second 12 to 16.
    // Counting UTF-8 bytes would shift both, as ö takes two.
    EXPECT_EQ(selection(), (std::pair<Place, Place> { { 2, 3 }, { 2, 7 } }));
    f.FindNext1->trigger();
    EXPECT_EQ(selection(), (std::pair<Place, Place> { { 2, 12 }, { 2, 16 } }));
    EXPECT_TRUE(f.FindBar1->message().isEmpty());
    f.FindNext1->trigger();
    EXPECT_EQ(selection(), (std::pair<Place, Place> { { 0, 0 }, { 0, 4 } }));
    EXPECT_EQ(
        f.FindBar1->message(), QStringLiteral("Passed the end of the file; found from the start."));
    // The selection is the file's first match, so going back has to wrap to the last one.
    f.FindPrevious1->trigger();
    EXPECT_EQ(selection(), (std::pair<Place, Place> { { 2, 12 }, { 2, 16 } }));
    EXPECT_EQ(
        f.FindBar1->message(), QStringLiteral("Passed the start of the file; found from the end."));
    f.FindPrevious1->trigger();
    EXPECT_EQ(selection(), (std::pair<Place, Place> { { 2, 3 }, { 2, 7 } }));

    // Match case: only the lower-case one.
    findText(QStringLiteral("köln"), true);
    f.FindNext1->trigger();
    EXPECT_EQ(selection(), (std::pair<Place, Place> { { 2, 12 }, { 2, 16 } }));

    // No match: the selection stays, the bar says so.
    findText(QStringLiteral("Paris"), false);
    f.FindNext1->trigger();
    EXPECT_EQ(selection(), (std::pair<Place, Place> { { 2, 12 }, { 2, 16 } }));
    EXPECT_EQ(f.FindBar1->message(), QStringLiteral("\"Paris\" was not found."));
    EXPECT_TRUE(errors.messages.empty());
}

// The literal is split after \xDF because a hex escape takes in every hex digit that follows, and
// the "e" is one.
TEST_F(MainEditTest, FindMatchesWhatThePreviewShowsOfAWindows1252File)
{
    // "Straße" and a euro sign, in Windows-1252.
    openFile(writeFile("w.txt",
        "Preis \x80 12\r\nStra\xDF"
        "e 5\r\nSTRASSE\r\n"));
    findText(QStringLiteral("STRAßE"), false);
    form().FindNext1->trigger();
    EXPECT_EQ(memo().selectedText(), QStringLiteral("Straße"));
    findText(QStringLiteral("€ 12"), true);
    // The only match lies above the current selection, so the search must wrap to reach it. "Preis
    // " takes characters 0 to 5, which puts the euro sign at 6 and the end of "12" at 10.
    form().FindNext1->trigger();
    EXPECT_EQ(selection(), (std::pair<Place, Place> { { 0, 6 }, { 0, 10 } }));
}

TEST_F(MainEditTest, FindReachesPastTheFirst4096CharactersOfALine)
{
    QByteArray line(20000, '.');
    // Six characters replace six, so the line stays 20000 long and the match ends at 15006.
    line.replace(15000, 6, "needle");
    openFile(writeFile("long.txt", "first\n" + line + "\n"));
    findText(QStringLiteral("NEEDLE"), false);
    form().FindNext1->trigger();
    EXPECT_EQ(selection(), (std::pair<Place, Place> { { 1, 15000 }, { 1, 15006 } }));
}

TEST_F(MainEditTest, FindWithNoTextShowsTheBarAndEnterSearches)
{
    openFile(writeFile("a.txt", "one\ntwo\n"));
    TMainForm &f = form();
    // A child widget counts as visible only while its window is shown, so the checks on the bar
    // need this.
    f.show();
    EXPECT_FALSE(f.FindBar1->isVisible());
    f.FindNext1->trigger();
    EXPECT_TRUE(f.FindBar1->isVisible());
    QTest::keyClicks(f.FindBar1->textEdit(), QStringLiteral("two"));
    QTest::keyClick(f.FindBar1->textEdit(), Qt::Key_Return);
    EXPECT_EQ(selection(), (std::pair<Place, Place> { { 1, 0 }, { 1, 3 } }));
    QTest::keyClick(f.FindBar1, Qt::Key_Escape);
    EXPECT_FALSE(f.FindBar1->isVisible());
    f.hide();
}

TEST_F(MainEditTest, GoToLineTakesOneToTheLineCountAndRefusesTheRest)
{
    QByteArray text;
    for (int i = 1; i <= 500; ++i)
        text += "line " + QByteArray::number(i) + "\n";
    openFile(writeFile("n.txt", text));
    TMainForm &f = form();
    f.resize(500, 300);

    dialogs.textAnswers.push_back(QStringLiteral(" 400 "));
    f.GoToLine1->trigger();
    // The whole line, in the middle of the view.
    EXPECT_EQ(selection(), (std::pair<Place, Place> { { 399, 0 }, { 399, 8 } }));
    EXPECT_EQ(memo().selectedText(), QStringLiteral("line 400"));
    EXPECT_NEAR(double(memo().firstVisibleLine() + memo().lastVisibleLine()) / 2, 399, 1);
    ASSERT_EQ(dialogs.textQuestions.size(), 1u);
    EXPECT_EQ(dialogs.textQuestions[0], QStringLiteral("Line number (1 to 500):"));
    EXPECT_TRUE(errors.messages.empty());

    // A wrong entry keeps the dialog open, saying why; the user then cancels or retypes.
    for (const char *bad : { "0", "501", "-3", "abc", "", "12x", "99999999999999999999" }) {
        SCOPED_TRACE(bad);
        dialogs.textComplaints.clear();
        dialogs.textAnswers.push_back(QString::fromLatin1(bad));
        // The second answer cancels the dialog, which would otherwise ask again after the
        // complaint.
        dialogs.textAnswers.push_back(std::nullopt);
        f.GoToLine1->trigger();
        ASSERT_EQ(dialogs.textComplaints.size(), 1u);
        EXPECT_EQ(dialogs.textComplaints[0],
            QStringLiteral("\"%1\" is not a line of this file. Enter a line number from 1 to 500.")
                .arg(QString::fromLatin1(bad)));
        EXPECT_EQ(memo().selectionStart(), (Place { 399, 0 }));
        EXPECT_TRUE(errors.messages.empty());
    }

    errors.messages.clear();
    dialogs.textAnswers.push_back(std::nullopt); // cancelled
    f.GoToLine1->trigger();
    EXPECT_TRUE(errors.messages.empty());
    EXPECT_EQ(memo().selectionStart(), (Place { 399, 0 }));

    dialogs.textAnswers.push_back(QStringLiteral("x"));
    // One trigger uses both answers: "x" is refused and the same dialog then takes "2".
    dialogs.textAnswers.push_back(QStringLiteral("2"));
    f.GoToLine1->trigger();
    EXPECT_EQ(memo().selectedText(), QStringLiteral("line 2"));
    EXPECT_EQ(memo().firstVisibleLine(), 0u);
    EXPECT_TRUE(dialogs.allAnswered());
}

// A match off screen comes to the middle of the view, selected, and Copy gives it even with
// the focus still in the find bar.
TEST_F(MainEditTest, FindPutsTheMatchInTheMiddleAndCopyGivesIt)
{
    QByteArray text;
    for (int i = 1; i <= 500; ++i)
        text += "row " + QByteArray::number(i) + (i == 321 ? " needle here\n" : "\n");
    openFile(writeFile("n.txt", text));
    TMainForm &f = form();
    f.resize(500, 300);
    f.show();
    f.activateWindow();
    // Key shortcuts and focus work only in the active window, and activation may arrive later
    // through the event loop.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    findText(QStringLiteral("needle"), false);
    QTest::keyClick(f.FindBar1->textEdit(), Qt::Key_Return);
    EXPECT_EQ(memo().selectedText(), QStringLiteral("needle"));
    EXPECT_NEAR(double(memo().firstVisibleLine() + memo().lastVisibleLine()) / 2, 320, 1);
    // Emptied first, so that the text found below can only come from this copy.
    QApplication::clipboard()->clear();
    QTest::keyClick(f.FindBar1->textEdit(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("needle"));

    // The status bar's line: the top line, or the cursor's line while there is a selection;
    // then the report page it is on, once counted.
    ASSERT_TRUE(QTest::qWaitFor([&f] { return !f.panelText(4).contains(QChar(0x2026)); }));
    // Report pages are not sheets: 500 rows without a page break are one page.
    const QString page = QStringLiteral(" \u00b7 Report page 1 of 1");
    EXPECT_EQ(f.panelText(4), QStringLiteral("Line 321") + page);
    // An empty range ends the selection, so the panel follows the top line again.
    memo().selectRange(0, 0, 0, 0);
    EXPECT_EQ(f.panelText(4), QStringLiteral("Line 1") + page);
    memo().scrollToLine(99);
    EXPECT_EQ(f.panelText(4), QStringLiteral("Line 100") + page);
    f.hide();
}

// Another file opens: the find bar's word on the last one goes, and the keys go to the file.
TEST_F(MainEditTest, OpeningAFileClearsTheFindBarAndFocusesThePreview)
{
    TMainForm &f = form();
    f.show();
    f.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    openFile(writeFile("a.txt", "one\n"));
    findText(QStringLiteral("absent"), false);
    f.FindNext1->trigger();
    // Makes sure there is a message to clear before the second file opens.
    EXPECT_EQ(f.FindBar1->message(), QStringLiteral("\"absent\" was not found."));
    dialogs.openAnswers.push_back(writeFile("b.txt", "two\n"));
    QTest::mouseClick(f.OpenBitBtn, Qt::LeftButton);
    EXPECT_TRUE(f.FindBar1->message().isEmpty());
    EXPECT_EQ(QApplication::focusWidget(), f.Memo1);
    f.hide();
}

TEST_F(MainEditTest, ADroppedFileOpensAsWithOpen)
{
    const QString file = writeFile("Dropped.TXT", "a\nb\nc\n");
    drop({ QUrl::fromLocalFile(file) });
    EXPECT_TRUE(errors.messages.empty());
    EXPECT_EQ(form().windowTitle(), captionForFile(file));
    EXPECT_EQ(form().panelText(1), QStringLiteral("3 Lines"));
    EXPECT_TRUE(form().Print1->isEnabled());
    EXPECT_EQ(form().OpenDialog1.FileName, file);
}

TEST_F(MainEditTest, DropsOfAFolderOrSeveralFilesAreRefused)
{
    const QString first = writeFile("first.txt", "kept\n");
    openFile(first);
    const QString other = writeFile("other.txt", "x\n");
    struct Case
    {
        const char *what;
        QList<QUrl> urls;
        // Left empty where the wording is not fixed; the error must then at least name the missing
        // file.
        QString message;
    };
    const Case cases[] = {
        { "a folder", { QUrl::fromLocalFile(dir.path()) },
            QStringLiteral("Cannot open \"%1\": it is a folder. Drop a file.").arg(dir.path()) },
        { "two files", { QUrl::fromLocalFile(other), QUrl::fromLocalFile(first) },
            QStringLiteral("Drop one file at a time: 2 were dropped.") },
        { "a missing file", { QUrl::fromLocalFile(path("gone.txt")) }, QString() },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Errors pile up across cases, and each drop must add exactly one.
        errors.messages.clear();
        drop(c.urls);
        ASSERT_EQ(errors.messages.size(), 1u);
        if (!c.message.isEmpty())
            EXPECT_EQ(errors.messages[0], c.message);
        else
            EXPECT_TRUE(errors.messages[0].contains(QStringLiteral("gone.txt")));
        // After each refusal the first file is still open, in the title as well as in the preview.
        EXPECT_EQ(form().windowTitle(), captionForFile(first));
        EXPECT_EQ(memo().lineText(0), QStringLiteral("kept"));
    }
}

} // namespace
