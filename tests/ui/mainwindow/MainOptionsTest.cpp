/*
 * Drives the main window's option, orientation and font commands through their menu items and
 * buttons, and checks that each place showing a setting agrees: button, menu check, status panel,
 * printer page layout and settings file. Dialogs are scripted: an answer is queued in the fixture
 * before the command that opens the dialog, and the recorded calls tell what the dialog was
 * offered. Closing the form writes the settings file and the next form reads it, so tests that
 * check saved values, or supply their own, close the form first.
 */
#include "MainFormFixture.h"
#include "ui/view/PreviewView.h"

#include "PdfReadBackQt.h"

#include <QAction>
#include <QActionGroup>
#include <QFontDatabase>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <random>

using namespace tarnelle::ui;
using namespace tarnelle::ui::testing;

// A random walk over two options, each with a menu item and a tool button. Either control may be
// used at any step, so the pair has to stay in step whichever side the change came from, and in
// whatever order the options are mixed.
TEST_F(MainFormTest, OptionButtonsAndMenuItemsAlwaysAgree)
{
    TMainForm &f = form();
    f.show();
    struct Option
    {
        QAction *item;
        QToolButton *button;
    };
    const Option options[] = { { f.MainframeControlCodes1, f.MainframeControlCodesSB },
        { f.PrintLineNumbers1, f.PrintLineNumbersSB } };
    // The fixed seed gives the same walk on every run, so the step number in a failure message can
    // be reached again.
    std::mt19937 random(20261215);
    for (int step = 0; step < 400; ++step) {
        const Option &option = options[random() % 2];
        const bool before = option.item->isChecked();
        if (random() % 2)
            option.item->trigger(); // the menu item, as a user's click runs it
        else
            QTest::mouseClick(option.button, Qt::LeftButton);
        // Both pairs are compared, not just the one used, so a click that upsets the other
        // option's pair shows too.
        for (const Option &o : options)
            ASSERT_EQ(o.item->isChecked(), o.button->isChecked()) << "step " << step;
        // Agreement alone would also hold if the click did nothing, or if the item and the button
        // each ran the other's handler and flipped twice. The state must differ from the one
        // before the step.
        ASSERT_NE(option.item->isChecked(), before) << "step " << step;
    }
}

// QAbstractButton::setChecked emits toggled but not clicked. The menu item keeping its check shows
// that the option changes on a click, so code that sets the button has to set the item as well.
TEST_F(MainFormTest, SettingAButtonFromTheProgramRunsNoHandler)
{
    TMainForm &f = form();
    f.MainframeControlCodesSB->setChecked(false);
    EXPECT_TRUE(f.MainframeControlCodes1->isChecked());
}

TEST_F(MainFormTest, OrientationCommands)
{
    TMainForm &f = form();
    struct Step
    {
        const char *command;
        const char *caption;
        QPageLayout::Orientation orientation;
    };
    // Each row starts from the orientation the row before left. The repeated rows show that the
    // menu commands set an orientation and do not flip it: landscape twice stays Landscape, and
    // the toggle after it gives Portrait.
    const Step steps[] = {
        { "portrait", "Portrait", QPageLayout::Portrait },
        { "landscape", "Landscape", QPageLayout::Landscape },
        { "landscape", "Landscape", QPageLayout::Landscape },
        { "toggle", "Portrait", QPageLayout::Portrait },
        { "toggle", "Landscape", QPageLayout::Landscape },
        { "portrait", "Portrait", QPageLayout::Portrait },
        { "portrait", "Portrait", QPageLayout::Portrait },
        { "toggle", "Landscape", QPageLayout::Landscape },
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.command);
        const std::string command = step.command;
        if (command == "portrait")
            f.PortraitOrientation1->trigger();
        else if (command == "landscape")
            f.LandscapeOrientation1->trigger();
        else
            QTest::mouseClick(f.OrienBitBtn, Qt::LeftButton);
        EXPECT_EQ(f.OrienBitBtn->text(), QLatin1String(step.caption));
        // Exactly one of the two items is checked; with the next check, that settles both.
        EXPECT_NE(f.PortraitOrientation1->isChecked(), f.LandscapeOrientation1->isChecked());
        EXPECT_EQ(f.PortraitOrientation1->isChecked(), step.orientation == QPageLayout::Portrait);
        EXPECT_EQ(printer.pageLayout().orientation(), step.orientation);
    }
}

