/*
 * Checks the print job that writes a document to a text channel as a character stream, and the
 * helpers that choose its control mode and size its line numbers. An in-memory source hands lines
 * to the job, and a recording channel keeps what the job writes. Tests then compare either the
 * single writes, where their boundaries matter, or the joined stream cut back into one record per
 * document line. The main table runs again in several code pages, with input and expectations
 * encoded alike. Progress reports and a read error halfway are checked through the same two fakes.
 */
#include "print/PrintJob.h"
#include "document/Encoding.h"
#include "print/LineSource.h"
#include "print/TextChannel.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

using namespace tarnelle::print;
using tarnelle::document::CarriageControl;
using tarnelle::document::DocumentFormat;
using tarnelle::document::Encoding;
using tarnelle::document::RecordFormat;

namespace {

// Holds the document in memory and can be told to throw at one index, standing in for a file that
// fails while being printed.
class VectorSource : public LineSource
{
public:
    explicit VectorSource(std::vector<std::string> lines)
        : m_lines(std::move(lines))
    { }
    std::size_t lineCount() const override { return m_lines.size(); }
    std::string line(std::size_t index) const override
    {
        if (index == m_failAt)
            throw std::runtime_error("The file changed on disk.");
        return m_lines.at(index);
    }
    const std::vector<std::string> &lines() const { return m_lines; }
    void failAt(std::size_t index) { m_failAt = index; }

private:
    std::vector<std::string> m_lines;
    // The largest size_t matches no real index, so a source reads without error until failAt()
    // names a line.
    std::size_t m_failAt = static_cast<std::size_t>(-1);
};

// Keeps one entry in `writes` per call the job makes, so a test can tell two line feeds from one
// write of "\n\n". Feeds and line ends are stored as plain "\n", "\f" and "\r\n" whatever the
// encoding, which lets records() split EBCDIC output too.
class RecordingChannel : public TextChannel
{
public:
    explicit RecordingChannel(Encoding encoding = Encoding::Windows1252)
        : m_encoding(encoding)
    { }
    // The view is copied into a string, so the job may reuse its buffer after the call.
    void write(std::string_view text) override { writes.emplace_back(text); }
    void lineFeed() override { writes.emplace_back("\n"); }
    void formFeed() override { writes.emplace_back("\f"); }
    void endLine() override { writes.emplace_back("\r\n"); }
    // runPrintJob is given no encoding of its own; it can learn the code page for its blanks and
    // digits only from here.
    Encoding encoding() const override { return m_encoding; }

    std::string stream() const
    {
        std::string all;
        for (const std::string &w : writes)
            all += w;
        return all;
    }
    // What was written for each document line: everything up to and without its line end.
    std::vector<std::string> records() const
    {
        std::vector<std::string> out;
        const std::string all = stream();
        std::size_t start = 0;
        // `start` moves past each two-byte line end: "A\r\nB\r\n" gives "A" at 0, then "B" at 3,
        // and stops at 6. A document line that itself held "\r\n" would be cut in two, so sources
        // read back this way must not contain one.
        for (std::size_t end; (end = all.find("\r\n", start)) != std::string::npos; start = end + 2)
            out.push_back(all.substr(start, end - start));
        // After the last line end `start` equals the stream's length, also for an empty stream; a
        // remainder means an unfinished line. It is an EXPECT because gtest's ASSERT returns
        // without a value and would not compile in a function with a result.
        EXPECT_EQ(start, all.size()) << "the stream must end with a line end";
        return out;
    }

