#include "ui/printpreview/PrintPreview.h"
#include "MainFormFixture.h"
#include "document/Encoding.h"
#include "print/JobLayout.h"
#include "print/LineSource.h"
#include "print/PageSurfaces.h"
#include "ui/printing/PrintFont.h"
#include "ui/printing/PrintMetrics.h"
#include "ui/printing/PrintToPrinter.h"
#include "ui/view/PreviewView.h"

#include "PdfReadBackQt.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSpinBox>
#include <QTest>

#include <cstdlib>
#include <string>
#include <vector>

using namespace tarnelle;
using namespace tarnelle::ui;
using namespace tarnelle::ui::testing;

namespace {

// Keeps what is drawn, page by page, on a surface with the printer's metrics.
class RecordingSurface : public print::ForwardingSurface
{
public:
    explicit RecordingSurface(const print::PageSurface &metrics)
        : ForwardingSurface(metrics)
    {
        pages.emplace_back();
    }
    void drawText(int x, int y, std::u32string_view text) override
    {
        pages.back().push_back(std::to_string(x) + "," + std::to_string(y) + " "
            + QString::fromStdU32String(std::u32string(text)).toStdString());
    }
    void fillRect(int x, int y, int width, int height, print::Rgb) override
    {
        pages.back().push_back("fill " + std::to_string(x) + "," + std::to_string(y) + " "
            + std::to_string(width) + "x" + std::to_string(height));
    }
    void newPage() override { pages.emplace_back(); }

    std::vector<std::vector<std::string>> pages;
};

using readback::pdfPageCount;
using readback::pdfText;

// The white of the paper in a picture of the pages: the page shown, when one page is in view.
QRect paperIn(const QImage &image)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == qRgb(255, 255, 255))
                box |= QRect(x, y, 1, 1);
    return box;
}

// How much of `area` of the picture is ink: the share of its pixels darker than the paper.
double inkIn(const QImage &image, const QRect &area)
{
    const QRect shown = area.intersected(image.rect());
    if (shown.isEmpty())
        return 0.0;
    long ink = 0;
    for (int y = shown.top(); y <= shown.bottom(); ++y)
        for (int x = shown.left(); x <= shown.right(); ++x)
            ink += qGray(image.pixel(x, y)) < 230 ? 1 : 0;
    return double(ink) / (double(shown.width()) * shown.height());
}

QAbstractScrollArea *pagesOf(TPrintPreview &preview)
{
    return preview.findChild<QAbstractScrollArea *>(QStringLiteral("PreviewPages"));
}

// The text the preview lays out on `page`, line by line.
std::vector<std::string> textOf(
    const TPrintPreview &preview, QPrinter &printer, const QFont &font, long page)
{
    const auto metrics = printMetrics(printer, font);
    RecordingSurface shown(*metrics);
    preview.renderPage(page, shown);
    std::vector<std::string> text;
    for (const std::string &drawn : shown.pages.front())
        text.push_back(drawn.substr(drawn.find(' ') + 1));
    return text;
}

// A clock for the count that moves a whole slice each time it is read: every slice is one step,
// and a long count is still running when the test looks, however fast the machine.
PassDriver::Clock oneStepSlices()
{
    return [now = qint64(0)]() mutable { return now += 1000; };
}

std::shared_ptr<print::LinesInMemory> numberedLines(int count)
{
    std::vector<std::string> lines;
    lines.reserve(std::size_t(count));
    for (int i = 1; i <= count; ++i)
        lines.push_back(" line " + std::to_string(i));
    return std::make_shared<print::LinesInMemory>(std::move(lines));
}

std::vector<std::string> asaReport()
{
    std::vector<std::string> lines;
    for (int section = 1; section <= 3; ++section) {
        lines.push_back("1REPORT SECTION " + std::to_string(section));
        for (int row = 1; row <= 70; ++row) {
            const char code = row % 17 == 0 ? '0' : row % 23 == 0 ? '-' : ' ';
            lines.push_back(std::string(1, code) + "ROW " + std::to_string(row));
            // Underlined, and a skip to channel 2 on the next page down.
            if (row % 29 == 0)
                lines.emplace_back("+___");
            if (row == 40)
                lines.emplace_back("2CHANNEL TWO");
        }
    }
    lines.push_back("1");
    lines.push_back("1AFTER AN EMPTY PAGE");
    return lines;
}

// Machine codes of every kind: writes that space and skip, overprints, immediate motions, a
// no-operation and page-mode data.
std::vector<std::string> machineReport()
{
    std::vector<std::string> lines;
    for (int section = 1; section <= 3; ++section) {
        lines.push_back("\x89SECTION " + std::to_string(section));
        for (int row = 1; row <= 40; ++row) {
            const char code = row % 13 == 0 ? '\x11' : row % 7 == 0 ? '\x01' : '\x09';
            lines.push_back(std::string(1, code) + "ROW " + std::to_string(row));
            if (row % 11 == 0)
                lines.emplace_back(row % 2 == 0 ? "\x0B" : "\x9B");
        }
        lines.emplace_back("\x03");
        lines.emplace_back("\x5A\xD3\xA8\xAF");
    }
    return lines;
}

