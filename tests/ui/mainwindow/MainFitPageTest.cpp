// Fit Page in the main window: the menu, the settings, the command line's choice, the font and
// the orientation a job prints in, read back from the PDF it wrote.
#include "MainFormFixture.h"

#include "PdfReadBackQt.h"
#include "ui/printpreview/PrintPreview.h"

#include <QAction>
#include <QPushButton>
#include <QRegularExpression>

#include <algorithm>
#include <map>
#include <vector>

using namespace tarnelle;
using namespace tarnelle::ui;
using namespace tarnelle::ui::testing;

namespace {

// A report of pages of `lines` lines, `columns` wide after the code column: a "1" on each
// page's first line, the page's number and the line's at the start of each line.
QByteArray report(int pages, int lines, int columns, bool asa = false)
{
    QByteArray out;
    for (int page = 1; page <= pages; ++page) {
        for (int line = 1; line <= lines; ++line) {
            QByteArray text = QStringLiteral("P%1L%2 ").arg(page).arg(line).toLatin1();
            text += QByteArray(columns - text.size(), asa ? 'a' : 'b');
            out += (line == 1 ? "1" : " ") + text + "\r\n";
        }
    }
    return out;
}

bool landscape(const QString &pdf)
{
    const QRegularExpressionMatch m
        = QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+) pts"))
              .match(readback::pdfInfo(pdf));
    EXPECT_TRUE(m.hasMatch());
    return m.captured(1).toDouble() > m.captured(2).toDouble();
}

// The point size the last job's note names.
double printedSize(const QString &status)
{
    const QRegularExpressionMatch m
        = QRegularExpression(QStringLiteral("Printed at (\\d+\\.\\d) Point")).match(status);
    EXPECT_TRUE(m.hasMatch()) << status.toStdString();
    return m.captured(1).toDouble();
}

// The closest two rows of text come on any sheet of `pdf`, in points: the tops of its words, those
// less than half a point apart taken as one row.
double closestRows(const QString &pdf)
{
    std::map<int, std::vector<double>> tops;
    for (const readback::PdfWord &word : readback::pdfWords(pdf.toStdString()))
        tops[word.page].push_back(word.yMin);
    double closest = 1e9;
    for (auto &[page, rows] : tops) {
        std::sort(rows.begin(), rows.end());
        double row = rows.front();
        for (const double top : rows) {
            if (top - row < 0.5)
                continue;
            closest = std::min(closest, top - row);
            row = top;
        }
    }
    return closest;
}

} // namespace

// Fit Width and Fit Page: checking one unchecks the other, and either may be unchecked again.
TEST_F(MainFormTest, FitWidthAndFitPageAreOneChoiceOrNone)
{
    TMainForm &f = form();
    EXPECT_EQ(f.fitChoice(), FitChoice::None);
    f.FitWidth1->trigger();
    EXPECT_EQ(f.fitChoice(), FitChoice::Width);
    f.FitPage1->trigger();
    EXPECT_EQ(f.fitChoice(), FitChoice::Page);
    EXPECT_FALSE(f.FitWidth1->isChecked());
    f.FitPage1->trigger();
    EXPECT_EQ(f.fitChoice(), FitChoice::None);
    EXPECT_FALSE(f.FitWidth1->isChecked());
    f.FitPage1->trigger();
    f.FitWidth1->trigger();
    EXPECT_FALSE(f.FitPage1->isChecked());
    EXPECT_EQ(f.fitChoice(), FitChoice::Width);
}

// "Fit" holds the choice; a file from before it has only "Fit Width", read while Fit is
// missing. What the window holds is written back as Fit.
TEST_F(MainFormTest, FitIsReadFromTheSettingsAndWrittenBack)
{
    const struct
    {
        const char *pageSetup;
        FitChoice fit;
        const char *written;
    } cases[] = {
        { "Fit=Page\n", FitChoice::Page, "Fit=Page\n" },
        { "Fit=width\n", FitChoice::Width, "Fit=Width\n" },
        { "Fit=None\nFit Width=1\n", FitChoice::None, "Fit=None\n" },
        { "Fit Width=1\n", FitChoice::Width, "Fit=Width\n" },
        { "Fit Width=0\n", FitChoice::None, "Fit=None\n" },
        { "Fit=Height\n", FitChoice::None, "Fit=None\n" },
        { "", FitChoice::None, "Fit=None\n" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.pageSetup);
        writeFile(QStringLiteral("quendle.ini"), QByteArray("[Page Setup]\n") + c.pageSetup);
        EXPECT_EQ(form().fitChoice(), c.fit);
        closeForm();
        EXPECT_TRUE(readFile(QStringLiteral("quendle.ini")).contains(c.written))
            << readFile(QStringLiteral("quendle.ini")).toStdString();
    }
}