    std::vector<std::string> writes;

private:
    Encoding m_encoding;
};

std::vector<std::string> repeated(std::size_t count, const std::string &line)
{
    return std::vector<std::string>(count, line);
}

std::vector<std::string> nineLinesWithHeaderAt6()
{
    std::vector<std::string> lines = repeated(9, " body");
    // Index 6 is beyond the first two lines, where a "1" makes no form feed, and nine lines keep
    // the numbers one digit wide.
    lines[6] = "1HEADER";
    return lines;
}

// Sets only the two options the stream tests vary; the rest, such as the form, keep their
// defaults.
PrintOptions options(ControlMode control, bool numbers)
{
    PrintOptions options;
    options.control = control;
    options.lineNumbers = numbers;
    return options;
}

const PrintOptions kPlain = options(ControlMode::None, false);
const PrintOptions kCodes = options(ControlMode::Basic, false);
const PrintOptions kNumbers = options(ControlMode::None, true);
const PrintOptions kBoth = options(ControlMode::Basic, true);

// `ascii` in the bytes of `encoding`, but for the job's own feeds in front, which the recording
// channel spells "\n" and "\f" whatever the encoding.
std::string encodedRecord(const std::string &ascii, Encoding encoding)
{
    const std::size_t text = ascii.find_first_not_of("\n\f");
    // An empty record, or one of feeds alone, has nothing to encode, and substr() would throw if
    // given npos.
    if (text == std::string::npos)
        return ascii;
    // For "\f C" the form feed is kept as it is and only " C" is encoded.
    return ascii.substr(0, text) + tarnelle::document::encodeAscii(ascii.substr(text), encoding);
}

// One document with its options. `expected` may list just the telling lines, as the number of
// records is checked for the whole document.
struct StreamCase
{
    const char *name;
    std::vector<std::string> lines;
    PrintOptions options;
    // Expected record (what the line printed as, before its line end) by line index.
    std::map<std::size_t, std::string> expected;
};

} // namespace

TEST(PrintJob, CharacterStream)
{
    const StreamCase cases[] = {
        { "empty document", {}, kBoth, {} },
        { "9 lines: width 1", repeated(9, "x"), kNumbers, { { 0, "1: x" }, { 8, "9: x" } } },
        { "10 lines: width 2", repeated(10, "x"), kNumbers, { { 0, " 1: x" }, { 9, "10: x" } } },
        { "1000 lines: width 4", repeated(1000, "x"), kNumbers,
            { { 0, "   1: x" }, { 99, " 100: x" }, { 999, "1000: x" } } },
        { "12345 lines: five digits written in full", repeated(12345, "x"), kNumbers,
            { { 0, "   1: x" }, { 9998, "9999: x" }, { 9999, "10000: x" },
                { 12344, "12345: x" } } },
        { "'1' at index 0: no form feed", { "1A", "B", "C" }, kCodes,
            { { 0, " A" }, { 1, "B" }, { 2, "C" } } },
        { "'1' at index 1: no form feed", { "A", "1B", "C" }, kCodes,
            { { 0, "A" }, { 1, " B" }, { 2, "C" } } },
        { "'1' at index 2: form feed", { "A", "B", "1C" }, kCodes,
            { { 0, "A" }, { 1, "B" }, { 2, "\f C" } } },
        { "'0': one line feed", { "0ABC" }, kCodes, { { 0, "\n ABC" } } },
        { "'-' alone: two line feeds and a blank", { "-" }, kCodes, { { 0, "\n\n " } } },
        { "a code is applied once: '0' then '-' is text", { "0-1X", "A", "-1" }, kCodes,
            { { 0, "\n -1X" }, { 1, "A" }, { 2, "\n\n 1" } } },
        { "no code: blank, plus, empty, other", { " A", "+B", "", "2C", "1" }, kCodes,
            { { 0, " A" }, { 1, "+B" }, { 2, "" }, { 3, "2C" }, { 4, "\f " } } },
        { "codes off: '1ABC' unchanged", { "A", "B", "1ABC" }, kPlain, { { 2, "1ABC" } } },
        { "both on: header at index 6 of 9", nineLinesWithHeaderAt6(), kBoth,
            { { 5, "6:  body" }, { 6, "\f7:  HEADER" }, { 7, "8:  body" } } },
        { "both on: extra feeds come before the number", { "0A", "-B" }, kBoth,
            { { 0, "\n1:  A" }, { 1, "\n\n2:  B" } } },
    };
    // In EBCDIC the codes are compared as the characters they decode to, and the job's own
    // blanks and digits are written in the code page: the same report prints the same.
    for (const Encoding encoding :
        { Encoding::Windows1252, Encoding::Ibm037, Encoding::Ibm1047, Encoding::Ibm273 }) {
        for (const StreamCase &c : cases) {
            SCOPED_TRACE(std::string(c.name) + " in "
                + std::string(tarnelle::document::encodingName(encoding)));
            std::vector<std::string> lines;
            // The codes are encoded along with the text: in Ibm037 a "1" is the byte 0xF1, so
            // comparing raw bytes with ASCII '1' would miss it.
            for (const std::string &line : c.lines)
                lines.push_back(tarnelle::document::encodeAscii(line, encoding));
            const VectorSource source(lines);
            RecordingChannel channel(encoding);
            runPrintJob(source, channel, c.options);
            const std::vector<std::string> records = channel.records();
            // Must stop the test on a mismatch, since the loop below indexes `records` without a
            // bounds check.
            ASSERT_EQ(records.size(), c.lines.size());
            for (const auto &[index, text] : c.expected)
                EXPECT_EQ(records[index], encodedRecord(text, encoding)) << "line index " << index;
            EXPECT_EQ(source.lines(), lines) << "the job changed its source";
        }
    }
}