std::vector<std::string> wideReport()
{
    std::vector<std::string> lines;
    lines.reserve(60);
    for (int i = 0; i < 60; ++i)
        lines.push_back(" " + std::string(200, char('A' + i % 26)));
    return lines;
}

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
        { "form feeds", formFeedReport() }, { "machine", machineReport() } };
    const auto options = [](print::ControlMode control, bool numbers) {
        print::PrintOptions set;
        set.control = control;
        set.lineNumbers = numbers;
        return set;
    };
    // On banded paper the preview fills the bands the job fills.
    const auto banded = [](print::PrintOptions set) {
        set.bands = { print::BandTint::Blue, 2 };
        return set;
    };
    const print::PrintOptions optionSets[]
        = { options(print::ControlMode::Basic, false), options(print::ControlMode::None, true),
              options(print::ControlMode::Asa, true), options(print::ControlMode::Machine, false),
              banded(options(print::ControlMode::Basic, true)),
              banded(options(print::ControlMode::Asa, false)) };
    const QPageLayout::Orientation orientations[]
        = { QPageLayout::Portrait, QPageLayout::Landscape };
    const QFont font(QStringLiteral("Courier New"), 8);
    TPrintPreview preview(printer);
    for (const auto &fixture : fixtures) {
        for (const print::PrintOptions &options : optionSets) {
            for (const QPageLayout::Orientation orientation : orientations) {
                SCOPED_TRACE(std::string(fixture.name) + ", mode "
                    + std::to_string(static_cast<int>(options.control))
                    + (options.lineNumbers ? ", numbers" : "")
                    + (options.bands.on() ? ", bands" : "")
                    + (orientation == QPageLayout::Portrait ? ", portrait" : ", landscape"));
                printer.setPageOrientation(orientation);
                const auto lines = std::make_shared<print::LinesInMemory>(fixture.lines);

                // The job, into a PDF and onto a recording surface with the job's metrics.
                printDocument(printer, font, *lines, document::Encoding::Windows1252, options);
                const int pdfPages = pdfPageCount(path(QStringLiteral("out.pdf")));
                const auto metrics = printMetrics(printer, font);
                RecordingSurface job(*metrics);
                const std::unique_ptr<print::JobLayout> layout
                    = print::makeJobLayout(job, document::Encoding::Windows1252, options);
                print::runPrintJob(*lines, *layout, options);
                layout->close();
                ASSERT_EQ(int(job.pages.size()), pdfPages);

                preview.setSource(
                    { lines, document::Encoding::Windows1252, options, font, {}, {} });
                preview.finishCounting();
                ASSERT_EQ(preview.pageCount(), pdfPages);
                EXPECT_EQ(preview.PageLabel->text(), QStringLiteral("Page 1 of %1").arg(pdfPages));
                for (long page = 1; page <= preview.pageCount(); ++page) {
                    RecordingSurface shown(*metrics);
                    preview.renderPage(page, shown);
                    ASSERT_EQ(shown.pages.size(), 1u);
                    EXPECT_EQ(shown.pages[0], job.pages[std::size_t(page - 1)]) << "page " << page;
                }
            }
        }
    }
}

// The preview reads the font's file once and again only when the font's face or the page
// changes, not for every new source: a document reloaded, an option or the size changed (as fit
// to width changes it) keeps what was resolved.
TEST_F(MainFormTest, PreviewReadsTheFontFileOncePerPrinterAndFont)
{
    const QFont font(QStringLiteral("Courier New"), 8);
    QFont larger = font;
    larger.setPointSizeF(10);
    QFont bold = larger;
    bold.setBold(true);
    TPrintPreview preview(printer);
    const auto lines = std::make_shared<print::LinesInMemory>(asaReport());
    const struct
    {
        const char *change;
        QFont font;
        print::PrintOptions options;
        QPageLayout::Orientation orientation;
        std::size_t opens;
    } steps[] = {
        { "first source", font, { print::ControlMode::Basic, false }, QPageLayout::Portrait, 1 },
        { "other options", font, { print::ControlMode::None, true }, QPageLayout::Portrait, 0 },
        { "same source again", font, { print::ControlMode::None, true }, QPageLayout::Portrait, 0 },
        { "other font size", larger, { print::ControlMode::None, true }, QPageLayout::Portrait, 0 },
        { "bold", bold, { print::ControlMode::None, true }, QPageLayout::Portrait, 1 },
        { "other orientation", bold, { print::ControlMode::None, true }, QPageLayout::Landscape,
            1 },
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.change);
        printer.setPageOrientation(step.orientation);
        const std::size_t before = printFontFileOpens();
        preview.setSource(
            { lines, document::Encoding::Windows1252, step.options, step.font, {}, {} });
        EXPECT_EQ(printFontFileOpens() - before, step.opens);
        // What it shows is laid out for the printer and font as they are now.
        preview.finishCounting();
        const auto metrics = printMetrics(printer, step.font);
        RecordingSurface job(*metrics);
        const std::unique_ptr<print::JobLayout> layout
            = print::makeJobLayout(job, document::Encoding::Windows1252, step.options);
        print::runPrintJob(*lines, *layout, step.options);
        layout->close();
        ASSERT_EQ(preview.pageCount(), long(job.pages.size()));
        RecordingSurface shown(*metrics);
        preview.renderPage(preview.pageCount(), shown);
        ASSERT_EQ(shown.pages.size(), 1u);
        EXPECT_EQ(shown.pages[0], job.pages.back());
    }
}

