#include "document/Detect.h"

#include "HostReports.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

using namespace tarnelle::document;
using namespace tarnelle::hostreports;

namespace {

// What the open hands over: the first and last 64 KB and the size.
Detection detect(std::string_view file, const FormatChoice &choice = {})
{
    const std::size_t sample = std::min(file.size(), kDetectSampleBytes);
    return detectFormat(
        file.substr(0, sample), file.substr(file.size() - sample), file.size(), choice);
}

std::vector<std::string> cut(std::vector<std::string> lines, std::size_t length)
{
    for (std::string &line : lines)
        line.resize(std::min(line.size(), length));
    return lines;
}

// A report as wide as its records, as a report written for that length is: headings and
// fields across the whole line. (A narrow report padded out to a long record is mostly blanks,
// and any length whose record starts fall on blanks and digits would fit it as well.)
std::vector<std::string> wideReport(std::size_t records, std::size_t width)
{
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < records; ++i) {
        const bool heading = i % 50 == 0;
        std::string line = heading ? "1" : i % 50 == 1 ? "0" : " ";
        for (std::size_t field = 0; line.size() < width; ++field)
            line += heading
                ? "PAGE " + std::to_string(i / 50 + 1) + " HEADING-" + std::to_string(field) + " "
                : "ITEM-" + std::to_string(i * 31 + field) + " QTY " + std::to_string(field) + " ";
        line.resize(width);
        lines.push_back(line);
    }
    return lines;
}

// A program listing: sequence numbers in columns 1-8, then the source.
std::vector<std::string> listing(std::size_t records)
{
    std::vector<std::string> lines;
    for (std::size_t i = 1; i <= records; ++i) {
        const std::string number = std::to_string(i * 100);
        lines.push_back(std::string(8 - number.size(), '0') + number + "     MOVE FIELD-"
            + std::to_string(i) + " TO OUT-RECORD.");
    }
    return lines;
}

// Every record's first byte replaced: machine codes are command bytes, no characters.
std::string withFirstBytes(std::string records, std::size_t length, std::string_view codes)
{
    for (std::size_t i = 0; i * length < records.size(); ++i)
        records[i * length] = codes[i % codes.size()];
    return records;
}

std::string describeAll(const Detection &found)
{
    std::string text = describe(found.format);
    if (found.format.records.kind == RecordFormat::Kind::Variable)
        text += found.format.variable == VariableLayout::Blocked ? " (BDW)"
            : found.format.variable == VariableLayout::Swapped   ? " (swapped)"
                                                                 : " (RDW)";
    if (!found.problem.empty())
        text += " / " + found.problem;
    return text;
}

} // namespace