// A record's own line feed or form feed bytes are text: only the job's calls steer.
TEST(PrintJob, RecordBytesNeverPassForTheJobsSteering)
{
    // The "\r" and "\n" are kept apart, and "A" is no control code, so the seven bytes must come
    // out unchanged in a single write.
    const VectorSource source({ std::string("A\nB\rC\fD", 7) });
    RecordingChannel channel;
    runPrintJob(source, channel, kCodes);
    ASSERT_EQ(channel.writes.size(), 2u);
    EXPECT_EQ(channel.writes[0], std::string("A\nB\rC\fD", 7));
    EXPECT_EQ(channel.writes[1], "\r\n");
}

// Three rules decide the mode. With the option off it is None, even if ASA is chosen. Otherwise an
// explicit choice wins over the format, so an ASA document printed as Basic is Basic. Auto follows
// the document's carriage control, and gives Basic for the plain text file.
TEST(PrintJob, OptionsFromTheDocumentsFormat)
{
    const RecordFormat lines {};
    const RecordFormat fixed { RecordFormat::Kind::Fixed, 133 };
    struct Case
    {
        const char *name;
        DocumentFormat format;
        bool option;
        ControlChoice choice;
        ControlMode mode;
    };
    const DocumentFormat text { Encoding::Windows1252, lines };
    const DocumentFormat asa { Encoding::Ibm037, fixed, {}, CarriageControl::Asa };
    const DocumentFormat machine { Encoding::Ibm037, fixed, {}, CarriageControl::Machine };
    const DocumentFormat noCodes { Encoding::Ibm037, fixed, {}, CarriageControl::None };
    const Case cases[] = {
        { "text file, auto", text, true, ControlChoice::Auto, ControlMode::Basic },
        { "text file, option off", text, false, ControlChoice::Asa, ControlMode::None },
        { "text file, ASA", text, true, ControlChoice::Asa, ControlMode::Asa },
        { "text file, machine", text, true, ControlChoice::Machine, ControlMode::Machine },
        { "EBCDIC ASA, auto", asa, true, ControlChoice::Auto, ControlMode::Asa },
        { "EBCDIC ASA, option off", asa, false, ControlChoice::Auto, ControlMode::None },
        { "EBCDIC ASA, basic", asa, true, ControlChoice::Basic, ControlMode::Basic },
        { "EBCDIC machine codes, auto", machine, true, ControlChoice::Auto, ControlMode::Machine },
        { "EBCDIC without codes, auto", noCodes, true, ControlChoice::Auto, ControlMode::None },
        { "EBCDIC lines, auto", { Encoding::Ibm1047, lines, {}, CarriageControl::None }, true,
            ControlChoice::Auto, ControlMode::None },
        { "ASCII fixed records with ASA, auto",
            { Encoding::Windows1252, fixed, {}, CarriageControl::Asa }, true, ControlChoice::Auto,
            ControlMode::Asa },
    };
    // The form and the numbers flag must come through unchanged, whichever control mode is picked.
    Form form = Form::standard(60);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (const bool numbers : { false, true }) {
            const PrintOptions options = jobOptions(c.format, c.option, numbers, c.choice, form);
            EXPECT_EQ(options.control, c.mode);
            EXPECT_EQ(options.lineNumbers, numbers);
            EXPECT_EQ(options.form, form);
        }
    }
}