TEST_F(MainFormTest, PreviewShowsTheFirstPageBeforeTheCountIsDoneAndLaysOutOnlyWhatItShows)
{
    std::vector<std::string> lines;
    lines.reserve(2000000);
    for (int i = 0; i < 2000000; ++i)
        lines.push_back(" line " + std::to_string(i));
    TPrintPreview preview(printer);
    preview.setCountClock(oneStepSlices());
    preview.resize(600, 700);
    preview.show();
    preview.setSource({ std::make_shared<print::LinesInMemory>(std::move(lines)),
        document::Encoding::Windows1252, {}, QFont(QStringLiteral("Courier New"), 8), {}, {} });
    ASSERT_TRUE(preview.counting()) << "a slice of the count, then the window's turn";
    EXPECT_GE(preview.pageCount(), 2);
    EXPECT_TRUE(preview.PageLabel->text().contains(QLatin1String("counting")));
    const long before = preview.pagesRendered();
    QWidget *pages = preview.findChild<QWidget *>(QStringLiteral("PreviewPages"));
    ASSERT_NE(pages, nullptr);
    const QImage image = pages->grab().toImage();
    EXPECT_EQ(preview.pagesRendered(), before + 1) << "page 1 shows while counting";
    // Text on the white page: dark pixels inside it, away from its shadow.
    int dark = 0;
    for (int y = 20; y < image.height() - 20; ++y)
        for (int x = 20; x < image.width() - 20; ++x)
            dark += qGray(image.pixel(x, y)) < 100 ? 1 : 0;
    EXPECT_GT(dark, 100) << "the page shows its text";
    ASSERT_TRUE(preview.counting()) << "the page showed while the count ran";

    // Stopping the count keeps what is counted; the pages shown stay within it.
    preview.StopButton->click();
    EXPECT_TRUE(preview.PageLabel->text().contains(QLatin1String("counting stopped")));
    preview.showPage(1'000'000);
    EXPECT_LT(preview.currentPage(), preview.pageCount());

    preview.finishCounting();
    EXPECT_FALSE(preview.counting());
    const long count = preview.pageCount();
    EXPECT_GT(count, 3000);
    preview.showPage(count - 1);
    EXPECT_EQ(preview.PageLabel->text(), QStringLiteral("Page %1 of %2").arg(count - 1).arg(count));
    const long rendered = preview.pagesRendered();
    preview.grab();
    EXPECT_EQ(preview.pagesRendered(), rendered + 1);

    // Continuous: only the pages in the window are laid out.
    preview.setContinuous(true);
    const long atContinuous = preview.pagesRendered();
    preview.grab();
    EXPECT_LE(preview.pagesRendered() - atContinuous, 3);
    EXPECT_GE(preview.pagesRendered() - atContinuous, 1);
}

