/*
 * Builds small record files byte by byte, opens them through Document and checks what comes back:
 * lines, offsets, byte counts, format, encoding, problem text, growth on disk and search hits. The
 * helpers at the top make the EBCDIC text and the length descriptors, and the fixture writes the
 * bytes to a directory of its own for each test. Table-driven tests hold the input next to the
 * expected result and repeat cases with tiny block sizes, so that descriptors and matches fall
 * across block edges. Expected lines are kept in the file's own bytes, not decoded.
 */
#include "document/Detect.h"
#include "document/Document.h"
#include "document/Search.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <unistd.h>

using namespace tarnelle::document;
namespace fs = std::filesystem;

namespace {

std::string ebcdic(std::string_view ascii)
{
    return encodeAscii(ascii, Encoding::Ibm037);
}

// A record descriptor: the length counts the descriptor itself.
std::string rdw(std::size_t dataBytes)
{
    // The length must fit in 16 bits, since just its two low bytes are stored. Five data bytes
    // give 9, so the descriptor is 00 09 00 00. The braces build the string from single
    // characters, which keeps the zero bytes that a C string would end at.
    const std::size_t length = dataBytes + 4;
    return { static_cast<char>(length >> 8), static_cast<char>(length & 255), '\0', '\0' };
}

// Same length rule as rdw(), but the two zero bytes come first: three data bytes give 00 00 00 07.
// Read as a plain RDW, that is a length of 0, which is too short to be valid.
std::string swappedRdw(std::size_t dataBytes)
{
    const std::size_t length = dataBytes + 4;
    return { '\0', '\0', static_cast<char>(length >> 8), static_cast<char>(length & 255) };
}

// Empty data is allowed and gives a bare descriptor of four bytes, 00 04 00 00, which must still
// open as an empty line.
std::string record(std::string_view data)
{
    return rdw(data.size()) + std::string(data);
}

// A block descriptor before `records`, counting itself.
std::string block(const std::string &records)
{
    // A block descriptor has the same shape as a record's, so rdw() serves for both. It returns
    // the descriptor alone and the caller appends the records: for one record "IN" of 6 bytes it
    // says 10.
    return rdw(records.size());
}

class RecordsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The process id keeps test programs running side by side apart, and the counter, shared
        // by all instances of the fixture, does the same for tests within one process.
        static std::atomic<int> counter { 0 };
        m_dir = fs::temp_directory_path()
            / ("tarnelle-records-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        fs::create_directories(m_dir);
    }

    void TearDown() override
    {
        // The overload with an error code doesn't throw, so a directory that can't be removed
        // doesn't fail a test that has passed.
        std::error_code ignored;
        fs::remove_all(m_dir, ignored);
    }

    // Loops call this again with the same name, and truncating makes the new bytes replace the old
    // ones. Binary mode matters because the data holds line end bytes that must reach the disk
    // unchanged.
    fs::path write(const std::string &name, const std::string &bytes)
    {
        fs::path path = m_dir / name;
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        // Writing by length carries the zero bytes of the descriptors, where writing c_str() would
        // stop at the first one.
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // The stream is closed as the function returns, so the bytes are written out before the
        // caller opens the path.
        return path;
    }

    fs::path m_dir;
};

// A RecordFormat that is set but default-built chooses text split at line ends. That differs from
// FormatChoice {}, where nothing is set and the format has to be found out.
const FormatChoice kEbcdicLines { Encoding::Ibm037, RecordFormat {} };
const FormatChoice kVariable { Encoding::Ibm037, RecordFormat { RecordFormat::Kind::Variable, 0 } };

FormatChoice fixed(std::uint32_t length, Encoding encoding = Encoding::Ibm037)
{
    return { encoding, RecordFormat { RecordFormat::Kind::Fixed, length } };
}

