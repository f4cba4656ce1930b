#include "print/FitPlan.h"
#include "print/LineSource.h"
#include "ui/printing/PrintFont.h"
#include "ui/printing/PrintMetrics.h"
#include "ui/printing/PrintToPrinter.h"

#include "PdfReadBackQt.h"

#include <QFile>
#include <QFont>
#include <QPrinter>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

using namespace tarnelle;

namespace {

using readback::pdfPageCount;

// Each page's text, read page by page as pdftotext lays it out.
QStringList pdfPages(const QString &pdf)
{
    QStringList pages;
    const int count = pdfPageCount(pdf);
    for (int page = 1; page <= count; ++page) {
        pages << readback::pdfText(pdf, { true, 0, page, page });
    }
    return pages;
}

// Four sections of a report, each started by a "1" line, the third one right after a "1" line
// of its own, so that a page with nothing on it stands between; a hundred and twenty lines
// each, so that sections run over pages.
std::vector<std::string> report()
{
    std::vector<std::string> lines;
    for (int section = 1; section <= 4; ++section) {
        if (section == 3)
            lines.push_back("1");
        lines.push_back("1SECTION " + std::to_string(section));
        for (int row = 1; row <= 120; ++row)
            lines.push_back(" S" + std::to_string(section) + " ROW " + std::to_string(row));
    }
    return lines;
}

class PageRangePdf : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_printer.setOutputFormat(QPrinter::PdfFormat);
    }

    QStringList print(const QString &name, const ui::PageSetup &setup,
        const std::vector<std::string> &lines = report(), print::PrintOptions options = {})
    {
        const QString pdf = m_dir.filePath(name);
        m_printer.setOutputFileName(pdf);
        const print::LinesInMemory source(lines);
        ui::printDocument(
            m_printer, m_font, source, document::Encoding::Windows1252, options, setup);
        return pdfPages(pdf);
    }

    // What Fit Width plans for `lines` on the printer in the fixture's font.
    std::optional<print::FitPlan> planFitWidth(const print::LineSource &lines)
    {
        print::FitRequest request;
        request.fit = print::FitChoice::Width;
        return ui::planFit(ui::resolvePrintTarget(m_printer, m_font), lines,
            document::Encoding::Windows1252, {}, request);
    }

    QTemporaryDir m_dir;
    QPrinter m_printer { QPrinter::HighResolution };
    QFont m_font { "Courier New", 8 };
};

} // namespace

TEST_F(PageRangePdf, ARangeHoldsExactlyThosePagesOfTheWholeDocument)
{
    const QStringList whole = print("whole.pdf", {});
    ASSERT_GE(whole.size(), 8);
    const auto emptyPage = std::find_if(
        whole.begin(), whole.end(), [](const QString &page) { return page.trimmed().isEmpty(); });
    ASSERT_NE(emptyPage, whole.end()) << "the fixture leaves an empty page";
    const int empty = int(emptyPage - whole.begin()) + 1;

    ui::PageSetup setup;
    const struct
    {
        long first;
        long last;
    } ranges[] = { { 1, 1 }, { 2, 4 }, { empty - 1, empty + 1 }, { long(whole.size()), 99 } };
    for (const auto &range : ranges) {
        setup.firstPage = range.first;
        setup.lastPage = range.last;
        const QStringList pages = print("range.pdf", setup);
        const long last = std::min<long>(range.last, whole.size());
        EXPECT_EQ(pages, whole.mid(int(range.first - 1), int(last - range.first + 1)))
            << range.first << " to " << range.last;
    }
}

TEST_F(PageRangePdf, EachCopyHoldsTheRange)
{
    const QStringList whole = print("whole.pdf", {});
    m_printer.setCopyCount(2);
    ui::PageSetup setup;
    setup.firstPage = 3;
    setup.lastPage = 4;
    EXPECT_EQ(print("copies.pdf", setup), whole.mid(2, 2) + whole.mid(2, 2));
}

// A list of ranges ("1,3,5-6,90-99"): its pages in order, each copy holding them all; a later
// range past the end adds no blank sheet.
TEST_F(PageRangePdf, AListOfRangesHoldsItsPagesInOrder)
{
    const QStringList whole = print("whole.pdf", {});
    ASSERT_GE(whole.size(), 7);
    ui::PageSetup setup;
    setup.firstPage = 1;
    setup.lastPage = 1;
    setup.laterRanges = { { 3, 3 }, { 5, 6 }, { 90, 99 } };
    const QStringList list = { whole[0], whole[2], whole[4], whole[5] };
    EXPECT_EQ(print("list.pdf", setup), list);
    m_printer.setCopyCount(2);
    EXPECT_EQ(print("copies.pdf", setup), list + list);
}

TEST_F(PageRangePdf, ARangePastTheEndPrintsNothingAndSaysSo)
{
    const int count = int(print("whole.pdf", {}).size());
    ui::PageSetup setup;
    setup.firstPage = count + 1;
    setup.lastPage = count + 5;
    const QString pdf = m_dir.filePath("none.pdf");
    m_printer.setOutputFileName(pdf);
    const print::LinesInMemory source(report());
    try {
        ui::printDocument(m_printer, m_font, source, document::Encoding::Windows1252, {}, setup);
        FAIL() << "no error";
    } catch (const std::runtime_error &e) {
        EXPECT_EQ(QString::fromStdString(e.what()),
            ui::nothingInRangeMessage(count + 1, count + 5, count));
        EXPECT_TRUE(QString::fromStdString(e.what()).contains(QString::number(count)));
    }
    EXPECT_FALSE(QFile::exists(pdf)) << "no job was started";
}