// Banded paper shows as it prints: tinted bands across the page with the text on top of them.
TEST_F(MainFormTest, PreviewShowsTheBandsUnderTheText)
{
    std::vector<std::string> lines;
    lines.reserve(30);
    for (int i = 0; i < 30; ++i)
        lines.push_back(" ACCOUNT " + std::to_string(1000 + i) + "   12,345.67");
    print::PrintOptions options;
    options.bands = { print::BandTint::Green, 3 };
    TPrintPreview preview(printer);
    preview.resize(600, 700);
    preview.show();
    preview.setSource(
        { std::make_shared<print::LinesInMemory>(std::move(lines)), document::Encoding::Windows1252,
            options, QFont(QStringLiteral("Courier New"), 10), {}, {} });
    preview.finishCounting();
    QWidget *pages = preview.findChild<QWidget *>(QStringLiteral("PreviewPages"));
    ASSERT_NE(pages, nullptr);
    const QImage image = pages->grab().toImage();
    const QColor green(219, 240, 219);
    const auto isGreen = [&green](QRgb pixel) {
        return std::abs(qRed(pixel) - green.red()) <= 2
            && std::abs(qGreen(pixel) - green.green()) <= 2
            && std::abs(qBlue(pixel) - green.blue()) <= 2;
    };
    long tinted = 0;
    int rowsWithTextOnBands = 0;
    for (int y = 0; y < image.height(); ++y) {
        int rowTint = 0;
        bool rowText = false;
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            rowTint += isGreen(pixel) ? 1 : 0;
            rowText = rowText || qGray(pixel) < 100;
        }
        tinted += rowTint;
        // A row mostly tinted that holds glyphs: the text is drawn over its band.
        if (rowTint > image.width() / 3 && rowText)
            ++rowsWithTextOnBands;
    }
    EXPECT_GT(tinted, long(image.width()) * image.height() / 10) << "the bands show";
    EXPECT_GT(rowsWithTextOnBands, 3) << "the text shows on the bands";
}

TEST_F(MainFormTest, PreviewFollowsTheMainWindowAndPrintsThePageShown)
{
    TMainForm &f = form();
    EXPECT_FALSE(f.PrintPreview1->isEnabled());
    QByteArray report;
    for (int page = 1; page <= 3; ++page) {
        report += "1PAGE " + QByteArray::number(page) + "\r\n";
        for (int row = 0; row < 30; ++row)
            report += " row\r\n";
    }
    openFile(writeFile(QStringLiteral("report.txt"), report));
    ASSERT_TRUE(f.PrintPreview1->isEnabled());
    f.PrintPreview1->trigger();
    auto *preview = f.findChild<TPrintPreview *>();
    ASSERT_NE(preview, nullptr);
    ASSERT_TRUE(preview->isVisible());
    preview->finishCounting();
    EXPECT_EQ(preview->pageCount(), 3);

    // Control codes off: the "1" lines no longer break pages.
    f.MainframeControlCodes1->trigger();
    preview->finishCounting();
    EXPECT_EQ(preview->pageCount(), 2);
    f.MainframeControlCodes1->trigger();
    preview->finishCounting();
    EXPECT_EQ(preview->pageCount(), 3);
    // A header line with the page count.
    print::HeadersFooters lines;
    lines.header.right = "&p/&P";
    dialogs.headersFootersAnswers.push_back(lines);
    f.HeadersFooters1->trigger();
    preview->finishCounting();
    EXPECT_EQ(preview->pageCount(), 3);

    preview->showPage(2);
    dialogs.printAnswers.push_back([](QPrinter &p) {
        p.setPrintRange(QPrinter::CurrentPage);
        return true;
    });
    preview->PrintButton->click();
    ASSERT_EQ(dialogs.printCalls.size(), 1u);
    EXPECT_TRUE(dialogs.printCalls[0]) << "the dialog offers the page shown";
    EXPECT_TRUE(errors.messages.empty());
    EXPECT_EQ(pdfPageCount(path(QStringLiteral("out.pdf"))), 1);
    const QString printed = pdfText(path(QStringLiteral("out.pdf")));
    EXPECT_TRUE(printed.contains(QLatin1String("PAGE 2"))) << printed.toStdString();
    EXPECT_TRUE(printed.contains(QLatin1String("2/3"))) << printed.toStdString();

    // The main window's own Print does not offer it.
    dialogs.printAnswers.push_back([](QPrinter &) { return false; });
    f.PrintBitBtnClick();
    ASSERT_EQ(dialogs.printCalls.size(), 2u);
    EXPECT_FALSE(dialogs.printCalls[1]);
}

// The whole page fits the window when the preview first opens, its source set before it shows
// as the main window does, and after every resize: all of the page in view, touching the
// view's top and bottom or its sides.
TEST_F(MainFormTest, PreviewWholePageFitsTheWindowAtOpenAndAfterEveryResize)
{
    const QFont font(QStringLiteral("Courier New"), 8);
    TPrintPreview preview(printer);
    preview.setSource({ numberedLines(200), document::Encoding::Windows1252, {}, font, {}, {} });
    preview.show();
    QAbstractScrollArea *pages = pagesOf(preview);
    ASSERT_NE(pages, nullptr);
    const QRect paper = printer.pageLayout().fullRectPixels(printer.resolution());
    const int bar = pages->verticalScrollBar()->sizeHint().width();
    for (const QSize size :
        { QSize(), QSize(1000, 500), QSize(500, 1000), QSize(1200, 1100), QSize(640, 480) }) {
        SCOPED_TRACE(size.isValid()
                ? std::to_string(size.width()) + "x" + std::to_string(size.height())
                : std::string("at open"));
        if (size.isValid()) {
            preview.resize(size);
            QCoreApplication::processEvents();
        }
        const QImage image = pages->viewport()->grab().toImage();
        const QRect page = paperIn(image);
        const QSize room = pages->viewport()->size();
        ASSERT_FALSE(page.isEmpty());
        EXPECT_TRUE(QRect(QPoint(), room).contains(page));
        EXPECT_TRUE(page.height() >= room.height() - 2 * 12 - 2
            || page.width() >= room.width() - 2 * 12 - bar - 2)
            << "page " << page.width() << "x" << page.height() << " in " << room.width() << "x"
            << room.height();
        EXPECT_NEAR(
            double(page.width()) / page.height(), double(paper.width()) / paper.height(), 0.02);
    }
}

