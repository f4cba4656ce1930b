// The banded paper: the Bands menu and Show Bands in View, the settings that hold them, the band
// lines the Report Format dialog sets, --bands for one run, and the bands in the window's view.
#include "MainFormFixture.h"
#include "ui/printpreview/PrintPreview.h"
#include "ui/view/PreviewView.h"

#include <QAction>
#include <QActionGroup>
#include <QFontMetricsF>
#include <QImage>
#include <QMenu>
#include <QTest>

#include <cmath>
#include <iterator>

using namespace tarnelle;
using namespace tarnelle::ui;
using namespace tarnelle::ui::testing;
using print::BandTint;

namespace {

QByteArray reportFormatSection(const QByteArray &settings)
{
    const qsizetype at = settings.indexOf("[Report Format]");
    if (at < 0)
        return {};
    const qsizetype next = settings.indexOf("\n[", at);
    return settings.mid(at, next < 0 ? -1 : next + 1 - at);
}

// The tints the four items stand for, in the menu's order.
struct TintItem
{
    QAction *TMainForm::*item;
    BandTint tint;
};
constexpr TintItem kTintItems[] = {
    { &TMainForm::BandsNone1, BandTint::None },
    { &TMainForm::BandsGreen1, BandTint::Green },
    { &TMainForm::BandsBlue1, BandTint::Blue },
    { &TMainForm::BandsGrey1, BandTint::Grey },
};

// Exactly the item of `tint` is checked.
void expectChecked(TMainForm &f, BandTint tint)
{
    for (const TintItem &t : kTintItems)
        EXPECT_EQ((f.*t.item)->isChecked(), t.tint == tint)
            << (f.*t.item)->objectName().toStdString();
}

QColor tintColour(BandTint tint)
{
    const print::Rgb rgb = print::bandColour(tint);
    return { rgb.red, rgb.green, rgb.blue };
}

// The colour of the view's row `row` (counted from the top of the view), right of its text.
QColor rowColour(PreviewView &view, int row)
{
    const QImage image = view.viewport()->grab().toImage();
    const int height = static_cast<int>(std::ceil(QFontMetricsF(view.font()).lineSpacing()));
    return image.pixelColor(image.width() - 4, row * height + height / 2);
}

} // namespace

TEST_F(MainFormTest, TheBandsSubmenuOffersTheFourTintsOneChecked)
{
    TMainForm &f = form();
    const QList<QAction *> options = f.Options1->actions();
    ASSERT_TRUE(options.contains(f.Bands1->menuAction()));
    EXPECT_GT(options.indexOf(f.Bands1->menuAction()), options.indexOf(f.ReportFormat1));
    const struct
    {
        const char *name;
        const char *caption;
    } rows[] = { { "BandsNone1", "&None" }, { "BandsGreen1", "&Green" }, { "BandsBlue1", "&Blue" },
        { "BandsGrey1", "G&rey" } };
    const QList<QAction *> items = f.Bands1->actions();
    ASSERT_EQ(items.size(), qsizetype(std::size(rows)));
    for (qsizetype i = 0; i < items.size(); ++i) {
        EXPECT_EQ(items[i]->objectName(), QLatin1String(rows[i].name));
        EXPECT_EQ(items[i]->text(), QLatin1String(rows[i].caption));
        EXPECT_TRUE(items[i]->isCheckable());
        EXPECT_EQ(items[i]->actionGroup(), f.BandsGroup);
    }
    EXPECT_EQ(f.BandsGroup->exclusionPolicy(), QActionGroup::ExclusionPolicy::Exclusive);
    expectChecked(f, BandTint::None);

    // Each choice checks its item only, a second click on it keeps it, and jobs take it.
    for (const TintItem &t :
        { kTintItems[1], kTintItems[3], kTintItems[2], kTintItems[2], kTintItems[0] }) {
        SCOPED_TRACE(int(t.tint));
        (f.*t.item)->trigger();
        expectChecked(f, t.tint);
        EXPECT_EQ(f.printOptions().bands, (print::Bands { t.tint, 3 }));
    }
}