// One file and what opening it must give. The three vectors run in parallel: entry i of each
// describes line i.
struct Layout
{
    const char *name;
    std::string bytes;
    FormatChoice choice;
    std::vector<std::string> lines; // in the file's bytes
    std::vector<std::uint64_t> offsets; // where each record's stretch starts
    std::vector<std::uint64_t> dataOffsets; // where its text starts
    // Compared only when the choice is of the Variable kind; the other layouts leave it at its
    // default.
    VariableLayout variable = VariableLayout::Rdw;
};

std::vector<std::string> inEbcdic(const std::vector<std::string> &ascii)
{
    std::vector<std::string> bytes;
    bytes.reserve(ascii.size());
    for (const std::string &text : ascii)
        bytes.push_back(ebcdic(text));
    return bytes;
}

std::vector<Layout> layouts()
{
    // The records take 9, 4 and 11 bytes, so with its descriptor the first block is 28 bytes long.
    // The first record of a block owns the block descriptor too: its stretch starts at 0 and its
    // text at 8, after two descriptors. The second block likewise starts at 28 with text at 36.
    const std::string vbBlock1 = record(ebcdic("FIRST")) + record("") + record(ebcdic("THIRD X"));
    const std::string vbBlock2 = record(ebcdic("LAST"));
    // Fixed records lose their trailing blanks, variable ones keep them ("WORLD  "). The blank is
    // that of the encoding: 0x40 is stripped in EBCDIC but is the text "@" in Windows-1252. Among
    // the EBCDIC line ends, 0D 25 and 0D 15 each count as one, so E runs from 9 to 11, and the
    // further 15 at offset 12 makes an empty line.
    return {
        { "fixed with trailing blanks",
            ebcdic("AB        ") + ebcdic("          ") + ebcdic(" C D      "), fixed(10),
            inEbcdic({ "AB", "", " C D" }), { 0, 10, 20 }, { 0, 10, 20 } },
        { "fixed of one byte", ebcdic("XY "), fixed(1), inEbcdic({ "X", "Y", "" }), { 0, 1, 2 },
            { 0, 1, 2 } },
        { "fixed in Windows-1252 pads with ASCII blanks", "AB  \x40\x40  ",
            fixed(4, Encoding::Windows1252), { "AB", "@@" }, { 0, 4 }, { 0, 4 } },
        { "variable with RDWs and an empty record",
            record(ebcdic("HELLO")) + record("") + record(ebcdic("WORLD  ")), kVariable,
            inEbcdic({ "HELLO", "", "WORLD  " }), { 0, 9, 13 }, { 4, 13, 17 } },
        { "variable in blocks", block(vbBlock1) + vbBlock1 + block(vbBlock2) + vbBlock2, kVariable,
            inEbcdic({ "FIRST", "", "THIRD X", "LAST" }), { 0, 13, 17, 28 }, { 8, 17, 21, 36 },
            VariableLayout::Blocked },
        { "variable with swapped RDWs",
            swappedRdw(3) + ebcdic("ONE") + swappedRdw(0) + swappedRdw(3) + ebcdic("TWO"),
            kVariable, inEbcdic({ "ONE", "", "TWO" }), { 0, 7, 11 }, { 4, 11, 15 },
            VariableLayout::Swapped },
        { "EBCDIC line ends",
            ebcdic("A") + "\x15" + ebcdic("B") + "\x25" + ebcdic("C") + "\x0D" + ebcdic("D")
                + "\x0D\x25" + ebcdic("E") + "\x0D\x15" + "\x15" + ebcdic("F"),
            kEbcdicLines, inEbcdic({ "A", "B", "C", "D", "E", "", "F" }), { 0, 2, 4, 6, 9, 12, 13 },
            { 0, 2, 4, 6, 9, 12, 13 } },
        { "EBCDIC lines keep ASCII line ends as text", ebcdic("A") + "\n" + ebcdic("B"),
            kEbcdicLines, { ebcdic("A") + "\n" + ebcdic("B") }, { 0 }, { 0 } },
    };
}

