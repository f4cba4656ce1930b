#include "print/FitPlan.h"
#include "print/LineSource.h"
#include "print/Pagination.h"
#include "print/ReportPages.h"
#include "tests/print/SizedSurface.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

using namespace tarnelle::print;
using namespace tarnelle::print::testing;
using tarnelle::document::Encoding;

namespace {

// The sheet the fake printer has, turned as asked, and every size it was asked to measure.
class FakePrinter
{
public:
    MetricsAt metrics()
    {
        return [this](Orientation orientation, double points) {
            asked.emplace_back(orientation, points);
            return surface(orientation, points);
        };
    }

    static std::unique_ptr<PageSurface> surface(Orientation orientation, double points)
    {
        return orientation == Orientation::Portrait
            ? sizedSurface(points, kSheetWidth, kSheetHeight)
            : sizedSurface(points, kSheetHeight, kSheetWidth);
    }

    std::vector<std::pair<Orientation, double>> asked;
};

// Report pages of the given lengths, each line `columns` wide after its code: "1" on each
// page's first line, a blank on the others.
std::vector<std::string> report(const std::vector<int> &lengths, int columns)
{
    std::vector<std::string> lines;
    for (std::size_t page = 0; page < lengths.size(); ++page) {
        for (int i = 0; i < lengths[page]; ++i) {
            std::string text = std::to_string(page + 1) + "." + std::to_string(i + 1);
            text.resize(std::size_t(columns), 'x');
            lines.push_back((i == 0 ? "1" : " ") + text);
        }
    }
    return lines;
}

PrintOptions controlled(ControlMode control, int formLines = 66)
{
    PrintOptions options;
    options.control = control;
    options.form = Form::standard(formLines);
    return options;
}

FitRequest asking(FitChoice fit, double points, Orientation orientation = Orientation::Portrait,
    bool automatic = false)
{
    FitRequest request;
    request.fit = fit;
    request.points = points;
    request.orientation = orientation;
    request.automaticOrientation = automatic;
    return request;
}

std::string oneDecimal(double points)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", points);
    return text;
}

std::int64_t widestAt(const LineSource &lines, const PrintOptions &options, double points,
    Orientation orientation = Orientation::Portrait)
{
    return widestLine(
        lines, *FakePrinter::surface(orientation, points), Encoding::Windows1252, options);
}

int widthOf(Orientation orientation)
{
    return orientation == Orientation::Portrait ? kSheetWidth : kSheetHeight;
}

// The sheets the flowing layout prints the report on at `points`.
long sheetsAt(const LineSource &lines, const PrintOptions &options, double points,
    Orientation orientation, const HeadersFooters &headersFooters = {})
{
    Pagination pagination;
    EXPECT_TRUE(pagination.run(lines, *FakePrinter::surface(orientation, points),
        Encoding::Windows1252, options, headersFooters));
    return pagination.pageCount();
}

long reportPagesOf(const LineSource &lines, const PrintOptions &options)
{
    ReportPages pages;
    pages.begin(lines, Encoding::Windows1252, options);
    pages.step(lines.lineCount());
    return pages.count();
}

// The height of a line of the form's slots at `points`: the body the header and footer leave,
// shared among the form's lines.
bool formLineFits(double points, int formLines, const HeadersFooters &headersFooters)
{
    const auto metrics = FakePrinter::surface(Orientation::Portrait, points);
    const PageFacts facts;
    const HeadersFootersSurface body(*metrics, headersFooters, facts);
    return metrics->characterHeight() <= body.printableHeight() / formLines;
}

} // namespace

