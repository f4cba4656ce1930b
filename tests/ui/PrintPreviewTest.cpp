/*
 * Checks the print preview against the print job and in its place beside the main window. Both
 * sides draw onto a recording surface with the printer's metrics, so their pages can be compared
 * as lists of text and position, while the PDF from a real job supplies the page count. The other
 * tests cover counting in slices, laying out pages on demand, and a preview that follows the main
 * window's options. Pages are counted in the background, so a test calls finishCounting() before
 * it relies on a final number. The command-line tools pdfinfo and pdftotext read the PDF.
 */
#include "ui/PrintPreview.h"
#include "MainFormFixture.h"
#include "print/LineSource.h"
#include "print/PageLayout.h"
#include "print/PageSurface.h"
#include "ui/PreviewView.h"
#include "ui/PrintMetrics.h"
#include "ui/PrintToPrinter.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>

#include <string>
#include <vector>

using namespace tarnelle;
using namespace tarnelle::ui;
using namespace tarnelle::ui::testing;

namespace {

// Keeps what is drawn, page by page, on a surface with the printer's metrics.
class RecordingSurface : public print::PageSurface
{
public:
    // Keeps a reference, so the metrics must outlive the surface. Measurements are passed on to
    // them, which makes lines and pages break here as they do for the printer.
    explicit RecordingSurface(const print::PageSurface &metrics)
        : m_metrics(metrics)
    {
        // drawText() adds to the last page, so one has to exist before anything is drawn. A job of
        // three pages therefore calls newPage() twice.
        pages.emplace_back();
    }
    int printableWidth() const override { return m_metrics.printableWidth(); }
    int printableHeight() const override { return m_metrics.printableHeight(); }
    int characterHeight() const override { return m_metrics.characterHeight(); }
    int averageCharacterWidth() const override { return m_metrics.averageCharacterWidth(); }
    int characterWidth(char32_t c) const override { return m_metrics.characterWidth(c); }
    int textHeight(std::u32string_view text) const override { return m_metrics.textHeight(text); }
    void drawText(int x, int y, std::u32string_view text) override
    {
        // Position and text go into one string, such as "10,40 ROW 1", so a plain comparison of
        // pages covers both.
        pages.back().push_back(std::to_string(x) + "," + std::to_string(y) + " "
            + QString::fromStdU32String(std::u32string(text)).toStdString());
    }
    void newPage() override { pages.emplace_back(); }

    // One entry per page, each with its strings in drawing order; two pages are equal only if that
    // order is the same too.
    std::vector<std::vector<std::string>> pages;

private:
    const print::PageSurface &m_metrics;
};

// Reads the number from the "Pages:" line that pdfinfo prints. The multiline option lets ^ and $
// match at that line inside the whole output. If the tool does not run or prints no such line, the
// result is -1, which matches no real page count and fails the test.
int pdfPageCount(const QString &pdf)
{
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), { pdf });
    info.waitForFinished(60000);
    const QRegularExpressionMatch m = QRegularExpression(
        QStringLiteral("^Pages:\\s+(\\d+)$"), QRegularExpression::MultilineOption)
                                          .match(QString::fromUtf8(info.readAllStandardOutput()));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// Column 1 holds the control code. Rows 17, 34, 51 and 68 get '0', rows 23, 46 and 69 get '-', the
// others a blank. The "1" with no text, followed at once by another "1" line, makes a page with
// nothing on it.
std::vector<std::string> asaReport()
{
    std::vector<std::string> lines;
    for (int section = 1; section <= 3; ++section) {
        lines.push_back("1REPORT SECTION " + std::to_string(section));
        for (int row = 1; row <= 70; ++row) {
            const char code = row % 17 == 0 ? '0' : row % 23 == 0 ? '-' : ' ';
            lines.push_back(std::string(1, code) + "ROW " + std::to_string(row));
        }
    }
    lines.push_back("1");
    lines.push_back("1AFTER AN EMPTY PAGE");
    return lines;
}

// Sixty lines of a blank and 200 equal letters. The letter changes from line to line, starting
// over at A after 26, so text from a wrong line shows up in the comparison.
std::vector<std::string> wideReport()
{
    std::vector<std::string> lines;
    lines.reserve(60);
    for (int i = 0; i < 60; ++i)
        lines.push_back(" " + std::string(200, char('A' + i % 26)));
    return lines;
}

// The text before the first tab grows from 0 to 8 characters and starts again, so that the tab is
// met at nine different columns. The double tab has to move on by two stops.
std::vector<std::string> tabsReport()
{
    std::vector<std::string> lines;
    lines.reserve(150);
    for (int i = 0; i < 150; ++i)
        lines.push_back(std::string(std::size_t(i % 9), 'x') + "\tA\t\tB\t" + std::to_string(i));
    return lines;
}

std::vector<std::string> formFeedReport()
{
    std::vector<std::string> lines;
    lines.reserve(40);
    for (int i = 0; i < 40; ++i)
        lines.push_back(i % 7 == 3 ? " before\fafter " + std::to_string(i) : " line");
    lines.push_back("\f");
    lines.push_back("\f\f last");
    return lines;
}

} // namespace