TEST_F(RecordsTest, LayoutsSplitIntoTheirRecordsAtAnyBlockSize)
{
    for (const Layout &layout : layouts()) {
        // Blocks of 1, 3 and 7 bytes cut through four-byte descriptors and two-byte line ends, so
        // state has to carry over from block to block. The result must not depend on the size.
        for (const std::size_t blockSize :
            { std::size_t(1), std::size_t(3), std::size_t(7), Document::kDefaultBlockSize }) {
            SCOPED_TRACE(std::string(layout.name) + ", blocks of " + std::to_string(blockSize));
            const auto document
                = Document::open(write("report", layout.bytes), layout.choice, {}, blockSize);
            EXPECT_EQ(document->problem(), "");
            // An assertion rather than an expectation, because the loop below indexes lines by
            // this count.
            ASSERT_EQ(document->lineCount(), layout.lines.size());
            EXPECT_EQ(document->format().encoding, *layout.choice.encoding);
            EXPECT_EQ(document->format().records.kind, layout.choice.records->kind);
            if (layout.choice.records->kind == RecordFormat::Kind::Variable) {
                EXPECT_EQ(document->format().variable, layout.variable);
            }
            for (std::size_t i = 0; i < layout.lines.size(); ++i) {
                SCOPED_TRACE("line " + std::to_string(i));
                const std::string &expected = layout.lines[i];
                EXPECT_EQ(document->line(i), expected);
                EXPECT_EQ(document->lineBytes(i), expected.size());
                // Asks for more than there is, from the second byte on, and must get just what
                // remains. The min() is for empty lines, where substr(1) would throw.
                EXPECT_EQ(document->lineBytesAt(i, 1, 100),
                    expected.substr(std::min<std::size_t>(1, expected.size())));
                EXPECT_EQ(document->lineOffset(i), layout.offsets[i]);
                EXPECT_EQ(document->lineDataOffset(i), layout.dataOffsets[i]);
                EXPECT_EQ(document->lineAtOffset(layout.offsets[i]), i);
                if (!expected.empty()) { // an empty record's text starts where the next does
                    EXPECT_EQ(document->lineAtOffset(layout.dataOffsets[i]), i);
                }
            }
            // Both line numbers are inclusive. Descriptors, padding and line ends count as well,
            // so the stretches together must cover the file with no gap or overlap.
            EXPECT_EQ(document->bytesOfLines(0, layout.lines.size() - 1), layout.bytes.size());
        }
    }
}

// A plain RDW file whose first record's data looks like a record descriptor: the file's first
// descriptor then also reads as a block holding that one record. Only the chain after it tells
// the two apart, and detection and opening must read it the same, as plain RDWs.
TEST_F(RecordsTest, DetectionAndOpeningAgreeOnAFileThatStartsLikeABlock)
{
    // The record becomes 00 0C 00 00 00 08 00 00 and four letters: a block of 12 holding a record
    // of 8 fits exactly. The next descriptor says 9, and as a block it would need a record
    // descriptor where "HELLO" starts, C8 C5, a length far beyond that block. The explicit 4 keeps
    // the zero bytes in the string.
    const std::string first = std::string("\0\x08\0\0", 4) + ebcdic("ABCD");
    const std::string bytes
        = record(first) + record(ebcdic("HELLO")) + record("") + record(ebcdic("WORLD"));
    const std::vector<std::string> lines { first, ebcdic("HELLO"), "", ebcdic("WORLD") };
    // The layout has to be worked out in both cases, since choosing Variable doesn't say which of
    // its layouts the file uses.
    for (const FormatChoice &choice : { kVariable, FormatChoice {} }) {
        SCOPED_TRACE(choice.records ? "chosen variable" : "found out");
        const Detection found = detectFormat(bytes, bytes, bytes.size(), choice);
        EXPECT_EQ(found.format.records.kind, RecordFormat::Kind::Variable);
        EXPECT_EQ(found.format.variable, VariableLayout::Rdw);

        const auto document = Document::open(write("starts-like-a-block", bytes), choice);
        EXPECT_EQ(document->format().variable, found.format.variable);
        EXPECT_EQ(document->problem(), "");
        ASSERT_EQ(document->lineCount(), lines.size());
        for (std::size_t i = 0; i < lines.size(); ++i)
            EXPECT_EQ(document->line(i), lines[i]) << "line " << i;
    }
}