TEST(Detect, FindsEachLayoutAndCodePage)
{
    const std::vector<std::string> report = sampleReport();
    const std::vector<std::string> plain = sampleReport(150, false);
    const std::vector<std::string> longReport = sampleReport(1200); // past both samples
    // Brackets only near the end: the last 64 KB count as much as the first.
    std::vector<std::string> bracketsAtTheEnd = sampleReport(1150, false);
    for (const std::string &line : sampleReport(50))
        bracketsAtTheEnd.push_back(line);
    struct Case
    {
        const char *name;
        std::string bytes;
        std::string expected;
    };
    const Case cases[] = {
        { "037 FB", fixedRecords(report, 133, Encoding::Ibm037),
            "EBCDIC 037 \u00B7 FB 133 \u00B7 ASA" },
        { "1047 FB", fixedRecords(report, 133, Encoding::Ibm1047),
            "EBCDIC 1047 \u00B7 FB 133 \u00B7 ASA" },
        { "1047 without brackets reads as 037", fixedRecords(plain, 133, Encoding::Ibm1047),
            "EBCDIC 037 \u00B7 FB 133 \u00B7 ASA" },
        { "long FB", fixedRecords(longReport, 133, Encoding::Ibm037),
            "EBCDIC 037 \u00B7 FB 133 \u00B7 ASA" },
        { "VB", variableRecords(report, Encoding::Ibm037),
            "EBCDIC 037 \u00B7 VB \u00B7 ASA (RDW)" },
        { "1047 VB", variableRecords(report, Encoding::Ibm1047),
            "EBCDIC 1047 \u00B7 VB \u00B7 ASA (RDW)" },
        { "long VB", variableRecords(longReport, Encoding::Ibm037),
            "EBCDIC 037 \u00B7 VB \u00B7 ASA (RDW)" },
        { "VB blocked", variableRecords(report, Encoding::Ibm037, VariableLayout::Blocked),
            "EBCDIC 037 \u00B7 VB \u00B7 ASA (BDW)" },
        { "VB one record a block",
            variableRecords(report, Encoding::Ibm037, VariableLayout::Blocked, 1),
            "EBCDIC 037 \u00B7 VB \u00B7 ASA (BDW)" },
        { "VB swapped", variableRecords(report, Encoding::Ibm1047, VariableLayout::Swapped),
            "EBCDIC 1047 \u00B7 VB \u00B7 ASA (swapped)" },
        { "ASCII VB", variableRecords(report, Encoding::Windows1252),
            "UTF-8 \u00B7 VB \u00B7 ASA (RDW)" },
        { "a stray line end",
            [&] {
                std::string bytes = fixedRecords(longReport, 133, Encoding::Ibm037);
                bytes[500] = '\x25';
                return bytes;
            }(),
            "EBCDIC 037 \u00B7 FB 133 \u00B7 ASA" },
        { "1047 brackets in the tail", fixedRecords(bracketsAtTheEnd, 133, Encoding::Ibm1047),
            "EBCDIC 1047 \u00B7 FB 133 \u00B7 ASA" },
        // Descriptors would be most of these bytes, and are no text.
        { "short records", variableRecords(cut(report, 3), Encoding::Ibm037),
            "EBCDIC 037 \u00B7 VB \u00B7 ASA (RDW)" },
        { "three records, all checked", variableRecords(cut(sampleReport(3), 40), Encoding::Ibm037),
            "EBCDIC 037 \u00B7 VB \u00B7 ASA (RDW)" },
        { "NL lines", ebcdicLines(report, Encoding::Ibm037), "EBCDIC 037 \u00B7 lines \u00B7 ASA" },
        { "LF lines", ebcdicLines(report, Encoding::Ibm1047, "\x25"),
            "EBCDIC 1047 \u00B7 lines \u00B7 ASA" },
        { "CR LF lines", ebcdicLines(report, Encoding::Ibm037, "\x0D\x25"),
            "EBCDIC 037 \u00B7 lines \u00B7 ASA" },
        { "CR NL lines", ebcdicLines(report, Encoding::Ibm037, "\x0D\x15"),
            "EBCDIC 037 \u00B7 lines \u00B7 ASA" },
    };
    for (const Case &c : cases)
        EXPECT_EQ(describeAll(detect(c.bytes)), c.expected) << c.name;
}

TEST(Detect, VariableRecordsNeedTheirFirstEightDescriptors)
{
    const std::vector<std::string> report = sampleReport();
    // Record i's RDW made impossible (a non-zero second half).
    const auto broken = [&](std::size_t record) {
        std::string bytes = variableRecords(report, Encoding::Ibm037);
        bytes[descriptorOffset(report, record) + 3] = '\x01';
        return bytes;
    };
    EXPECT_NE(detect(broken(5)).format.records.kind, RecordFormat::Kind::Variable);
    EXPECT_NE(detect(broken(7)).format.records.kind, RecordFormat::Kind::Variable);
    // Past the eighth, the file is one with a broken chain, which the open reports.
    EXPECT_EQ(describeAll(detect(broken(10))), "EBCDIC 037 \u00B7 VB \u00B7 ASA (RDW)");
    // Fewer records than eight must end exactly at the end of the file.
    const std::string three = variableRecords(cut(sampleReport(3), 40), Encoding::Ibm037);
    EXPECT_NE(detect(three + "\x40").format.records.kind, RecordFormat::Kind::Variable);
    EXPECT_NE(detect(three.substr(0, three.size() - 1)).format.records.kind,
        RecordFormat::Kind::Variable);
}