// What the preview shows is what the print job prints: the same number of pages as the PDF the
// job writes, and on every page the same text at the same places, for each kind of report,
// each option, in both orientations.
TEST_F(MainFormTest, PreviewPagesEqualThePrintedPages)
{
    const struct
    {
        const char *name;
        std::vector<std::string> lines;
    } fixtures[] = { { "ASA", asaReport() }, { "wide", wideReport() }, { "tabs", tabsReport() },
        { "form feeds", formFeedReport() } };
    // Each set turns one option on and leaves the other off.
    const print::PrintOptions optionSets[] = { { true, false }, { false, true } };
    const QPageLayout::Orientation orientations[]
        = { QPageLayout::Portrait, QPageLayout::Landscape };
    const QFont font(QStringLiteral("Courier New"), 8);
    // A single preview serves all 16 combinations, so setSource() must leave nothing behind from
    // the source before.
    TPrintPreview preview(printer);
    for (const auto &fixture : fixtures) {
        for (const print::PrintOptions options : optionSets) {
            for (const QPageLayout::Orientation orientation : orientations) {
                SCOPED_TRACE(std::string(fixture.name) + (options.controlCodes ? ", codes" : "")
                    + (options.lineNumbers ? ", numbers" : "")
                    + (orientation == QPageLayout::Portrait ? ", portrait" : ", landscape"));
                // Set before anything is measured or printed, since the job and the metrics below
                // both take the page from this printer.
                printer.setPageOrientation(orientation);
                const auto lines = std::make_shared<print::LinesInMemory>(fixture.lines);

                // The job, into a PDF and onto a recording surface with the job's metrics.
                printDocument(printer, font, *lines, document::Encoding::Windows1252, options);
                // The PDF gives the page count of the real job, but not where its text was placed.
                // The second run below, onto the recording surface, supplies that, and the count
                // ties the two together.
                const int pdfPages = pdfPageCount(path(QStringLiteral("out.pdf")));
                const auto metrics = printMetrics(printer, font);
                RecordingSurface job(*metrics);
                print::PageLayout layout(job, document::Encoding::Windows1252);
                print::runPrintJob(*lines, layout, options);
                // The layout is closed before the pages are counted, as the job is complete only
                // then.
                layout.close();
                ASSERT_EQ(int(job.pages.size()), pdfPages);

                preview.setSource(
                    { lines, document::Encoding::Windows1252, options, font, {}, {} });
                preview.finishCounting();
                // Fatal on purpose: the loop below uses the preview's page numbers as an index
                // into job.pages, which stays in range only if both counts agree.
                ASSERT_EQ(preview.pageCount(), pdfPages);
                EXPECT_EQ(preview.PageLabel->text(), QStringLiteral("Page 1 of %1").arg(pdfPages));
                for (long page = 1; page <= preview.pageCount(); ++page) {
                    RecordingSurface shown(*metrics);
                    preview.renderPage(page, shown);
                    // renderPage() draws a single page and must not start another on the surface
                    // it is given.
                    ASSERT_EQ(shown.pages.size(), 1u);
                    // Pages are numbered from 1, the recorded ones from 0.
                    EXPECT_EQ(shown.pages[0], job.pages[std::size_t(page - 1)]) << "page " << page;
                }
            }
        }
    }
}

TEST_F(MainFormTest, PreviewShowsTheFirstPageBeforeTheCountIsDoneAndLaysOutOnlyWhatItShows)
{
    std::vector<std::string> lines;
    // Enough lines that counting them takes several of the window's slices.
    lines.reserve(2000000);
    for (int i = 0; i < 2000000; ++i)
        lines.push_back(" line " + std::to_string(i));
    TPrintPreview preview(printer);
    preview.resize(600, 700);
    preview.show();
    preview.setSource({ std::make_shared<print::LinesInMemory>(std::move(lines)),
        document::Encoding::Windows1252, {}, QFont(QStringLiteral("Courier New"), 8), {}, {} });
    // setSource() returns with part of the pages counted; the rest waits for the event loop. The
    // test does not run it, so the count stands still during the checks that follow.
    ASSERT_TRUE(preview.counting()) << "a slice of the count, then the window's turn";
    EXPECT_GE(preview.pageCount(), 2);
    EXPECT_TRUE(preview.PageLabel->text().contains(QLatin1String("counting")));
    // pagesRendered() is a running total, so the checks here compare it before and after a paint.
    const long before = preview.pagesRendered();
    QWidget *pages = preview.findChild<QWidget *>(QStringLiteral("PreviewPages"));
    ASSERT_NE(pages, nullptr);
    const QImage image = pages->grab().toImage();
    EXPECT_EQ(preview.pagesRendered(), before + 1) << "page 1 shows while counting";
    // Text on the white page: dark pixels inside it, away from its shadow.
    int dark = 0;
    // Leaves out a border of 20 pixels. Gray runs from 0 to 255, so values below 100 are clearly
    // darker than the paper.
    for (int y = 20; y < image.height() - 20; ++y)
        for (int x = 20; x < image.width() - 20; ++x)
            dark += qGray(image.pixel(x, y)) < 100 ? 1 : 0;
    EXPECT_GT(dark, 100) << "the page shows its text";

    // Stopping the count keeps what is counted; the pages shown stay within it.
    preview.StopButton->click();
    EXPECT_TRUE(preview.PageLabel->text().contains(QLatin1String("counting stopped")));
    preview.showPage(1'000'000);
    // A page number far too high is brought back into range. With the count stopped early, the
    // page shown stays below the number counted.
    EXPECT_LT(preview.currentPage(), preview.pageCount());

    // Also works after a stop, and takes the count through to the last line.
    preview.finishCounting();
    EXPECT_FALSE(preview.counting());
    const long count = preview.pageCount();
    EXPECT_GT(count, 3000);
    preview.showPage(count - 1);
    EXPECT_EQ(preview.PageLabel->text(), QStringLiteral("Page %1 of %2").arg(count - 1).arg(count));
    const long rendered = preview.pagesRendered();
    preview.grab();
    // The whole window is painted, and that lays out one page, not the pages before it.
    EXPECT_EQ(preview.pagesRendered(), rendered + 1);

    // Continuous: only the pages in the window are laid out.
    preview.setContinuous(true);
    const long atContinuous = preview.pagesRendered();
    preview.grab();
    // Some page has to be laid out to show anything, but no more than three of the thousands.
    EXPECT_LE(preview.pagesRendered() - atContinuous, 3);
    EXPECT_GE(preview.pagesRendered() - atContinuous, 1);
}

