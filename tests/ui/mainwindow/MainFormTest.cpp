/*
 * Drives the main form the way a user would and compares what it shows with expected values:
 * captions, hints, status panels, window title, focus and geometry. A test queues the answers its
 * dialogs will give before it triggers the action that asks for them, and afterwards reads the
 * recorded calls, error messages or printer state. The first tests hold the untouched form against
 * tables. The later ones open files, press keys, activate, resize and close the window. Where the
 * window system or a layout answers late, a test waits for a condition before it goes on.
 */
#include "MainFormFixture.h"
#include "document/Document.h"
#include "ui/view/PreviewView.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <map>
#include <stdexcept>
#include <string_view>

using namespace tarnelle::ui;
using namespace tarnelle::ui::testing;

namespace {

// Read off the screen: the panel shows text, and its right end is background, not text cut at
// the edge (a text too long ends in an ellipsis).
bool endsClearOfTheEdge(QLabel &panel)
{
    // The rendered widget is compared rather than its text, because the label's text says nothing
    // about where the drawing was cut.
    const QImage shown = panel.grab().toImage();
    // Inside the one-pixel frame, above the text.
    const QColor background = shown.pixelColor(shown.width() / 2, 1);
    // Zero stands for no text found, since the scan starts at column 1. An empty panel therefore
    // fails the final check instead of passing as clear.
    int textRight = 0;
    // The outermost column on each side and the two rows at top and bottom are skipped, so that
    // the frame is not taken for text.
    for (int x = 1; x < shown.width() - 1; ++x) {
        for (int y = 2; y < shown.height() - 2; ++y) {
            if (shown.pixelColor(x, y) != background)
                textRight = std::max(textRight, x);
        }
    }
    // In a panel 100 pixels wide the scan covers columns 1 to 98 and the last text pixel may be at
    // 96 at most, so columns 97 and 98 must both be background.
    return textRight > 0 && textRight < shown.width() - 3;
}

} // namespace

namespace {

// The expected state of one button on Panel1. The name is the object name the button is looked up
// by, so renaming a control breaks its row.
struct ButtonRow
{
    const char *name;
    const char *text;
    const char *hint;
    bool enabled;
    // Compared with isChecked(), which is false for a button that cannot be checked, so plain push
    // buttons have false here.
    bool down;
    // Position and size in the coordinates of the button's parent, as left, top, width and height.
    QRect geometry;
};

// The expected state of one menu item. Rows stand in menu order, because the test compares them by
// position and not by name.
struct MenuRow
{
    const char *name;
    // An empty caption marks a separator; the ampersand before a letter marks the access key and
    // is part of the compared text.
    const char *caption;
    const char *hint;
    bool enabled;
    bool checked;
};

} // namespace