TEST(Detect, FixedLengthAmongTheCandidatesAndBeyond)
{
    const std::vector<std::string> report = sampleReport(600);
    for (std::size_t length : { 133, 132, 121, 80, 57, 100, 250, 4000 }) {
        const bool usual = length == 133 || length == 132 || length == 121 || length == 80;
        const std::string bytes
            = fixedRecords(usual ? cut(report, length)
                                 : wideReport(std::min<std::size_t>(600, 200000 / length), length),
                length, Encoding::Ibm037);
        const Detection found = detect(bytes);
        EXPECT_EQ(found.format.records,
            (RecordFormat { RecordFormat::Kind::Fixed, std::uint32_t(length) }))
            << length;
        EXPECT_EQ(found.format.control, CarriageControl::Asa) << length;
        EXPECT_EQ(found.problem, "") << length;
    }
    // A last record cut short keeps the length; reporting it is the open's job.
    const std::string full = fixedRecords(report, 133, Encoding::Ibm037);
    EXPECT_EQ(describeAll(detect(full.substr(0, full.size() - 50))),
        "EBCDIC 037 \u00B7 FB 133 \u00B7 ASA");
}

TEST(Detect, CarriageControlAsaMachineOrNone)
{
    const std::string asa = fixedRecords(sampleReport(), 133, Encoding::Ibm037);
    // JCL: "//" in column 1, no codes; records end in blanks.
    std::vector<std::string> jcl;
    jcl.reserve(60);
    for (int i = 0; i < 60; ++i)
        jcl.push_back("//STEP" + std::to_string(i) + "   EXEC PGM=IEFBR14");
    struct Case
    {
        const char *name;
        std::string bytes;
        std::string expected;
    };
    const Case cases[] = {
        { "ASA", asa, "EBCDIC 037 \u00B7 FB 133 \u00B7 ASA" },
        { "machine codes", withFirstBytes(asa, 133, "\x8B\x09\x09\x11\x19\x01\x0B"),
            "EBCDIC 037 \u00B7 FB 133 \u00B7 machine codes" },
        { "machine codes in VB",
            withFirstBytes(
                fixedRecords(cut(sampleReport(), 121), 121, Encoding::Ibm037), 121, "\x09"),
            "EBCDIC 037 \u00B7 FB 121 \u00B7 machine codes" },
        { "no codes", fixedRecords(jcl, 80, Encoding::Ibm037), "EBCDIC 037 \u00B7 FB 80" },
        // Sequence numbers are all "0"s: a record length, but no carriage control.
        { "sequence numbers", fixedRecords(listing(200), 80, Encoding::Ibm037),
            "EBCDIC 037 \u00B7 FB 80" },
        { "ASA lines", ebcdicLines(sampleReport(), Encoding::Ibm037),
            "EBCDIC 037 \u00B7 lines \u00B7 ASA" },
        { "sequence-numbered lines", ebcdicLines(listing(200), Encoding::Ibm037),
            "EBCDIC 037 \u00B7 lines" },
    };
    for (const Case &c : cases)
        EXPECT_EQ(describeAll(detect(c.bytes)), c.expected) << c.name;
}

TEST(Detect, RowsOfEightyWhenNoLengthFits)
{
    // Letters and blanks with no code at the file's start, in a size no usual length divides.
    std::string text;
    for (std::size_t i = 0; text.size() < 10007; ++i)
        text += i % 5 == 4 ? ' ' : char('K' + i * 7 % 16);
    text.resize(10007);
    // Records of 133 that fill the size exactly but end in text: no blank ends to go by.
    std::string dense;
    for (std::size_t i = 0; dense.size() < std::size_t(133) * 40; ++i)
        dense += char('K' + i % 16);
    const std::string message = " / Record length not found: choose it in Report Format.";
    EXPECT_EQ(
        describeAll(detect(encode(text, Encoding::Ibm037))), "EBCDIC 037 \u00B7 FB 80" + message);
    EXPECT_EQ(describeAll(detect(encode(dense + "  ", Encoding::Ibm037))),
        "EBCDIC 037 \u00B7 FB 80" + message);
    // Three records are too few to find a length by: the fourth start is wanted.
    std::string dense133 = "1 ";
    while (dense133.size() < 133)
        dense133 += "QUARTERLY.STATEMENT.OF.THE.WORLDWIDE.TRUST,KEPT.UP.TO.DATE.EVERY.MORNING.";
    dense133.resize(133);
    EXPECT_EQ(
        describeAll(detect(fixedRecords({ dense133, dense133, dense133 }, 133, Encoding::Ibm037))),
        "EBCDIC 037 \u00B7 FB 80" + message);
    EXPECT_EQ(describeAll(detect(
                  fixedRecords({ dense133, dense133, dense133, dense133 }, 133, Encoding::Ibm037))),
        "EBCDIC 037 \u00B7 FB 133 \u00B7 ASA");
    // A length too long for four records in the head is never found from the codes.
    std::string record = "1";
    for (std::size_t i = 0; record.size() < 30000; ++i)
        record += i % 7 == 6 ? ' ' : char('K' + i % 16);
    EXPECT_EQ(describeAll(detect(
                  fixedRecords({ record, record, record, record }, 30000, Encoding::Ibm037))),
        "EBCDIC 037 \u00B7 FB 80" + message);
}