TEST_F(RecordsTest, AShortLastFixedRecordIsShownAsItIsAndReported)
{
    // Two full records of 10 bytes put the cut one at offset 20 with 5 bytes. It keeps its
    // trailing blanks, while "SECOND" loses its own: stripping applies to complete records here.
    const std::string bytes = ebcdic("FIRST     ") + ebcdic("SECOND    ") + ebcdic("CUT  ");
    const auto document = Document::open(write("cut.fb", bytes), fixed(10));
    ASSERT_EQ(document->lineCount(), 3U);
    EXPECT_EQ(document->line(1), ebcdic("SECOND"));
    EXPECT_EQ(document->line(2), ebcdic("CUT  "));
    EXPECT_EQ(document->lineOffset(2), 20U);
    const std::string &problem = document->problem();
    EXPECT_NE(problem.find("cut.fb"), std::string::npos) << problem;
    // The comma ends the number, so that an offset such as 200 wouldn't match.
    EXPECT_NE(problem.find("offset 20,"), std::string::npos) << problem;
    EXPECT_NE(problem.find("5 bytes"), std::string::npos) << problem;
}

// The file is `good` followed by `bad`. The first goodCount lines come from the records, and
// everything from `bad` on is shown as raw rows.
struct BrokenChain
{
    const char *name;
    std::string good; // the records that open
    std::size_t goodCount;
    std::string bad; // from the wrong descriptor on
    FormatChoice choice;
    const char *reason;
};

