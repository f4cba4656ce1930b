#include "print/PageFit.h"
#include "print/FitPlan.h"
#include "print/HeadersFooters.h"
#include "print/LineSource.h"
#include "print/Pagination.h"
#include "print/ReportPages.h"
#include "tests/print/SizedSurface.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace tarnelle::print;
using namespace tarnelle::print::testing;
using tarnelle::document::Encoding;

namespace {

constexpr int kWidth = kSheetWidth;
constexpr int kHeight = kSheetHeight;
constexpr int kChosenTenths = 120;
constexpr int kSmallestTenths = 50;

// A report of pages of the given lengths, each line `columns` wide after its code; `code(page,
// line)` gives the code column ("1" on each page's first line unless it says otherwise).
std::vector<std::string> report(const std::vector<int> &lengths, int columns,
    const std::function<std::string(int page, int line)> &line = {})
{
    std::vector<std::string> lines;
    for (int page = 0; page < int(lengths.size()); ++page) {
        for (int i = 0; i < lengths[std::size_t(page)]; ++i) {
            if (line) {
                lines.push_back(line(page, i));
                continue;
            }
            std::string text = std::to_string(page + 1) + "." + std::to_string(i + 1);
            text.resize(std::size_t(columns), 'x');
            lines.push_back((i == 0 ? "1" : " ") + text);
        }
    }
    return lines;
}

std::string wide(const std::string &start, int columns)
{
    std::string text = start;
    text.resize(std::size_t(columns) + 1, 'y');
    return text;
}

struct Fit
{
    int tenths;
    bool fits;
    long pagesTooLong;
    long sheetsTooLong;
};

// The size Fit Page prints in, from the chosen size down, found by the fit itself.
Fit fitPage(const LineSource &source, const PrintOptions &options, const HeadersFooters &headers,
    int height)
{
    const SizedMetrics sized
        = [height](double points) { return sizedSurface(points, kWidth, height); };
    const auto found = tarnelle::print::fitPage(
        sized, kChosenTenths / 10.0, source, Encoding::Windows1252, options, headers);
    EXPECT_TRUE(found);
    if (!found)
        return {};
    return { int(tenthsOf(found->points)), found->fits, found->pagesTooLong, found->sheetsTooLong };
}

long sheets(const LineSource &source, const PrintOptions &options, const HeadersFooters &headers,
    int tenths, int height)
{
    const SizedSurface metrics(tenths, kWidth, height);
    Pagination pagination;
    EXPECT_TRUE(pagination.run(source, metrics, Encoding::Windows1252, options, headers));
    return pagination.pageCount();
}

} // namespace