TEST(Detect, TextAndBinaryAreNeverEbcdic)
{
    std::string binary;
    std::uint32_t state = 12345;
    for (int i = 0; i < 100000; ++i) {
        state = state * 1103515245 + 12345;
        binary += char(state >> 16);
    }
    // Addresses with accents and no blanks: by its bytes alone it would pass for EBCDIC. Long
    // enough that the tail sample starts inside a character.
    std::string addresses;
    while (addresses.size() < 160000)
        addresses += "jos\xC3\xA9@caf\xC3\xA9.fr;andr\xC3\xA9@\xC3\xA9t\xC3\xA9.fr;";
    std::size_t size = 150000;
    while (addresses[size - kDetectSampleBytes - 1] != '\xC3')
        ++size;
    addresses.resize(size);
    // Only the line ends tell this one from EBCDIC.
    std::string mailingList;
    for (int i = 0; i < 300; ++i)
        mailingList += "member" + std::to_string(i) + "@lists.example.org\n";
    std::string crlf;
    for (int i = 0; i < 500; ++i)
        crlf += " line " + std::to_string(i) + " of a report\r\n";
    struct Case
    {
        const char *name;
        std::string bytes;
    };
    const Case cases[] = {
        { "UTF-8 with accents",
            "Caf\xC3\xA9 na\xC3\xAFve \xE2\x82\xAC 12,50\nR\xC3\xA9sum\xC3\xA9\n" },
        { "UTF-8 that looks like EBCDIC", addresses },
        { "addresses one a line", mailingList },
        { "CR LF text", crlf },
        { "report as text", "1TITLE\r\n first\r\n0second\r\n1HEADER\r\n last\r\n" },
        { "binary", binary },
        { "empty", "" },
        { "Windows-1252", "Caf\xE9 \x80 na\xEFve\r\n" },
    };
    for (const Case &c : cases) {
        const Detection found = detect(c.bytes);
        EXPECT_EQ(describeAll(found), "UTF-8 \u00B7 lines") << c.name;
        EXPECT_EQ(found.format, DocumentFormat {}) << c.name;
    }
}