// The settings file's values read by their rules; anything unknown or out of range gives the
// default, never a failure.
TEST_F(MainFormTest, TheBandsAreReadFromTheSettings)
{
    const struct
    {
        const char *entries;
        print::Bands bands;
        bool inView;
    } cases[] = {
        { "", { BandTint::None, 3 }, false },
        { "[Report Format]\nBands=Green\n", { BandTint::Green, 3 }, false },
        { "[Report Format]\nBands=blue\nBand Lines=1\n", { BandTint::Blue, 1 }, false },
        { "[Report Format]\nBands=GRAY\nBand Lines=10\nShow Bands in View=1\n",
            { BandTint::Grey, 10 }, true },
        { "[Report Format]\nBands=Grey\n", { BandTint::Grey, 3 }, false },
        { "[Report Format]\nBands=Greenbar\n", { BandTint::None, 3 }, false },
        { "[Report Format]\nBands=\nBand Lines=2\n", { BandTint::None, 2 }, false },
        { "[Report Format]\nBands=Green\nBand Lines=0\n", { BandTint::Green, 3 }, false },
        { "[Report Format]\nBands=Green\nBand Lines=11\n", { BandTint::Green, 3 }, false },
        { "[Report Format]\nBands=Green\nBand Lines=-2\n", { BandTint::Green, 3 }, false },
        { "[Report Format]\nBands=Green\nBand Lines=three\n", { BandTint::Green, 3 }, false },
        { "[Report Format]\nShow Bands in View=0\n", { BandTint::None, 3 }, false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.entries);
        closeForm();
        writeFile(QStringLiteral("quendle.ini"), c.entries);
        TMainForm &f = form();
        EXPECT_EQ(f.printBands(), c.bands);
        EXPECT_EQ(f.printOptions().bands, c.bands);
        expectChecked(f, c.bands.tint);
        EXPECT_EQ(f.ShowBandsInView1->isChecked(), c.inView);
        EXPECT_EQ(f.Memo1->bands(), c.inView ? c.bands : print::Bands {});
        EXPECT_TRUE(errors.messages.empty());
    }
    closeForm();
}

// What the user chooses is written back after the form, and is what the next run starts with;
// a value that did not read is written as what it read as.
TEST_F(MainFormTest, TheBandsChosenAreKeptForTheNextRun)
{
    writeFile(QStringLiteral("quendle.ini"), "[Report Format]\nBands=plaid\nBand Lines=99\n");
    TMainForm &f = form();
    openFile(writeFile(QStringLiteral("report.txt"), "1TITLE\r\n LINE\r\n"));
    f.BandsBlue1->trigger();
    f.ShowBandsInView1->trigger();
    dialogs.reportFormatAnswers.push_back(
        ReportFormatChoice { {}, f.controlChoice(), f.printForm(), 5 });
    f.ReportFormat1->trigger();
    ASSERT_EQ(dialogs.reportFormatCalls.size(), 1u);
    EXPECT_EQ(dialogs.reportFormatCalls[0].bandLines, 3) << "the dialog starts from the setting";
    EXPECT_EQ(f.printOptions().bands, (print::Bands { BandTint::Blue, 5 }));
    EXPECT_EQ(f.Memo1->bands(), (print::Bands { BandTint::Blue, 5 }));
    closeForm();
    const QByteArray section = reportFormatSection(readFile(QStringLiteral("quendle.ini")));
    for (const char *entry : { "\nBands=Blue\n", "\nBand Lines=5\n", "\nShow Bands in View=1\n" })
        EXPECT_TRUE(section.contains(entry)) << entry << " not in " << section.toStdString();

    TMainForm &again = form();
    expectChecked(again, BandTint::Blue);
    EXPECT_TRUE(again.ShowBandsInView1->isChecked());
    EXPECT_EQ(again.printBands(), (print::Bands { BandTint::Blue, 5 }));
    dialogs.reportFormatAnswers.push_back(std::nullopt);
    again.openFile(writeFile(QStringLiteral("other.txt"), "x\n"));
    again.ReportFormat1->trigger();
    EXPECT_EQ(dialogs.reportFormatCalls.back().bandLines, 5);
}

// --bands is for its run: the menu and the jobs follow it, the settings file keeps its own tint
// unless the user chooses one in the window, even the one it already has.
TEST_F(MainFormTest, TheCommandLinesBandsAreNotRemembered)
{
    writeFile(QStringLiteral("quendle.ini"), "[Report Format]\nBands=Grey\nBand Lines=4\n");
    const QString report = writeFile(QStringLiteral("report.txt"), "1TITLE\r\n LINE\r\n");
    for (const BandTint tint : { BandTint::Green, BandTint::None }) {
        SCOPED_TRACE(int(tint));
        TMainForm &f = form();
        PrintOverride override;
        override.bands = tint;
        f.overridePrintOptions(override);
        f.openFile(report);
        expectChecked(f, tint);
        EXPECT_EQ(f.printOptions().bands, (print::Bands { tint, 4 }));
        closeForm();
        EXPECT_TRUE(
            readFile(QStringLiteral("quendle.ini")).contains("\nBands=Grey\nBand Lines=4\n"));
    }

    TMainForm &f = form();
    PrintOverride override;
    override.bands = BandTint::Green;
    f.overridePrintOptions(override);
    f.BandsGreen1->trigger();
    closeForm();
    EXPECT_TRUE(readFile(QStringLiteral("quendle.ini")).contains("\nBands=Green\nBand Lines=4\n"));
}

