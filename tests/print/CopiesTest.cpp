#include "print/Copies.h"
#include "print/LineSource.h"
#include "print/PageSurfaces.h"
#include "print/Pagination.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

using namespace tarnelle::print;
using tarnelle::document::Encoding;

namespace {

// A record whose code is the byte `code`: the code and the text apart, as a hex escape would run
// into the text's letters.
std::string coded(unsigned char code, std::string_view text)
{
    return std::string(1, static_cast<char>(code)) + std::string(text);
}

// A page of 400 × 300 units, every character 10 wide and 10 high; draws nothing.
class FixedMetrics : public PageSurface
{
public:
    int printableWidth() const override { return 400; }
    int printableHeight() const override { return 300; }
    int characterHeight() const override { return 10; }
    int averageCharacterWidth() const override { return 10; }
    int characterWidth(char32_t) const override { return 10; }
    int textHeight(std::u32string_view) const override { return 10; }
    void drawText(int, int, std::u32string_view) override { }
    void fillRect(int, int, int, int, Rgb) override { }
    void newPage() override { }
};

// Keeps the texts drawn, page by page, each page as its pieces in the order drawn (the page
// lines first), joined by "|".
class RecordingSurface : public ForwardingSurface
{
public:
    explicit RecordingSurface(const PageSurface &metrics)
        : ForwardingSurface(metrics)
        , pages(1)
    { }
    void drawText(int, int y, std::u32string_view text) override
    {
        std::string &page = pages.back();
        if (!page.empty())
            page += '|';
        for (const char32_t c : text)
            page.push_back(c < 0x80 ? static_cast<char>(c) : '?');
        // Every piece stays on the page.
        EXPECT_GE(y, 0);
        EXPECT_LE(y, printableHeight());
    }
    void fillRect(int, int, int, int, Rgb) override { }
    void newPage() override { pages.emplace_back(); }

    std::vector<std::string> pages;
};

// Five pages, a "1" in column 1 starting each; `cut` lines are those the read limit cut short.
class Report : public LineSource
{
public:
    explicit Report(std::vector<std::size_t> cut = {})
        : m_cut(std::move(cut))
    { }
    std::size_t lineCount() const override { return 10; }
    std::string line(std::size_t index) const override
    {
        ++reads;
        return index % 2 == 0 ? "1P" + std::to_string(index / 2 + 1)
                              : " b" + std::to_string(index / 2 + 1);
    }
    bool cutShort(std::size_t index, std::string_view) const override
    {
        for (const std::size_t cut : m_cut) {
            if (cut == index)
                return true;
        }
        return false;
    }
    void checkUnchanged() const override
    {
        ++checks;
        readsAtCheck = reads;
        if (changed)
            throw std::runtime_error("The file report.txt changed on disk.");
    }

    mutable std::size_t reads = 0;
    mutable int checks = 0;
    mutable std::size_t readsAtCheck = 0;
    bool changed = false;

private:
    std::vector<std::size_t> m_cut;
};

const PrintOptions kControlCodes {};

struct Job
{
    std::vector<std::string> pages;
    JobNotes notes;
    JobState last;
};

Job layOut(const Report &report, int copies, std::vector<PageRange> ranges,
    const HeadersFooters &lines = {})
{
    const FixedMetrics metrics;
    std::optional<Pagination> pagination;
    if (!ranges.empty() || lines.needsPageCount()) {
        pagination.emplace();
        pagination->run(report, metrics, Encoding::Windows1252, kControlCodes, lines);
    }
    CopyLayout layout { std::move(ranges), lines, { "report.txt", "", "" },
        pagination ? &*pagination : nullptr };
    RecordingSurface surface(metrics);
    Job job;
    job.notes = layOutCopies(surface, copies, report, Encoding::Windows1252, kControlCodes, layout,
        [&job](const JobState &state) { job.last = state; });
    job.pages = surface.pages;
    return job;
}

} // namespace

