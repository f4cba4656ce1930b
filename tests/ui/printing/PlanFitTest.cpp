#include "print/FitPlan.h"
#include "print/LineSource.h"
#include "ui/printing/PrintMetrics.h"

#include <QFont>
#include <QPageSize>
#include <QPrinter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace tarnelle;

namespace {

// Report pages of 66 lines, each `columns` wide after its code.
print::LinesInMemory report(int columns, int pages = 3)
{
    std::vector<std::string> lines;
    for (int page = 0; page < pages; ++page) {
        lines.push_back("1PAGE " + std::to_string(page + 1));
        for (int i = 1; i < 66; ++i)
            lines.push_back(" " + std::string(std::size_t(columns), char('A' + i % 26)));
    }
    return print::LinesInMemory(lines);
}

print::FitRequest fitPage(bool automatic, print::Orientation chosen)
{
    print::FitRequest request;
    request.fit = print::FitChoice::Page;
    request.orientation = chosen;
    request.automaticOrientation = automatic;
    return request;
}

// Fit Page on `target` at its font's own size, as the print side fits it.
std::optional<print::FittedSize> fitPageOn(
    const ui::PrintTarget &target, const print::LineSource &lines)
{
    return print::fitPage(ui::sizedMetrics(target), target.font.pointSizeF(), lines,
        document::Encoding::Windows1252, {}, {});
}

class PlanFit : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_printer.setOutputFormat(QPrinter::PdfFormat);
        m_printer.setOutputFileName(m_dir.filePath("out.pdf"));
        m_printer.setPageSize(QPageSize(QPageSize::Letter));
        m_printer.setPageOrientation(QPageLayout::Portrait);
    }

    QTemporaryDir m_dir;
    QPrinter m_printer { QPrinter::HighResolution };
    const QFont m_font { "Courier New", 12 };
};

} // namespace

// A wide report under Fit Page turns the printer to landscape, and the size planned is the one
// the fit finds on the printer so turned.
TEST_F(PlanFit, FitPageTurnsThePrinterForAWideReport)
{
    const ui::PrintTarget portrait = ui::resolvePrintTarget(m_printer, m_font);
    const print::LinesInMemory lines = report(133);
    const auto plan = ui::planFit(portrait, lines, document::Encoding::Windows1252, {},
        fitPage(true, print::Orientation::Portrait));
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->orientation, print::Orientation::Landscape);
    EXPECT_EQ(m_printer.pageLayout().orientation(), QPageLayout::Landscape);
    const ui::PrintTarget landscape = ui::resolvePrintTarget(m_printer, m_font);
    const auto fitted = fitPageOn(landscape, lines);
    ASSERT_TRUE(fitted);
    ASSERT_TRUE(plan->points);
    EXPECT_DOUBLE_EQ(*plan->points, fitted->points);
    ASSERT_EQ(plan->notes.choices.size(), 1U);
    EXPECT_NE(
        plan->notes.choices[0].find(", landscape, one report page per sheet."), std::string::npos);
}

// The orientation the user chose stays, whatever the report's width, and the printer is turned
// to it; a cancelled plan leaves the printer as it was.
TEST_F(PlanFit, TheUsersOrientationStaysAndACancelTurnsNothing)
{
    m_printer.setPageOrientation(QPageLayout::Landscape);
    const ui::PrintTarget target = ui::resolvePrintTarget(m_printer, m_font);
    const print::LinesInMemory lines = report(133);
    EXPECT_FALSE(ui::planFit(target, lines, document::Encoding::Windows1252, {},
        fitPage(false, print::Orientation::Portrait),
        [](std::size_t, std::size_t) { return false; }));
    EXPECT_EQ(m_printer.pageLayout().orientation(), QPageLayout::Landscape);

    const auto plan = ui::planFit(target, lines, document::Encoding::Windows1252, {},
        fitPage(false, print::Orientation::Portrait));
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->orientation, print::Orientation::Portrait);
    EXPECT_EQ(m_printer.pageLayout().orientation(), QPageLayout::Portrait);
    const auto fitted = fitPageOn(ui::resolvePrintTarget(m_printer, m_font), lines);
    ASSERT_TRUE(fitted && plan->points);
    EXPECT_DOUBLE_EQ(*plan->points, fitted->points);
}