TEST_F(MainFormTest, ControlsMatchTheWindowTable)
{
    // Neighbours in a group touch and groups are set apart: Printer Setup starts at 32 and is 25
    // wide, so Print starts at 57, while the font button starts at 112, five pixels after Preview
    // ends at 107.
    const ButtonRow rows[] = {
        { "OpenBitBtn", "", "Open file", true, false, { 2, 2, 25, 25 } },
        { "SetupBitBtn", "", "Printer Setup", true, false, { 32, 2, 25, 25 } },
        { "PrintBitBtn", "", "Print", false, false, { 57, 2, 25, 25 } },
        { "PrintPreviewBitBtn", "", "See the pages as they will be printed", false, false,
            { 82, 2, 25, 25 } },
        { "FontBitBtn", "", "Select a font", true, false, { 112, 2, 25, 25 } },
        { "MainframeControlCodesSB", "M", "Use Mainframe Control Codes", true, true,
            { 142, 2, 25, 25 } },
        { "PrintLineNumbersSB", "#", "Print Line Numbers", true, false, { 172, 2, 25, 25 } },
        { "OrienBitBtn", "Portrait", "Click to change printer orientation", true, false,
            { 204, 2, 82, 25 } },
        { "CloseBitBtn", "", "Exit application", true, false, { 312, 2, 25, 25 } },
    };
    TMainForm &f = form();
    for (const ButtonRow &row : rows) {
        SCOPED_TRACE(row.name);
        // Looked up as QAbstractButton so that push buttons and tool buttons both match. The
        // assertion after it ends the test on a missing control, as the checks below would
        // dereference null.
        auto *button = f.Panel1->findChild<QAbstractButton *>(QLatin1String(row.name));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text(), QLatin1String(row.text));
        EXPECT_EQ(button->toolTip(), QLatin1String(row.hint));
        EXPECT_EQ(button->isEnabled(), row.enabled);
        EXPECT_EQ(button->isChecked(), row.down);
        EXPECT_EQ(button->geometry(), row.geometry);
        // A button without a caption has to carry an icon, or the user would see a blank face.
        if (QLatin1String(row.text).isEmpty()) {
            EXPECT_FALSE(button->icon().isNull());
        }
    }
    EXPECT_EQ(f.Panel1->height(), 29);
    // The two toggle buttons and the text view stay out of the Tab chain; TabOrderAndInitialFocus
    // relies on this when it walks from the font button straight to the orientation button.
    EXPECT_EQ(f.MainframeControlCodesSB->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(f.PrintLineNumbersSB->focusPolicy(), Qt::NoFocus);
    EXPECT_FALSE(f.Memo1->focusPolicy() & Qt::TabFocus);
    EXPECT_EQ(f.Memo1->font().family(), QLatin1String("Courier New"));
    EXPECT_EQ(f.Memo1->font().pointSize(), 8);
    // Before a file is opened the view holds one placeholder line, so a line count of 1 does not
    // mean that a file is loaded.
    EXPECT_EQ(f.Memo1->lineCount(), 1u);
    EXPECT_EQ(f.Memo1->lineText(0), QLatin1String("<Select file to print>"));
    EXPECT_EQ(f.windowTitle(), QLatin1String("Tarnelle"));
    // The form has not been shown or activated yet, so even the font panel, which activation
    // fills, is still empty.
    for (int panel = 0; panel < 5; ++panel)
        EXPECT_TRUE(f.panelText(panel).isEmpty());
}