TEST_F(RecordsTest, ABrokenChainOpensWhatCameBeforeAndShowsTheRestAsRows)
{
    const std::string nine = [] {
        // Each record is 8 letters and a descriptor, 12 bytes, so the wrong descriptor after these
        // nine lies at offset 108.
        std::string records;
        for (int i = 0; i < 9; ++i)
            records += record(ebcdic("RECORD " + std::to_string(i)));
        return records;
    }();
    const std::string tail(5000, '\x5C');
    const std::string inBlock = record(ebcdic("IN"));
    // Each descriptor is chosen to fail one particular check. 7F F0 is 32752, within the 32760
    // limit but past the end of the file; 80 00 is 32768, which is past the end too, yet must be
    // reported as over the limit. The spanned segment has a length that fits, so its non-zero
    // bytes are what is wrong. In the last case the block says 10, leaving 6 bytes for a record
    // that claims 9, although the file itself goes on.
    const std::vector<BrokenChain> cases {
        { "a length under 4", nine, 9, std::string("\0\x02\0\0", 4) + tail, kVariable,
            "gives a length of 2, under 4." },
        { "past the end of the file", nine, 9, std::string("\x7F\xF0\0\0", 4) + tail, kVariable,
            "gives a length of 32752, past the end of the file." },
        { "a spanned segment", nine, 9, std::string("\0\x10\x01\0", 4) + tail, kVariable,
            "non-zero bytes 3-4" },
        { "over the longest record", nine, 9, std::string("\x80\0\0\0", 4) + tail, kVariable,
            "gives a length of 32768, over 32760." },
        { "cut off by the end", nine, 9, std::string("\0\x10", 2), kVariable,
            "is cut off by the end of the file." },
        { "first of all", "", 0, std::string("\0\0\0\0", 4) + tail,
            FormatChoice { Encoding::Ibm037, RecordFormat { RecordFormat::Kind::Variable, 0 } },
            "gives a length of 0, under 4." },
        { "a block too short", block(inBlock) + inBlock, 1, std::string("\0\x02\0\0", 4) + tail,
            kVariable, "block descriptor at offset 10 gives a length of 2, under 4." },
        { "a record past its block", block(inBlock) + inBlock, 1,
            block(inBlock) + std::string("\0\x09\0\0", 4) + ebcdic("IN") + tail, kVariable,
            "gives a length of 9, past the end of its block." },
    };
    for (const BrokenChain &chain : cases) {
        for (const std::size_t blockSize : { std::size_t(5), Document::kDefaultBlockSize }) {
            SCOPED_TRACE(std::string(chain.name) + ", blocks of " + std::to_string(blockSize));
            const auto document = Document::open(
                write("chain.vb", chain.good + chain.bad), chain.choice, {}, blockSize);
            // Rounds up, so a last row that is only partly filled counts as a row.
            const std::size_t rows
                = (chain.bad.size() + Document::kRawRowBytes - 1) / Document::kRawRowBytes;
            ASSERT_EQ(document->lineCount(), chain.goodCount + rows);
            if (chain.goodCount > 0) {
                EXPECT_EQ(document->line(chain.goodCount - 1).substr(0, 2),
                    chain.goodCount == 9 ? ebcdic("RE") : ebcdic("IN"));
            }
            const std::size_t row = chain.goodCount;
            // Raw rows start at the first byte that gave no record. When a record fails inside a
            // block, the rows therefore include that block's descriptor, even though the
            // descriptor itself was valid.
            EXPECT_EQ(document->lineOffset(row), chain.good.size());
            EXPECT_EQ(document->line(row), chain.bad.substr(0, Document::kRawRowBytes));
            EXPECT_EQ(document->lineBytes(document->lineCount() - 1),
                chain.bad.size() - (rows - 1) * Document::kRawRowBytes);
            EXPECT_EQ(document->bytesOfLines(0, document->lineCount() - 1),
                chain.good.size() + chain.bad.size());
            const std::string &problem = document->problem();
            EXPECT_NE(problem.find("chain.vb"), std::string::npos) << problem;
            // The wrong descriptor's offset: where the bad part starts, past a block's BDW.
            const std::size_t badAt = chain.good.size()
                + (std::string_view(chain.name) == "a record past its block" ? 4 : 0);
            // The space after the number keeps 10 from matching 108. For the record past its block
            // the offset is 10 + 4 = 14.
            EXPECT_NE(problem.find("at offset " + std::to_string(badAt) + " "), std::string::npos)
                << problem;
            EXPECT_NE(problem.find(chain.reason), std::string::npos) << problem;
        }
    }
}

TEST_F(RecordsTest, LongRecordsAreCutForTheViewAndReadWhole)
{
    // Running numbers make the text differ from place to place, so a read from the wrong offset
    // shows up.
    std::string data;
    for (std::size_t i = 0; data.size() < 32756; ++i)
        data += ebcdic(std::to_string(i) + " ");
    // 32756 and the descriptor's 4 make 32760, the greatest length allowed. The cut falls just
    // after the first digit of 6773, so the data doesn't end in a blank, which a fixed record
    // would lose.
    data.resize(32756);
    const std::string vb = record(ebcdic("SHORT")) + record(data) + record(ebcdic("AFTER"));
    const std::string fb = data + std::string(4, '\x40');
    struct Case
    {
        const char *name;
        std::string bytes;
        FormatChoice choice;
        std::size_t index;
    };
    for (const Case &c :
        { Case { "variable", vb, kVariable, 1 }, Case { "fixed", fb + fb, fixed(32760), 1 } }) {
        SCOPED_TRACE(c.name);
        const auto document = Document::open(write("long", c.bytes), c.choice);
        // line() gives at most kReadLimit bytes, while lineBytes() tells the full length and
        // lineBytesAt() reads beyond that limit.
        EXPECT_EQ(document->line(c.index), data.substr(0, Document::kReadLimit));
        EXPECT_EQ(document->lineBytes(c.index), data.size());
        // For fixed records the longest line is the record length, padding included; for variable
        // ones it is the longest data found.
        EXPECT_EQ(document->longestLineBytes(),
            c.choice.records->kind == RecordFormat::Kind::Fixed ? 32760U : data.size());
        EXPECT_EQ(document->lineBytesAt(c.index, 30000, 100), data.substr(30000, 100));
        // Only 56 bytes are left from 32700 on. In the fixed file the four padding blanks after
        // them must not be returned.
        EXPECT_EQ(document->lineBytesAt(c.index, 32700, 100), data.substr(32700));
        EXPECT_EQ(document->lineBytesAt(c.index, 0, data.size()), data);
    }
}