// Some desktop themes (KDE Plasma's) put an accelerator mark into the text of every button.
TEST_F(MainFormTest, OrientationDoesNotDependOnTheCaptionsText)
{
    TMainForm &f = form();
    // Only the caption changes here; the window is still portrait. A click that compared the text
    // with "Portrait" would find no match because of the mark, so the turn to landscape must come
    // from the orientation the window keeps.
    f.OrienBitBtn->setText(QStringLiteral("&Portrait"));
    QTest::mouseClick(f.OrienBitBtn, Qt::LeftButton);
    EXPECT_EQ(f.orientation(), QPageLayout::Landscape);
    EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Landscape);
    EXPECT_TRUE(f.LandscapeOrientation1->isChecked());
    f.OrienBitBtn->setText(QStringLiteral("&Landscape"));
    QTest::mouseClick(f.OrienBitBtn, Qt::LeftButton);
    EXPECT_EQ(f.orientation(), QPageLayout::Portrait);
    EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Portrait);
    // The mark goes back in before closing, so that saving is tested as well: the value written
    // must be the plain word, not the caption.
    f.OrienBitBtn->setText(QStringLiteral("&Portrait"));
    closeForm();
    EXPECT_TRUE(
        readFile(QStringLiteral("quendle.ini")).contains("\nDefault Orientation=Portrait\n"))
        << readFile(QStringLiteral("quendle.ini")).toStdString();

    // Saved as landscape, with a theme's mark in the caption, reads back as landscape.
    TMainForm &g = form();
    g.LandscapeOrientation1->trigger();
    g.OrienBitBtn->setText(QStringLiteral("Lands&cape"));
    closeForm();
    EXPECT_TRUE(
        readFile(QStringLiteral("quendle.ini")).contains("\nDefault Orientation=Landscape\n"));
    EXPECT_EQ(form().orientation(), QPageLayout::Landscape);
    EXPECT_EQ(form().OrienBitBtn->text(), QLatin1String("Landscape"));
}

TEST_F(MainFormTest, FixedPitchFilterReachesTheFontDialog)
{
    TMainForm &f = form();
    // Three cancelled dialogs: only what each was offered matters. The filter starts on, is
    // switched off before the second and on again before the third. The second is opened from the
    // menu and the others by the button's handler, so both routes are covered.
    dialogs.fontAnswers = { std::nullopt, std::nullopt, std::nullopt };
    f.FontBitBtnClick();
    f.ShowFixedPitchFontsOnly->trigger();
    EXPECT_FALSE(f.ShowFixedPitchFontsOnly->isChecked());
    f.Font1->trigger();
    f.ShowFixedPitchFontsOnly->trigger();
    f.FontBitBtnClick();
    ASSERT_EQ(dialogs.fontCalls.size(), 3u);
    EXPECT_TRUE(dialogs.fontCalls[0].fixedPitchOnly);
    EXPECT_FALSE(dialogs.fontCalls[1].fixedPitchOnly);
    EXPECT_TRUE(dialogs.fontCalls[2].fixedPitchOnly);
    EXPECT_EQ(dialogs.fontCalls[0].font.family(), QLatin1String("Courier New"));
    EXPECT_EQ(dialogs.fontCalls[0].font.pointSize(), 8);
}

TEST_F(MainFormTest, FontCommandAcceptAndCancel)
{
    TMainForm &f = form();
    QFont bold(QStringLiteral("Courier New"), 10);
    bold.setBold(true);
    dialogs.fontAnswers = { bold, std::nullopt };
    f.FontBitBtnClick();
    EXPECT_EQ(f.panelText(2), QStringLiteral("Courier New → Liberation Mono (10 Point) Bold"));
    EXPECT_EQ(f.Memo1->font().pointSize(), 10);
    EXPECT_TRUE(f.Memo1->font().bold());

    f.FontBitBtnClick(); // cancelled
    EXPECT_EQ(f.panelText(2), QStringLiteral("Courier New → Liberation Mono (10 Point) Bold"));
    EXPECT_EQ(f.Memo1->font().pointSize(), 10);
    // The second dialog started from the font accepted in the first, not from the window's initial
    // one.
    EXPECT_EQ(dialogs.fontCalls.back().font.pointSize(), 10);
}

TEST_F(MainFormTest, FontDescriptionForEveryStyle)
{
    struct Row
    {
        const char *style;
        bool bold, italic, underline, strikeout;
    };
    // A style is looked up as a whole, not put together from its parts: bold with italic has a
    // name of its own, while bold with underline falls back to "Regular".
    const Row rows[] = {
        { "Regular", false, false, false, false }, { "Bold", true, false, false, false },
        { "Italic", false, true, false, false }, { "Bold Italic", true, true, false, false },
        { "Underline", false, false, true, false }, { "StrikeOut", false, false, false, true },
        { "Regular", true, false, true, false }, // bold and underline: not in the table
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.style);
        // The close comes before the write because a closing form saves its settings and would
        // overwrite the new file.
        closeForm();
        const QByteArray ini = QByteArray("[Font]\nFont Name=Courier New\nFont Size=10\n");
        writeFile(QStringLiteral("quendle.ini"), ini);
        TMainForm &f = form();
        QFont font = f.Memo1->font();
        font.setBold(row.bold);
        font.setItalic(row.italic);
        font.setUnderline(row.underline);
        font.setStrikeOut(row.strikeout);
        f.Memo1->setFont(font);
        f.FontDialog1.Font = font;
        // The dialog is cancelled, so the style in the panel can only come from the font set
        // above, not from an answer.
        dialogs.fontAnswers.push_back(std::nullopt);
        f.FontBitBtnClick();
        EXPECT_EQ(f.panelText(2),
            QStringLiteral("Courier New → Liberation Mono (10 Point) %1")
                .arg(QLatin1String(row.style)));
    }
}

