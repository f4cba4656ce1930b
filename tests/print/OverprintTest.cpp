/*
 * Checks how a listing's overstruck records are classed, grouped and merged into rows, with gtest.
 * Records serves in-memory strings through a CodeReader, which rowKind and overprintsOf call by
 * index; helpers turn results into short strings that sit beside the input in the case tables.
 * rowKind looks from a record to what came before it, overprintsOf from a base record to what
 * follows, and the tests hold the two to the same answer. mergeRow is tested apart, on UTF-16 text
 * that is already decoded.
 */
#include "print/Overprint.h"
#include "document/Encoding.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

using namespace tarnelle::print;
using tarnelle::document::byteTable;
using tarnelle::document::Encoding;

namespace {

// A record whose code is the byte `code`: the code and the text apart, as a hex escape would run
// into the text's letters.
std::string coded(unsigned char code, std::string_view text)
{
    // Written as one literal, "\x01A" would be the single byte 0x1A instead of the code 0x01
    // followed by "A".
    return std::string(1, static_cast<char>(code)) + std::string(text);
}

// Records as the file holds them, read as a viewer reads them: the code byte and its character.
class Records
{
public:
    Records(std::vector<std::string> records, Encoding encoding)
        : m_records(std::move(records))
        , m_encoding(encoding)
    { }

    // The reader captures this, so the Records object must outlive it. An index past the end makes
    // at() throw, so a scan that overruns the file fails the test.
    CodeReader reader() const
    {
        return [this](std::size_t index) {
            ++reads;
            const std::string &record = m_records.at(index);
            // An empty record has no code byte; record[0] would yield a zero byte that looks like
            // a real code.
            if (record.empty())
                return RecordCode {};
            // Where char is signed, 0x89 would be a negative index into the byte table without
            // this cast.
            const auto byte = static_cast<unsigned char>(record[0]);
            return RecordCode { true, byte, byteTable(m_encoding)[byte] };
        };
    }
    std::size_t size() const { return m_records.size(); }

    // Mutable because reader() is const. The count is shared by the readers of one object and is
    // not reset, so a bound on it must be checked before further calls add to it.
    mutable std::size_t reads = 0;

private:
    std::vector<std::string> m_records;
    Encoding m_encoding;
};

// Takes ASCII only: where char is signed, a byte above 0x7F would turn into a huge char32_t.
std::string ebcdic(const std::string &ascii)
{
    std::string bytes;
    for (const char c : ascii)
        bytes += static_cast<char>(
            tarnelle::document::encodeCharacter(char32_t(c), Encoding::Ibm037).value());
    return bytes;
}

// Only the text is converted; the code byte goes in as given. With no text the record is one byte
// long, which is not the same as an empty record.
std::string machine(unsigned char code, const std::string &text = {})
{
    return std::string(1, static_cast<char>(code)) + ebcdic(text);
}

std::string kindsOf(ControlMode mode, const Records &records)
{
    // Letter i stands for record i, so a mismatch in the string shows which record was misjudged.
    std::string kinds;
    for (std::size_t i = 0; i < records.size(); ++i) {
        switch (rowKind(mode, records.reader(), i)) {
        case RowKind::Prints:
            kinds += 'P';
            break;
        case RowKind::Overprints:
            kinds += 'O';
            break;
        case RowKind::Silent:
            kinds += 'S';
            break;
        }
    }
    return kinds;
}

// The underlined columns as a picture under the text: "^" underlined, " " not.
std::string underlines(const MergedRow &row)
{
    std::string marks;
    for (std::size_t i = 0; i < row.text.size(); ++i)
        marks += row.isUnderlined(i) ? '^' : ' ';
    // Trailing blanks are cut so that an expected picture ends at its last "^", and "" means no
    // underline at all.
    while (!marks.empty() && marks.back() == ' ')
        marks.pop_back();
    return marks;
}

} // namespace