// The size the counts give lays each report page out on a sheet of its own, as the real layout
// does it; a tenth of a point larger no longer does. What decides a page's height is varied:
// text and empty lines, spacing codes, form feeds, headers, line numbers.
TEST(PageFit, EachReportPageEndsOnItsOwnSheetAtTheSizeFound)
{
    struct Case
    {
        const char *name;
        std::vector<std::string> lines;
        ControlMode control = ControlMode::Basic;
        bool numbers = false;
        HeadersFooters headers {};
        int height = kHeight;
    };
    const HeadersFooters decorated { { "&f", "", "&p" }, { "", "&d", "" } };
    const std::vector<Case> cases = {
        { "three 66-line pages of 133 columns", report({ 66, 66, 66 }, 133) },
        { "pages of 80 columns, the height decides", report({ 66, 90, 40 }, 80) },
        { "landscape, 66 lines of 133 columns", report({ 66, 66, 66 }, 133), ControlMode::Basic,
            false, {}, 5400 },
        { "empty records between the lines",
            report({ 70, 70 }, 60,
                [](int, int i) {
                    if (i == 0)
                        return std::string("1top");
                    return i % 3 == 0 ? std::string() : wide(" line", 60);
                }) },
        { "double and triple spacing codes",
            report({ 50, 50, 50 }, 60,
                [](int p, int i) {
                    if (i == 0)
                        return wide("1page" + std::to_string(p), 60);
                    return wide(i % 5 == 0 ? "-" : (i % 2 ? "0" : " "), 60);
                }) },
        { "blank lines close the last page",
            report({ 66, 66 }, 60,
                [](int p, int i) {
                    if (i == 0)
                        return wide("1", 60);
                    return p == 1 && i > 40 ? std::string() : wide(" ", 60);
                }) },
        { "form feeds at line ends, no codes",
            report({ 60, 75, 30 }, 60,
                [](int, int i) {
                    return wide(i == 0 ? " start" : " ", 60) + (i == 59 || i == 134 ? "\f" : "");
                }),
            ControlMode::None },
        { "a form feed before a '1' keeps its empty page",
            report({ 66, 66 }, 100,
                [](int p, int i) {
                    if (i == 0)
                        return wide("1", 100);
                    return wide(" ", 100) + (p == 0 && i == 65 ? "\f" : "");
                }) },
        { "a form feed inside a line",
            report({ 30, 66 }, 70,
                [](int p, int i) {
                    if (p == 1 && i == 0)
                        return wide(" end of one", 20) + "\f" + wide("start of two", 40);
                    return wide(" ", 70);
                }) },
        { "header, footer and line numbers", report({ 66, 66, 66 }, 100), ControlMode::Basic, true,
            decorated },
        { "header and footer, long pages", report({ 100, 20 }, 40), ControlMode::Basic, false,
            decorated },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const LinesInMemory source(c.lines);
        PrintOptions options;
        options.control = c.control;
        options.lineNumbers = c.numbers;
        PageFit fit;
        ASSERT_TRUE(fit.run(source, Encoding::Windows1252, options));
        ReportPages pages;
        pages.begin(source, Encoding::Windows1252, options);
        pages.step(source.lineCount());
        ASSERT_EQ(fit.reportPages(), pages.count());

        const Fit found = fitPage(source, options, c.headers, c.height);
        ASSERT_TRUE(found.fits);
        EXPECT_EQ(found.pagesTooLong, 0);
        SCOPED_TRACE(found.tenths);
        EXPECT_EQ(sheets(source, options, c.headers, found.tenths, c.height), pages.count());
        if (found.tenths < kChosenTenths) {
            EXPECT_GT(
                sheets(source, options, c.headers, found.tenths + 1, c.height), pages.count());
        }
    }
}

// A report page too long even at the smallest size is counted, and only such pages are.
TEST(PageFit, CountsThePagesTooLongAtTheSmallestSize)
{
    const LinesInMemory source(report({ 66, 400, 20, 500, 66 }, 40));
    PrintOptions options;
    PageFit fit;
    ASSERT_TRUE(fit.run(source, Encoding::Windows1252, options));
    SizedSurface smallest(kSmallestTenths, kWidth, kHeight);
    EXPECT_EQ(fit.pagesTooLong(smallest), 2);
    EXPECT_GT(sheets(source, options, {}, kSmallestTenths, kHeight), 5);
}

// Pages too long even at the smallest size do not choose the size: the others do, each on a sheet
// of its own, and only the long ones run over several sheets.
TEST(PageFit, PagesTooLongEvenAtTheSmallestSizeLeaveTheSizeToTheOthers)
{
    const LinesInMemory source(report({ 66, 400, 20, 500, 66 }, 40));
    PrintOptions options;
    PageFit fit;
    ASSERT_TRUE(fit.run(source, Encoding::Windows1252, options));
    const PageFacts facts;
    SizedSurface smallest(kSmallestTenths, kWidth, kHeight);
    fit.leaveOutPagesLongerThan(HeadersFootersSurface(smallest, {}, facts));
    const Fit found = fitPage(source, options, {}, kHeight);
    ASSERT_TRUE(found.fits);
    EXPECT_GT(found.tenths, kSmallestTenths + 10);
    SizedSurface chosen(found.tenths, kWidth, kHeight);
    EXPECT_EQ(fit.pagesTooLong(chosen), 2);
    EXPECT_EQ(found.pagesTooLong, 2);
    EXPECT_EQ(fit.printedPages(), 5);
    // The 66-line pages fill a sheet each at that size: a page of 400 lines takes at least six.
    const long total = sheets(source, options, {}, found.tenths, kHeight);
    EXPECT_GE(total - 3, 12);
    EXPECT_EQ(found.sheetsTooLong, total - 3);
    SizedSurface larger(found.tenths + 1, kWidth, kHeight);
    EXPECT_GT(fit.pagesTooLong(larger), 2);
}