TEST(Detect, WhatTheUserChoseIsKept)
{
    const std::string report037 = fixedRecords(sampleReport(), 133, Encoding::Ibm037);
    const std::string text = "first line\nsecond line\n";
    struct Case
    {
        const char *name;
        std::string bytes;
        FormatChoice choice;
        std::string expected;
    };
    const Case cases[] = {
        { "page chosen, records found", report037, { Encoding::Ibm500, std::nullopt },
            "EBCDIC 500 \u00B7 FB 133 \u00B7 ASA" },
        { "records chosen, page found", fixedRecords(sampleReport(), 133, Encoding::Ibm1047),
            { std::nullopt, RecordFormat { RecordFormat::Kind::Fixed, 133 } },
            "EBCDIC 1047 \u00B7 FB 133 \u00B7 ASA" },
        { "another length chosen", report037,
            { std::nullopt, RecordFormat { RecordFormat::Kind::Fixed, 266 } },
            "EBCDIC 037 \u00B7 FB 266 \u00B7 ASA" },
        // Overprint alone is no report: an ASA file spaces somewhere.
        { "only overprint", withFirstBytes(report037, 133, "\x4E"),
            { std::nullopt, RecordFormat { RecordFormat::Kind::Fixed, 133 } },
            "EBCDIC 037 \u00B7 FB 133" },
        // Writes that never space are no machine-code report either.
        { "writes without spacing", withFirstBytes(report037, 133, "\x01\x0B"),
            { std::nullopt, RecordFormat { RecordFormat::Kind::Fixed, 133 } },
            "EBCDIC 037 \u00B7 FB 133" },
        { "lines chosen", report037, { std::nullopt, RecordFormat {} },
            "EBCDIC 037 \u00B7 lines \u00B7 ASA" },
        { "variable chosen finds the layout",
            variableRecords(sampleReport(), Encoding::Ibm037, VariableLayout::Swapped),
            { std::nullopt, RecordFormat { RecordFormat::Kind::Variable, 0 } },
            "EBCDIC 037 \u00B7 VB \u00B7 ASA (swapped)" },
        { "both chosen", text, { Encoding::Ibm037, RecordFormat { RecordFormat::Kind::Fixed, 8 } },
            "EBCDIC 037 \u00B7 FB 8" },
        { "text page chosen", text, { Encoding::Windows1252, std::nullopt },
            "Windows-1252 \u00B7 lines" },
        { "text page on EBCDIC records", report037, { Encoding::Windows1252, std::nullopt },
            "Windows-1252 \u00B7 lines" },
        { "records on text", text, { std::nullopt, RecordFormat { RecordFormat::Kind::Fixed, 4 } },
            "UTF-8 \u00B7 FB 4" },
    };
    for (const Case &c : cases)
        EXPECT_EQ(describeAll(detect(c.bytes, c.choice)), c.expected) << c.name;
}

// Every text file the tests and the samples open stays a text file with lines.
TEST(Detect, TextFixturesOpenAsBefore)
{
    std::vector<std::pair<std::string, std::string>> files = {
        { "report", "1TITLE\r\n first\r\n0second\r\n1HEADER\r\n last\r\n" },
        { "log", "one\r\ntwo\r\n" },
        { "one character", "x\n" },
        { "proportional", "Hello proportional world\r\n" },
        { "mixed ends", "one\r\ntwo\nthree\rfour" },
        { "only ends", "\r\n\r\n\n\r\r\n" },
        { "lone CR", "lone CR at the very end\r" },
        { "accents", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80\nna\xC3\xAFve\r\n" },
        { "cut sequence", "\xE2\x82\nsplit sequence\n\xF0\x9F\x98" },
        { "Windows-1252 and NUL",
            std::string("Windows-1252 \x80\x81\x8D\x9F\xFF\r\n\0NUL\0\n", 25) },
        { "no line end", "plain text without a line end" },
    };
    std::size_t golden = 0;
    for (const auto &entry : std::filesystem::directory_iterator(TARNELLE_GOLDEN)) {
        std::ifstream in(entry.path(), std::ios::binary);
        files.emplace_back(entry.path().filename().string(),
            std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
        ++golden;
    }
    EXPECT_GT(golden, 0u);
    for (const auto &[name, bytes] : files) {
        const Detection found = detect(bytes);
        EXPECT_EQ(found.format, DocumentFormat {}) << name << ": " << describeAll(found);
        EXPECT_EQ(found.problem, "") << name;
    }
}

namespace {

// An extract sorted by date: `records` records over the days first..last of March, each record
// starting with its date, as a bank's booking list does.
std::vector<std::string> datesExtract(int firstDay, int lastDay, std::size_t records = 300)
{
    std::vector<std::string> lines;
    const int days = lastDay - firstDay + 1;
    for (std::size_t i = 0; i < records; ++i) {
        const int day = firstDay + int(i * std::size_t(days) / records);
        const std::string dd = (day < 10 ? "0" : "") + std::to_string(day);
        lines.push_back(dd + ".03.2024 TRANSFER   ACCOUNT " + std::to_string(470000 + i * 13)
            + "   AMOUNT " + std::to_string(i * 7 % 5000) + ".50 EUR");
    }
    return lines;
}

// Account numbers first: every digit starts some record.
std::vector<std::string> accountsExtract(std::size_t records = 300)
{
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < records; ++i)
        lines.push_back(std::to_string(1000000000 + i * 29999989 % 9000000000) + " MUELLER HANS   "
            + std::to_string(i * 311 % 100000) + ".00");
    return lines;
}

// A report as a text transfer hands it over: `sampleReport` with an underline ("+") under each
// page's heading and a skip to channel 3 in each page's middle.
std::vector<std::string> overprintingReport(std::size_t records = 300)
{
    std::vector<std::string> lines = sampleReport(records);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i % 50 == 3)
            lines[i] = "+" + std::string(10, ' ') + std::string(20, '_');
        else if (i % 50 == 25)
            lines[i][0] = '3';
    }
    return lines;
}

