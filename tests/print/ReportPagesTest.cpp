/*
 * Checks an index that tells which line each page of a report begins on and which page a line
 * falls on. The source, its encoding and the options for a control mode go to begin, step then
 * works through the lines in pieces, and the starts and pages are queried afterwards. Pages count
 * from 1, lines from 0.
 */
#include "print/ReportPages.h"
#include "print/LineSource.h"

#include <gtest/gtest.h>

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

std::vector<std::uint64_t> starts(const ReportPages &pages)
{
    std::vector<std::uint64_t> out;
    for (long page = 1; page <= pages.count(); ++page)
        out.push_back(pages.firstLine(page));
    return out;
}

PrintOptions mode(ControlMode control)
{
    PrintOptions options;
    options.control = control;
    options.lineNumbers = true;
    // Matters to the ASA spacing case: at three lines a record, six "-a" records take 18 lines and
    // a seventh no longer fits in 20, so page two begins at index 6.
    options.form = Form::standard(20);
    return options;
}

} // namespace

// Where the report's own pages begin, by each mode's rules, read whole and a few lines at a time.
TEST(ReportPages, BeginWhereTheReportBreaks)
{
    struct Case
    {
        const char *name;
        ControlMode control;
        std::vector<std::string> lines;
        std::vector<std::uint64_t> starts;
        Encoding encoding = Encoding::Windows1252;
    };
    const std::vector<Case> cases = {
        { "no lines: one empty page", ControlMode::Basic, {}, { 0 } },
        { "basic: '1' from the third line on, form feeds in and at the end of lines",
            ControlMode::Basic, { "1A", "1b", "1C", " d", "x\fy", "z\f", " w", "\f\f" },
            { 0, 2, 4, 6, 7, 8 } },
        { "basic: a form feed before a '1' keeps the empty page", ControlMode::Basic,
            { " a", " b", "c\f", "1D" }, { 0, 3, 3 } },
        { "no codes: form feeds only", ControlMode::None, { "1A", " b", "1C", "x\fy" }, { 0, 3 } },
        { "ASA: each form, skipped ones too", ControlMode::Asa,
            { "1A", " b", "1C", "-d", "1", "1E", "+_" }, { 0, 2, 5, 5 } },
        { "ASA: spacing past the form's end", ControlMode::Asa, std::vector<std::string>(7, "-a"),
            { 0, 6 } },
        { "ASA: a channel past the form's end spaces one line", ControlMode::Asa,
            { " a", "9b", " c", " d" }, { 0 } },
        { "ASA in EBCDIC", ControlMode::Asa, { "1A", " b", "1C" }, { 0, 2 }, Encoding::Ibm037 },
        { "machine: a form begins with the record after the skip", ControlMode::Machine,
            { coded(0x89, "A"), coded(0x09, "b"), "\x8B", coded(0x09, "c"), coded(0x89, "d") },
            { 0, 1, 3 } },
    };
    for (const Case &c : cases) {
        std::vector<std::string> lines;
        // Machine codes are raw bytes and must stay as written; the other modes' text is
        // converted, so '1' becomes 0xF1 in the EBCDIC case.
        for (const std::string &line : c.lines)
            lines.push_back(c.control == ControlMode::Machine
                    ? line
                    : tarnelle::document::encodeAscii(line, c.encoding));
        const LinesInMemory source(lines);
        // 1000 takes every case in one step; 1 and 3 stop between lines, so a break pending from
        // one line has to survive into the next step.
        for (const std::size_t piece : { std::size_t(1000), std::size_t(1), std::size_t(3) }) {
            SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(piece) + " at a time");
            ReportPages pages;
            pages.begin(source, c.encoding, mode(c.control));
            // The step that reads the last line must itself return true: with no lines, a first
            // step returning false would already fail here, as 0 is not below 0.
            while (!pages.step(piece))
                EXPECT_LT(pages.linesDone(), lines.size());
            EXPECT_TRUE(pages.done());
            EXPECT_EQ(starts(pages), c.starts);
        }
    }
}

TEST(ReportPages, LinesFindTheirPage)
{
    const LinesInMemory source({ "1A", " b", "1C", " d", " e", "1F" });
    ReportPages pages;
    pages.begin(source, Encoding::Windows1252, mode(ControlMode::Basic));
    pages.step(100);
    ASSERT_EQ(pages.count(), 3);
    const long expected[] = { 1, 1, 2, 2, 2, 3, 3 };
    for (std::uint64_t line = 0; line < 7; ++line)
        EXPECT_EQ(pages.pageOf(line), expected[line]) << "line " << line;
    EXPECT_EQ(pages.firstLine(2), 2u);
    EXPECT_THROW(pages.firstLine(4), std::out_of_range);
    EXPECT_THROW(pages.firstLine(0), std::out_of_range);
}