// A form feed that ends the report leaves a last page nothing prints on: it reaches no sheet.
TEST(PageFit, ALastPageWithNothingOnItIsNotPrinted)
{
    PageFit fit;
    ASSERT_TRUE(fit.run(LinesInMemory({ "a", "b\f" }), Encoding::Windows1252, {}));
    EXPECT_EQ(fit.reportPages(), 2);
    EXPECT_EQ(fit.printedPages(), 1);
    ASSERT_TRUE(fit.run(LinesInMemory({ "a\f", "b" }), Encoding::Windows1252, {}));
    EXPECT_EQ(fit.printedPages(), 2);
}

// Only the needs no other exceeds are kept, so a long report tries sizes at the cost of a few.
TEST(PageFit, KeepsOnlyTheHardestNeeds)
{
    const LinesInMemory source(report(std::vector<int>(2000, 66), 80));
    PrintOptions options;
    PageFit fit;
    ASSERT_TRUE(fit.run(source, Encoding::Windows1252, options));
    EXPECT_EQ(fit.reportPages(), 2000);
    ASSERT_EQ(fit.hardestNeeds().size(), 1U);
    EXPECT_EQ(fit.hardestNeeds()[0], (PageFit::Need { 68, 0 }));
}

TEST(PageFit, CancelsWhenAsked)
{
    const LinesInMemory source(report(std::vector<int>(200, 66), 80));
    PageFit fit;
    EXPECT_FALSE(
        fit.run(source, Encoding::Windows1252, {}, [](std::size_t, std::size_t) { return false; }));
}

// A machine record: its code byte, then its text.
std::string coded(unsigned char code, const char *text)
{
    return std::string(1, static_cast<char>(code)) + text;
}