// --fit holds for its run; the saved choice is written back, unless the user chose in the
// window.
TEST_F(MainFormTest, TheCommandLinesFitIsNotRemembered)
{
    writeFile(QStringLiteral("quendle.ini"), "[Page Setup]\nFit=Width\n");
    PrintOverride fitPage;
    fitPage.fit = FitChoice::Page;
    form().overridePrintOptions(fitPage);
    EXPECT_EQ(form().fitChoice(), FitChoice::Page);
    closeForm();
    EXPECT_TRUE(readFile(QStringLiteral("quendle.ini")).contains("Fit=Width\n"));

    PrintOverride none;
    none.fit = FitChoice::None;
    form().overridePrintOptions(none);
    form().FitPage1->trigger();
    closeForm();
    EXPECT_TRUE(readFile(QStringLiteral("quendle.ini")).contains("Fit=Page\n"));
}

// Three report pages of 66 lines and 133 columns print on three sheets, each holding its page,
// in flowing text and on ASA forms; the wide lines turn the paper, the window keeps its own
// orientation, and the job says what it printed in.
TEST_F(MainFormTest, FitPagePrintsEachReportPageOnASheetOfItsOwn)
{
    const struct
    {
        const char *name;
        const char *control;
        bool asa;
    } cases[] = {
        { "basic", "Basic", false },
        { "asa", "ASA", true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(QStringLiteral("quendle.ini"),
            QByteArray("[Options]\nUse Mainframe Control Codes=1\n[Page Setup]\nFit=Page\n"
                       "[Recent Formats]\nFile1=auto|auto|")
                + c.control + "|66;1:1|" + path(QStringLiteral("report.txt")).toUtf8() + "\n");
        TMainForm &f = form();
        openFile(writeFile(QStringLiteral("report.txt"), report(3, 66, 133, c.asa)));
        dialogs.printAnswers.push_back([](QPrinter &) { return true; });
        f.PrintBitBtnClick();
        const QString pdf = path(QStringLiteral("out.pdf"));
        const QStringList pages = readback::pdfPageTexts(pdf);
        ASSERT_EQ(readback::pdfPageCount(pdf), 3) << f.panelText(0).toStdString();
        for (int page = 1; page <= 3; ++page) {
            const QString text = pages.value(page - 1);
            EXPECT_TRUE(text.contains(QStringLiteral("P%1L1 ").arg(page))) << page;
            EXPECT_TRUE(text.contains(QStringLiteral("P%1L66 ").arg(page))) << page;
        }
        EXPECT_TRUE(landscape(pdf));
        EXPECT_TRUE(f.panelText(0).startsWith(QLatin1String("Printing completed. Printed at ")));
        EXPECT_TRUE(
            f.panelText(0).endsWith(QLatin1String(" Point, landscape, one report page per sheet.")))
            << f.panelText(0).toStdString();
        EXPECT_LE(printedSize(f.panelText(0)), 8.0);
        EXPECT_GE(printedSize(f.panelText(0)), 5.0);
        EXPECT_EQ(f.OrienBitBtn->text(), QLatin1String("Portrait"));
        EXPECT_TRUE(f.PortraitOrientation1->isChecked());
        closeForm();
        EXPECT_TRUE(
            readFile(QStringLiteral("quendle.ini")).contains("Default Orientation=Portrait\n"));
    }
}

// The paper turns for lines over 90 columns, line numbers included; an orientation the user
// chose in this run holds.
TEST_F(MainFormTest, FitPageTurnsThePaperForLinesOverNinetyColumns)
{
    const struct
    {
        const char *name;
        int columns; // after the code column
        bool numbers;
        QPageLayout::Orientation printed;
    } cases[] = {
        { "90 columns", 89, false, QPageLayout::Portrait },
        { "91 columns", 90, false, QPageLayout::Landscape },
        { "84 columns and a number of 6", 83, true, QPageLayout::Portrait },
        { "85 columns and a number of 6", 84, true, QPageLayout::Landscape },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(QStringLiteral("quendle.ini"),
            QByteArray("[Options]\nUse Mainframe Control Codes=1\nPrint Line Numbers=")
                + (c.numbers ? "1" : "0") + "\n[Page Setup]\nFit=Page\n");
        TMainForm &f = form();
        // Over a thousand lines: the numbers take four digits, a colon and a blank.
        openFile(writeFile(QStringLiteral("report.txt"), report(20, 60, c.columns)));
        EXPECT_EQ(f.printedOrientation(), c.printed);
        EXPECT_EQ(printer.pageLayout().orientation(), c.printed);
        EXPECT_EQ(f.orientation(), QPageLayout::Portrait);

        // Chosen in this run, even the orientation shown: it holds.
        const QPageLayout::Orientation other
            = c.printed == QPageLayout::Portrait ? QPageLayout::Landscape : QPageLayout::Portrait;
        (other == QPageLayout::Landscape ? f.LandscapeOrientation1 : f.PortraitOrientation1)
            ->trigger();
        EXPECT_EQ(f.printedOrientation(), other);
        EXPECT_EQ(printer.pageLayout().orientation(), other);
        // Without Fit Page the window's orientation prints as ever.
        f.FitPage1->trigger();
        EXPECT_EQ(printer.pageLayout().orientation(), f.orientation());
        closeForm();
    }
}

// A report whose pages fit the sheet prints in the chosen size, never larger; a page too long
// even at five points prints across sheets, and the note says how many did.
TEST_F(MainFormTest, FitPageNeverEnlargesAndCountsThePagesTooLong)
{
    writeFile(QStringLiteral("quendle.ini"),
        "[Options]\nUse Mainframe Control Codes=1\n[Page Setup]\nFit=Page\n");
    TMainForm &f = form();
    openFile(writeFile(QStringLiteral("short.txt"), report(3, 40, 60)));
    EXPECT_FALSE(f.panelText(2).contains(QLatin1String("prints at")));
    dialogs.printAnswers.push_back([](QPrinter &) { return true; });
    f.PrintBitBtnClick();
    EXPECT_EQ(f.panelText(0),
        QLatin1String(
            "Printing completed. Printed at 8.0 Point, portrait, one report page per sheet."));
    EXPECT_EQ(readback::pdfPageCount(path(QStringLiteral("out.pdf"))), 3);

    QByteArray pages = report(1, 66, 60) + report(1, 400, 60);
    pages.replace("P1L", "Q1L");
    openFile(writeFile(QStringLiteral("long.txt"), report(2, 66, 60) + pages));
    dialogs.printAnswers.push_back([](QPrinter &) { return true; });
    f.PrintBitBtnClick();
    // The 66-line pages choose the size; the page of 400 runs on over the sheets it needs.
    const int sheets = readback::pdfPageCount(path(QStringLiteral("out.pdf")));
    EXPECT_GT(sheets, 4);
    EXPECT_GT(printedSize(f.panelText(0)), 5.0);
    EXPECT_TRUE(f.panelText(0).endsWith(
        QStringLiteral(" Point, portrait, one report page per sheet. 1 report page was longer "
                       "than a sheet and prints over %1 sheets.")
            .arg(sheets - 3)))
        << f.panelText(0).toStdString();
}

// A job log whose two report pages run 251 lines each, on past the 66-line form: no size can
// put one on a sheet, so the lines keep their height and each page runs on over sheets, in the
// print and in the preview, and the note says so. Rows on the paper never come closer than the
// size the job printed in.
TEST_F(MainFormTest, FitPageRunsPagesTooLongForASheetOverSeveralWithoutSqueezingThem)
{
    QByteArray machine;
    for (int page = 1; page <= 2; ++page) {
        machine += "\x8B\r\n";
        for (int line = 1; line <= 251; ++line)
            machine
                += QStringLiteral("\x09P%1L%2 machine record\r\n").arg(page).arg(line).toLatin1();
    }
    const struct
    {
        const char *name;
        print::ControlChoice control;
        QByteArray file;
        int sheets; // 0: as many as flowing lines take
    } cases[] = {
        { "ASA forms", print::ControlChoice::Asa, report(2, 251, 80, true), 8 },
        { "machine forms", print::ControlChoice::Machine, machine, 8 },
        { "flowing text", print::ControlChoice::Basic, report(2, 251, 80), 0 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TMainForm &f = form();
        f.show();
        PrintOverride override;
        override.controlCodes = true;
        override.control = c.control;
        override.fit = FitChoice::Page;
        f.overridePrintOptions(override);
        openFile(writeFile(QStringLiteral("joblog.txt"), c.file));
        dialogs.printAnswers.push_back([](QPrinter &) { return true; });
        f.PrintBitBtnClick();
        const QString pdf = path(QStringLiteral("out.pdf"));
        const int sheets = readback::pdfPageCount(pdf);
        if (c.sheets > 0)
            EXPECT_EQ(sheets, c.sheets);
        else
            EXPECT_GT(sheets, 4);
        const QString status = f.panelText(0);
        EXPECT_TRUE(status.endsWith(
            QStringLiteral(". 2 report pages were longer than a sheet and print over %1 sheets.")
                .arg(sheets)))
            << status.toStdString();
        const double size = printedSize(status);
        EXPECT_GE(size, 5.0);
        EXPECT_GE(closestRows(pdf), size) << status.toStdString();
        const QStringList texts = readback::pdfPageTexts(pdf);
        EXPECT_TRUE(texts.value(0).contains(QLatin1String("P1L1 ")))
            << texts.value(0).left(200).toStdString();

        f.PrintPreview1->trigger();
        auto *preview = f.findChild<TPrintPreview *>();
        ASSERT_NE(preview, nullptr);
        preview->finishCounting();
        EXPECT_EQ(preview->pageCount(), sheets);
        closeForm();
    }
}

// On ASA forms Fit Page makes the form as long as the longest report page: 70-line pages on a
// 66-line form print one to a sheet. The job's options carry the longer form; the form set in
// Report Format stays as it was.
TEST_F(MainFormTest, FitPageLengthensTheFormToTheLongestReportPage)
{
    writeFile(QStringLiteral("quendle.ini"),
        "[Options]\nUse Mainframe Control Codes=1\n[Page Setup]\nFit=Page\n[Recent Formats]\n"
        "File1=auto|auto|asa|66;1:1|"
            + path(QStringLiteral("report.txt")).toUtf8() + "\n");
    TMainForm &f = form();
    openFile(writeFile(QStringLiteral("report.txt"), report(3, 70, 80, true)));
    EXPECT_EQ(f.printOptions().form.lines, 70);
    EXPECT_EQ(f.printForm().lines, 66);
    dialogs.printAnswers.push_back([](QPrinter &) { return true; });
    f.PrintBitBtnClick();
    const QString pdf = path(QStringLiteral("out.pdf"));
    ASSERT_EQ(readback::pdfPageCount(pdf), 3) << f.panelText(0).toStdString();
    const QStringList pages = readback::pdfPageTexts(pdf);
    for (int page = 1; page <= 3; ++page) {
        EXPECT_TRUE(pages.value(page - 1).contains(QStringLiteral("P%1L1 ").arg(page)));
        EXPECT_TRUE(pages.value(page - 1).contains(QStringLiteral("P%1L70 ").arg(page)));
    }

    // Without Fit Page the form is the one set: each report page runs onto a second sheet.
    f.FitPage1->trigger();
    EXPECT_EQ(f.printOptions().form.lines, 66);
    dialogs.printAnswers.push_back([](QPrinter &) { return true; });
    f.PrintBitBtnClick();
    EXPECT_EQ(readback::pdfPageCount(pdf), 6);
    closeForm();
    EXPECT_TRUE(readFile(QStringLiteral("quendle.ini")).contains("Form Lines=66\n"));
}

// The preview shows what Fit Page prints: one sheet a report page, turned for the wide lines.
TEST_F(MainFormTest, ThePreviewShowsTheFitPageLayout)
{
    writeFile(QStringLiteral("quendle.ini"),
        "[Options]\nUse Mainframe Control Codes=1\n[Page Setup]\nFit=Page\n");
    TMainForm &f = form();
    f.show();
    openFile(writeFile(QStringLiteral("report.txt"), report(3, 66, 133)));
    f.PrintPreview1->trigger();
    auto *preview = f.findChild<TPrintPreview *>();
    ASSERT_NE(preview, nullptr);
    preview->finishCounting();
    EXPECT_EQ(preview->pageCount(), 3);
    const QRect page = preview->pageRect(1);
    ASSERT_FALSE(page.isEmpty());
    EXPECT_GT(page.width(), page.height());

    // Without it: the window's portrait sheet, the wide lines wrapping onto more sheets.
    f.FitPage1->trigger();
    preview->finishCounting();
    EXPECT_GT(preview->pageCount(), 3);
    EXPECT_LT(preview->pageRect(1).width(), preview->pageRect(1).height());
}

// The header and footer take their lines from the sheet: Fit Page sizes the pages again.
TEST_F(MainFormTest, FitPageMakesRoomForTheHeaderAndFooter)
{
    writeFile(QStringLiteral("quendle.ini"),
        "[Options]\nUse Mainframe Control Codes=1\n[Page Setup]\nFit=Page\n");
    TMainForm &f = form();
    openFile(writeFile(QStringLiteral("long.txt"), report(2, 95, 60)));
    const QRegularExpression size(QStringLiteral("prints at (\\d+\\.\\d) Point$"));
    const QRegularExpressionMatch bare = size.match(f.panelText(2));
    ASSERT_TRUE(bare.hasMatch()) << f.panelText(2).toStdString();

    print::HeadersFooters lines;
    lines.header.left = "&f";
    lines.footer.right = "&p";
    dialogs.headersFootersAnswers.push_back(lines);
    f.HeadersFooters1->trigger();
    const QRegularExpressionMatch decorated = size.match(f.panelText(2));
    ASSERT_TRUE(decorated.hasMatch()) << f.panelText(2).toStdString();
    EXPECT_LT(decorated.captured(1).toDouble(), bare.captured(1).toDouble());
    dialogs.printAnswers.push_back([](QPrinter &) { return true; });
    f.PrintBitBtnClick();
    EXPECT_EQ(readback::pdfPageCount(path(QStringLiteral("out.pdf"))), 2);
}