TEST_F(MainFormTest, MenuMatchesTheMenuTable)
{
    // Both levels are in display order. A new menu item needs a row at its exact place here,
    // separators included, or every row after it fails to match.
    const std::vector<std::pair<const char *, std::vector<MenuRow>>> menus = {
        { "&File",
            { { "Open1", "&Open...", "Open a file for printing", true, false },
                { "SaveAsText1", "Save &As Text...", "Save the report as a UTF-8 text file", false,
                    false },
                { "N1", "", "", true, false },
                { "PrintSetup1", "Print &Setup...", "Setup the printer", true, false },
                { "PrintPreview1", "Print Pre&view...", "See the pages as they will be printed",
                    false, false },
                { "Print1", "&Print", "Print the current document", false, false },
                { "N2", "", "", true, false },
                { "Exit1", "E&xit", "Exit this application", true, false } } },
        { "&Edit",
            { { "Copy1", "&Copy", "Copy the selected text", false, false },
                { "SelectAll1", "Select &All", "Select the whole file", false, false },
                { "N6", "", "", true, false },
                { "Find1", "&Find...", "Find text in the file", false, false },
                { "FindNext1", "Find &Next", "Find the next match", false, false },
                { "FindPrevious1", "Find &Previous", "Find the previous match", false, false },
                { "N7", "", "", true, false },
                { "GoToLine1", "&Go to Line...", "Go to a line by its number", false, false },
                { "GoToReportPage1", "Go to &Report Page...",
                    "Go to the first line of a page of the report", false, false } } },
        { "&Options",
            { { "Font1", "&Font...", "Select a font", true, false },
                { "ShowFixedPitchFontsOnly", "&Show Fixed Pitch Fonts Only",
                    "Display only fixed pitch fonts in font dialog", true, true },
                { "N4", "", "", true, false },
                { "PortraitOrientation1", "&Portrait Print Orientation", "Select portrait printing",
                    true, true },
                { "LandscapeOrientation1", "&Landscape Print Orientation",
                    "Select landscape printing", true, false },
                { "FitWidth1", "Fit &Width",
                    "Scale the print font down so the longest line fits the page", true, false },
                { "FitPage1", "Fit Pa&ge",
                    "Scale the print font down so each report page prints on a sheet of its own",
                    true, false },
                { "N5", "", "", true, false },
                { "HeadersFooters1", "&Headers / Footers...", "Define headers and footers", true,
                    false },
                { "MainframeControlCodes1", "Use &Mainframe Control Codes",
                    "Enable mainframe control breaks when printing", true, true },
                { "PrintLineNumbers1", "Print Line &Numbers", "Print line numbers", true, false },
                { "N8", "", "", true, false },
                { "ReportFormat1", "Report Fo&rmat...",
                    "Choose the code page and the records the file is read with", false, false },
                { "N9", "", "", true, false },
                { "Bands1", "&Bands", "Print on banded paper, lines tinted in turns", true, false },
                { "ShowBandsInView1", "Show Bands in &View",
                    "Band the lines in the window as they print", true, false } } },
        { "&Help",
            { { "Contents1", "&Help", "Display Help", true, false }, { "N3", "", "", true, false },
                { "About1", "&About...", "About this application", true, false } } },
    };
    TMainForm &f = form();
    const QList<QAction *> bar = f.MainMenu1->actions();
    // The sizes are asserted before indexing, both here and for each menu, since a missing row
    // would otherwise read past the end of the shorter list.
    ASSERT_EQ(bar.size(), int(menus.size()));
    for (std::size_t m = 0; m < menus.size(); ++m) {
        EXPECT_EQ(bar[m]->text(), QLatin1String(menus[m].first));
        const QList<QAction *> items = bar[m]->menu()->actions();
        ASSERT_EQ(items.size(), int(menus[m].second.size()));
        for (qsizetype i = 0; i < items.size(); ++i) {
            const MenuRow &row = menus[m].second[std::size_t(i)];
            SCOPED_TRACE(row.name);
            EXPECT_EQ(items[i]->objectName(), QLatin1String(row.name));
            EXPECT_EQ(items[i]->isSeparator(), QLatin1String(row.caption).isEmpty());
            EXPECT_EQ(items[i]->text(), QLatin1String(row.caption));
            EXPECT_EQ(items[i]->statusTip(), QLatin1String(row.hint));
            EXPECT_EQ(items[i]->isEnabled(), row.enabled);
            // An action that cannot be checked reports false, so the table does not tell such
            // items from checkable ones that are off.
            EXPECT_EQ(items[i]->isChecked(), row.checked);
            // The Edit menu's items have the usual keys (checked with that menu's own test);
            // elsewhere Open, Print, Exit and Help have theirs.
            if (menus[m].first != std::string_view("&Edit")) {
                // Keyed by string_view so that the lookup compares the characters of the name; a
                // map keyed by const char * would compare addresses.
                const std::map<std::string_view, const char *> keys = { { "Open1", "Ctrl+O" },
                    { "Print1", "Ctrl+P" }, { "Exit1", "Ctrl+Q" }, { "Contents1", "F1" } };
                const auto key = keys.find(row.name);
                // An item that is not in the map must have no shortcut at all: an unset one turns
                // into an empty string, so adding a key to an item means adding it here too.
                EXPECT_EQ(items[i]->shortcut().toString(),
                    QLatin1String(key == keys.end() ? "" : key->second));
            }
        }
    }
}

