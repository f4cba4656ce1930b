/*
 * Checks the About and Help dialogs, the help text and the toolbar and program pictures through
 * their public face. A table of expected names, captions, places and fonts feeds a parameterized
 * fixture, which builds a fresh dialog for each test and runs the checks both dialogs share;
 * single tests cover what is special to one of them. Tests that need a shown dialog go through one
 * modal runner, which queues the test's action before exec() blocks and ends the dialog if the
 * action did not. They need a running QApplication and a window system that activates windows,
 * since focus and position are read from live windows. The help text and picture tests open no
 * dialog.
 */
#include "ui/common/Icons.h"
#include "ui/dialogs/About.h"
#include "ui/dialogs/HelpText.h"
#include "ui/dialogs/helpscrn.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace tarnelle::ui;

namespace {

// exec()'s result when the test had to close a dialog that its action left open.
constexpr int kLeftOpen = 99;

// The whole caption of the Version label is compared with this, so it has to change together with
// the version the About box writes.
const QString kVersionText = QStringLiteral("Version 1.3 -- July 14, 1998");

// Runs `dialog` modally, the way the main window does, and calls `whileShown` once the dialog
// is the active window. Returns exec()'s result, or kLeftOpen when the dialog was still open
// afterwards; then it is closed here so that a failing test cannot hang.
int runModal(QDialog &dialog, const std::function<void()> &whileShown)
{
    // Queued before exec(), which blocks, so the action runs inside the dialog's own event loop.
    // The references stay valid because exec() cannot return to runModal's caller before this
    // lambda has finished.
    QTimer::singleShot(0, &dialog, [&dialog, &whileShown] {
        // EXPECT and not ASSERT: an ASSERT would leave the lambda here, skip the closing below and
        // let exec() block for good.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
        // An ASSERT that fails inside whileShown returns from that function alone, so the check
        // for a dialog left open still runs.
        whileShown();
        // Delivers what the action has posted before the dialog's visibility is taken as the
        // answer.
        QCoreApplication::processEvents();
        if (dialog.isVisible())
            dialog.done(kLeftOpen);
    });
    return dialog.exec();
}

// Sends the key to whatever has the focus, as a keyboard would, so a test also finds out who
// handles it. A missing focus widget fails the test but returns only from here; the caller goes
// on.
void pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget *target = QApplication::focusWidget();
    ASSERT_NE(target, nullptr);
    QTest::keyClick(target, key, modifiers);
}

// Google Test prints a std::string as plain text when a check fails, and comparing it with a const
// char * compares the characters, not the pointers. The result is UTF-8.
std::string str(const QString &text)
{
    return text.toStdString();
}

// What one child widget of a dialog should look like. The name is its object name, and the place
// counts from its parent widget, not from the dialog.
struct Part
{
    const char *name;
    const char *text; // nullptr: no caption to check
    QRect geometry; // an empty size: only the place is fixed, the size follows the text
};

template <typename Dialog> void expectParts(Dialog &dialog, const std::vector<Part> &parts)
{
    for (const Part &part : parts) {
        SCOPED_TRACE(part.name);
        // Searches the whole tree below the dialog, so a part inside a panel is found too. The
        // first missing part ends the check, and the parts after it are not looked at.
        auto *widget = dialog.template findChild<QWidget *>(QLatin1String(part.name));
        ASSERT_NE(widget, nullptr);
        if (part.text) {
            // Labels and push buttons share no base class with a text(), hence the two casts. A
            // caption expected on any other kind of widget counts as a failure instead of being
            // passed over.
            if (auto *label = qobject_cast<QLabel *>(widget))
                EXPECT_EQ(str(label->text()), part.text);
            else if (auto *button = qobject_cast<QPushButton *>(widget))
                EXPECT_EQ(str(button->text()), part.text);
            else
                ADD_FAILURE() << "no caption on this kind of part";
        }
        // A size is empty as soon as its width or height is zero: QRect(87, 11, 0, 0) checks the
        // position (87, 11) alone, while QRect(8, 8, 281, 161) has to match in all four numbers.
        if (part.geometry.size().isEmpty())
            EXPECT_EQ(widget->pos(), part.geometry.topLeft());
        else
            EXPECT_EQ(widget->geometry(), part.geometry);
    }
}