// Show Bands in View bands the window's rows as the chosen paper would, counted from the file's
// first line; off, or on white paper, the rows are as they always were.
TEST_F(MainFormTest, ShowBandsInViewBandsTheRowsOfTheWindow)
{
    TMainForm &f = form();
    f.resize(600, 400);
    f.show();
    QByteArray text;
    for (int i = 1; i <= 200; ++i)
        text += "LINE " + QByteArray::number(i) + "\r\n";
    openFile(writeFile(QStringLiteral("report.txt"), text));
    const QColor white = f.Memo1->palette().base().color();
    const QColor green = tintColour(BandTint::Green);

    f.BandsGreen1->trigger();
    EXPECT_EQ(rowColour(*f.Memo1, 0), white) << "the view is banded only when asked";
    f.ShowBandsInView1->trigger();
    EXPECT_EQ(rowColour(*f.Memo1, 0), green);
    EXPECT_EQ(rowColour(*f.Memo1, 2), green);
    EXPECT_EQ(rowColour(*f.Memo1, 3), white);

    // Another tint, and the band lines of the dialog, show at once.
    f.BandsBlue1->trigger();
    EXPECT_EQ(rowColour(*f.Memo1, 0), tintColour(BandTint::Blue));
    dialogs.reportFormatAnswers.push_back(
        ReportFormatChoice { {}, f.controlChoice(), f.printForm(), 1 });
    f.ReportFormat1->trigger();
    EXPECT_EQ(rowColour(*f.Memo1, 0), tintColour(BandTint::Blue));
    EXPECT_EQ(rowColour(*f.Memo1, 1), white);
    EXPECT_EQ(rowColour(*f.Memo1, 2), tintColour(BandTint::Blue));

    f.BandsNone1->trigger();
    EXPECT_EQ(rowColour(*f.Memo1, 0), white);
    f.BandsGrey1->trigger();
    EXPECT_EQ(rowColour(*f.Memo1, 0), tintColour(BandTint::Grey));
    f.ShowBandsInView1->trigger();
    EXPECT_EQ(rowColour(*f.Memo1, 0), white);
    EXPECT_EQ(f.printOptions().bands.tint, BandTint::Grey) << "the print keeps its bands";
}

// A change of the bands reaches an open print preview at once, as the other options do.
TEST_F(MainFormTest, AnOpenPrintPreviewFollowsTheBands)
{
    TMainForm &f = form();
    openFile(writeFile(QStringLiteral("report.txt"), "1TITLE\r\n LINE\r\n"));
    f.PrintPreview1->trigger();
    auto *preview = f.findChild<TPrintPreview *>();
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->source().options.bands, print::Bands {});
    f.BandsGreen1->trigger();
    EXPECT_EQ(preview->source().options.bands, (print::Bands { BandTint::Green, 3 }));
    dialogs.reportFormatAnswers.push_back(
        ReportFormatChoice { {}, f.controlChoice(), f.printForm(), 2 });
    f.ReportFormat1->trigger();
    EXPECT_EQ(preview->source().options.bands, (print::Bands { BandTint::Green, 2 }));
    preview->close();
}

// The view's bands start again at each report page's first line, as the paper's do at the top of
// each sheet: a report page's heading is in the tint on screen as on paper.
TEST_F(MainFormTest, ShowBandsInViewStartsTheBandsAgainAtEachReportPage)
{
    TMainForm &f = form();
    f.resize(600, 400);
    f.show();
    // Report pages of 5, 4 and 7 lines: none begins where bands of 3 counted from the first
    // line would put a tinted one.
    QByteArray report;
    for (const int lines : { 5, 4, 7 }) {
        report += "1HEADING\r\n";
        for (int i = 1; i < lines; ++i)
            report += " row " + QByteArray::number(i) + "\r\n";
    }
    openFile(writeFile(QStringLiteral("report.txt"), report));
    ASSERT_TRUE(f.MainframeControlCodes1->isChecked());
    f.BandsGreen1->trigger();
    f.ShowBandsInView1->trigger();
    ASSERT_EQ(f.printBands().lines, 3);
    const QColor white = f.Memo1->palette().base().color();
    const QColor green = tintColour(BandTint::Green);
    const struct
    {
        int line;
        QColor colour;
    } rows[] = { { 0, green }, { 2, green }, { 3, white }, { 4, white }, { 5, green }, { 7, green },
        { 8, white }, { 9, green }, { 12, white }, { 15, green } };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.line);
        EXPECT_TRUE(QTest::qWaitFor([&] { return rowColour(*f.Memo1, r.line) == r.colour; }))
            << rowColour(*f.Memo1, r.line).name().toStdString();
        EXPECT_EQ(f.Memo1->inBand(std::size_t(r.line)), r.colour == green);
    }
}
