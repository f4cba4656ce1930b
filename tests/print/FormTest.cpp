/*
 * Checks how printer carriage codes place records on fixed-length forms, from reading a channel
 * table to the pieces drawn on each sheet. The carriage tests turn moves into "sheet.line"
 * strings, and the layout tests go through printed(), which runs a whole print job on a recording
 * surface and returns its pieces with the sheet count as the last entry. Expected values rest on
 * one ten-line form and a page 1 000 units high, so line k starts at y = 100 (k - 1). A change to
 * that form, to the surface's sizes or to its piece format shifts the expectations throughout.
 */
#include "print/Form.h"
#include "print/FormLayout.h"
#include "print/LineSource.h"
#include "print/PageFit.h"
#include "print/PageSurface.h"
#include "print/Pagination.h"
#include "print/PrintJob.h"
#include "print/ReportPages.h"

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
    // The count-and-character constructor makes exactly one byte, whatever its value, and the cast
    // keeps the bits of codes above 0x7F: coded(0x89, "b") is two bytes long.
    return std::string(1, static_cast<char>(code)) + std::string(text);
}

// Where each record lands: "form.line" in a run of moves from a fresh carriage.
std::vector<std::string> landings(
    const Form &form, int start, const std::vector<CarriageMove> &moves)
{
    Carriage carriage(form, start);
    int sheet = 1;
    std::vector<std::string> out;
    for (const CarriageMove &move : moves) {
        // A true result counts as one new sheet, however far the move went: on ten lines, space(9)
        // then space(3) gives "1.9" and "2.1". settle() runs before the line is read, so the line
        // noted is the settled one.
        if (carriage.move(move))
            ++sheet;
        carriage.settle();
        out.push_back(std::to_string(sheet) + "." + std::to_string(carriage.line()));
    }
    return out;
}

// A page 1 000 units high in a font 10 units wide and 10 high: slot k of a 10-line form starts
// at 100 (k - 1). Records every piece drawn as "page:y:x:text".
class SlotSurface : public PageSurface
{
public:
    // The default 200 units hold 20 characters; the test of cut lines passes 100, for 10.
    explicit SlotSurface(int width = 200)
        : m_width(width)
    { }
    int printableWidth() const override { return m_width; }
    int printableHeight() const override { return 1000; }
    int characterHeight() const override { return 10; }
    int averageCharacterWidth() const override { return 10; }
    int characterWidth(char32_t) const override { return 10; }
    int textHeight(std::u32string_view) const override { return 10; }
    void drawText(int x, int y, std::u32string_view text) override
    {
        std::string piece;
        // Anything outside ASCII is kept as '?', so an expected piece has one char for each
        // character drawn.
        for (const char32_t c : text)
            piece.push_back(c < 0x80 ? static_cast<char>(c) : '?');
        drawn.push_back(std::to_string(pages) + ":" + std::to_string(y) + ":" + std::to_string(x)
            + ":" + piece);
    }
    // Bands span the width: "page:fill:top-bottom", among the pieces in the order drawn.
    void fillRect(int x, int y, int width, int height, Rgb colour) override
    {
        // These checks run for each band drawn in any test using this surface: a band must start
        // at the left edge, span the full width and be blue. A case with another tint fails here,
        // not in its list of pieces.
        EXPECT_EQ(x, 0);
        EXPECT_EQ(width, m_width);
        EXPECT_EQ(colour, bandColour(BandTint::Blue));
        drawn.push_back(std::to_string(pages) + ":fill:" + std::to_string(y) + "-"
            + std::to_string(y + height));
    }
    void newPage() override { ++pages; }

    // Starts at 1 because newPage() is called between sheets, not before the first; a job that
    // draws nothing and feeds nothing still reports "sheets 1".
    int pages = 1;
    std::vector<std::string> drawn;

private:
    int m_width;
};