// QFont::family() gives the family that was asked for, not the one the system found for it, so
// these checks hold on a machine without the font. The size has to be set in points; one set in
// pixels reads as -1.
void expectFont(const QWidget *widget, const char *family, int points, bool bold)
{
    SCOPED_TRACE(str(widget->objectName()));
    EXPECT_EQ(str(widget->font().family()), family);
    EXPECT_EQ(widget->font().pointSize(), points);
    EXPECT_EQ(widget->font().bold(), bold);
}

// Moves the window the way the user dragging its title bar does: through the window system,
// which unlike QWidget::move() does not mark the widget as placed by the program.
void dragTo(QWidget &window, const QPoint &framePosition)
{
    // A widget has no window handle until its native window exists, so this is for use while the
    // dialog is shown.
    ASSERT_NE(window.windowHandle(), nullptr);
    window.windowHandle()->setFramePosition(framePosition);
    // The new position comes back to the widget as an event; without this turn pos() could still
    // give the old place.
    QCoreApplication::processEvents();
    ASSERT_EQ(window.pos(), framePosition);
}

// The distance is the sum of both offsets: 20 across and 15 down make 35 and pass, 30 and 15 make
// 45 and fail. The slack leaves room for frames and rounding, and the screen is measured without
// panels and docks.
void expectCentredOnScreen(const QWidget &window)
{
    const QRect screen = window.screen()->availableGeometry();
    const QPoint offset = window.frameGeometry().center() - screen.center();
    EXPECT_LE(offset.manhattanLength(), 40) << offset.x() << "," << offset.y();
}

} // namespace

// ---------------------------------------------------------------------------------------------
// About and Help: two small fixed dialogs, checked from one table where they behave alike

namespace {

struct FontOf
{
    const char *part; // nullptr: the dialog itself
    const char *family;
    int points;
    bool bold;
};

// One row of the table both dialogs are tested from. It holds a function that makes the dialog,
// not a dialog: the row stays copyable, as the test parameters must be, and no widget is built
// along with the table.
struct DialogCase
{
    const char *name;
    std::function<std::unique_ptr<QDialog>()> make;
    const char *title;
    QSize size;
    std::vector<Part> parts;
    std::vector<FontOf> fonts;
    const char *ok; // the OK button
    const char *focus; // where the focus is on every showing
    const char *elsewhere; // a part the user may move the focus to before closing
    // A frame position on the screen. It has to differ from the centred place, or reopening there
    // would prove nothing.
    QPoint movedTo;
};

// Places are relative to the parent: ProgramIcon at (8, 8) lies in Panel1, itself at (8, 8), so it
// shows at (16, 16) in the dialog plus any frame offset. A part added to a dialog is not noticed
// here until it gets a row.
std::vector<DialogCase> dialogCases()
{
    return {
        { "AboutBox", [] { return std::make_unique<TAboutBox>(); }, "About", QSize(298, 213),
            {
                { "Panel1", nullptr, QRect(8, 8, 281, 161) },
                { "ProgramIcon", nullptr, QRect(8, 8, 36, 36) },
                { "ProductName", "Tarnelle", QRect(87, 11, 0, 0) },
                { "Version", nullptr, QRect(62, 31, 0, 0) },
                { "Label1", "Written by the Tarnelle developers", QRect(10, 53, 0, 0) },
                { "Copyright", "Copyright \u00A9 2026 the Tarnelle developers",
                    QRect(10, 68, 0, 0) },
                { "Comments", "Note:", QRect(10, 90, 0, 0) },
                { "memo1", nullptr, QRect(43, 88, 231, 67) },
                { "BitBtn1", "&OK", QRect(111, 180, 75, 25) },
            },
            {
                { nullptr, "MS Sans Serif", 8, false },
                { "ProductName", "MS Sans Serif", 12, true },
                { "Comments", "MS Sans Serif", 8, true },
                { "memo1", "MS Sans Serif", 8, false },
                { "Label1", "MS Sans Serif", 8, false },
            },
            "BitBtn1", "memo1", "BitBtn1", QPoint(37, 41) },
        { "Help", [] { return std::make_unique<THelp>(); }, "Help", QSize(585, 373),
            {
                { "Label1", "Tarnelle - Help", QRect(8, 8, 0, 0) },
                { "Memo1", nullptr, QRect(10, 32, 566, 295) },
                { "BitBtn2", "&OK", QRect(502, 340, 75, 25) },
            },
            {
                { nullptr, "MS Sans Serif", 8, false },
                { "Label1", "MS Sans Serif", 10, true },
                { "Memo1", "Courier New", 8, false },
            },
            "BitBtn2", "BitBtn2", "Memo1", QPoint(15, 22) },
    };
}

// Each test gets its own dialog, built but not yet shown. A test that shows it twice uses the same
// object both times, which is what the focus and position tests depend on.
class AboutAndHelp : public ::testing::TestWithParam<DialogCase>
{
protected:
    void SetUp() override { m_dialog = GetParam().make(); }