// Every page can be reached in every mode, however many there are: the last of 266 667 pages
// (a page a line: each line starts with the "1" of a new page) shows, and is the page the
// label names, by going to it and by scrolling to the end.
TEST_F(MainFormTest, PreviewReachesTheLastOfAQuarterMillionPagesInEveryMode)
{
    constexpr long kPages = 266'667;
    std::vector<std::string> lines;
    lines.reserve(kPages + 40);
    // The first two lines never start a page.
    lines.emplace_back("1PAGE 1");
    lines.emplace_back(" ");
    for (long page = 2; page < kPages; ++page)
        lines.push_back("1PAGE " + std::to_string(page));
    // The last page is dark with text, the others hold one short line: which one shows is seen.
    lines.push_back("1" + std::string(90, 'M'));
    for (int row = 0; row < 40; ++row)
        lines.push_back(" " + std::string(90, 'M'));
    TPrintPreview preview(printer);
    preview.resize(700, 800);
    preview.show();
    preview.setSource({ std::make_shared<print::LinesInMemory>(std::move(lines)),
        document::Encoding::Windows1252, { print::ControlMode::Basic, false },
        QFont(QStringLiteral("Courier New"), 8), {}, {} });
    preview.finishCounting();
    ASSERT_EQ(preview.pageCount(), kPages);
    QAbstractScrollArea *pages = pagesOf(preview);
    ASSERT_NE(pages, nullptr);
    const QString lastLabel = QStringLiteral("Page %1 of %1").arg(kPages);

    const struct
    {
        const char *name;
        TPrintPreview::Zoom zoom;
        bool zoomedIn; // as far in as the zoom goes
        bool continuous;
    } modes[] = { { "whole page", TPrintPreview::WholePage, false, false },
        { "continuous whole page", TPrintPreview::WholePage, false, true },
        { "continuous page width", TPrintPreview::PageWidth, false, true },
        { "continuous 100%", TPrintPreview::Actual, false, true },
        { "continuous zoomed in", TPrintPreview::Actual, true, true } };
    for (const auto &mode : modes) {
        SCOPED_TRACE(mode.name);
        preview.setContinuous(mode.continuous);
        preview.setZoom(mode.zoom);
        while (mode.zoomedIn && preview.ZoomInButton->isEnabled())
            preview.zoomIn();
        if (mode.zoomedIn) {
            EXPECT_GE(preview.zoomFactor(), 4.9);
        }

        preview.showPage(kPages - 1);
        const double before = inkIn(pages->grab().toImage(), preview.pageRect(kPages - 1));
        preview.showPage(kPages);
        EXPECT_EQ(preview.currentPage(), kPages);
        EXPECT_EQ(preview.PageLabel->text(), lastLabel);
        const QRect last = preview.pageRect(kPages);
        ASSERT_FALSE(last.isEmpty());
        const double ink = inkIn(pages->grab().toImage(), last);
        EXPECT_GT(ink, 4 * before + 0.01)
            << "the last page shows: " << ink << " against " << before;

        if (mode.continuous) {
            preview.showPage(1);
            QScrollBar *bar = pages->verticalScrollBar();
            bar->setValue(bar->maximum());
            EXPECT_EQ(preview.currentPage(), kPages);
            EXPECT_EQ(preview.PageLabel->text(), lastLabel);
            // The end of the last page is in view.
            const QRect end = preview.pageRect(kPages);
            ASSERT_FALSE(end.isEmpty());
            EXPECT_LE(end.bottom(), pages->viewport()->geometry().bottom());
        }
    }
}