std::string textLines(const std::vector<std::string> &lines, std::string_view end = "\n")
{
    std::string text;
    for (const std::string &line : lines)
        text += line + std::string(end);
    return text;
}

} // namespace

// Data whose first column happens to hold ASA codes only: digits of dates and account numbers.
TEST(Detect, DataStartingWithDigitsIsNoAsa)
{
    struct Extract
    {
        const char *name;
        std::vector<std::string> lines;
    };
    const Extract extracts[] = {
        { "days 01-25", datesExtract(1, 25) },
        { "days 01-15", datesExtract(1, 15) },
        { "days 01-09", datesExtract(1, 9) },
        { "account numbers", accountsExtract() },
    };
    for (const Extract &e : extracts) {
        EXPECT_EQ(describeAll(detect(variableRecords(e.lines, Encoding::Ibm037))),
            "EBCDIC 037 \u00B7 VB (RDW)")
            << e.name;
        // The digits still mark where fixed records start.
        EXPECT_EQ(describeAll(detect(fixedRecords(e.lines, 80, Encoding::Ibm037))),
            "EBCDIC 037 \u00B7 FB 80")
            << e.name;
        EXPECT_EQ(
            describeAll(detect(ebcdicLines(e.lines, Encoding::Ibm037))), "EBCDIC 037 \u00B7 lines")
            << e.name;
        const Detection text = detect(textLines(e.lines));
        EXPECT_EQ(describeAll(text), "UTF-8 \u00B7 lines") << e.name;
        EXPECT_FALSE(text.asaCodesAsText) << e.name;
    }
}

// Reports hold on to their ASA at the edges of the rule.
TEST(Detect, ReportsAtTheEdgesOfTheAsaRule)
{
    // In every twenty records: four "1", one channel skip, ten blanks and five "-": one in
    // five, one in twenty, and half single-spaced.
    const std::string_view cycle = "12   1    1   -1----";
    std::vector<std::string> edge;
    for (std::size_t i = 0; i < 200; ++i)
        edge.push_back(cycle[i % cycle.size()] + std::string("LINE ") + std::to_string(i));
    const auto changed = [&](std::size_t record, char code) {
        std::vector<std::string> lines = edge;
        lines[record][0] = code;
        return lines;
    };
    std::vector<std::string> pagesOfFour = edge;
    std::vector<std::string> noNewPage = edge;
    for (std::size_t i = 0; i < edge.size(); ++i) {
        pagesOfFour[i][0] = i % 4 == 0 ? '1' : ' ';
        noNewPage[i][0] = noNewPage[i][0] == '1' ? ' ' : noNewPage[i][0];
    }
    struct Case
    {
        const char *name;
        std::vector<std::string> lines;
        bool asa;
    };
    const Case cases[] = {
        { "at every edge", edge, true },
        { "overprint counts as single spacing", changed(2, '+'), true },
        { "one channel skip too many", changed(14, '5'), false },
        { "one single space too few", changed(2, '-'), false },
        { "one new page too many", changed(14, '1'), false },
        { "a page of four lines", pagesOfFour, false },
        { "no new page", noNewPage, false },
        // Under twenty records the codes alone decide.
        { "a page of four lines, only four", { pagesOfFour.begin(), pagesOfFour.begin() + 4 },
            true },
    };
    for (const Case &c : cases) {
        EXPECT_EQ(detect(variableRecords(c.lines, Encoding::Ibm037)).format.control,
            c.asa ? CarriageControl::Asa : CarriageControl::None)
            << c.name;
        EXPECT_EQ(detect(ebcdicLines(c.lines, Encoding::Ibm037)).format.control,
            c.asa ? CarriageControl::Asa : CarriageControl::None)
            << c.name;
    }
}