TEST(OverprintTest, RecordsThatPrintOverTheLineBefore)
{
    struct Case
    {
        const char *what;
        ControlMode mode;
        std::vector<std::string> records;
        Encoding encoding;
        std::string kinds;
        std::vector<std::vector<std::size_t>> runs; // overprintsOf each record
    };
    // In ASA mode a record's own code makes it an overprint; in machine mode the code of the write
    // before it does. Thus codes 01, 09, 09 give P, O, P: the second write lands on the first's
    // line, and the third follows a write that spaced. Records that overprint or are silent have
    // empty runs themselves.
    const std::vector<Case> cases = {
        { "ASA underline and overstrike after a line", ControlMode::Asa,
            { " TOTAL", "+_____", "+  X", " NEXT", "0GAP", "+___" }, Encoding::Utf8, "POOPPO",
            { { 1, 2 }, {}, {}, {}, { 5 }, {} } },
        { "ASA in EBCDIC: X'4E' is the plus, an ASCII plus byte is not", ControlMode::Asa,
            { ebcdic(" TOTAL"), ebcdic("+_____"), "\x2B___", ebcdic("+___") }, Encoding::Ibm037,
            "POPO", { { 1 }, {}, { 3 }, {} } },
        { "ASA first record has no line to print over", ControlMode::Asa, { "+FIRST", "+_____" },
            Encoding::Utf8, "PO", { { 1 }, {} } },
        { "ASA empty record prints an empty line, which can be printed over", ControlMode::Asa,
            { " A", "", "+B" }, Encoding::Utf8, "PPO", { {}, { 2 }, {} } },
        { "machine X'01' chain: each write after an X'01' prints over the first",
            ControlMode::Machine,
            { machine(0x01, "A"), machine(0x01, "_"), machine(0x09, "B"), machine(0x09, "C") },
            Encoding::Ibm037, "POOP", { { 1, 2 }, {}, {}, {} } },
        { "machine X'01' after a line that spaced", ControlMode::Machine,
            { machine(0x09, "A"), machine(0x01, "B"), machine(0x19, "C"), machine(0x89, "D") },
            Encoding::Ibm037, "PPOP", { {}, { 2 }, {}, {} } },
        { "machine immediate records move the carriage: the chain ends", ControlMode::Machine,
            { machine(0x01, "A"), machine(0x0B), machine(0x09, "B"), machine(0x01, "C"),
                machine(0x8B), machine(0x09, "D") },
            Encoding::Ibm037, "PSPPSP", { {}, {}, {}, {}, {}, {} } },
        { "machine no-operation and page-mode records leave the carriage where it is",
            ControlMode::Machine,
            { machine(0x01, "A"), machine(0x03), machine(0x5A, "AFP"), machine(0x09, "_") },
            Encoding::Ibm037, "PSSO", { { 3 }, {}, {}, {} } },
        { "machine empty record is a write, single-spaced", ControlMode::Machine,
            { machine(0x01, "A"), "", machine(0x09, "B") }, Encoding::Ibm037, "POP",
            { { 1 }, {}, {} } },
        { "basic and none: every record prints", ControlMode::Basic, { " A", "+B" }, Encoding::Utf8,
            "PP", { {}, {} } },
        { "none", ControlMode::None, { coded(0x01, "A"), coded(0x09, "B") }, Encoding::Utf8, "PP",
            { {}, {} } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const Records records(c.records, c.encoding);
        EXPECT_EQ(kindsOf(c.mode, records), c.kinds);
        // Each record is asked, not just the bases, so an overprint that wrongly claims a run of
        // its own is caught too.
        for (std::size_t i = 0; i < records.size(); ++i)
            EXPECT_EQ(overprintsOf(c.mode, records.reader(), i, records.size()), c.runs.at(i))
                << "record " << i;
    }
}

// A viewer asks for a screenful of rows: what it reads for one stays bounded, however many
// overprint or silent records the file holds.
TEST(OverprintTest, LooksAtABoundedNumberOfRecords)
{
    std::vector<std::string> plus(100000, "+_");
    plus[0] = " BASE";
    const Records asa(plus, Encoding::Utf8);
    const std::vector<std::size_t> run
        = overprintsOf(ControlMode::Asa, asa.reader(), 0, asa.size());
    // Stops the test here on a wrong size, since back() on an empty run would be undefined.
    ASSERT_EQ(run.size(), kMaxOverprints);
    // The base is record 0 and the run starts at 1, so its last index equals its length.
    EXPECT_EQ(run.back(), kMaxOverprints);
    EXPECT_LE(asa.reads, kMaxOverprints + 2);
    // The cap shortens the run but not the kind: the last record is still an overprint.
    EXPECT_EQ(rowKind(ControlMode::Asa, asa.reader(), 99999), RowKind::Overprints);

    // A write after an X'01' and up to kMaxSilentRun silent records prints over it; after more,
    // on a line of its own.
    for (const std::size_t silent : { kMaxSilentRun, kMaxSilentRun + 1 }) {
        SCOPED_TRACE(silent);
        // The first and last records are writes, leaving exactly `silent` no-operations between
        // them.
        std::vector<std::string> records(silent + 2, machine(0x03));
        records.front() = machine(0x01, "A");
        records.back() = machine(0x09, "_");
        const Records chain(records, Encoding::Ibm037);
        const bool over = silent <= kMaxSilentRun;
        // Looking back from the last record and forward from the first must switch at the same
        // length, or a row would be shown twice or lost.
        EXPECT_EQ(rowKind(ControlMode::Machine, chain.reader(), chain.size() - 1),
            over ? RowKind::Overprints : RowKind::Prints);
        EXPECT_EQ(overprintsOf(ControlMode::Machine, chain.reader(), 0, chain.size()).size(),
            over ? 1U : 0U);
    }

    // No write precedes the last record, so a search back without a limit would read the whole
    // file.
    std::vector<std::string> noOps(100000, machine(0x03));
    noOps.back() = machine(0x09, "A");
    const Records silentFile(noOps, Encoding::Ibm037);
    EXPECT_EQ(
        rowKind(ControlMode::Machine, silentFile.reader(), noOps.size() - 1), RowKind::Prints);
    EXPECT_LE(silentFile.reads, kMaxSilentRun + 2);
}

TEST(OverprintTest, MergedRowIsWhatThePaperShows)
{
    struct Case
    {
        const char *what;
        std::u16string base;
        std::vector<std::u16string> overprints;
        std::u16string text;
        std::string underlined;
    };
    // Column 0 holds the code and is not merged. For " A  " with "+ _" then "+ B_", the first puts
    // "_" in column 2; the second puts "B" over it, which underlines column 2, and fills column 3
    // with "_", giving " AB_". A surrogate pair takes two columns and goes in whole or not at all.
    const std::vector<Case> cases = {
        { "a character over a blank fills it", u" AB  D", { u"+   C" }, u" AB CD", "" },
        { "past the end of the row", u" AB", { u"+    X" }, u" AB  X", "" },
        { "trailing blanks add nothing", u" AB", { u"+      " }, u" AB", "" },
        { "underscore under letters underlines them", u" TOTAL 12", { u"+_____ __" }, u" TOTAL 12",
            " ^^^^^ ^^" },
        { "letters over underscores are underlined", u" _____", { u"+TOTAL" }, u" TOTAL",
            " ^^^^^" },
        { "overstrike keeps the first character", u" ABC", { u"+XYZ" }, u" ABC", "" },
        { "a blank over a character changes nothing", u" ABC", { u"+ " }, u" ABC", "" },
        { "the code column stays as in the file", u"1ABC", { u"+___" }, u"1ABC", " ^^^" },
        { "underscore over underscore is no underline", u" _A", { u"+__" }, u" _A", "  ^" },
        { "records merge one after another", u" A  ", { u"+ _", u"+ B_" }, u" AB_", "  ^" },
        { "underlined and struck over stays underlined", u" A", { u"+_", u"+B" }, u" A", " ^" },
        { "bold: the same text over itself", u" AB", { u"+AB", u"+AB" }, u" AB", "" },
        { "an empty base record gets a blank code column", u"", { u"+ X" }, u"  X", "" },
        { "an overprint record with nothing after its code", u" A", { u"+", u"" }, u" A", "" },
        { "a pair fills two blanks", u"    ", { u"+\xD83D\xDE00" }, u" \xD83D\xDE00 ", "" },
        { "a pair over a character leaves it", u" A ", { u"+\xD83D\xDE00" }, u" A ", "" },
        { "a pair is not underlined", u" \xD83D\xDE00", { u"+__" }, u" \xD83D\xDE00", "" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The views point into the case's own strings, which outlive the merge.
        const std::vector<std::u16string_view> overprints(c.overprints.begin(), c.overprints.end());
        const MergedRow row = mergeRow(c.base, overprints);
        EXPECT_EQ(row.text, c.text);
        EXPECT_EQ(underlines(row), c.underlined);
        // The marks may be left empty when nothing is underlined; otherwise there is one for each
        // UTF-16 unit of the text.
        EXPECT_TRUE(row.underlined.empty() || row.underlined.size() == row.text.size());
    }
}