// Fit Width takes the largest tenth of a point at which the widest line fits, never grows the
// font, and below 5 point lets lines wrap, saying so with the size it stopped at.
TEST(FitPlan, FitWidthFindsTheLargestSizeThatFitsTheWidestLine)
{
    struct Case
    {
        const char *name;
        int columns;
        double points;
        std::optional<double> printed;
        std::vector<std::string> notes;
        Orientation orientation = Orientation::Portrait;
    };
    const std::vector<Case> cases = {
        { "80 columns fit at 10 point", 80, 10.0, std::nullopt, {} },
        { "133 columns at 12 point", 133, 12.0, 6.7, {} },
        { "133 columns across a landscape sheet", 133, 12.0, 8.9, {}, Orientation::Landscape },
        { "200 columns do not fit at 5 point", 200, 12.0, 5.0,
            { "Fit Width: the widest line does not fit even at 5.0 Point; lines too long for "
              "the page wrap." } },
        { "a font under 5 point never grows", 300, 4.0, std::nullopt,
            { "Fit Width: the widest line does not fit even at 4.0 Point; lines too long for "
              "the page wrap." } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const LinesInMemory lines(report({ 30 }, c.columns));
        const PrintOptions options = controlled(ControlMode::Basic);
        FakePrinter printer;
        // Fit Width leaves the orientation to the user, automatic or not.
        const auto plan = planFit(lines, Encoding::Windows1252, options,
            asking(FitChoice::Width, c.points, c.orientation, true), printer.metrics());
        ASSERT_TRUE(plan);
        EXPECT_EQ(plan->orientation, c.orientation);
        EXPECT_EQ(plan->points, c.printed);
        EXPECT_EQ(plan->wraps, !c.notes.empty());
        EXPECT_EQ(plan->notes.notes, c.notes);
        EXPECT_TRUE(plan->notes.choices.empty());
        EXPECT_FALSE(plan->form);
        for (const auto &[orientation, points] : printer.asked)
            EXPECT_EQ(orientation, c.orientation);
        if (plan->points && !plan->wraps) {
            EXPECT_LE(
                widestAt(lines, options, *plan->points, c.orientation), widthOf(c.orientation));
            EXPECT_GT(widestAt(lines, options, *plan->points + 0.1, c.orientation),
                widthOf(c.orientation));
        }
    }
}

// Fit Page prints each report page on a sheet of its own at the largest size that does it, and
// turns the sheet to landscape for a report wider than 90 columns unless the user chose.
TEST(FitPlan, FitPagePrintsEachReportPageOnASheetOfItsOwn)
{
    struct Case
    {
        const char *name;
        std::vector<int> pages;
        int columns;
        bool automatic;
        Orientation chosen;
        Orientation printed;
    };
    const std::vector<Case> cases = {
        { "133 columns turn the sheet", { 66, 66, 66 }, 133, true, Orientation::Portrait,
            Orientation::Landscape },
        { "80 columns stay portrait", { 66, 90, 40 }, 80, true, Orientation::Landscape,
            Orientation::Portrait },
        { "the user's portrait stays", { 66, 66, 66 }, 133, false, Orientation::Portrait,
            Orientation::Portrait },
        { "the user's landscape stays", { 66, 66 }, 40, false, Orientation::Landscape,
            Orientation::Landscape },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const LinesInMemory lines(report(c.pages, c.columns));
        const PrintOptions options = controlled(ControlMode::Basic);
        FakePrinter printer;
        const auto plan = planFit(lines, Encoding::Windows1252, options,
            asking(FitChoice::Page, 12.0, c.chosen, c.automatic), printer.metrics());
        ASSERT_TRUE(plan);
        EXPECT_EQ(plan->orientation, c.printed);
        ASSERT_TRUE(plan->points);
        const double points = *plan->points;
        SCOPED_TRACE(points);
        for (const auto &[orientation, size] : printer.asked)
            EXPECT_EQ(orientation, c.printed);
        const long pages = reportPagesOf(lines, options);
        EXPECT_EQ(sheetsAt(lines, options, points, c.printed), pages);
        EXPECT_TRUE(sheetsAt(lines, options, points + 0.1, c.printed) > pages
            || widestAt(lines, options, points + 0.1, c.printed) > widthOf(c.printed));
        EXPECT_EQ(plan->notes.choices,
            std::vector<std::string> { "Printed at " + oneDecimal(points) + " Point, "
                + (c.printed == Orientation::Landscape ? "landscape" : "portrait")
                + ", one report page per sheet." });
        EXPECT_TRUE(plan->notes.notes.empty());
        EXPECT_EQ(plan->pagesTooLong, 0);
    }
}

// A report page too long even at 5 point does not choose the size: the others do, and the long
// ones print over the sheets they need, counted and told.
TEST(FitPlan, FitPageLeavesPagesTooLongToRunOver)
{
    struct Case
    {
        const char *name;
        std::vector<int> pages;
        long tooLong;
        const char *note;
    };
    const std::vector<Case> cases = {
        { "one", { 66, 400, 66 }, 1,
            "1 report page was longer than a sheet and prints over %ld sheets." },
        { "two", { 66, 400, 20, 500, 66 }, 2,
            "2 report pages were longer than a sheet and print over %ld sheets." },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const LinesInMemory lines(report(c.pages, 40));
        const PrintOptions options = controlled(ControlMode::Basic);
        FakePrinter printer;
        const auto plan = planFit(lines, Encoding::Windows1252, options,
            asking(FitChoice::Page, 12.0), printer.metrics());
        ASSERT_TRUE(plan);
        ASSERT_TRUE(plan->points);
        // The 66-line pages choose: far above the smallest size.
        EXPECT_GT(*plan->points, 6.0);
        EXPECT_EQ(plan->pagesTooLong, c.tooLong);
        const long sheets = sheetsAt(lines, options, *plan->points, Orientation::Portrait);
        const long fitting = long(c.pages.size()) - c.tooLong;
        EXPECT_EQ(plan->sheetsTooLong, sheets - fitting);
        EXPECT_GE(plan->sheetsTooLong, 2 * c.tooLong);
        char note[160];
        std::snprintf(note, sizeof note, c.note, plan->sheetsTooLong);
        EXPECT_EQ(plan->notes.notes, std::vector<std::string> { note });
        EXPECT_FALSE(plan->wraps);
    }
}

// On forms every job fits the form to the sheet, Fit Width or not: each line of the form gets a
// slot at least a line high, the header and footer taken off, and the widest record the width.
// A record too wide is cut, as forms do, and the plan says nothing of wrapping.
TEST(FitPlan, OnFormsTheFormFitsTheSheet)
{
    const HeadersFooters decorated { { "&f", "", "&p" }, { "", "&d", "" } };
    struct Case
    {
        const char *name;
        FitChoice fit;
        int columns;
        int formLines;
        HeadersFooters headersFooters;
        std::optional<double> printed;
    };
    const std::vector<Case> cases = {
        { "a 66-line form at 12 point", FitChoice::None, 60, 66, {}, 9.3 },
        { "Fit Width changes nothing on forms", FitChoice::Width, 60, 66, {}, 9.3 },
        { "a header and footer take room", FitChoice::None, 60, 66, decorated, 8.7 },
        { "a short form fits as it is", FitChoice::None, 60, 20, {}, std::nullopt },
        { "the width decides", FitChoice::None, 133, 20, {}, 6.7 },
        { "too wide even at 5 point", FitChoice::None, 200, 66, {}, 5.0 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const LinesInMemory lines(report({ 30 }, c.columns));
        const PrintOptions options = controlled(ControlMode::Asa, c.formLines);
        FitRequest request = asking(c.fit, 12.0);
        request.headersFooters = c.headersFooters;
        FakePrinter printer;
        const auto plan
            = planFit(lines, Encoding::Windows1252, options, request, printer.metrics());
        ASSERT_TRUE(plan);
        EXPECT_EQ(plan->points, c.printed);
        EXPECT_FALSE(plan->wraps);
        EXPECT_TRUE(plan->notes.empty());
        EXPECT_FALSE(plan->form);
        const double points = plan->points.value_or(12.0);
        EXPECT_TRUE(formLineFits(points, c.formLines, c.headersFooters));
        if (plan->points && *plan->points > 5.0) {
            EXPECT_TRUE(!formLineFits(points + 0.1, c.formLines, c.headersFooters)
                || widestAt(lines, options, points + 0.1) > kSheetWidth);
        }
    }
}

// Fit Page on forms lengthens the form to the longest report page whose lines each keep a slot
// a line high at 5 point, fits that form to the sheet, and counts the longer pages' sheets.
TEST(FitPlan, FitPageOnFormsLengthensTheForm)
{
    std::vector<std::string> lines;
    for (const int length : { 20, 70, 251, 40 }) {
        std::vector<std::string> page(std::size_t(length), " x");
        page[0] = "1first";
        lines.insert(lines.end(), page.begin(), page.end());
    }
    const LinesInMemory source(lines);
    const PrintOptions options = controlled(ControlMode::Asa);
    FakePrinter printer;
    const auto plan = planFit(source, Encoding::Windows1252, options,
        asking(FitChoice::Page, 12.0, Orientation::Portrait, true), printer.metrics());
    ASSERT_TRUE(plan);
    ASSERT_TRUE(plan->form);
    EXPECT_EQ(plan->form->lines, 70);
    EXPECT_EQ(plan->form->channels, options.form.channels);
    EXPECT_EQ(plan->orientation, Orientation::Portrait);
    ASSERT_TRUE(plan->points);
    EXPECT_TRUE(formLineFits(*plan->points, 70, {}));
    EXPECT_FALSE(formLineFits(*plan->points + 0.1, 70, {}));
    EXPECT_EQ(plan->pagesTooLong, 1);
    PrintOptions onForm = options;
    onForm.form = *plan->form;
    const long sheets = reportPagesOf(source, onForm);
    EXPECT_EQ(plan->sheetsTooLong, sheets - 3);
    EXPECT_GE(plan->sheetsTooLong, 4);
    EXPECT_EQ(plan->notes.choices,
        std::vector<std::string> { "Printed at " + oneDecimal(*plan->points)
            + " Point, portrait, one report page per sheet." });
    EXPECT_EQ(plan->notes.notes,
        std::vector<std::string> { "1 report page was longer than a sheet and prints over "
            + std::to_string(plan->sheetsTooLong) + " sheets." });
}

// Without a fit, flowing text prints in the font's own size on the sheet the user chose: no
// pass, nothing measured, nothing to tell.
TEST(FitPlan, NoFitMeasuresNothing)
{
    const LinesInMemory lines(report({ 66 }, 200));
    FakePrinter printer;
    const auto plan = planFit(lines, Encoding::Windows1252, controlled(ControlMode::Basic),
        asking(FitChoice::None, 12.0, Orientation::Landscape, true), printer.metrics(),
        [](std::size_t, std::size_t) { return false; });
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->orientation, Orientation::Landscape);
    EXPECT_FALSE(plan->points);
    EXPECT_TRUE(plan->notes.empty());
    EXPECT_TRUE(printer.asked.empty());
}

// A cancel in any pass, the first or a later one, leaves no plan.
TEST(FitPlan, CancelledLeavesNoPlan)
{
    struct Case
    {
        const char *name;
        FitChoice fit;
        ControlMode control;
        bool automatic;
        int columns;
        // The passes over the document a plan takes.
        int passes;
    };
    const std::vector<Case> cases = {
        { "Fit Width", FitChoice::Width, ControlMode::Basic, false, 133, 1 },
        { "Fit Page", FitChoice::Page, ControlMode::Basic, false, 133, 2 },
        { "Fit Page choosing the orientation", FitChoice::Page, ControlMode::Basic, true, 80, 3 },
        { "a form", FitChoice::None, ControlMode::Asa, false, 133, 1 },
        { "Fit Page on forms", FitChoice::Page, ControlMode::Asa, false, 133, 2 },
    };
    const LinesInMemory many133(report(std::vector<int>(80, 66), 133));
    const LinesInMemory many80(report(std::vector<int>(80, 66), 80));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const LineSource &lines = c.columns == 133 ? many133 : many80;
        const FitRequest request = asking(c.fit, 12.0, Orientation::Portrait, c.automatic);
        const PrintOptions options = controlled(c.control);
        for (int passesLetRun = 0; passesLetRun < c.passes; ++passesLetRun) {
            SCOPED_TRACE(passesLetRun);
            int finished = 0;
            const PassProgress progress = [&](std::size_t done, std::size_t total) {
                if (finished >= passesLetRun)
                    return false;
                finished += done == total ? 1 : 0;
                return true;
            };
            FakePrinter printer;
            EXPECT_FALSE(planFit(
                lines, Encoding::Windows1252, options, request, printer.metrics(), progress));
        }
        int passes = 0;
        const PassProgress counting = [&](std::size_t done, std::size_t total) {
            passes += done == total ? 1 : 0;
            return true;
        };
        FakePrinter printer;
        EXPECT_TRUE(
            planFit(lines, Encoding::Windows1252, options, request, printer.metrics(), counting));
        EXPECT_EQ(passes, c.passes);
    }
}