// A text file's carriage control is the user's option; detection only says whether its column 1
// holds codes that the basic control leaves as text.
TEST(Detect, TextWithCodesOnlyAsaActsOn)
{
    std::vector<std::string> onlyOverprint = sampleReport(300);
    for (std::size_t i = 3; i < onlyOverprint.size(); i += 50)
        onlyOverprint[i] = "+" + std::string(10, ' ') + std::string(20, '_');
    std::vector<std::string> tooManySkips = overprintingReport();
    for (std::size_t i = 7; i < tooManySkips.size(); i += 10)
        tooManySkips[i][0] = '9';
    struct Case
    {
        const char *name;
        std::string bytes;
        bool hint;
    };
    const Case cases[] = {
        { "overprints and channel skips", textLines(overprintingReport()), true },
        { "CR LF lines", textLines(overprintingReport(), "\r\n"), true },
        { "CR lines", textLines(overprintingReport(), "\r"), true },
        { "overprints only", textLines(onlyOverprint), true },
        { "blank, 0, - and 1 only", textLines(sampleReport(300)), false },
        { "channel skips too many for a report", textLines(tooManySkips), false },
        { "no codes", textLines(listing(300)), false },
        { "dates", textLines(datesExtract(1, 25)), false },
    };
    for (const Case &c : cases) {
        const Detection found = detect(c.bytes);
        EXPECT_EQ(found.asaCodesAsText, c.hint) << c.name;
        EXPECT_EQ(describeAll(found), "UTF-8 \u00B7 lines") << c.name;
    }
    // A host file's own ASA acts on every code: nothing to hint at.
    EXPECT_FALSE(detect(ebcdicLines(overprintingReport(), Encoding::Ibm037)).asaCodesAsText);
    EXPECT_EQ(describeAll(detect(ebcdicLines(overprintingReport(), Encoding::Ibm037))),
        "EBCDIC 037 \u00B7 lines \u00B7 ASA");
}

TEST(Detect, CompressedFilesByTheirWholeSignature)
{
    using namespace std::string_literals;
    const std::string report = " DAILY REPORT\n";
    struct Case
    {
        const char *name;
        std::string bytes;
        std::string_view kind;
    };
    const Case cases[] = {
        { "gzip", "\x1F\x8B\x08\x00\x00\x00\x00\x00"s, "gzip" },
        { "zstd", "\x28\xB5\x2F\xFD\x04\x58"s, "zstd" },
        { "xz", "\xFD\x37\x7A\x58\x5A\x00\x00\x04"s, "xz" },
        { "bzip2", "BZh91AY&SY\x01"s, "bzip2" },
        { "bzip2 of nothing", "BZh1\x17\x72\x45\x38\x50\x90\x00\x00\x00\x00"s, "bzip2" },
        { "gzip, another method", "\x1F\x8B\x07\x00"s, "" },
        { "gzip cut short", "\x1F\x8B"s, "" },
        { "zstd cut short", "\x28\xB5\x2F"s, "" },
        { "xz without its zero", "\xFD\x37\x7A\x58\x5A\x01"s, "" },
        { "xz cut short", "\xFD\x37\x7A\x58\x5A"s, "" },
        { "BZh as text", "BZh REPORT OF THE DAY\n"s, "" },
        { "BZh and a digit as text", "BZh9 REPORT OF THE DAY\n"s, "" },
        { "bzip2 block size 0", "BZh01AY&SY\x01"s, "" },
        { "bzip2 mark cut short", "BZh91AY&S"s, "" },
        { "signature not at the start", report + "\x1F\x8B\x08"s, "" },
        { "empty", "", "" },
    };
    for (const Case &c : cases)
        EXPECT_EQ(compressionOf(c.bytes), c.kind) << c.name;
}