// "-" asks for two extra line feeds, and each must reach the channel as its own lineFeed() call;
// the joined stream alone could not show that.
TEST(PrintJob, ExtraLineFeedsAreSeparateWrites)
{
    const VectorSource source({ "-X" });
    RecordingChannel channel;
    runPrintJob(source, channel, kCodes);
    const std::vector<std::string> &writes = channel.writes;
    // writeLine may split the text and the line end or not; only the feeds must be separate.
    ASSERT_GE(writes.size(), 3u);
    EXPECT_EQ(writes[0], "\n");
    EXPECT_EQ(writes[1], "\n");
    EXPECT_EQ(channel.stream(), "\n\n X\r\n");
}

// Progress counts finished lines from 1 to the total. Calling records() inside the callback proves
// the order: at call n the channel already holds n records, the last with its line end written.
TEST(PrintJob, ProgressAfterEachLine)
{
    const VectorSource source(repeated(3, "x"));
    RecordingChannel channel;
    std::vector<std::pair<std::size_t, std::size_t>> calls;
    std::vector<std::size_t> recordsAtCall;
    runPrintJob(source, channel, kPlain, [&](std::size_t done, std::size_t total) {
        calls.emplace_back(done, total);
        recordsAtCall.push_back(channel.records().size());
    });
    const std::vector<std::pair<std::size_t, std::size_t>> expected
        = { { 1, 3 }, { 2, 3 }, { 3, 3 } };
    EXPECT_EQ(calls, expected);
    EXPECT_EQ(recordsAtCall, (std::vector<std::size_t> { 1, 2, 3 }));
}

TEST(PrintJob, ReadErrorEndsTheJobAndTravelsOn)
{
    VectorSource source({ "1A", "B", "C", "D", "E" });
    // Index 3 is the fourth line, so three lines are printed before the error.
    source.failAt(3);
    RecordingChannel channel;
    try {
        runPrintJob(source, channel, kBoth);
        FAIL() << "the read error was swallowed";
    } catch (const std::runtime_error &e) {
        EXPECT_STREQ(e.what(), "The file changed on disk.");
    }
    // What was written before the error stays, and nothing of the fourth line appears, not even
    // its number. The two blanks in "1:  A" are the one after the colon and the one replacing the
    // code.
    EXPECT_EQ(channel.stream(), "1:  A\r\n2: B\r\n3: C\r\n");
}

TEST(PrintJob, NumberWidthFromLineCount)
{
    // The pairs sit on both sides of each change of width. A count of 0 still gives 1, and a
    // million lines give 4 because the width is capped.
    const std::pair<std::size_t, int> cases[] = { { 0, 1 }, { 9, 1 }, { 10, 2 }, { 99, 2 },
        { 100, 3 }, { 999, 3 }, { 1000, 4 }, { 1000000, 4 } };
    for (const auto &[count, width] : cases)
        EXPECT_EQ(numberWidth(count), width) << count;
}