    // Reports a missing part with EXPECT, because ASSERT works only in functions that return void;
    // the caller then gets nullptr.
    QWidget *part(const char *name) const
    {
        auto *widget = m_dialog->findChild<QWidget *>(QLatin1String(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    QPushButton *ok() const
    {
        return m_dialog->findChild<QPushButton *>(QLatin1String(GetParam().ok));
    }

    std::unique_ptr<QDialog> m_dialog;
};

} // namespace

TEST_P(AboutAndHelp, PartsHaveTheirNamesCaptionsAndPlaces)
{
    const DialogCase &c = GetParam();
    EXPECT_EQ(str(m_dialog->objectName()), c.name);
    EXPECT_EQ(str(m_dialog->windowTitle()), c.title);
    expectParts(*m_dialog, c.parts);
    ASSERT_NE(ok(), nullptr);
    EXPECT_FALSE(ok()->icon().isNull());
    // The default button is the one Enter presses when the focused widget leaves the key to the
    // dialog.
    EXPECT_TRUE(ok()->isDefault());
}

TEST_P(AboutAndHelp, FixedSizeDialogWithOnlyTheCloseBox)
{
    EXPECT_EQ(m_dialog->size(), GetParam().size);
    // Equal minimum and maximum sizes are what keep the user from resizing the window.
    EXPECT_EQ(m_dialog->minimumSize(), m_dialog->maximumSize());
    const Qt::WindowFlags flags = m_dialog->windowFlags();
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowContextHelpButtonHint);
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(flags & Qt::WindowSystemMenuHint);
    EXPECT_FALSE(m_dialog->windowIcon().isNull());
}

TEST_P(AboutAndHelp, Fonts)
{
    for (const FontOf &font : GetParam().fonts) {
        // A row without a part name stands for the dialog's own font, which children without a
        // font of their own inherit.
        QWidget *widget = font.part ? part(font.part) : m_dialog.get();
        ASSERT_NE(widget, nullptr);
        expectFont(widget, font.family, font.points, font.bold);
    }
}

// The focus starts in the same place on every showing, wherever the user left it.
TEST_P(AboutAndHelp, FocusStartsInTheSamePartOnEveryShowing)
{
    // The first round moves the focus away before it closes the dialog; the second finds out
    // whether showing the same dialog again puts it back.
    for (int showing = 0; showing < 2; ++showing) {
        SCOPED_TRACE(showing);
        runModal(*m_dialog, [&] {
            EXPECT_EQ(QApplication::focusWidget(), part(GetParam().focus));
            part(GetParam().elsewhere)->setFocus();
            QTest::mouseClick(ok(), Qt::LeftButton);
        });
    }
}

TEST_P(AboutAndHelp, CentredFirstThenReopensWhereItWasMoved)
{
    runModal(*m_dialog, [&] {
        expectCentredOnScreen(*m_dialog);
        dragTo(*m_dialog, GetParam().movedTo);
        QTest::mouseClick(ok(), Qt::LeftButton);
    });
    // Read while the dialog is shown the second time and compared after it has closed, so a wrong
    // place cannot keep the OK click from ending the dialog.
    QPoint reopenedAt;
    runModal(*m_dialog, [&] {
        reopenedAt = m_dialog->pos();
        QTest::mouseClick(ok(), Qt::LeftButton);
    });
    EXPECT_EQ(reopenedAt, GetParam().movedTo);
}

// The row's name becomes the end of the test's name, as in Dialogs/AboutAndHelp.Fonts/Help. It
// therefore has to be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Dialogs, AboutAndHelp, ::testing::ValuesIn(dialogCases()),
    [](const ::testing::TestParamInfo<DialogCase> &info) { return std::string(info.param.name); });

// Every way out of each dialog, and the result it ends with: About keeps Esc as a cancel; Help
// has nothing to cancel, so every way out is OK.
TEST(AboutAndHelpClosing, EveryWayOutClosesWithItsResult)
{
    // These helpers return the action to run later, so they capture the key or button name by
    // value; the helper's own arguments are gone by then.
    const auto key = [](Qt::Key k) { return [k](QDialog &) { pressKey(k); }; };
    const auto tabThen = [](Qt::Key k) {
        return [k](QDialog &dialog) {
            pressKey(Qt::Key_Tab);
            // If Tab did not reach OK, the action ends without pressing the key. The dialog is
            // then still open, and the case fails with kLeftOpen as its result instead of hanging.
            ASSERT_EQ(QApplication::focusWidget(), dialog.findChild<QPushButton *>("BitBtn1"));
            pressKey(k);
        };
    };
    const auto click = [](const char *button) {
        return [button](QDialog &dialog) {
            QTest::mouseClick(dialog.findChild<QPushButton *>(button), Qt::LeftButton);
        };
    };
    // close() sends the dialog the same close event that the title bar's close box leads to.
    const auto closeBox = [](QDialog &dialog) { dialog.close(); };
    const auto about = [] { return std::make_unique<TAboutBox>(); };
    const auto help = [] { return std::make_unique<THelp>(); };
    const struct
    {
        const char *way;
        std::function<std::unique_ptr<QDialog>()> make;
        std::function<void(QDialog &)> close;
        int result;
    } cases[] = {
        { "About: OK button", about, click("BitBtn1"), QDialog::Accepted },
        { "About: Tab to OK, Enter", about, tabThen(Qt::Key_Return), QDialog::Accepted },
        { "About: Tab to OK, Space", about, tabThen(Qt::Key_Space), QDialog::Accepted },
        { "About: Esc in the note", about, key(Qt::Key_Escape), QDialog::Rejected },
        { "About: Esc on OK", about,
            [](QDialog &dialog) {
                // Esc is tried from the button as well as from the note, since the focused widget
                // sees the key before the dialog does.
                dialog.findChild<QPushButton *>("BitBtn1")->setFocus();
                pressKey(Qt::Key_Escape);
            },
            QDialog::Rejected },
        { "About: close box", about, closeBox, QDialog::Rejected },
        { "Help: Enter", help, key(Qt::Key_Return), QDialog::Accepted },
        { "Help: OK button", help, click("BitBtn2"), QDialog::Accepted },
        { "Help: close box", help, closeBox, QDialog::Accepted },
        { "Help: Esc", help, key(Qt::Key_Escape), QDialog::Accepted },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.way);
        const std::unique_ptr<QDialog> dialog = c.make();
        // Declared after the dialog, so the spies are gone before it is destroyed. QDialog emits
        // accepted or rejected for those two results alone; a dialog ended with kLeftOpen leaves
        // both counts at 0.
        QSignalSpy accepted(dialog.get(), &QDialog::accepted);
        QSignalSpy rejected(dialog.get(), &QDialog::rejected);
        const int result = runModal(*dialog, [&] { c.close(*dialog); });
        EXPECT_EQ(result, c.result);
        EXPECT_FALSE(dialog->isVisible());
        // Exactly one signal each time: Esc in Help must count one accepted and no rejected, so a
        // caller listening to the signals learns the same as one reading the result.
        EXPECT_EQ(accepted.count(), c.result == QDialog::Accepted ? 1 : 0);
        EXPECT_EQ(rejected.count(), c.result == QDialog::Rejected ? 1 : 0);
    }
}