TEST_F(PageRangePdf, HeadersAndFootersCarryPageNOfM)
{
    ui::PageSetup setup;
    setup.lines.header = { "&f", "", "Page &p of &P" };
    setup.lines.footer = { "", "&& &d", "" };
    setup.facts = { "report.txt", "2024-03-31", "09:15" };
    const QStringList pages = print("headers.pdf", setup);
    ASSERT_GE(pages.size(), 8);
    for (int i = 0; i < pages.size(); ++i) {
        const QString expected = QStringLiteral("Page %1 of %2").arg(i + 1).arg(pages.size());
        EXPECT_TRUE(pages[i].contains(expected)) << pages[i].toStdString();
        EXPECT_TRUE(pages[i].contains("report.txt"));
        EXPECT_TRUE(pages[i].contains("& 2024-03-31"));
    }
    // A range keeps the numbers of the whole document.
    setup.firstPage = 5;
    setup.lastPage = 5;
    const QStringList five = print("five.pdf", setup);
    ASSERT_EQ(five.size(), 1);
    EXPECT_EQ(five[0], pages[4]);
}

// Parts longer than their room come out whole where they fit and shortened with "…" where they
// do not, each readable on its own: nothing prints over anything else.
TEST_F(PageRangePdf, LongHeaderPartsDoNotOverlap)
{
    ui::PageSetup setup;
    setup.lines.header = { QString("left-").repeated(40).toStdString(), "CENTRE PART",
        QString("right-").repeated(40).toStdString() };
    const QStringList pages = print("long-headers.pdf", setup);
    ASSERT_FALSE(pages.isEmpty());
    // Each part whole or cut with "…", a space apart: no letter of one lands in another.
    const QString header = pages[0].split('\n').value(0).trimmed();
    EXPECT_TRUE(QRegularExpression(QString::fromUtf8("^(left-){8,}[left-]*\u2026 CENTRE PART "
                                                     "(right-){8,}[right-]*\u2026$"))
                    .match(header)
                    .hasMatch())
        << header.toStdString();
}

TEST_F(PageRangePdf, EmptyHeadersLeaveThePagesAsToday)
{
    const QStringList today = print("today.pdf", {});
    ui::PageSetup setup;
    setup.facts = { "report.txt", "2024-03-31", "09:15" };
    EXPECT_EQ(print("empty.pdf", setup), today);
}

TEST_F(PageRangePdf, FitWidthPrintsAWideReportWithoutWrapping)
{
    std::vector<std::string> wide;
    wide.reserve(30);
    for (int i = 0; i < 30; ++i)
        wide.push_back(" START" + std::string(120, char('a' + i % 26)) + "END" + std::to_string(i));
    const print::LinesInMemory source(wide);
    m_printer.setPageOrientation(QPageLayout::Portrait);

    // At 8 points in portrait the lines wrap.
    const QStringList wrapped = print("wrapped.pdf", {}, wide);
    EXPECT_FALSE(wrapped.join("").contains(QRegularExpression("START[a-z ]*END")));

    const std::optional<print::FitPlan> fitted = planFitWidth(source);
    ASSERT_TRUE(fitted && fitted->points);
    EXPECT_FALSE(fitted->wraps);
    EXPECT_LT(*fitted->points, 8.0);
    EXPECT_GT(*fitted->points, 4.0);
    ui::PageSetup setup;
    setup.printFont = m_font;
    setup.printFont->setPointSizeF(*fitted->points);
    const QStringList fit = print("fit.pdf", setup, wide);
    ASSERT_EQ(fit.size(), 1);
    for (int i = 0; i < 30; ++i) {
        EXPECT_TRUE(
            fit[0].contains(QRegularExpression(QStringLiteral("START[a-z]+END%1\\b").arg(i))))
            << "line " << i << " whole on one printed line";
    }

    // A report that fits already keeps its font.
    const print::LinesInMemory narrow({ " short", " lines" });
    const std::optional<print::FitPlan> same = planFitWidth(narrow);
    ASSERT_TRUE(same);
    EXPECT_FALSE(same->wraps);
    EXPECT_FALSE(same->points);
}

// The font's file is read once for a job, its measuring pass included, and once for fit to
// width, however many sizes it tries.
TEST_F(PageRangePdf, AJobAndFitWidthReadTheFontFileOnce)
{
    ui::PageSetup ranged;
    ranged.firstPage = 2;
    ranged.lastPage = 3;
    ranged.laterRanges = { { 5, 5 } };
    ui::PageSetup counted;
    counted.lines.footer.right = "&p of &P";
    for (const auto &[name, setup] :
        { std::pair { "ranged", ranged }, { "page count", counted } }) {
        SCOPED_TRACE(name);
        const std::size_t before = ui::printFontFileOpens();
        EXPECT_FALSE(print(QStringLiteral("%1.pdf").arg(name), setup).isEmpty());
        EXPECT_EQ(ui::printFontFileOpens() - before, 1u);
    }

    std::vector<std::string> wide(30, " " + std::string(300, 'w'));
    const print::LinesInMemory source(wide);
    const std::size_t before = ui::printFontFileOpens();
    const std::optional<print::FitPlan> fitted = planFitWidth(source);
    ASSERT_TRUE(fitted && fitted->points);
    EXPECT_LT(*fitted->points, 8.0);
    EXPECT_EQ(ui::printFontFileOpens() - before, 1u);
}