TEST_F(MainFormTest, PreviewFollowsTheMainWindowAndPrintsThePageShown)
{
    TMainForm &f = form();
    // Without an open file there is nothing to preview.
    EXPECT_FALSE(f.PrintPreview1->isEnabled());
    QByteArray report;
    for (int page = 1; page <= 3; ++page) {
        // Three groups of 31 lines, each opened by a "1" in column 1. With control codes on, that
        // makes three pages; as plain text the 93 lines run on and fill two.
        report += "1PAGE " + QByteArray::number(page) + "\r\n";
        for (int row = 0; row < 30; ++row)
            report += " row\r\n";
    }
    openFile(writeFile(QStringLiteral("report.txt"), report));
    ASSERT_TRUE(f.PrintPreview1->isEnabled());
    f.PrintPreview1->trigger();
    // Found once and used to the end: the changes made in the main window below must reach this
    // open preview, not a new one.
    auto *preview = f.findChild<TPrintPreview *>();
    ASSERT_NE(preview, nullptr);
    ASSERT_TRUE(preview->isVisible());
    preview->finishCounting();
    EXPECT_EQ(preview->pageCount(), 3);

    // Control codes off: the "1" lines no longer break pages.
    f.MainframeControlCodes1->trigger();
    // Changing the option starts a new count, so it has to be finished again before the number is
    // read.
    preview->finishCounting();
    EXPECT_EQ(preview->pageCount(), 2);
    f.MainframeControlCodes1->trigger();
    preview->finishCounting();
    EXPECT_EQ(preview->pageCount(), 3);
    // A header line with the page count.
    print::HeadersFooters lines;
    lines.header.right = "&p/&P";
    // Answers are queued before the action that opens the dialog, since the action asks for one
    // while it runs.
    dialogs.headersFootersAnswers.push_back(lines);
    f.HeadersFooters1->trigger();
    preview->finishCounting();
    EXPECT_EQ(preview->pageCount(), 3);

    preview->showPage(2);
    // Stands for a user who chooses the current page and confirms; returning true is the OK.
    dialogs.printAnswers.push_back([](QPrinter &p) {
        p.setPrintRange(QPrinter::CurrentPage);
        return true;
    });
    preview->PrintButton->click();
    ASSERT_EQ(dialogs.printCalls.size(), 1u);
    EXPECT_TRUE(dialogs.printCalls[0]) << "the dialog offers the page shown";
    EXPECT_TRUE(errors.messages.empty());
    // One page is printed, yet its header must read "2/3": the number and total are those of the
    // document, not of the job.
    EXPECT_EQ(pdfPageCount(path(QStringLiteral("out.pdf"))), 1);
    QProcess text;
    text.start(
        QStringLiteral("pdftotext"), { path(QStringLiteral("out.pdf")), QStringLiteral("-") });
    text.waitForFinished(60000);
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(printed.contains(QLatin1String("PAGE 2"))) << printed.toStdString();
    EXPECT_TRUE(printed.contains(QLatin1String("2/3"))) << printed.toStdString();

    // The main window's own Print does not offer it.
    dialogs.printAnswers.push_back([](QPrinter &) { return false; });
    // The answer false cancels the dialog, so this call shows just what was offered.
    f.PrintBitBtnClick();
    ASSERT_EQ(dialogs.printCalls.size(), 2u);
    EXPECT_FALSE(dialogs.printCalls[1]);
}