// ---------------------------------------------------------------------------------------------
// About

TEST(AboutBox, VersionAndThePanelsParts)
{
    TAboutBox box;
    // The table fixes only where Version starts. Its text is centred within the label, so where
    // the text shows depends on this width as well.
    EXPECT_EQ(box.Version->width(), 180);
    EXPECT_TRUE(box.Version->alignment() & Qt::AlignHCenter);
    EXPECT_TRUE(box.Comments->wordWrap());

    // The seven parts inside the panel belong to it.
    for (QWidget *part : { static_cast<QWidget *>(box.ProgramIcon),
             static_cast<QWidget *>(box.ProductName), static_cast<QWidget *>(box.Version),
             static_cast<QWidget *>(box.Label1), static_cast<QWidget *>(box.Copyright),
             static_cast<QWidget *>(box.Comments), static_cast<QWidget *>(box.memo1) })
        EXPECT_EQ(part->parentWidget(), box.Panel1) << str(part->objectName());
}

TEST(AboutBox, NoteIsReadOnlyWithAVerticalScrollBar)
{
    TAboutBox box;
    EXPECT_TRUE(box.memo1->isReadOnly());
    EXPECT_EQ(box.memo1->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_TRUE(box.memo1->toPlainText().contains(QStringLiteral("Tarnelle")));
    EXPECT_TRUE(box.memo1->toPlainText().contains(QStringLiteral("issue tracker")));
}

TEST(AboutBox, Picture)
{
    TAboutBox box;
    EXPECT_FALSE(box.ProgramIcon->pixmap().isNull());
    // Any shadow but Plain will do, so the picture may look raised or sunken.
    EXPECT_NE(box.ProgramIcon->frameShadow(), QFrame::Plain);
}

TEST(AboutBox, ActivationWritesTheVersion)
{
    TAboutBox box;
    // The stale text makes sure that the version found below was written by the activation and not
    // left from the constructor.
    box.Version->setText(QStringLiteral("stale"));
    QEvent activate(QEvent::WindowActivate);
    // sendEvent() calls the handler at once and does not take over the event, so it may live on
    // the stack and the box need not be shown.
    QCoreApplication::sendEvent(&box, &activate);
    EXPECT_EQ(box.Version->text(), kVersionText);
}

TEST(AboutBox, ShowsTheSameVersionOnTwoShowings)
{
    TAboutBox box;
    QString shown[2];
    for (QString &text : shown) {
        const int result = runModal(box, [&] {
            text = box.Version->text();
            QTest::mouseClick(box.BitBtn1, Qt::LeftButton);
        });
        EXPECT_EQ(result, QDialog::Accepted);
    }
    EXPECT_EQ(shown[0], kVersionText);
    EXPECT_EQ(shown[1], kVersionText);
}

TEST(AboutBox, EnterInTheNoteDoesNotClose)
{
    TAboutBox box;
    // OK is the default button, so an Enter that the note passed on to the dialog would press it.
    // Both Enter keys are tried, because Qt reports the one on the keypad as a different key.
    const int result = runModal(box, [&] {
        ASSERT_EQ(QApplication::focusWidget(), box.memo1);
        pressKey(Qt::Key_Return);
        EXPECT_TRUE(box.isVisible());
        pressKey(Qt::Key_Enter, Qt::KeypadModifier);
        EXPECT_TRUE(box.isVisible());
    });
    // Here kLeftOpen is the wanted result: the runner had to close the box because neither key
    // did.
    EXPECT_EQ(result, kLeftOpen);
}

// The About box's first showing closes with Tab and Enter; the second still starts in the note.
TEST(AboutBox, FocusStartsInTheNoteAfterClosingFromOk)
{
    TAboutBox box;
    runModal(box, [&] {
        pressKey(Qt::Key_Tab);
        pressKey(Qt::Key_Return);
    });
    // This action does not close the box; the runner does it afterwards.
    runModal(box, [&] { EXPECT_EQ(QApplication::focusWidget(), box.memo1); });
}

// ---------------------------------------------------------------------------------------------
// Help

TEST(HelpWindow, MemoShowsTheHelpTextReadOnlyWithEightColumnTabs)
{
    THelp help;
    EXPECT_EQ(help.Memo1->toPlainText(), helpText());
    EXPECT_TRUE(help.Memo1->isReadOnly());
    EXPECT_EQ(help.Memo1->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    // Measured in fractions of a pixel, as the tab distance is. A rounded width would be
    // multiplied by eight, error included, and miss the expected distance.
    const qreal space = QFontMetricsF(help.Memo1->font()).horizontalAdvance(QLatin1Char(' '));
    EXPECT_DOUBLE_EQ(help.Memo1->tabStopDistance(), 8 * space);
}

// ---------------------------------------------------------------------------------------------
// Help text

TEST(HelpText, HasEveryQuotedLineInOrder)
{
    // Each entry matches one whole line; each is looked for after the line the one before it
    // matched.
    const char *const expected[] = {
        R"(The following is a brief explanation of the menu options:)",
        R"(FILE)",
        R"(\[Open\]\t{1,2}- Open a file to print \(Ctrl\+O\)\.)",
        R"(\[Print Setup\]\t{1,2}- Adjust printer settings\.)",
        R"(\[Print Preview\]\t{1,2}- See the pages as they will be printed.*)",
        R"(\[Print\]\t{1,2}- Print the current file \(Ctrl\+P\)\.)",
        R"(\[Exit\]\t{1,2}- Exit the application \(Ctrl\+Q\)\.)",
        R"(EDIT)",
        R"(\[Copy\]\t{1,2}- .*\(Ctrl\+C\)\.)",
        R"(\[Select All\]\t{1,2}- .*\(Ctrl\+A\)\.)",
        R"(\[Find\]\t{1,2}- .*\(Ctrl\+F\)\.)",
        R"(\[Find Next\]\t{1,2}- .*\(F3\)\.)",
        R"(\[Find Previous\]\t{1,2}- .*\(Shift\+F3\)\.)",
        R"(\[Go to Line\]\t{1,2}- .*\(Ctrl\+G\)\.)",
        R"(\[Go to Report Page\])",
        R"(\t\t- Go to the first line of a report page by its number\.)",
        R"(.*the report page it is on, of how)",
        R"(OPTIONS)",
        R"(\[Font\])",
        R"(   - \S.*)",
        R"(\[Show Fixed Pitch Only\])",
        R"(   - \S.*)",
        R"(\[Portrait Print Orientation\])",
        R"(   - \S.*)",
        R"(\[Landscape Print Orientation\])",
        R"(   - \S.*)",
        R"(\[Fit Width\])",
        R"(   - \S.*)",
        R"(.*status bar shows the size used\.)",
        R"(\[Fit Page\])",
        R"(   - \S.*)",
        R"(.*smaller, never larger.*)",
        R"(.*report page fits down the sheet, but not below 5 Point\..*)",
        R"(.*machine forms the form grows to the longest report page\..*)",
        R"(.*choose an orientation in this run, a report wider than 90 columns)",
        R"(.*prints landscape, else portrait\..*)",
        R"(.*the size and orientation used\..*)",
        R"(.*time\.)",
        R"(\[Headers / Footers\])",
        R"(   - Print a header line .*)",
        R"(.*&f file name, &p page number, &P page count,)",
        R"(.*&d date, &t time, && an ampersand\..*)",
        R"(\[Use Mainframe Control Codes\])",
        R"(   - \S.*)",
        R"(\s*'0' <[^>]+>\t- Advance 1 line before printing\.)",
        R"(\s*'-' <[^>]+>\t- Advance 2 lines before printing\.)",
        R"(\s*'1' <[^>]+>\t- Page break before printing\.)",
        R"(\s*Any other characters in the first column will simply print normally\.)",
        R"(\[Print Line Numbers\])",
        R"(   - .*line number at the beginning of every printed line\.)",
        R"(\[Bands\])",
        R"(   - Print on banded paper, .*)",
        R"(.*lines tinted green, blue or grey in turns.*)",
        R"(\[Show Bands in View\])",
        R"(   - Band the lines of the display window .*)",
        R"(HELP)",
        R"(\[Help\]\t{1,2}- \S.* \(F1\)\.)",
        R"(\[About\]\t{1,2}- \S.*version number and developer information\.)",
        R"(.*button bar.*)",
        R"(Tips:)",
        R"(.*CTRL\+C.*)",
        R"(.*"Courier New \(10 point\) Regular".*)",
        R"(.*8\.5 by 11 inch paper gives 69 lines per page in portrait.*)",
        R"(.*53 lines per page in landscape.*)",
        R"(Other features:)",
        R"(.*~/\.config/tarnelle/quendle\.ini.*)",
        R"(Command line:)",
        R"( tarnelle --print FILE \[--printer NAME\] \[--copies N\] \[--pages PAGES\])",
        R"(.*as lp takes it: 3, 2-5, 2- \(to the end\), -3, or a)",
        R"(.*--bands none\|green\|blue\|grey chooses the bands,)",
        R"(.*--fit none\|width\|page Fit Width or Fit Page\.)",
        R"(Trouble shooting:)",
    };
    // One forward walk over the lines serves all patterns. Lines that match nothing are skipped,
    // so text may be added between the expected lines, but moving a line before its predecessor
    // fails.
    const QStringList lines = helpText().split(QLatin1Char('\n'));
    qsizetype at = 0;
    for (const char *pattern : expected) {
        // Anchored, so the pattern has to cover the whole line: FILE matches the heading and not a
        // sentence with that word in it.
        const QRegularExpression re(
            QRegularExpression::anchoredPattern(QString::fromUtf8(pattern)));
        ASSERT_TRUE(re.isValid()) << pattern;
        while (at < lines.size() && !re.match(lines[at]).hasMatch())
            ++at;
        // Once a pattern has used up the lines, the ones after it could not be found either, so
        // the test stops at the first.
        ASSERT_LT(at, lines.size()) << "not found in order: " << pattern;
        // Steps past the matched line so that it cannot serve two entries. The pattern for an
        // indented explanation occurs many times and needs a new line each time.
        ++at;
    }
}

TEST(HelpText, CommandExplanationsLineUpAtTheTabStop)
{
    // With tab stops every eight columns, each explanation in the FILE and HELP lists starts in
    // the same column.
    const QRegularExpression command(QStringLiteral(R"(^\[[^\]]+\](\t{1,2})- )"));
    // Counted so that the test cannot pass by matching no line at all.
    int commands = 0;
    for (const QString &line : helpText().split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch m = command.match(line);
        if (!m.hasMatch())
            continue;
        ++commands;
        // The first tab's index is also the width of the bracketed name. Each tab moves on to the
        // next multiple of 8: [Open] is 6 wide and needs two tabs, 6 to 8 to 16; [Print Setup] is
        // 13 wide and needs one.
        int column = m.capturedStart(1);
        for (int i = 0; i < m.capturedLength(1); ++i)
            column = (column / 8 + 1) * 8;
        // One tab from columns 8 to 15 lands on 16, so a bracketed name of 16 characters or more
        // cannot pass; [Go to Report Page] has its explanation on the next line and does not
        // match.
        EXPECT_EQ(column, 16) << str(line);
    }
    EXPECT_EQ(commands, 13); // File, Edit and Help
}

TEST(HelpText, SpeaksOfTheProgramAsTarnelle)
{
    // The text is split first, so each sentence has to be a complete line, leading spaces
    // included, and not just part of one.
    const QString text = helpText();
    for (const char *line :
        { "   - Tarnelle prints a line number at the beginning of every printed line.",
            " - Tarnelle remembers all of its settings from one run to the next." })
        EXPECT_TRUE(text.split(QLatin1Char('\n')).contains(QLatin1String(line))) << line;
}

// ---------------------------------------------------------------------------------------------
// Pictures

TEST(Icons, EveryPictureIsDrawn)
{
    const std::vector<std::pair<const char *, QIcon>> icons = {
        { "program", programIcon() },
        { "open folder", openFolderIcon() },
        { "printer setup", printerSetupIcon() },
        { "print", printIcon() },
        { "font", fontIcon() },
        { "close", closeIcon() },
    };
    for (const auto &[name, icon] : icons) {
        SCOPED_TRACE(name);
        ASSERT_FALSE(icon.isNull());
        const QImage image = icon.pixmap(16).toImage();
        ASSERT_FALSE(image.isNull());
        // Something is painted, and not over the whole square.
        int opaque = 0;
        // Counts every pixel that is not fully transparent, faint ones too. At 16 by 16 there are
        // 256, so a picture needs from 11 to 255: an empty one and a filled square both fail.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                opaque += qAlpha(image.pixel(x, y)) > 0;
        EXPECT_GT(opaque, 10);
        EXPECT_LT(opaque, 16 * 16);
    }
}

TEST(Icons, ProgramIconHasWindowIconSizes)
{
    // More sizes than these three are allowed.
    const QList<QSize> sizes = programIcon().availableSizes();
    for (int size : { 16, 32, 48 })
        EXPECT_TRUE(sizes.contains(QSize(size, size))) << size;
    EXPECT_EQ(programPixmap(32).size(), QSize(32, 32));
}

TEST(Icons, OnlyPrinterSetupHasItsOwnDisabledPicture)
{
    const QIcon setup = printerSetupIcon();
    // Lists the sizes supplied for the disabled state itself. For an icon without any, Qt derives
    // the greyed picture from the normal one, which is what the other icons rely on.
    EXPECT_FALSE(setup.availableSizes(QIcon::Disabled).isEmpty());
    const QImage normal = setup.pixmap(16, QIcon::Normal).toImage();
    const QImage disabled = setup.pixmap(16, QIcon::Disabled).toImage();
    EXPECT_EQ(normal.size(), disabled.size());
    // Both are brought to one format first, because images in different formats can compare as
    // unequal even when they look the same. The size is checked on its own above, so a difference
    // there shows up as such.
    EXPECT_NE(normal.convertToFormat(QImage::Format_ARGB32),
        disabled.convertToFormat(QImage::Format_ARGB32));

    for (const QIcon &other :
        { programIcon(), openFolderIcon(), printIcon(), fontIcon(), closeIcon() })
        EXPECT_TRUE(other.availableSizes(QIcon::Disabled).isEmpty());
}