// Fixed records need no pass over the file, but one in a text encoding nobody chose is read
// whole to tell UTF-8 from Windows-1252, as a text file is; progress reaches the end either way.
TEST_F(RecordsTest, EncodingOfRecordsIsDecidedAsForTextUnlessChosen)
{
    const RecordFormat fixed4 { RecordFormat::Kind::Fixed, 4 };
    const RecordFormat variable { RecordFormat::Kind::Variable, 0 };
    struct Case
    {
        const char *name;
        std::string bytes;
        FormatChoice choice;
        Encoding expected;
    };
    // The first literal is split because the letters C to F are hex digits and would be taken into
    // the \xA9 escape. "ABC\xE9" ends in a lead byte with nothing after it, so it isn't UTF-8. The
    // third case is valid UTF-8, but a chosen encoding wins over what the bytes suggest.
    const std::vector<Case> cases {
        { "fixed, UTF-8",
            "AB\xC3\xA9"
            "CDEF",
            { std::nullopt, fixed4 }, Encoding::Utf8 },
        { "fixed, not UTF-8", "ABC\xE9", { std::nullopt, fixed4 }, Encoding::Windows1252 },
        { "fixed, chosen", "AB\xC3\xA9", { Encoding::Windows1252, fixed4 }, Encoding::Windows1252 },
        { "fixed, EBCDIC", ebcdic("ABCD"), { Encoding::Ibm1047, fixed4 }, Encoding::Ibm1047 },
        { "variable, EBCDIC", record(ebcdic("AB")), { Encoding::Ibm500, variable },
            Encoding::Ibm500 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Starts at 0 and no case is empty, so the check at the end also fails if progress is
        // never reported.
        std::uint64_t reached = 0;
        const auto document = Document::open(
            write("enc", c.bytes), c.choice, [&](std::uint64_t done, std::uint64_t total) {
                EXPECT_EQ(total, c.bytes.size());
                reached = done;
            });
        EXPECT_EQ(document->encoding(), c.expected);
        EXPECT_EQ(document->format().encoding, c.expected);
        EXPECT_EQ(reached, c.bytes.size());
    }
}

TEST_F(RecordsTest, RecordFilesAreReopenedRatherThanFollowedWhenTheyGrow)
{
    const fs::path path = write("grows.fb", ebcdic("ONE  TWO  "));
    const auto document = Document::open(path, fixed(5));
    {
        // The inner scope closes the stream, which puts the added bytes on disk before refresh()
        // looks at the file.
        std::ofstream out(path, std::ios::binary | std::ios::app);
        out << ebcdic("THREE");
    }
    // The five added bytes are a complete record, and still the change isn't reported as Grew:
    // only the line-based file below is followed in place.
    EXPECT_EQ(document->refresh(), Document::DiskChange::Other);

    // Ends in a lone CR, which closes "TWO" without opening a third line. Whether an LF belongs to
    // it can't be known until more bytes arrive.
    const fs::path lines = write("grows.txt", ebcdic("ONE") + "\x15" + ebcdic("TWO") + "\x0D");
    const auto text = Document::open(lines, kEbcdicLines);
    ASSERT_EQ(text->lineCount(), 2U);
    {
        std::ofstream out(lines, std::ios::binary | std::ios::app);
        out << "\x25" << ebcdic("THREE");
    }
    ASSERT_EQ(text->refresh(), Document::DiskChange::Grew);
    ASSERT_EQ(text->lineCount(), 3U); // the CR and the LF after it are one line end
    EXPECT_EQ(text->line(1), ebcdic("TWO"));
    EXPECT_EQ(text->line(2), ebcdic("THREE"));
}

// Windows-1252 records, so the pattern is the text as typed.
TEST_F(RecordsTest, FindStaysInsideOneRecordsText)
{
    const FormatChoice fixed2 = fixed(2, Encoding::Windows1252);
    const FormatChoice fixed8 = fixed(8, Encoding::Windows1252);
    const FormatChoice variable { Encoding::Windows1252,
        RecordFormat { RecordFormat::Kind::Variable, 0 } };
    // `found` left empty means the search must report NotFound; positions are a line and a column,
    // both from 0.
    struct Case
    {
        const char *name;
        std::string bytes;
        FormatChoice choice;
        std::string needle;
        TextPosition start;
        SearchDirection direction;
        std::optional<TextPosition> found;
    };
    // The bytes are 00 06 00 00 A B 00 06 00 00 C D, so the last two needles do occur in the file,
    // but not within a record's text.
    const std::string rdwBetween = record("AB") + record("CD");
    const std::vector<Case> cases {
        { "not across two fixed records", "ABABBA", fixed2, "BA", {}, SearchDirection::Forward,
            TextPosition { 2, 0 } },
        { "not across, backward", "ABABBA", fixed2, "BA", { 2, 0 }, SearchDirection::Backward,
            TextPosition { 2, 0 } },
        { "not into the blanks that pad", "AB      AB   CD ", fixed8, "B ", {},
            SearchDirection::Forward, TextPosition { 1, 1 } },
        { "not into the blanks that pad, backward", "AB      AB   CD ", fixed8, "B ", { 1, 1 },
            SearchDirection::Backward, TextPosition { 1, 1 } },
        { "only blanks that pad", "AB      CD      ", fixed8, "  ", {}, SearchDirection::Forward,
            std::nullopt },
        { "a column in a record", record("xxHELLO") + record("HELLO"), variable, "hello", { 0, 3 },
            SearchDirection::Forward, TextPosition { 1, 0 } },
        { "a column in a record, backward", record("xxHELLO") + record("HELLO"), variable, "hello",
            { 1, 0 }, SearchDirection::Backward, TextPosition { 0, 2 } },
        { "not over an RDW", rdwBetween, variable, std::string("B\0\x06\0\0C", 6), {},
            SearchDirection::Forward, std::nullopt },
        { "not an RDW itself", rdwBetween, variable, std::string("\0\x06", 2), {},
            SearchDirection::Forward, std::nullopt },
    };
    for (const Case &c : cases) {
        // This size is for the search, not for opening. Three bytes is shorter than "hello", so
        // that match has to be put together across blocks; 4 MiB takes each file in one.
        for (const std::size_t blockSize : { std::size_t(3), std::size_t(4) << 20 }) {
            SCOPED_TRACE(std::string(c.name) + ", blocks of " + std::to_string(blockSize));
            const auto document = Document::open(write("find", c.bytes), c.choice);
            // With false the letter case is ignored, which is how "hello" finds "HELLO".
            const SearchResult result
                = findText(*document, c.needle, false, c.start, c.direction, {}, blockSize);
            if (!c.found) {
                EXPECT_EQ(result.status, SearchResult::Status::NotFound);
                continue;
            }
            ASSERT_EQ(result.status, SearchResult::Status::Found);
            EXPECT_EQ(result.match.from, *c.found);
            // The end is exclusive: "hello" at column 2 ends at 7. Bytes can be added to columns
            // because Windows-1252 uses one byte per character.
            EXPECT_EQ(result.match.to.column,
                c.found->column + static_cast<std::int64_t>(c.needle.size()));
        }
    }
}

} // namespace