// On forms the longest report page, from one skip to channel 1 to the next, as the carriage
// moves: spacing counts, a skip to another channel goes to its line.
TEST(PageFit, FindsTheLongestForm)
{
    struct Case
    {
        const char *name;
        ControlMode control;
        std::vector<std::string> lines;
        int longest;
    };
    std::vector<std::string> seventy(70, " x");
    seventy[0] = "1first";
    std::vector<std::string> seventyTwice = seventy;
    seventyTwice.insert(seventyTwice.end(), seventy.begin(), seventy.end());
    std::vector<std::string> short20(20, " x");
    short20[0] = "1a";
    std::vector<std::string> skips = { "1a", "9b", " c" };
    std::vector<std::string> huge(300, " x");
    const std::vector<Case> cases = {
        { "70 single-spaced lines", ControlMode::Asa, seventy, 70 },
        { "two pages of 70", ControlMode::Asa, seventyTwice, 70 },
        { "a short page", ControlMode::Asa, short20, 20 },
        { "a skip to channel 9 goes to line 63", ControlMode::Asa, skips, 64 },
        { "no skips at all: as long as forms go", ControlMode::Asa, huge, 255 },
        { "machine: write and space, write and skip", ControlMode::Machine,
            { coded(0x09, "a"), coded(0x19, "b"), coded(0x89, "c"), coded(0x09, "d") }, 5 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const LinesInMemory source(c.lines);
        PrintOptions options;
        options.control = c.control;
        PageFit fit;
        ASSERT_TRUE(fit.run(source, Encoding::Windows1252, options));
        EXPECT_EQ(fit.longestForm(), c.longest);
        const Form form = formForLongestPage(options.form, fit.longestForm());
        EXPECT_EQ(form.lines, std::max(66, c.longest));
        EXPECT_EQ(form.channels, options.form.channels);
    }
}

// On forms each report page keeps how far down it goes: Fit Page takes the longest one a sheet
// holds, and counts those longer. A report that starts with a skip to channel 1 has no empty
// first page.
TEST(PageFit, KnowsHowLongEachFormIs)
{
    const auto asaPage = [](int lines) {
        std::vector<std::string> page(std::size_t(lines), " x");
        page[0] = "1first";
        return page;
    };
    std::vector<std::string> asa;
    for (const int lines : { 20, 70, 251, 40 }) {
        const std::vector<std::string> page = asaPage(lines);
        asa.insert(asa.end(), page.begin(), page.end());
    }
    std::vector<std::string> machine = { "\x8B" };
    for (int line = 0; line < 100; ++line)
        machine.push_back(coded(0x09, "x"));
    machine.push_back("\x8B");
    for (int line = 0; line < 30; ++line)
        machine.push_back(coded(0x09, "y"));
    struct Case
    {
        const char *name;
        ControlMode control;
        std::vector<std::string> lines;
        long forms;
        int upTo;
        int longestUpTo;
        int longerThan;
        long longer;
    };
    const std::vector<Case> cases = {
        { "ASA, a page of 70 fits", ControlMode::Asa, asa, 4, 100, 70, 66, 2 },
        { "ASA, only the form's length fits", ControlMode::Asa, asa, 4, 66, 40, 70, 1 },
        { "machine, X'8B' first", ControlMode::Machine, machine, 2, 255, 101, 66, 1 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PrintOptions options;
        options.control = c.control;
        PageFit fit;
        ASSERT_TRUE(fit.run(LinesInMemory(c.lines), Encoding::Windows1252, options));
        EXPECT_EQ(fit.reportPages(), c.forms);
        EXPECT_EQ(fit.printedPages(), c.forms);
        EXPECT_EQ(fit.longestFormUpTo(c.upTo), c.longestUpTo);
        EXPECT_EQ(fit.formsLongerThan(c.longerThan), c.longer);
    }
}

// The orientation follows whether any printed line is wider than the columns given: line numbers
// count, a blanked code column counts in flowing text and not on forms. The pass stops at the
// first wide line: the lines after it are never read.
TEST(PageFit, TellsWhetherALineIsWiderThanSomeColumns)
{
    class CountingLines : public LinesInMemory
    {
    public:
        using LinesInMemory::LinesInMemory;
        std::string line(std::size_t index) const override
        {
            ++reads;
            return LinesInMemory::line(index);
        }
        mutable std::size_t reads = 0;
    };
    const std::string ninety(90, 'x');
    struct Case
    {
        const char *name;
        std::vector<std::string> lines;
        ControlMode control;
        bool lineNumbers;
        bool wider;
    };
    const std::vector<Case> cases = {
        { "90 columns", { "short", ninety }, ControlMode::None, false, false },
        { "91 columns", { "short", ninety + "y" }, ControlMode::None, false, true },
        { "a blanked code column prints", { " " + ninety }, ControlMode::Basic, false, true },
        { "line numbers print", { ninety }, ControlMode::None, true, true },
        { "the code column does not print on forms", { " " + ninety }, ControlMode::Asa, false,
            false },
        { "a tab stops every eight", { std::string(83, 'x') + "\tabc" }, ControlMode::None, false,
            true },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const CountingLines source(c.lines);
        PrintOptions options;
        options.control = c.control;
        options.lineNumbers = c.lineNumbers;
        EXPECT_EQ(widerThan(source, Encoding::Windows1252, options, 90), c.wider);
    }
    std::vector<std::string> lines(1000, "short");
    lines[10] = ninety + "y";
    const CountingLines source(lines);
    EXPECT_EQ(widerThan(source, Encoding::Windows1252, {}, 90), true);
    EXPECT_LT(source.reads, 100u);
    const LinesInMemory narrow(std::vector<std::string>(1000, "short"));
    EXPECT_EQ(widerThan(narrow, Encoding::Windows1252, {}, 90,
                  [](std::size_t, std::size_t) { return false; }),
        std::nullopt);
}