// Every item of a menu, the menu bar's titles and submenus included, has an access key of its
// own: a key that two items share opens the first of them only.
TEST_F(MainFormTest, EachMenuItemHasAnAccessKeyOfItsOwn)
{
    TMainForm &f = form();
    // A work list that starts with the menu bar. Submenus are appended while it is walked, and the
    // loop reads the size anew on each pass, so nested menus are reached as well.
    std::vector<std::pair<QString, QList<QAction *>>> menus
        = { { QStringLiteral("menu bar"), f.MainMenu1->actions() } };
    for (std::size_t m = 0; m < menus.size(); ++m) {
        // Made anew for each menu, because access keys only have to differ among items shown
        // together: a letter used in File may be used again in Edit.
        std::map<QKeySequence, QString> taken;
        // Copied: the list grows as submenus are found.
        const auto [menu, items] = menus[m];
        for (QAction *item : items) {
            if (item->isSeparator())
                continue;
            SCOPED_TRACE((menu + QStringLiteral(" > ") + item->text()).toStdString());
            // For "&Open..." this gives Alt+O; a caption without an ampersand gives an empty
            // sequence.
            const QKeySequence key = QKeySequence::mnemonic(item->text());
            EXPECT_FALSE(key.isEmpty()) << "no access key";
            // When the key is already taken, emplace keeps the first entry and returns it, which
            // lets the failure message name the item that holds the key.
            const auto [at, inserted] = taken.emplace(key, item->text());
            EXPECT_TRUE(inserted) << "the same key as " << at->second.toStdString();
            if (item->menu())
                menus.push_back({ item->text(), item->menu()->actions() });
        }
    }
    EXPECT_GE(menus.size(), 6u) << "the menu bar, its four menus and Bands";

    // Alt+O, R opens Report Format, not the font dialog.
    openFile(writeFile(QStringLiteral("report.txt"), "1TITLE\n LINE\n"));
    f.show();
    f.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    // Queued before the keys are pressed, since the dialog is answered as soon as it is asked for;
    // nullopt cancels it.
    dialogs.reportFormatAnswers.push_back(std::nullopt);
    QTest::keyClick(&f, Qt::Key_O, Qt::AltModifier);
    // The popup has to be open before the second key is sent, because R is delivered to the menu
    // itself and not to the window.
    QTRY_VERIFY(QApplication::activePopupWidget() == f.Options1);
    // Report Format starts out disabled and is enabled by opening a file, which is why the test
    // opened one first.
    QTest::keyClick(f.Options1, Qt::Key_R);
    QTRY_COMPARE(dialogs.reportFormatCalls.size(), std::size_t(1));
    EXPECT_TRUE(dialogs.fontCalls.empty());
}

TEST_F(MainFormTest, TabOrderAndInitialFocus)
{
    TMainForm &f = form();
    f.show();
    f.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    EXPECT_EQ(QApplication::focusWidget(), f.OpenBitBtn);
    // The list starts after the Open button, which has the focus at first, and ends with it, so
    // the seven steps also prove that Tab wraps around.
    const QWidget *expected[] = { f.SetupBitBtn, f.PrintBitBtn, f.PrintPreviewBitBtn, f.FontBitBtn,
        f.OrienBitBtn, f.CloseBitBtn, f.OpenBitBtn };
    // A disabled button is skipped; check the full order.
    f.PrintBitBtn->setEnabled(true);
    f.PrintPreviewBitBtn->setEnabled(true);
    for (const QWidget *next : expected) {
        // Tab goes to whichever widget has the focus at that moment, so one wrong step usually
        // makes the following ones fail as well; the first failure is the one to look at.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), next);
    }
}

