#include "print/FitPlan.h"
#include "print/HeadersFooters.h"
#include "print/LayoutRules.h"
#include "print/LineSource.h"
#include "print/PageSurface.h"
#include "print/Pagination.h"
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

// A report of `columns` print columns after its code, on every record.
print::LinesInMemory report(int columns, int records = 70)
{
    std::vector<std::string> lines { "1HEADING" };
    for (int i = 1; i < records; ++i)
        lines.push_back(" " + std::string(std::size_t(columns), char('A' + i % 26)));
    return print::LinesInMemory(lines);
}

print::PrintOptions onForm(int lines)
{
    print::PrintOptions options;
    options.control = print::ControlMode::Asa;
    options.form = print::Form::standard(lines);
    return options;
}

struct Fit
{
    bool high; // a line of text is no higher than a slot
    bool wide; // the widest record is no wider than the sheet
};

// Whether the form fits the sheet in `target`'s font, measured as the job measures it.
Fit fitsIn(const ui::PrintTarget &target, const print::LineSource &lines,
    const print::PrintOptions &options, const print::HeadersFooters &headersFooters)
{
    const auto metrics = ui::printMetrics(target);
    const print::PageFacts facts;
    const print::HeadersFootersSurface body(*metrics, headersFooters, facts);
    const int slot = print::narrowestFormSlot(options.form.lines, body.printableHeight());
    const std::int64_t widest
        = print::widestLine(lines, *metrics, document::Encoding::Windows1252, options);
    return { metrics->characterHeight() <= slot, widest <= metrics->printableWidth() };
}

// The form's fit on `target` at its font's own size, as the print side fits it.
std::optional<print::FittedSize> fitToForm(const ui::PrintTarget &target,
    const print::LineSource &lines, const print::PrintOptions &options,
    const print::HeadersFooters &headersFooters, const print::PassProgress &progress = {})
{
    return print::fitForm(ui::sizedMetrics(target), target.font.pointSizeF(), lines,
        document::Encoding::Windows1252, options, headersFooters, progress);
}

class FitToForm : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_printer.setOutputFormat(QPrinter::PdfFormat);
        m_printer.setOutputFileName(m_dir.filePath("out.pdf"));
        m_printer.setPageSize(QPageSize(QPageSize::Letter));
    }

    QTemporaryDir m_dir;
    QPrinter m_printer { QPrinter::HighResolution };
};

} // namespace

// The size found is the largest, in tenths of a point, at which every line of the form has its
// slot and the widest record its width; never larger than the chosen one, never below 5 points.
TEST_F(FitToForm, FindsTheLargestSizeThatFitsTheFormToTheSheet)
{
    print::HeadersFooters none;
    print::HeadersFooters both;
    both.header = { "&f", "", "Page &p" };
    both.footer = { "", "&d", "" };
    const struct
    {
        const char *name;
        QPageLayout::Orientation orientation;
        double points;
        int formLines;
        int columns;
        const print::HeadersFooters &headersFooters;
        double expected; // 0: smaller than chosen, and the largest that fits; else this size
        bool fits;
    } cases[] = {
        { "66 lines, 132 columns, Letter portrait", QPageLayout::Portrait, 10, 66, 132, none, 0,
            true },
        { "66 lines, 132 columns, Letter landscape", QPageLayout::Landscape, 10, 66, 132, none, 0,
            true },
        { "66 lines in landscape, the height decides", QPageLayout::Landscape, 12, 66, 20, none, 0,
            true },
        { "40 lines at a size that fits already", QPageLayout::Portrait, 8, 40, 60, none, 8, true },
        { "66 lines with a header and a footer", QPageLayout::Landscape, 12, 66, 20, both, 0,
            true },
        { "255 lines on a sheet", QPageLayout::Landscape, 10, 255, 80, none, 5, false },
        { "a record of 600 columns", QPageLayout::Portrait, 10, 66, 600, none, 5, false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        m_printer.setPageOrientation(c.orientation);
        QFont chosen("Courier New");
        chosen.setPointSizeF(c.points);
        const ui::PrintTarget target = ui::resolvePrintTarget(m_printer, chosen);
        const print::LinesInMemory lines = report(c.columns);
        const print::PrintOptions options = onForm(c.formLines);

        const std::optional<print::FittedSize> fitted
            = fitToForm(target, lines, options, c.headersFooters);
        ASSERT_TRUE(fitted);
        const double size = fitted->points;
        EXPECT_EQ(fitted->fits, c.fits);
        if (c.expected > 0) {
            EXPECT_DOUBLE_EQ(size, c.expected);
        } else {
            EXPECT_LT(size, c.points);
            EXPECT_GE(size, print::kSmallestFitPoints);
        }
        const Fit at = fitsIn(target.withPointSize(size), lines, options, c.headersFooters);
        EXPECT_EQ(at.high && at.wide, c.fits) << size << " points";
        if (c.fits && size < c.points) {
            // A tenth of a point more would not fit one way or the other.
            const Fit above
                = fitsIn(target.withPointSize(size + 0.1), lines, options, c.headersFooters);
            EXPECT_FALSE(above.high && above.wide) << size + 0.1 << " points fit too";
        }
    }
}

// The header and footer take their bands out of the height the form is shared in, so a form
// with them prints smaller; the same form without them is not held to their room.
TEST_F(FitToForm, HeadersShrinkTheSlots)
{
    m_printer.setPageOrientation(QPageLayout::Landscape);
    const QFont font("Courier New", 12);
    const ui::PrintTarget target = ui::resolvePrintTarget(m_printer, font);
    const print::LinesInMemory lines = report(20);
    print::HeadersFooters both;
    both.header = { "", "REPORT", "" };
    both.footer = { "", "&p", "" };
    const auto plain = fitToForm(target, lines, onForm(66), {});
    const auto framed = fitToForm(target, lines, onForm(66), both);
    ASSERT_TRUE(plain && framed);
    EXPECT_LT(framed->points, plain->points);
    EXPECT_FALSE(fitsIn(target.withPointSize(plain->points), lines, onForm(66), both).high)
        << "the size found without them leaves the lines too high with them";
}

TEST_F(FitToForm, StopsWhenTheProgressCancels)
{
    const QFont font("Courier New", 10);
    const ui::PrintTarget target = ui::resolvePrintTarget(m_printer, font);
    const print::LinesInMemory lines = report(300);
    EXPECT_FALSE(
        fitToForm(target, lines, onForm(66), {}, [](std::size_t, std::size_t) { return false; }));
}