// A header with the page count ("&P") draws while the pages are counted and after the count
// is stopped, with the pages counted so far, and the label says so.
TEST_F(MainFormTest, PreviewDrawsAPageCountHeaderWhileCountingAndAfterAStop)
{
    const QFont font(QStringLiteral("Courier New"), 8);
    print::HeadersFooters headers;
    headers.header.right = "&p/&P";
    TPrintPreview preview(printer);
    preview.setCountClock(oneStepSlices());
    preview.resize(600, 700);
    preview.show();
    preview.setSource(
        { numberedLines(1'500'000), document::Encoding::Windows1252, {}, font, headers, {} });
    QAbstractScrollArea *pages = pagesOf(preview);
    ASSERT_NE(pages, nullptr);
    const auto headerOfPageOne = [&] {
        const std::vector<std::string> text = textOf(preview, printer, font, 1);
        return text.empty() ? std::string() : text.front();
    };
    const auto check = [&](const char *when) {
        SCOPED_TRACE(when);
        const long counted = preview.pageCount();
        EXPECT_EQ(headerOfPageOne(), "1/" + std::to_string(counted));
        EXPECT_TRUE(preview.PageLabel->text().contains(
            QStringLiteral("the page count in the header and footer is the %1 counted so far")
                .arg(counted)))
            << preview.PageLabel->text().toStdString();
        const QImage image = pages->grab().toImage();
        EXPECT_GT(inkIn(image, preview.pageRect(1)), 0.01) << "the page shows its text";
    };
    ASSERT_TRUE(preview.counting());
    check("while counting");
    preview.StopButton->click();
    ASSERT_TRUE(preview.counting());
    check("after a stop");

    preview.finishCounting();
    EXPECT_EQ(headerOfPageOne(), "1/" + std::to_string(preview.pageCount()));
    EXPECT_EQ(preview.PageLabel->text(), QStringLiteral("Page 1 of %1").arg(preview.pageCount()));
}

// "Current page" from the preview prints the page that holds the first line of the page on
// screen in the layout of the printer the print dialog chose, and the preview turns to it;
// the dialog stands above the preview.
TEST_F(MainFormTest, PreviewPrintsTheCurrentPageForThePrinterChosenInTheDialog)
{
    TMainForm &f = form();
    QByteArray report;
    for (int line = 1; line <= 2000; ++line)
        report += " LINE " + QByteArray::number(line).rightJustified(5, '0') + "\r\n";
    openFile(writeFile(QStringLiteral("numbered.txt"), report));
    printer.setPageSize(QPageSize(QPageSize::A4));
    f.PrintPreview1->trigger();
    auto *preview = f.findChild<TPrintPreview *>();
    ASSERT_NE(preview, nullptr);
    preview->finishCounting();
    const long a4Pages = preview->pageCount();
    preview->showPage(7);
    const QFont font = f.Memo1->font();
    const std::string firstLine = textOf(*preview, printer, font, 7).front();

    // Another printer, with another paper.
    dialogs.printAnswers.push_back([](QPrinter &p) {
        p.setPageSize(QPageSize(QPageSize::A6));
        p.setPrintRange(QPrinter::CurrentPage);
        return true;
    });
    preview->PrintButton->click();
    ASSERT_EQ(dialogs.printParents.size(), 1u);
    EXPECT_EQ(dialogs.printParents[0], preview);
    EXPECT_TRUE(errors.messages.empty());
    EXPECT_EQ(pdfPageCount(path(QStringLiteral("out.pdf"))), 1);
    const QString printed = pdfText(path(QStringLiteral("out.pdf")));
    EXPECT_TRUE(printed.contains(QString::fromStdString(firstLine).trimmed()))
        << firstLine << " in\n"
        << printed.toStdString();

    // The preview shows the new layout, at the page printed.
    preview->finishCounting();
    EXPECT_GT(preview->pageCount(), a4Pages);
    EXPECT_NE(preview->currentPage(), 7);
    const std::vector<std::string> shown = textOf(*preview, printer, font, preview->currentPage());
    EXPECT_NE(std::find(shown.begin(), shown.end(), firstLine), shown.end());
    EXPECT_EQ(preview->PageLabel->text(),
        QStringLiteral("Page %1 of %2").arg(preview->currentPage()).arg(preview->pageCount()));
}

// Another file starts at its first page with a true label, whether the preview stays open or
// opens again.
TEST_F(MainFormTest, PreviewStartsAnotherFileAtItsFirstPage)
{
    TMainForm &f = form();
    const auto report = [](int pages) {
        QByteArray bytes;
        for (int page = 1; page <= pages; ++page)
            bytes += "1PAGE " + QByteArray::number(page) + "\r\n row\r\n";
        return bytes;
    };
    openFile(writeFile(QStringLiteral("seven.txt"), report(7)));
    f.PrintPreview1->trigger();
    auto *preview = f.findChild<TPrintPreview *>();
    ASSERT_NE(preview, nullptr);
    preview->finishCounting();
    preview->showPage(7);

    openFile(writeFile(QStringLiteral("one.txt"), report(1)));
    preview->finishCounting();
    EXPECT_EQ(preview->currentPage(), 1);
    EXPECT_EQ(preview->PageLabel->text(), QStringLiteral("Page 1 of 1"));

    openFile(writeFile(QStringLiteral("five.txt"), report(5)));
    preview->finishCounting();
    preview->showPage(4);
    preview->close();
    openFile(writeFile(QStringLiteral("three.txt"), report(3)));
    f.PrintPreview1->trigger();
    preview->finishCounting();
    EXPECT_EQ(preview->currentPage(), 1);
    EXPECT_EQ(preview->PageLabel->text(), QStringLiteral("Page 1 of 3"));
    EXPECT_EQ(textOf(*preview, printer, f.Memo1->font(), 1).front(), " PAGE 1");

    // The same file laid out again (another option) keeps the spot shown.
    preview->showPage(3);
    f.PrintLineNumbers1->trigger();
    preview->finishCounting();
    EXPECT_EQ(preview->currentPage(), 3);
}