TEST_F(MainFormTest, EnterAndSpaceBothPressTheFocusedButton)
{
    TMainForm &f = form();
    f.show();
    f.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    ASSERT_EQ(QApplication::focusWidget(), f.OpenBitBtn);
    struct Press
    {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    };
    // The main Enter key and the one on the keypad are different key codes in Qt, and the keypad
    // one arrives with its own modifier, so each is tried.
    const Press presses[]
        = { { Qt::Key_Return, {} }, { Qt::Key_Enter, Qt::KeypadModifier }, { Qt::Key_Space, {} } };
    for (const Press &press : presses) {
        // One cancelled answer for each press; the total of three calls below then shows that each
        // key opened the dialog exactly once.
        dialogs.openAnswers.push_back(std::nullopt);
        QTest::keyClick(f.OpenBitBtn, press.key, press.modifiers);
    }
    EXPECT_EQ(dialogs.openCalls.size(), 3u);

    f.OrienBitBtn->setFocus();
    QTest::keyClick(f.OrienBitBtn, Qt::Key_Return);
    // The button toggles: Return takes the starting Portrait to Landscape and Space takes it back,
    // so a press that counted twice would show up as no change.
    EXPECT_EQ(f.orientation(), QPageLayout::Landscape);
    QTest::keyClick(f.OrienBitBtn, Qt::Key_Space);
    EXPECT_EQ(f.orientation(), QPageLayout::Portrait);

    // A disabled button takes no press; Ctrl+Enter is not a press.
    QTest::keyClick(f.OrienBitBtn, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(f.orientation(), QPageLayout::Portrait);
}

TEST_F(MainFormTest, OpenCountsLinesAndUpdatesTheWindow)
{
    struct Case
    {
        const char *name;
        QByteArray bytes;
        std::size_t lines;
    };
    // CR, LF and CR LF each end one line, and a final line end adds no empty line. In the mixed
    // case A, B, C and D end with CR, LF, CR LF and LF, the CR that follows ends an empty line,
    // and E is the sixth. The NUL case gives its length of 7, because a QByteArray built from a
    // plain literal would stop at the first NUL.
    const Case cases[] = {
        { "empty", "", 0 },
        { "one line, no line end", "ABC", 1 },
        { "one line with line end", "ABC\r\n", 1 },
        { "two lines, no final end", "A\r\nB", 2 },
        { "two lines, final end", "A\r\nB\r\n", 2 },
        { "lone CR and mixed", "A\rB\nC\r\nD\n\rE", 6 },
        { "NUL bytes", QByteArray("A\0B\nC\0\0", 7), 2 },
        { "Windows-1252", "caf\xE9\r\n\x80uro\r\n", 2 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case overwrites the same file, so opening a path that is already shown must read
        // its new contents.
        const QString file = writeFile(QStringLiteral("f.txt"), c.bytes);
        openFile(file);
        TMainForm &f = form();
        // An empty file counts 0 lines, not the placeholder's 1, and the checks below still expect
        // printing to be enabled for it.
        EXPECT_EQ(f.Memo1->lineCount(), c.lines);
        EXPECT_EQ(f.panelText(0), QLatin1String("Ready to print."));
        EXPECT_EQ(f.panelText(1), QStringLiteral("%1 Lines").arg(c.lines));
        EXPECT_TRUE(f.PrintBitBtn->isEnabled());
        EXPECT_TRUE(f.Print1->isEnabled());
        EXPECT_TRUE(f.PrintPreview1->isEnabled());
        EXPECT_EQ(f.windowTitle(), captionForFile(file));
    }
    // The last case is still loaded here: bytes E9 and 80 must come out as é and the euro sign, as
    // Windows-1252 defines them.
    EXPECT_EQ(form().Memo1->lineText(0), QStringLiteral("caf\u00E9"));
    EXPECT_EQ(form().Memo1->lineText(1), QStringLiteral("\u20ACuro"));
    // Null means that no override cursor is left on the application's stack after all these opens.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(MainFormTest, OpenShowsALongLineWholeAndReadsItsFirst4096Characters)
{
    const QByteArray line(5000, 'x');
    openFile(writeFile(QStringLiteral("long.txt"), line + "\r\nshort\r\n"));
    TMainForm &f = form();
    EXPECT_EQ(f.panelText(1), QLatin1String("2 Lines"));
    EXPECT_EQ(f.Memo1->document()->line(0).size(), 4096u);
    EXPECT_EQ(f.Memo1->lineText(1), QLatin1String("short"));
}

TEST_F(MainFormTest, OpenUsesTheFilterAndRemembersTheDirectory)
{
    const QString file = writeFile(QStringLiteral("r.txt"), "x\n");
    openFile(file);
    ASSERT_EQ(dialogs.openCalls.size(), 1u);
    EXPECT_EQ(dialogs.openCalls[0].filters,
        QStringList({ QStringLiteral("Text files (*.Txt)"), QStringLiteral("All files (*)") }));
    // The directory comes from the file that was picked, and the next dialog starts there, as the
    // cancelled call below shows.
    EXPECT_EQ(form().OpenDialog1.InitialDir, dir.path());
    EXPECT_EQ(form().OpenDialog1.FileName, file);

    // Cancelling changes nothing, not even the dialog's directory.
    const QString title = form().windowTitle();
    dialogs.openAnswers.push_back(std::nullopt);
    form().OpenBitBtnClick();
    EXPECT_EQ(dialogs.openCalls.back().initialDir, dir.path());
    EXPECT_EQ(form().OpenDialog1.InitialDir, dir.path());
    EXPECT_EQ(form().windowTitle(), title);
    EXPECT_EQ(form().panelText(1), QLatin1String("1 Lines"));
}

// Windows, where case does not tell files apart, shows names lowered (A to Z only); elsewhere
// the name is the one on disk.
TEST(Caption, NamesTheFileAsOnDiskExceptOnWindows)
{
#if defined(Q_OS_WIN)
    EXPECT_EQ(captionForFile(QStringLiteral("C:\\Reports\\JAN.TXT")),
        QLatin1String("Tarnelle (v1.3) - [c:\\reports\\jan.txt]"));
    // In "ÉTÉ" only the T is lowered, giving "ÉtÉ"; QString::toLower would also lower the accented
    // letters and not match.
    EXPECT_EQ(captionForFile(QStringLiteral("/Data/ÉTÉ Ünd/Q.Txt")),
        QStringLiteral("Tarnelle (v1.3) - [/data/ÉtÉ Ünd/q.txt]"));
#else
    EXPECT_EQ(captionForFile(QStringLiteral("/Data/ÉTÉ Ünd/Q.Txt")),
        QStringLiteral("Tarnelle (v1.3) - [/Data/ÉTÉ Ünd/Q.Txt]"));
#endif
}

TEST_F(MainFormTest, CaptionForAMixedCasePathWithAccents)
{
    QDir(dir.path()).mkdir(QStringLiteral("Été Reports"));
    const QString file = writeFile(QStringLiteral("Été Reports/JAN Ü.TXT"), "x\n");
    openFile(file);
#if defined(Q_OS_WIN)
    EXPECT_EQ(form().windowTitle(),
        QStringLiteral("Tarnelle (v1.3) - [%1/Été reports/jan Ü.txt]").arg(dir.path().toLower()));
#else
    EXPECT_EQ(form().windowTitle(), QStringLiteral("Tarnelle (v1.3) - [%1]").arg(file));
#endif
}

TEST_F(MainFormTest, AnErrorInAHandlerIsShownAndTheLoopGoesOn)
{
    TMainForm &f = form();
    f.show();
    dialogs.openAnswers.push_back(path(QStringLiteral("missing.txt")));
    // A simulated click takes the way through Qt's event delivery, unlike the direct calls of
    // OpenBitBtnClick in other tests.
    QTest::mouseClick(f.OpenBitBtn, Qt::LeftButton);
    ASSERT_EQ(errors.messages.size(), 1u);
    EXPECT_TRUE(errors.messages[0].contains(QLatin1String("missing.txt")));
    // The failed open must take back any wait cursor it set, or the pointer would stay busy after
    // the message.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // The event loop still runs handlers afterwards.
    bool ran = false;
    // A zero timer fires only once the event loop runs, which qWait does next. The flag is
    // captured by reference and has to outlive that wait.
    QTimer::singleShot(0, [&] { ran = true; });
    QTest::qWait(20);
    EXPECT_TRUE(ran);
    const QString file = writeFile(QStringLiteral("ok.txt"), "a\n");
    dialogs.openAnswers.push_back(file);
    QTest::mouseClick(f.OpenBitBtn, Qt::LeftButton);
    EXPECT_EQ(f.panelText(1), QLatin1String("1 Lines"));
}

TEST_F(MainFormTest, ActivationRunsOnce)
{
    TMainForm &f = form();
    f.show();
    // Sent by hand, so the result does not hang on a window manager activating the window.
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(&f, &activate);
    EXPECT_EQ(f.windowTitle(), QLatin1String("Tarnelle (v1.3)"));
    // Expects a machine on which Liberation Mono stands in for Courier New; with other fonts
    // installed the text differs.
    EXPECT_EQ(f.panelText(2), QStringLiteral("Courier New → Liberation Mono (8 Point) Regular"));

    openFile(writeFile(QStringLiteral("a.txt"), "x\n"));
    const QString title = f.windowTitle();
    QEvent again(QEvent::WindowActivate);
    QApplication::sendEvent(&f, &again);
    // Activation sets the plain title with the version, so running it a second time would wipe out
    // the file name shown by now.
    EXPECT_EQ(f.windowTitle(), title);
}

// In a window 1024 pixels wide the line and format panels read whole with the longest texts they
// hold, and from 1280 pixels on the font panel too; a panel too narrow shows what fits, ending in
// an ellipsis, and its tooltip the whole. So does the activity panel with a long message.
TEST_F(MainFormTest, ThePanelsReadWholeWithTheirLongestTextsFrom1024Pixels)
{
    TMainForm &f = form();
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    // The font panel's longest: the family it stands in with, the longest style, and the size
    // a fit prints at.
    // The font panel is written when the window is first activated, which a window manager does
    // a moment after showing it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !f.panelText(2).isEmpty(); }));
    const QString font = f.panelText(2);
    // Finds where the size begins, searching from the right so that a parenthesis within a family
    // name stays. "Courier New → Liberation Mono (8 Point) Regular" is cut before " (8", and the
    // longest size and style are put in its place.
    const qsizetype size = font.lastIndexOf(QLatin1String(" ("));
    ASSERT_GT(size, 0) << font.toStdString();
    const QString longestFont
        = font.left(size) + QStringLiteral(" (10 Point) Bold Italic, prints at 10.0 Point");
    const QString longestFormat
        = QStringLiteral("EBCDIC 1148 \u00b7 VB \u00b7 ASA codes + and 2\u2013C print as text");
    const QString longestLine
        = QStringLiteral("Line 4 511 135 \u00b7 Report page 82 021 of 82 023");
    const struct
    {
        int width;
        const char *panel;
        QString text;
        // False means that the text must not fit, so the case fails as well if the panel grows
        // wide enough to show it whole.
        bool whole;
    } cases[] = {
        { 1024, "Panel3", longestFormat, true },
        { 1024, "Panel4", longestLine, true },
        // With the family it stands in with named too, the font's text alone is 440 pixels.
        { 1024, "Panel2", longestFont, false },
        { 1280, "Panel2", longestFont, true },
        { 1280, "Panel3", longestFormat, true },
        { 1280, "Panel4", longestLine, true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.panel) + " at " + std::to_string(c.width));
        f.resize(c.width, 400);
        ASSERT_TRUE(QTest::qWaitFor([&] { return f.StatusBar1->width() == c.width; }))
            << f.StatusBar1->width();
        auto *panel = f.StatusBar1->findChild<QLabel *>(QLatin1String(c.panel));
        ASSERT_NE(panel, nullptr);
        panel->setText(c.text);
        // A framed QLabel with no indent set moves its text in by half the width of an x, so this
        // much has to be added to the text's own width.
        const int indent = panel->fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2;
        const auto fits = [&] {
            return panel->fontMetrics().horizontalAdvance(c.text) + indent
                <= panel->contentsRect().width();
        };
        // The status bar lays its panels out again once it has taken its new width; under a
        // window manager the window's own resize, which gives the panels their widths, may come
        // a moment after the bar's.
        const auto *last = f.StatusBar1->findChild<QLabel *>(QStringLiteral("Panel4"));
        // The layout counts as settled when the panel has its assigned minimum width and the last
        // panel lies within the bar. Fitting is awaited only where it is expected; the next check
        // then tests it both ways.
        EXPECT_TRUE(QTest::qWaitFor([&] {
            return panel->width() == panel->minimumWidth()
                && last->geometry().right() < f.StatusBar1->width() && (!c.whole || fits());
        }));
        EXPECT_EQ(fits(), c.whole)
            << c.text.toStdString() << " in " << panel->contentsRect().width();
        EXPECT_LE(panel->geometry().right(), f.StatusBar1->width());
        EXPECT_TRUE(endsClearOfTheEdge(*panel));
    }

    // A message longer than the activity panel: what fits, then an ellipsis; the whole in the
    // tooltip. Read off the screen: the panel's right end is background, not cut text.
    f.FitWidth1->trigger();
    openFile(writeFile(QStringLiteral("wide.txt"), QByteArray(2000, 'x') + "\n"));
    // The callback stands for the user's answer in the print dialog, and true lets the printing go
    // ahead. With Fit Width on, the line of 2000 characters yields the long completion message.
    dialogs.printAnswers.push_back([](QPrinter &) { return true; });
    f.Print1->trigger();
    auto *activity = f.StatusBar1->findChild<QLabel *>(QStringLiteral("Panel0"));
    ASSERT_NE(activity, nullptr);
    const QString message = f.panelText(0);
    ASSERT_TRUE(message.startsWith(QLatin1String("Printing completed. Fit Width: ")))
        << message.toStdString();
    // Makes sure the message really is wider than the panel; otherwise the tooltip and ellipsis
    // checks below would prove nothing.
    ASSERT_GT(activity->fontMetrics().horizontalAdvance(message), activity->width());
    EXPECT_GE(activity->width(), 70);
    EXPECT_EQ(activity->toolTip(), message);
    EXPECT_TRUE(endsClearOfTheEdge(*activity)) << "the text runs into the panel's edge";
}

TEST_F(MainFormTest, ResizeSetsThePanelWidths)
{
    TMainForm &f = form();
    f.show();

    // What shows: the panels side by side, none over another, all inside the bar, at the
    // window's first size and wider.
    openFile(writeFile(QStringLiteral("a.txt"), "x\n"));
    for (const int width : { 500, 800, 1400 }) {
        f.resize(width, f.height());
        QApplication::processEvents();
        // Starts at -1 so that the first panel may begin at 0. QRect::right() is the last pixel
        // inside, so after a panel covering 0 to 69 the next may start at 70 at the earliest.
        int right = -1;
        for (const char *name : { "Panel0", "Panel1", "Panel2", "Panel4" }) {
            const auto *panel = f.StatusBar1->findChild<QLabel *>(QLatin1String(name));
            ASSERT_NE(panel, nullptr) << name;
            const QRect shown = panel->geometry();
            EXPECT_GT(shown.left(), right) << name << " at " << width;
            EXPECT_LE(shown.right(), f.StatusBar1->width()) << name << " at " << width;
            EXPECT_GE(shown.width(), 50) << name << " at " << width;
            right = shown.right();
        }
    }
}

TEST_F(MainFormTest, PrinterSetupWorksOnTheSharedPrinter)
{
    // The callback changes the printer that the form hands to the dialog. Finding the 3 copies on
    // the fixture's printer proves that the form passed on that very object.
    dialogs.setupAnswers.push_back([](QPrinter &p) { p.setCopyCount(3); });
    form().SetupBitBtnClick();
    EXPECT_EQ(printer.copyCount(), 3);
}

TEST_F(MainFormTest, ExitClosesAsTheFrameDoes)
{
    TMainForm &f = form();
    // Shown first, so that being invisible afterwards is the effect of the button.
    f.show();
    f.CloseBitBtnClick();
    EXPECT_FALSE(f.isVisible());
    // Leaving through the button must also write the settings file, not merely hide the window.
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("quendle.ini"))));
}