// Runs a whole job on a fresh surface, so page numbers start at 1 in each call. Records are
// encoded, run through the layout for the mode and form, and come back as the pieces in drawing
// order, then "sheets N". When a tally is given, its two counts are overwritten, not added to, so
// one tally can serve several calls.
std::vector<std::string> printed(const std::vector<std::string> &records, ControlMode mode,
    const Form &form, bool numbers = false, Encoding encoding = Encoding::Windows1252,
    int width = 200, JobTally *tally = nullptr, const Bands &bands = {})
{
    PrintOptions options;
    options.control = mode;
    options.form = form;
    options.lineNumbers = numbers;
    options.bands = bands;
    std::vector<std::string> lines;
    lines.reserve(records.size());
    // Only ASA records are encoded, as their codes are characters. Machine records pass through
    // byte for byte: their codes are raw values such as 0x89, which encoding as text could alter.
    for (const std::string &record : records)
        lines.push_back(
            mode == ControlMode::Asa ? tarnelle::document::encodeAscii(record, encoding) : record);
    SlotSurface surface(width);
    const std::unique_ptr<JobLayout> layout = makeJobLayout(surface, encoding, options);
    // runPrintJob returns the number of page-mode records it left out, whereas cut lines are asked
    // of the layout. The layout is closed before either its count or the surface is read, so both
    // are those of the finished job.
    const std::size_t skipped = runPrintJob(LinesInMemory(lines), *layout, options);
    layout->close();
    if (tally) {
        tally->pageModeRecords = skipped;
        tally->cutLines = layout->cutLines();
    }
    std::vector<std::string> out = surface.drawn;
    // The count shows blank sheets at the end, which leave no piece of their own. It must stay the
    // last entry in this wording, because a test below parses the number out of it.
    out.push_back("sheets " + std::to_string(surface.pages));
    return out;
}

Form tenLines()
{
    Form form;
    form.lines = 10;
    form.setChannel(1, 1);
    form.setChannel(2, 4);
    form.setChannel(3, 8);
    form.setChannel(5, 4);
    form.setChannel(5, 9);
    form.setChannel(9, 12); // past the form's end: undefined
    return form;
}

} // namespace

// The carriage as the host printer moves it, from where an ASA job starts (line 0), from line 1
// and from where a machine job starts (line 1 of a sheet nothing has printed on).
TEST(Form, CarriageMovesByTheChannelsOfItsForm)
{
    using M = CarriageMove;
    struct Case
    {
        const char *name;
        int start;
        std::vector<CarriageMove> moves;
        std::vector<std::string> lands;
    };
    const Case cases[] = {
        { "first blank prints on line 1", 0, { M::space(1) }, { "1.1" } },
        { "first overprint prints on line 1", 0, { M::space(0), M::space(1) }, { "1.1", "1.2" } },
        { "first '0' on line 2, first '-' on line 3", 0, { M::space(2) }, { "1.2" } },
        { "first '-' on line 3", 0, { M::space(3) }, { "1.3" } },
        { "first '1' on line 1 of the first sheet", 0, { M::skip(1) }, { "1.1" } },
        { "a skip goes down to its channel", 0, { M::skip(1), M::skip(3), M::skip(2) },
            { "1.1", "1.8", "2.4" } },
        { "a channel on two lines: the next one below", 0, { M::space(5), M::skip(5), M::skip(5) },
            { "1.5", "1.9", "2.4" } },
        { "a skip to the line it stands on goes to the next form", 1, { M::skip(1) }, { "2.1" } },
        { "machine: a first skip to channel 1 stays on line 1 of the first sheet",
            Carriage::kFirstLineUnprinted, { M::skip(1), M::skip(1) }, { "1.1", "2.1" } },
        { "machine: a first skip to another channel goes down to it", Carriage::kFirstLineUnprinted,
            { M::skip(3), M::skip(2) }, { "1.8", "2.4" } },
        { "machine: the first spacing goes down from line 1", Carriage::kFirstLineUnprinted,
            { M::space(1) }, { "1.2" } },
        { "spacing past the end: line 1, the rest dropped", 0, { M::space(9), M::space(3) },
            { "1.9", "2.1" } },
        { "spacing onto the last line stays", 0, { M::space(10) }, { "1.10" } },
        { "a channel past the form's end spaces one line", 0, { M::space(4), M::skip(9) },
            { "1.4", "1.5" } },
        { "an unset channel spaces one line", 0, { M::skip(12) }, { "1.1" } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(landings(tenLines(), c.start, c.moves), c.lands);
    }

    // The standard form: channel 9 on line 63, undefined on a 60-line form.
    const Form standard = Form::standard();
    EXPECT_EQ(landings(standard, 0, { M::skip(1), M::skip(2), M::skip(9), M::skip(12) }),
        (std::vector<std::string> { "1.1", "1.7", "1.63", "2.61" }));
    EXPECT_EQ(landings(Form::standard(60), 0, { M::space(5), M::skip(9) }),
        (std::vector<std::string> { "1.5", "1.6" }));
}

TEST(Form, ChannelsReadAndWrite)
{
    // Entries are written in order of line, not channel, which is why 9:63 comes last, after
    // 12:61.
    EXPECT_EQ(formatChannels(Form::standard()),
        "1:1,2:7,3:13,4:19,5:25,6:31,7:37,8:43,10:49,11:55,12:61,9:63");
    const auto parsed = parseChannels(formatChannels(Form::standard()), 66);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(*parsed, Form::standard());

    // Blanks around numbers and entries are accepted, and the form's length comes from the second
    // argument, never from the text.
    const auto spaced = parseChannels(" 1 : 1 , 5:4,5:9,2:4 ", 20);
    ASSERT_TRUE(spaced);
    EXPECT_EQ(spaced->lines, 20);
    EXPECT_EQ(formatChannels(*spaced), "1:1,2:4,5:4,5:9");
    // An empty text is a valid form without channels. That differs from an empty entry beside a
    // comma, as in "1:1,", which is refused.
    const auto none = parseChannels("", 30);
    ASSERT_TRUE(none);
    EXPECT_FALSE(none->defines(1));

    // One bad entry refuses the whole text, even when another entry is good, as in "1:1,".
    // Channels run from 1 to 12, so 0 and 13 fail; as lines, 0 and 256 fail.
    for (const char *bad : { "1", "1:", ":5", "0:1", "13:1", "1:0", "1:256", "1:1,", "1:1;2:7",
             "a:1", "1:1x", "1:-3" }) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(parseChannels(bad, 66));
    }
}