TEST_F(MainFormTest, AProportionalFontIsPrintedAsChosen)
{
    TMainForm &f = form();
    f.ShowFixedPitchFontsOnly->trigger();
    QFont sans(QStringLiteral("DejaVu Sans"), 12);
    dialogs.fontAnswers.push_back(sans);
    f.FontBitBtnClick();
    EXPECT_FALSE(dialogs.fontCalls.back().fixedPitchOnly);
    EXPECT_EQ(f.panelText(2), QLatin1String("DejaVu Sans (12 Point) Regular"));

    openFile(writeFile(QStringLiteral("doc.txt"), "Hello proportional world\r\n"));
    dialogs.printAnswers.push_back([](QPrinter &) { return true; });
    f.PrintBitBtnClick();
    EXPECT_EQ(f.panelText(0), QLatin1String("Printing completed."));
    const QString listing = tarnelle::readback::pdfFonts(path(QStringLiteral("out.pdf")));
    EXPECT_TRUE(listing.contains(QLatin1String("DejaVuSans"))) << listing.toStdString();
    // "DejaVuSans" is also the start of "DejaVuSansMono", so the check above would pass with a
    // fixed-pitch font; this one rules that out.
    EXPECT_FALSE(listing.contains(QLatin1String("Mono"))) << listing.toStdString();
}

// One orientation: a page turned in Print Setup or in the print dialog is the window's, in the
// caption, the menu's checks and the saved value; the menu's two items are one exclusive group.
TEST_F(MainFormTest, TheDialogsTurnTheWindowsOrientation)
{
    TMainForm &f = form();
    ASSERT_NE(f.OrientationGroup, nullptr);
    EXPECT_TRUE(f.OrientationGroup->isExclusive());
    EXPECT_EQ(f.OrientationGroup->actions(),
        QList<QAction *>({ f.PortraitOrientation1, f.LandscapeOrientation1 }));
    // Choosing the checked item again leaves it checked.
    f.PortraitOrientation1->trigger();
    EXPECT_TRUE(f.PortraitOrientation1->isChecked());
    EXPECT_FALSE(f.LandscapeOrientation1->isChecked());

    openFile(writeFile(QStringLiteral("report.txt"), "x\r\n"));
    struct Step
    {
        const char *dialog;
        QPageLayout::Orientation chosen;
        bool confirmed;
        const char *caption;
    };
    // From portrait, the rows give Landscape, Portrait, Portrait, Landscape. Every confirmed row
    // changes the orientation, so none can pass by leaving things as they were.
    const Step steps[] = {
        { "setup", QPageLayout::Landscape, true, "Landscape" },
        { "print", QPageLayout::Portrait, true, "Portrait" },
        { "print", QPageLayout::Landscape, false, "Portrait" }, // Cancel: the page stays
        { "print", QPageLayout::Landscape, true, "Landscape" },
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(std::string(step.dialog) + " " + step.caption);
        const std::string dialog = step.dialog;
        if (dialog == "setup") {
            dialogs.setupAnswers.push_back(
                [&step](QPrinter &p) { p.setPageOrientation(step.chosen); });
            f.SetupBitBtnClick();
        } else {
            // The answer holds a reference to the loop's step, so it must be used up within this
            // pass; the click below does that.
            dialogs.printAnswers.push_back([&step](QPrinter &p) {
                if (!step.confirmed)
                    return false;
                p.setPageOrientation(step.chosen);
                return true;
            });
            f.PrintBitBtnClick();
        }
        EXPECT_EQ(f.OrienBitBtn->text(), QLatin1String(step.caption));
        // The expected state comes from the caption column, not from the chosen orientation: the
        // cancelled row names Landscape but must stay Portrait.
        const bool landscape = QLatin1String(step.caption) == QLatin1String("Landscape");
        EXPECT_EQ(f.LandscapeOrientation1->isChecked(), landscape);
        EXPECT_EQ(f.PortraitOrientation1->isChecked(), !landscape);
        EXPECT_EQ(f.orientation(), landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    }
    closeForm();
    EXPECT_TRUE(
        readFile(QStringLiteral("quendle.ini")).contains("\nDefault Orientation=Landscape\n"));
    // An answer left in the queue would mean that a command never opened its dialog.
    EXPECT_TRUE(dialogs.allAnswered()) << dialogs.unansweredDescription();
}