// The window keeps its size while the label's text grows with the count.
TEST_F(MainFormTest, PreviewKeepsItsSizeWhileItsLabelChanges)
{
    print::HeadersFooters headers;
    headers.footer.centre = "&p of &P";
    TPrintPreview preview(printer);
    preview.setCountClock(oneStepSlices());
    preview.show();
    preview.resize(preview.minimumSizeHint());
    QCoreApplication::processEvents();
    const QSize size = preview.size();
    preview.setSource({ numberedLines(1'500'000), document::Encoding::Windows1252, {},
        QFont(QStringLiteral("Courier New"), 8), headers, {} });
    ASSERT_TRUE(preview.counting());
    QCoreApplication::processEvents();
    EXPECT_EQ(preview.size(), size);
    preview.StopButton->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(preview.size(), size);
    preview.finishCounting();
    preview.showPage(preview.pageCount());
    QCoreApplication::processEvents();
    EXPECT_EQ(preview.size(), size);
}

// Zoom in and out step through the fixed zooms and the fits on the way, from Ctrl++ and
// Ctrl+-; what is in the middle of the view stays there.
TEST_F(MainFormTest, PreviewZoomStepsThroughTheFitsAndKeepsTheSpotInView)
{
    const QFont font(QStringLiteral("Courier New"), 8);
    TPrintPreview preview(printer);
    preview.resize(700, 800);
    preview.show();
    QApplication::setActiveWindow(&preview);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&preview));
    preview.setSource({ numberedLines(3000), document::Encoding::Windows1252, {}, font, {}, {} });
    preview.finishCounting();
    preview.setContinuous(true);
    preview.showPage(10);
    QAbstractScrollArea *pages = pagesOf(preview);
    ASSERT_NE(pages, nullptr);

    std::vector<TPrintPreview::Zoom> visited;
    double factor = preview.zoomFactor();
    for (int step = 0; step < 40 && preview.ZoomInButton->isEnabled(); ++step) {
        QTest::keyClick(&preview, Qt::Key_Plus, Qt::ControlModifier);
        EXPECT_GT(preview.zoomFactor(), factor);
        factor = preview.zoomFactor();
        visited.push_back(preview.zoom());
        EXPECT_EQ(preview.currentPage(), 10);
        const QRect page = preview.pageRect(10);
        EXPECT_TRUE(page.contains(pages->viewport()->geometry().center())) << "step " << step;
    }
    EXPECT_GE(factor, 4.9);
    for (const TPrintPreview::Zoom fit : { TPrintPreview::PageWidth, TPrintPreview::Actual })
        EXPECT_NE(std::find(visited.begin(), visited.end(), fit), visited.end());
    EXPECT_EQ(preview.ZoomBox->currentText(), QStringLiteral("500%"));

    visited.clear();
    for (int step = 0; step < 40 && preview.ZoomOutButton->isEnabled(); ++step) {
        QTest::keyClick(&preview, Qt::Key_Minus, Qt::ControlModifier);
        EXPECT_LT(preview.zoomFactor(), factor);
        factor = preview.zoomFactor();
        visited.push_back(preview.zoom());
        const QRect page = preview.pageRect(10);
        EXPECT_TRUE(page.contains(pages->viewport()->geometry().center())) << "step " << step;
    }
    for (const TPrintPreview::Zoom fit :
        { TPrintPreview::WholePage, TPrintPreview::PageWidth, TPrintPreview::Actual })
        EXPECT_NE(std::find(visited.begin(), visited.end(), fit), visited.end());
}

