#include "print/Pass.h"
#include "print/LineSource.h"
#include "print/PageFit.h"
#include "print/Pagination.h"
#include "print/ReportPages.h"
#include "tests/print/SizedSurface.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace tarnelle::print;
using namespace tarnelle::print::testing;
using tarnelle::document::Encoding;

namespace {

// A report of many short pages, long enough to take several slices.
const LinesInMemory &longReport()
{
    static const LinesInMemory lines([] {
        std::vector<std::string> text(3 * kPassSlice + 123);
        for (std::size_t i = 0; i < text.size(); ++i)
            text[i] = (i % 50 == 0 ? "1" : " ") + std::string("LINE ") + std::to_string(i);
        return text;
    }());
    return lines;
}

// Each pass begun over a report, with what it found: its pages.
struct PaginationPass
{
    Pagination pass;
    SizedSurface metrics { 100, kSheetWidth, kSheetHeight };
    void begin(const LineSource &lines) { pass.begin(lines, metrics, Encoding::Windows1252, {}); }
    long found() const { return pass.pageCount(); }
};

struct PageFitPass
{
    PageFit pass;
    void begin(const LineSource &lines) { pass.begin(lines, Encoding::Windows1252, {}); }
    long found() const { return pass.reportPages(); }
};

struct ReportPagesPass
{
    ReportPages pass;
    void begin(const LineSource &lines) { pass.begin(lines, Encoding::Windows1252, {}); }
    long found() const { return pass.count(); }
};

template <typename T> class Passes : public ::testing::Test
{
};
using PassTypes = ::testing::Types<PaginationPass, PageFitPass, ReportPagesPass>;
TYPED_TEST_SUITE(Passes, PassTypes);

} // namespace

// Run whole, a pass tells its progress after each slice, in order, and last that it is done; it
// finds what it finds when stepped by hand.
TYPED_TEST(Passes, RunWholeTheyTellTheirProgressAndFindWhatSteppingFinds)
{
    const LineSource &lines = longReport();
    TypeParam stepped;
    stepped.begin(lines);
    while (!stepped.pass.step(1000)) { }
    ASSERT_TRUE(stepped.pass.done());
    EXPECT_GT(stepped.found(), 1);

    TypeParam whole;
    whole.begin(lines);
    std::vector<std::pair<std::size_t, std::size_t>> told;
    EXPECT_TRUE(finishPass(whole.pass, lines.lineCount(), [&](std::size_t done, std::size_t total) {
        told.emplace_back(done, total);
        return true;
    }));
    EXPECT_TRUE(whole.pass.done());
    EXPECT_EQ(whole.found(), stepped.found());
    ASSERT_EQ(told.size(), 4U);
    for (std::size_t i = 0; i + 1 < told.size(); ++i) {
        EXPECT_EQ(told[i].first, (i + 1) * kPassSlice);
        EXPECT_EQ(told[i].second, lines.lineCount());
    }
    EXPECT_EQ(told.back(), std::make_pair(lines.lineCount(), lines.lineCount()));
}

// A pass cancelled stops at once, done and with nothing found, and can be begun again.
TYPED_TEST(Passes, CancelledTheyStopWithNothingFound)
{
    const LineSource &lines = longReport();
    TypeParam pass;
    pass.begin(lines);
    int reports = 0;
    EXPECT_FALSE(finishPass(
        pass.pass, lines.lineCount(), [&](std::size_t, std::size_t) { return ++reports < 2; }));
    EXPECT_EQ(reports, 2);
    EXPECT_TRUE(pass.pass.done());
    EXPECT_EQ(pass.found(), 0);

    pass.begin(lines);
    EXPECT_TRUE(finishPass(pass.pass, lines.lineCount(), {}));
    TypeParam again;
    again.begin(lines);
    EXPECT_TRUE(finishPass(again.pass, lines.lineCount(), {}));
    EXPECT_EQ(pass.found(), again.found());
    EXPECT_GT(pass.found(), 1);
}