// What the pages of a job hold: copies, ranges and header lines together.
TEST(Copies, EachCopyHoldsTheRangesWithItsOwnPageLines)
{
    const HeadersFooters footer { {}, { "&f", "", "&p/&P" } };
    struct Case
    {
        const char *name;
        int copies;
        std::vector<PageRange> ranges;
        HeadersFooters lines;
        std::vector<std::string> pages;
    };
    const std::vector<Case> cases = {
        { "whole document", 1, {}, {}, { " P1| b1", " P2| b2", " P3| b3", " P4| b4", " P5| b5" } },
        { "copies start on a new page", 2, {}, {},
            { " P1| b1", " P2| b2", " P3| b3", " P4| b4", " P5| b5", " P1| b1", " P2| b2",
                " P3| b3", " P4| b4", " P5| b5" } },
        { "a range to the end", 1, { { 4, LONG_MAX } }, {}, { " P4| b4", " P5| b5" } },
        { "each copy holds every range in order", 2, { { 2, 3 }, { 5, 5 } }, {},
            { " P2| b2", " P3| b3", " P5| b5", " P2| b2", " P3| b3", " P5| b5" } },
        { "a later range past the last page is left out", 2, { { 2, 2 }, { 9, 12 } }, {},
            { " P2| b2", " P2| b2" } },
        { "page lines number the pages within each copy", 2, {}, footer,
            { "report.txt|1/5| P1| b1", "report.txt|2/5| P2| b2", "report.txt|3/5| P3| b3",
                "report.txt|4/5| P4| b4", "report.txt|5/5| P5| b5", "report.txt|1/5| P1| b1",
                "report.txt|2/5| P2| b2", "report.txt|3/5| P3| b3", "report.txt|4/5| P4| b4",
                "report.txt|5/5| P5| b5" } },
        { "page lines of a range give the document's page numbers", 2, { { 1, 1 }, { 4, 4 } },
            footer,
            { "report.txt|1/5| P1| b1", "report.txt|4/5| P4| b4", "report.txt|1/5| P1| b1",
                "report.txt|4/5| P4| b4" } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Report report;
        const Job job = layOut(report, c.copies, c.ranges, c.lines);
        EXPECT_EQ(job.pages, c.pages);
        // Progress counts the lines of all copies and the pages that reached the surface.
        EXPECT_EQ(job.last.lineCount, c.copies * report.lineCount());
        EXPECT_EQ(job.last.pages, static_cast<long>(c.pages.size()));
        EXPECT_FALSE(job.last.counting);
    }
}

// A line cut at the read limit is told once, however many copies print it, and only when a page
// printed holds it.
TEST(Copies, CutLinesAreCountedOnceAcrossCopies)
{
    struct Case
    {
        const char *name;
        int copies;
        std::vector<PageRange> ranges;
        std::vector<std::size_t> cut;
        std::vector<std::string> notes;
    };
    const std::vector<Case> cases = {
        { "none cut", 3, {}, {}, {} },
        { "one line, three copies", 3, {}, { 3 },
            { "1 line longer than 4096 characters was cut." } },
        { "two lines, two copies", 2, {}, { 1, 7 },
            { "2 lines longer than 4096 characters were cut." } },
        { "a range that holds one of them", 2, { { 4, 5 } }, { 1, 7 },
            { "1 line longer than 4096 characters was cut." } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Report report(c.cut);
        EXPECT_EQ(layOut(report, c.copies, c.ranges).notes.notes, c.notes);
    }
}

// The job asks once, after the last line it prints, whether the file is still the one it read:
// a change anywhere fails the job rather than ending it as printed.
TEST(Copies, AskAtTheEndWhetherTheLinesChanged)
{
    for (const int copies : { 1, 3 }) {
        SCOPED_TRACE(copies);
        Report report;
        layOut(report, copies, { { 2, 4 } });
        EXPECT_EQ(report.checks, 1);
        EXPECT_EQ(report.readsAtCheck, report.reads);

        report.changed = true;
        EXPECT_THROW(layOut(report, copies, {}), std::runtime_error);
    }
}

// On forms, what the sheets could not hold is told once, however many copies print it: lines
// cut at the right edge (trailing blanks are nothing lost) and page-mode records left out, the
// first of them named.
TEST(Copies, FormNotesCountEachRecordOnce)
{
    const LinesInMemory records({ coded(0x09, "a"), "\x09" + std::string(50, 'W'),
        "\x09" + std::string(40, 'x') + std::string(20, ' '), coded(0x5A, "afp"), coded(0x89, "b"),
        "\x5A", "\x09" + std::string(41, 'y') });
    PrintOptions options;
    options.control = ControlMode::Machine;
    options.form = Form::standard(20);
    const FixedMetrics metrics;
    for (const int copies : { 1, 3 }) {
        for (const bool ranged : { false, true }) {
            SCOPED_TRACE(std::to_string(copies) + (ranged ? " copies, ranged" : " copies"));
            Pagination pagination;
            pagination.run(records, metrics, Encoding::Windows1252, options);
            ASSERT_EQ(pagination.pageCount(), 2);
            CopyLayout layout;
            if (ranged)
                layout = { { { 1, 2 } }, {}, {}, &pagination };
            RecordingSurface surface(metrics);
            const JobNotes notes
                = layOutCopies(surface, copies, records, Encoding::Windows1252, options, layout);
            EXPECT_EQ(notes.notes,
                (std::vector<std::string> {
                    "2 lines too wide for the sheet were cut at their right edge.",
                    "2 records of page-mode (AFP) data were left out, the first record 4." }));
            EXPECT_EQ(surface.pages.size(), std::size_t(2 * copies));
        }
    }
}