TEST(Form, ChannelsThatDoNotReadNameTheFirstEntryAtFault)
{
    using K = ChannelsFault::Kind;
    // The entry reported is the first bad one with the blanks around it removed: "1:1, 2-7 ,3:x"
    // names "2-7", not "3:x". Only commas part entries and the first colon parts channel from
    // line, so "1:1;2:7" is one entry with channel 1 and the unreadable line "1;2:7", hence
    // BadLine.
    const struct
    {
        const char *text;
        K kind;
        const char *entry;
    } cases[] = {
        { "1:1,,2:7", K::EmptyEntry, "" },
        { "1:1, \t ,2:7", K::EmptyEntry, "" },
        { "1:1,", K::EmptyEntry, "" },
        { ",1:1", K::EmptyEntry, "" },
        { "1", K::NotAPair, "1" },
        { "1:1;2:7", K::BadLine, "1:1;2:7" },
        { "1:1, 2-7 ,3:x", K::NotAPair, "2-7" },
        { ":5", K::BadChannel, ":5" },
        { "1:1,0:5", K::BadChannel, "0:5" },
        { "13:1", K::BadChannel, "13:1" },
        { "a:1,2:x", K::BadChannel, "a:1" },
        { "1:", K::BadLine, "1:" },
        { "2:256", K::BadLine, "2:256" },
        { "1:1,2:0", K::BadLine, "2:0" },
        { "1:-3", K::BadLine, "1:-3" },
        { "1:1:2", K::BadLine, "1:1:2" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const ChannelsReading reading = readChannels(c.text, 66);
        EXPECT_FALSE(reading.form);
        EXPECT_EQ(reading.fault, (ChannelsFault { c.kind, c.entry }));
        // parseChannels must refuse whatever readChannels finds fault with, so callers of either
        // get the same verdict.
        EXPECT_FALSE(parseChannels(c.text, 66));
    }
    const ChannelsReading good = readChannels(" 1:1 , 9:40 ", 60);
    // Needed before the comparison below, since two empty optionals are equal and would pass it.
    ASSERT_TRUE(good.form);
    EXPECT_EQ(good.form, parseChannels("1:1,9:40", 60));
}

TEST(Form, CodesActAsTheHostsTablesSay)
{
    using M = CarriageMove;
    using K = MachineCode::Kind;
    // asaMove takes a decoded character, not a byte, which leaves the encoding to its caller.
    // Digits name channels 1 to 9 and the letters go on from 10, so 'C' is channel 12; 'D' would
    // be a thirteenth and falls back to single spacing, like any unknown code.
    EXPECT_EQ(asaMove(U' '), M::space(1));
    EXPECT_EQ(asaMove(U'0'), M::space(2));
    EXPECT_EQ(asaMove(U'-'), M::space(3));
    EXPECT_EQ(asaMove(U'+'), M::space(0));
    EXPECT_EQ(asaMove(U'1'), M::skip(1));
    EXPECT_EQ(asaMove(U'9'), M::skip(9));
    EXPECT_EQ(asaMove(U'A'), M::skip(10));
    EXPECT_EQ(asaMove(U'C'), M::skip(12));
    EXPECT_EQ(asaMove(U'D'), M::space(1));
    EXPECT_EQ(asaMove(U'x'), M::space(1));

    struct Machine
    {
        unsigned char code;
        K kind;
        CarriageMove move;
    };
    // Codes go up in steps of 8. A write that skips to channel n is 0x89 + 8 (n - 1): channel 9
    // gives 0xC9 and channel 12 gives 0xE1. The immediate form is 2 higher, 0xE3 for channel 12.
    // One step further, 0xE9 and 0xEB, would be channel 13, and 0x81 channel 0; none of these
    // exist, so they print single-spaced.
    const Machine table[] = {
        { 0x01, K::Write, M::space(0) },
        { 0x09, K::Write, M::space(1) },
        { 0x11, K::Write, M::space(2) },
        { 0x19, K::Write, M::space(3) },
        { 0x89, K::Write, M::skip(1) },
        { 0x91, K::Write, M::skip(2) },
        { 0xC9, K::Write, M::skip(9) },
        { 0xE1, K::Write, M::skip(12) },
        { 0x0B, K::Immediate, M::space(1) },
        { 0x13, K::Immediate, M::space(2) },
        { 0x1B, K::Immediate, M::space(3) },
        { 0x8B, K::Immediate, M::skip(1) },
        { 0xE3, K::Immediate, M::skip(12) },
        { 0x03, K::NoOperation, M::space(0) },
        { 0x5A, K::PageMode, M::space(0) },
        // Any other byte prints single-spaced.
        { 0x40, K::Write, M::space(1) },
        { 0xE9, K::Write, M::space(1) },
        { 0xEB, K::Write, M::space(1) },
        { 0x81, K::Write, M::space(1) },
        { 0x00, K::Write, M::space(1) },
    };
    for (const Machine &m : table) {
        // The cast makes a failure show the code as a number; an unsigned char would be printed as
        // a character.
        SCOPED_TRACE(static_cast<int>(m.code));
        EXPECT_EQ(machineCode(m.code).kind, m.kind);
        EXPECT_EQ(machineCode(m.code).move, m.move);
    }
}

// What lands where on the sheets: slots, overprint, the code column, numbers, cuts, and which
// forms become sheets.
TEST(FormLayout, RecordsLandInTheirSlots)
{
    struct Case
    {
        const char *name;
        ControlMode mode;
        std::vector<std::string> records;
        std::vector<std::string> drawn;
        bool numbers = false;
    };
    const std::vector<Case> cases = {
        { "ASA: '1' first prints on line 1, '2' on channel 2's line", ControlMode::Asa,
            { "1TITLE", "2TWO", " next" },
            { "1:0:0:TITLE", "1:300:0:TWO", "1:400:0:next", "sheets 1" } },
        { "ASA: '+' prints over the line before", ControlMode::Asa,
            { " TOTAL", "+_____", "0after" },
            { "1:0:0:TOTAL", "1:0:0:_____", "1:200:0:after", "sheets 1" } },
        { "ASA: a skip through a form leaves a blank sheet", ControlMode::Asa, { " a", "1", "1b" },
            { "1:0:0:a", "3:0:0:b", "sheets 3" } },
        { "ASA: a report ending on a skip prints no empty sheet", ControlMode::Asa, { " a", "1" },
            { "1:0:0:a", "sheets 1" } },
        { "ASA: spacing past the form's end", ControlMode::Asa, { "-a", "-b", "-c", "-d" },
            { "1:200:0:a", "1:500:0:b", "1:800:0:c", "2:0:0:d", "sheets 2" } },
        { "ASA: numbers, blanks on the overprint", ControlMode::Asa, { " a", "+_", "0b" },
            { "1:0:0:1: ", "1:0:30:a", "1:0:0:   ", "1:0:30:_", "1:200:0:3: ", "1:200:30:b",
                "sheets 1" },
            true },
        { "machine: write then move, immediate moves, no-op, page mode", ControlMode::Machine,
            { coded(0x09, "a"), coded(0x11, "b"), coded(0x01, "c"), coded(0x09, "_"), "\x0B",
                "\x03", coded(0x5A, "zz"), coded(0x89, "d"), coded(0x09, "e") },
            { "1:0:0:a", "1:100:0:b", "1:300:0:c", "1:300:0:_", "1:500:0:d", "2:0:0:e",
                "sheets 2" } },
        { "machine: numbers, blanks on the overprint, none on immediate records",
            ControlMode::Machine, { coded(0x01, "a"), coded(0x09, "b"), "\x0B", coded(0x09, "c") },
            { "1:0:0:1: ", "1:0:30:a", "1:0:0:   ", "1:0:30:b", "1:200:0:4: ", "1:200:30:c",
                "sheets 1" },
            true },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(printed(c.records, c.mode, tenLines(), c.numbers), c.drawn);
    }
}

// However a report begins, nothing feeds a blank sheet before its first record: a skip to
// channel 1 before anything printed stays on line 1 of the first sheet. The report's page count
// and Fit Page's forms agree with the sheets, so no report page is empty.
TEST(FormLayout, TheFirstSkipToChannelOneFeedsNoBlankSheet)
{
    struct Case
    {
        const char *name;
        ControlMode mode;
        std::vector<std::string> records;
        std::vector<std::string> drawn;
    };
    const std::vector<Case> cases = {
        { "machine: X'8B' first", ControlMode::Machine,
            { "\x8B", coded(0x09, "a"), coded(0x09, "b") },
            { "1:0:0:a", "1:100:0:b", "sheets 1" } },
        { "machine: X'8B' twice, and after spacing, before anything printed", ControlMode::Machine,
            { "\x8B", "\x0B", "\x8B", coded(0x09, "a") }, { "1:0:0:a", "sheets 1" } },
        { "machine: X'89' writes first, then skips", ControlMode::Machine,
            { coded(0x89, "title"), coded(0x09, "a") }, { "1:0:0:title", "2:0:0:a", "sheets 2" } },
        { "machine: X'8B' after a record feeds the next sheet", ControlMode::Machine,
            { "\x8B", coded(0x09, "a"), "\x8B", coded(0x09, "b") },
            { "1:0:0:a", "2:0:0:b", "sheets 2" } },
        { "ASA: '1' first", ControlMode::Asa, { "1title", " a", "1b" },
            { "1:0:0:title", "1:100:0:a", "2:0:0:b", "sheets 2" } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(printed(c.records, c.mode, tenLines()), c.drawn);
        // Reads the number from the "sheets N" entry that printed() puts last; the three counts
        // below are held against it.
        const long sheets = std::stol(c.drawn.back().substr(std::string("sheets ").size()));
        PrintOptions options;
        options.control = c.mode;
        options.form = tenLines();
        // The records go in without encoding, which gives the same bytes as in printed(): ASCII
        // characters keep their values in Windows-1252.
        const LinesInMemory source(c.records);
        // ReportPages, PageFit and Pagination each go over the records on their own. All must
        // agree with the sheets drawn, or page numbers and fitted sizes would not match the
        // printout.
        ReportPages pages;
        pages.begin(source, Encoding::Windows1252, options);
        pages.step(source.lineCount());
        EXPECT_EQ(pages.count(), sheets);
        PageFit fit;
        ASSERT_TRUE(fit.run(source, Encoding::Windows1252, options));
        EXPECT_EQ(fit.reportPages(), sheets);
        SlotSurface metrics;
        Pagination pagination;
        ASSERT_TRUE(pagination.run(source, metrics, Encoding::Windows1252, options));
        EXPECT_EQ(pagination.pageCount(), sheets);
        // The first sheet laid out alone is the first sheet of the whole job.
        SlotSurface first;
        EXPECT_EQ(
            layOutPages(source, first, Encoding::Windows1252, options, {}, {}, &pagination, 1, 1),
            1);
        // front() needs a piece on sheet 1, so a case added here must draw something on its first
        // sheet.
        EXPECT_EQ(first.drawn.front(), c.drawn.front());
    }
}

// In EBCDIC the ASA codes are the code page's characters; machine codes are bytes as they are.
TEST(FormLayout, EbcdicCodesAreTheirCharacters)
{
    EXPECT_EQ(
        printed({ "1TITLE", "+_", "-x" }, ControlMode::Asa, tenLines(), false, Encoding::Ibm037),
        (std::vector<std::string> { "1:0:0:TITLE", "1:0:0:_", "1:300:0:x", "sheets 1" }));
}

TEST(FormLayout, LinesPastTheEdgeAreCutAndCounted)
{
    JobTally tally;
    // 10 characters fit across 100 units.
    EXPECT_EQ(printed({ " 0123456789", " 0123456789X", " 0123456789     ", " ab\tcdefghijklm",
                          coded(0x5A, "afp") },
                  ControlMode::Asa, tenLines(), false, Encoding::Windows1252, 100, &tally),
        (std::vector<std::string> { "1:0:0:0123456789", "1:100:0:0123456789", "1:200:0:0123456789",
            "1:300:0:ab", "1:300:80:cd", "1:400:0:afp", "sheets 1" }));
    // Trailing blanks past the edge lose nothing.
    EXPECT_EQ(tally.cutLines, 2u);
    // In ASA mode 0x5A is merely the character 'Z', an unknown code: the record spaces one line
    // and prints "afp", and nothing counts as page mode.
    EXPECT_EQ(tally.pageModeRecords, 0u);

    printed({ coded(0x5A, "afp"), coded(0x09, "a"), "\x5A" }, ControlMode::Machine, tenLines(),
        false, Encoding::Windows1252, 100, &tally);
    // In machine mode both 0x5A records are left out, including the one that is a bare code
    // without data.
    EXPECT_EQ(tally.pageModeRecords, 2u);
}

// Line k of the form is band line k: a sheet's bands go down first, the text over them. Every
// sheet that comes out is banded, a blank one the report skipped through too; a form only a
// last skip reached does not come out at all.
TEST(FormLayout, BandsLieUnderTheSlotsOfEverySheet)
{
    const struct
    {
        const char *name;
        ControlMode mode;
        std::vector<std::string> records;
        int bandLines;
        std::vector<std::string> drawn;
    } cases[] = {
        { "bands of three lines", ControlMode::Asa, { "1A", " B", "1C", "-D" }, 3,
            { "1:fill:0-300", "1:fill:600-900", "1:0:0:A", "1:100:0:B", "2:fill:0-300",
                "2:fill:600-900", "2:0:0:C", "2:300:0:D", "sheets 2" } },
        { "the last band is cut at the form's end", ControlMode::Asa, { "1", "1B", "1" }, 4,
            { "1:fill:0-400", "1:fill:800-1000", "2:fill:0-400", "2:fill:800-1000", "2:0:0:B",
                "sheets 2" } },
        { "an empty record, then a skip, leaves a banded blank sheet", ControlMode::Machine,
            { "\x89",
                "\x09"
                "A" },
            3,
            { "1:fill:0-300", "1:fill:600-900", "2:fill:0-300", "2:fill:600-900", "2:0:0:A",
                "sheets 2" } },
        { "a sheet skipped through is banded", ControlMode::Asa, { " A", "1", "1B" }, 5,
            { "1:fill:0-500", "1:0:0:A", "2:fill:0-500", "3:fill:0-500", "3:0:0:B", "sheets 3" } },
        { "an empty report is one banded sheet", ControlMode::Asa, {}, 3,
            { "1:fill:0-300", "1:fill:600-900", "sheets 1" } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Blue is the tint SlotSurface expects; only the number of lines in a band varies between
        // cases.
        EXPECT_EQ(printed(c.records, c.mode, tenLines(), false, Encoding::Windows1252, 200, nullptr,
                      { BandTint::Blue, c.bandLines }),
            c.drawn);
    }
}