// In page mode PgDn scrolls down the page and, at its end, turns to the top of the next; PgUp
// scrolls up and, at its top, turns to the end of the one before.
TEST_F(MainFormTest, PreviewPageKeysTurnThePageAtItsEnd)
{
    TPrintPreview preview(printer);
    preview.resize(700, 800);
    preview.show();
    preview.setSource({ numberedLines(3000), document::Encoding::Windows1252, {},
        QFont(QStringLiteral("Courier New"), 8), {}, {} });
    preview.finishCounting();
    preview.setZoom(TPrintPreview::Actual);
    preview.zoomIn();
    QAbstractScrollArea *pages = pagesOf(preview);
    ASSERT_NE(pages, nullptr);
    QScrollBar *bar = pages->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0) << "the page is taller than the view";
    preview.showPage(2);

    int presses = 0;
    while (preview.currentPage() == 2 && presses < 20) {
        QTest::keyClick(pages, Qt::Key_PageDown);
        ++presses;
    }
    EXPECT_GT(presses, 1) << "the page scrolls before it turns";
    EXPECT_EQ(preview.currentPage(), 3);
    EXPECT_EQ(bar->value(), 0) << "the next page shows from its top";

    QTest::keyClick(pages, Qt::Key_PageUp);
    EXPECT_EQ(preview.currentPage(), 2);
    EXPECT_EQ(bar->value(), bar->maximum()) << "the page before shows from its end";
    QTest::keyClick(pages, Qt::Key_PageUp);
    EXPECT_EQ(preview.currentPage(), 2);
    EXPECT_LT(bar->value(), bar->maximum());

    QTest::keyClick(pages, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(preview.currentPage(), preview.pageCount());
    QTest::keyClick(pages, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(preview.currentPage(), 1);
}

// A report from the host, opened with nothing chosen, shows in the preview as it prints: with
// the control codes option on, a form for each "1", its text decoded, its code column not
// printed; with the option off, the codes print as the text they are.
TEST_F(MainFormTest, PreviewShowsAnEbcdicReportPageByPage)
{
    QByteArray report;
    for (int page = 1; page <= 3; ++page) {
        std::vector<std::string> lines { "1SALES [PAGE " + std::to_string(page) + "]" };
        for (int row = 0; row < 30; ++row)
            lines.push_back(" ROW " + std::to_string(row));
        for (std::string &line : lines) {
            line.resize(133, ' ');
            for (const char c : line)
                report.append(static_cast<char>(*document::encodeCharacter(
                    static_cast<unsigned char>(c), document::Encoding::Ibm037)));
        }
    }
    openFile(writeFile(QStringLiteral("report.fb"), report));
    TMainForm &f = form();
    EXPECT_EQ(f.panelText(3), QStringLiteral("EBCDIC 037 \u00B7 FB 133 \u00B7 ASA"));
    f.PrintPreview1->trigger();
    auto *preview = f.findChild<TPrintPreview *>();
    ASSERT_NE(preview, nullptr);
    const QFont font = f.Memo1->font();
    if (!f.MainframeControlCodes1->isChecked())
        f.MainframeControlCodes1->trigger();
    preview->finishCounting();
    ASSERT_EQ(preview->pageCount(), 3);
    for (long page = 1; page <= 3; ++page) {
        const std::vector<std::string> text = textOf(*preview, printer, font, page);
        ASSERT_EQ(text.size(), 31u) << "page " << page;
        EXPECT_EQ(text.front(), "SALES [PAGE " + std::to_string(page) + "]");
    }

    f.MainframeControlCodes1->trigger();
    preview->finishCounting();
    const std::vector<std::string> text = textOf(*preview, printer, font, 1);
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.front(), "1SALES [PAGE 1]");
}

// Print Preview opens at the sheet that holds the report page the window shows, with that page's
// text on it; opened again from another place, it turns there.
TEST_F(MainFormTest, PreviewOpensAtTheSheetOfThePlaceTheWindowShows)
{
    QByteArray report;
    for (int page = 1; page <= 5; ++page) {
        report += "1PAGE " + QByteArray::number(page) + "\r\n";
        for (int row = 0; row < 30; ++row)
            report += " row\r\n";
    }
    openFile(writeFile(QStringLiteral("report.txt"), report));
    TMainForm &f = form();
    ASSERT_TRUE(f.MainframeControlCodes1->isChecked());
    ASSERT_TRUE(QTest::qWaitFor([&f] { return f.panelText(4).endsWith(QLatin1String(" of 5")); }));
    const QFont font = f.Memo1->font();
    TPrintPreview *preview = nullptr;
    for (const int page : { 4, 2 }) {
        SCOPED_TRACE(page);
        dialogs.textAnswers.push_back(QString::number(page));
        f.GoToReportPage1->trigger();
        ASSERT_TRUE(f.panelText(4).contains(QStringLiteral("Report page %1 of 5").arg(page)));
        f.PrintPreview1->trigger();
        preview = f.findChild<TPrintPreview *>();
        ASSERT_NE(preview, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return preview->currentPage() == page; }))
            << "at page " << preview->currentPage();
        EXPECT_EQ(preview->PageSpin->value(), page);
        const std::vector<std::string> text = textOf(*preview, printer, font, page);
        ASSERT_FALSE(text.empty());
        EXPECT_EQ(QString::fromStdString(text.front()).trimmed().toStdString(),
            "PAGE " + std::to_string(page));
    }
}
