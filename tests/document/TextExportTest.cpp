/*
 * Checks the export of a document to a UTF-8 text file, and the short keys by which an encoding
 * and a record format are named. The export tests write source bytes to a temporary folder, open
 * them with a detected or stated format, run exportText and read the target back byte for byte.
 * They also look at what surrounds the text: the returned notes, the progress calls, the
 * exceptions, and the folder's contents after a refusal or an aborted run. The key tests need no
 * files and work on FormatChoice values alone.
 */
#include "document/TextExport.h"
#include "document/Document.h"
#include "document/DocumentError.h"
#include "document/FormatKeys.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include <unistd.h>

using namespace tarnelle::document;
namespace fs = std::filesystem;

namespace {

// Holds one temporary folder per test. Source and target both live in it, so a listing of the
// folder shows any file an export leaves behind.
class TextExportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The counter sets tests in one process apart and the process id sets processes apart, so
        // parallel runs don't share or delete a folder.
        static std::atomic<int> counter { 0 };
        m_dir = fs::temp_directory_path()
            / ("tarnelle-export-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        fs::create_directories(m_dir);
    }
    void TearDown() override
    {
        // Takes the error instead of letting remove_all throw, so a failed clean-up has no effect
        // on the result of the test.
        std::error_code ignored;
        fs::remove_all(m_dir, ignored);
    }

    // Replaces a file of the same name. The stream closes when the function returns, so the caller
    // gets the path of a complete file.
    fs::path write(const std::string &name, const std::string &bytes) const
    {
        fs::path path = m_dir / name;
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return path;
    }

    // Binary mode keeps line ends as they are on disk. A file that can't be opened reads as an
    // empty string, the same as an empty one.
    static std::string read(const fs::path &path)
    {
        std::ifstream in(path, std::ios::binary);
        return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
    }

    // The names in the folder: a partial export must not leave its file behind.
    std::vector<std::string> names() const
    {
        std::vector<std::string> found;
        // A directory is listed in no fixed order, so the names are sorted to let tests compare
        // whole lists or pick the last.
        for (const auto &entry : fs::directory_iterator(m_dir))
            found.push_back(entry.path().filename().string());
        std::sort(found.begin(), found.end());
        return found;
    }

    // Runs a whole export with the same two file names each time, so later calls also replace the
    // out.txt of the call before. A default choice leaves encoding and records to detection.
    std::string exported(const std::string &source, const FormatChoice &choice = {})
    {
        const auto document = Document::open(write("in.dat", source), choice);
        exportText(*document, m_dir / "out.txt");
        return read(m_dir / "out.txt");
    }

    fs::path m_dir;
};

std::string ebcdic(std::string_view ascii)
{
    return encodeAscii(ascii, Encoding::Ibm037);
}

TEST_F(TextExportTest, WritesEachRecordWholeAsUtf8LinesEndingInLf)
{
    // Longer than the view's read limit and than the export's pieces, with two-byte characters
    // at every offset, so a piece boundary falls inside one.
    std::string longLine;
    // Adds 3 bytes a round and stops at 200'001, which is 66'667 pairs of x and é.
    while (longLine.size() < 200'000)
        longLine += "x\xC3\xA9";
    struct Case
    {
        const char *name;
        std::string file;
        FormatChoice choice;
        std::string text;
    };
    // The final "d" has no line end in the source but gets an LF, so the export closes each record
    // itself. An empty file has no record and gives no LF either. In the EBCDIC rows the first
    // column, such as 1 or -, is exported like any other character.
    const Case cases[] = {
        { "line ends of every kind become LF", "a\r\nb\rc\nd", {}, "a\nb\nc\nd\n" },
        { "empty lines stay, an empty file gives nothing", "\n\n", {}, "\n\n" },
        { "empty file", "", {}, "" },
        { "trailing blanks of lines stay", "a  \nb\t\n", {}, "a  \nb\t\n" },
        { "a long UTF-8 line whole", longLine + "\nend\n", {}, longLine + "\nend\n" },
        { "Windows-1252 decoded", "caf\xE9 \x80\n", {}, "caf\xC3\xA9 \xE2\x82\xAC\n" },
        { "EBCDIC 037 with CR line ends, the code column kept",
            ebcdic("1HEADER\r-  TOTAL 12\r 0\r"), { Encoding::Ibm037, {} },
            "1HEADER\n-  TOTAL 12\n 0\n" },
        { "EBCDIC 037 brackets and the cent sign", std::string("\xBA\xBB\x4A\x0D"),
            { Encoding::Ibm037, {} }, "[]\xC2\xA2\n" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(exported(c.file, c.choice), c.text);
    }
}

TEST_F(TextExportTest, FixedRecordsComeWholeWithoutTheirPadding)
{
    std::string file;
    for (const char *text : { "1TITLE", " LINE ONE", "0", "-LAST" }) {
        std::string record = ebcdic(text);
        // Pads with 0x40, the EBCDIC blank, to the fixed length. The record "0" is one character
        // and 132 blanks, and has to come out as a lone 0.
        record.resize(133, '\x40');
        file += record;
    }
    // A record longer than the view's read limit, and one whose last byte is not a blank.
    std::string wide = ebcdic(" ") + std::string(10'000, '\xC1') + ebcdic("Z");
    // The string already has 1 + 10'000 + 1 = 10'002 bytes, so this neither pads nor cuts it, and
    // Z remains the last byte of the record. 0xC1 is A in code page 037.
    wide.resize(10'002, '\x40');
    const FormatChoice choice { Encoding::Ibm037, RecordFormat { RecordFormat::Kind::Fixed, 133 } };
    const auto document = Document::open(write("fb.dat", file), choice);
    ASSERT_EQ(document->format().records.kind, RecordFormat::Kind::Fixed);
    exportText(*document, m_dir / "out.txt");
    EXPECT_EQ(read(m_dir / "out.txt"), "1TITLE\n LINE ONE\n0\n-LAST\n");

    const FormatChoice wideChoice { Encoding::Ibm037,
        RecordFormat { RecordFormat::Kind::Fixed, 10'002 } };
    EXPECT_EQ(exported(wide + wide, wideChoice),
        " " + std::string(10'000, 'A') + "Z\n " + std::string(10'000, 'A') + "Z\n");
}

// Page-mode (AFP) records under machine codes are no text: left out, as on paper, and the note
// says where the first one is, by its record number and the offset of its descriptor.
TEST_F(TextExportTest, LeavesOutPageModeRecordsAndSaysWhere)
{
    // Puts a 4-byte descriptor before each record: the length including the descriptor, high byte
    // first, then two zero bytes. The AFP record of 12 + 9000 bytes gets 9016, which is 0x23 0x38.
    const auto variable = [](const std::vector<std::string> &records) {
        std::string bytes;
        for (const std::string &record : records)
            bytes += std::string {
                char((record.size() + 4) >> 8), char((record.size() + 4) & 0xFF), '\0', '\0'
            } + record;
        return bytes;
    };
    // 0x09 is a machine carriage control code in front of the text. The export shows a blank in
    // its place, which is why the expected lines begin with one.
    const auto printed = [](std::string_view text) { return "\x09" + ebcdic(text); };
    // Structured fields: NULs, line ends and other controls in EBCDIC.
    const std::string afp = std::string("\x5A\x00\x10\xD3\xA8\xAF\x00\x00\x15\x25\x0D\x07", 12);
    // 140 records of 127 and 139 x 134 bytes with their descriptors: record 141 starts at
    // offset 18 753.
    std::vector<std::string> many { printed("FIRST" + std::string(117, '.')) };
    std::string manyText = " FIRST" + std::string(117, '.') + "\n";
    for (int i = 1; i < 140; ++i) {
        const std::string line = "LINE " + std::to_string(1000 + i) + std::string(120, '.');
        many.push_back(printed(line));
        manyText += " " + line + "\n";
    }
    // This follows 140 printed records and so is number 141, counted from 1. The first has 1 + 122
    // + 4 = 127 bytes and the others 1 + 129 + 4 = 134, which puts its descriptor at 127 + 139 x
    // 134 = 18753.
    many.push_back(afp);
    many.push_back(printed("LAST"));
    manyText += " LAST\n";
    struct Case
    {
        const char *name;
        std::vector<std::string> records;
        std::string text;
        std::vector<std::string> notes;
    };
    // Without AFP records there is no note. Several of them share one note, which gives their
    // number and the place of the first only.
    const Case cases[] = {
        { "none", { printed("A"), printed("B"), printed("C"), printed("D") }, " A\n B\n C\n D\n",
            {} },
        { "one", many, manyText,
            { "Record 141 at offset 18 753 is page-mode (AFP) data and was left out." } },
        { "several, one past the read limit",
            { afp, printed("A"), afp + std::string(9000, '\0'), printed("B"), afp, printed("C") },
            " A\n B\n C\n",
            { "3 records of page-mode (AFP) data were left out, the first record 1 at offset "
              "0." } },
    };
    const FormatChoice vb { Encoding::Ibm037, RecordFormat { RecordFormat::Kind::Variable, 0 } };
    for (const Case &c : cases) {
        const auto document = Document::open(write(c.name, variable(c.records)), vb);
        // The expected text depends on the first byte of a record being read as a machine code, so
        // the detection is checked before the export.
        ASSERT_EQ(document->format().control, CarriageControl::Machine) << c.name;
        EXPECT_EQ(exportText(*document, m_dir / "out.txt"), c.notes) << c.name;
        EXPECT_EQ(read(m_dir / "out.txt"), c.text) << c.name;
    }
}

TEST_F(TextExportTest, RefusesToWriteOverTheFileBeingRead)
{
    const std::string text = "keep me\n";
    const fs::path source = write("report.txt", text);
    // However the file is named: through a symbolic link too, where the system has them.
    std::vector<fs::path> targets { source, m_dir / "." / "report.txt" };
    std::error_code noLinks;
    fs::create_symlink(source, m_dir / "link.txt", noLinks);
    // Where links can't be made, the test goes on with the two plain spellings of the path.
    if (!noLinks)
        targets.push_back(m_dir / "link.txt");
    const auto document = Document::open(source);
    for (const fs::path &target : targets) {
        SCOPED_TRACE(target.string());
        try {
            exportText(*document, target);
            // Reached only when exportText returns without throwing. An exception of another type
            // isn't caught here and fails the test as well.
            ADD_FAILURE() << "written";
        } catch (const ExportRefused &refused) {
            // The message names the target as the caller spelled it, not the file it resolves to,
            // so the link appears under its own name.
            EXPECT_EQ(refused.what(), target.string() + " is the file being read.");
        }
        EXPECT_EQ(read(source), text);
    }
    EXPECT_EQ(names().back(), "report.txt");
    // The first two targets are spellings of one file, so the folder holds one entry fewer than
    // there are targets: 1 without the link, 2 with it. One more would be a leftover of the
    // refused export.
    EXPECT_EQ(names().size(), targets.size() - 1);
}

TEST_F(TextExportTest, ACancelOrAFailureLeavesTheOldTargetAsItWas)
{
    // Adds up to 1'688'890 bytes, enough for the export to have written more than a megabyte
    // before the later of the two stops.
    std::string big;
    for (int i = 0; i < 150'000; ++i)
        big += "line " + std::to_string(i) + "\n";
    const auto document = Document::open(write("in.txt", big));
    const fs::path target = write("out.txt", "the old text\n");
    // A type of its own shows that the callback's exception reaches the caller as it was thrown,
    // not turned into a DocumentError.
    struct Stop : std::runtime_error
    {
        Stop()
            : std::runtime_error("stop")
        { }
    };
    // The first report comes before anything is written, the 30th after the first megabyte was.
    for (const int stopAt : { 1, 30 }) {
        int calls = 0;
        // The progress callback returns nothing, so it cancels by throwing. The old target must
        // survive that, and the folder must hold just the two files, with no partial output beside
        // them.
        EXPECT_THROW(exportText(*document, target,
                         [&](std::uint64_t, std::uint64_t) {
                             if (++calls == stopAt)
                                 throw Stop();
                         }),
            Stop);
        EXPECT_EQ(read(target), "the old text\n");
        EXPECT_EQ(names(), (std::vector<std::string> { "in.txt", "out.txt" }));
    }
    // A folder that is not there.
    EXPECT_THROW(exportText(*document, m_dir / "missing" / "out.txt"), DocumentError);

    // Done, it is replaced, and the progress ends at the record count.
    std::uint64_t lastDone = 0;
    std::uint64_t lastCount = 1;
    exportText(*document, target, [&](std::uint64_t done, std::uint64_t count) {
        lastDone = done;
        lastCount = count;
    });
    // The source is plain ASCII with LF line ends, so a complete export equals it byte for byte.
    EXPECT_EQ(read(target), big);
    EXPECT_EQ(lastDone, 150'000u);
    // The LF after the last line doesn't open another record, so the count is 150'000 and not one
    // more.
    EXPECT_EQ(lastCount, 150'000u);
    EXPECT_EQ(names(), (std::vector<std::string> { "in.txt", "out.txt" }));
}

// Keys are read without regard to case and written back in one lower-case form: "FB:1" returns as
// "fb:1". Each reader sets its own half of the choice.
TEST(FormatKeys, ReadAndWriteTheNamesOfAChoice)
{
    struct Case
    {
        const char *encoding;
        const char *records;
        FormatChoice choice;
        const char *written[2]; // as written back
    };
    const Case cases[] = {
        { "auto", "auto", {}, { "auto", "auto" } },
        { "AUTO", "Auto", {}, { "auto", "auto" } },
        { "utf-8", "lines", { Encoding::Utf8, RecordFormat { RecordFormat::Kind::Lines, 0 } },
            { "utf-8", "lines" } },
        { "Windows-1252", "VB",
            { Encoding::Windows1252, RecordFormat { RecordFormat::Kind::Variable, 0 } },
            { "windows-1252", "vb" } },
        { "IBM037", "fb:133", { Encoding::Ibm037, RecordFormat { RecordFormat::Kind::Fixed, 133 } },
            { "ibm037", "fb:133" } },
        { "ibm1148", "FB:1", { Encoding::Ibm1148, RecordFormat { RecordFormat::Kind::Fixed, 1 } },
            { "ibm1148", "fb:1" } },
        { "ibm273", "fb:32760",
            { Encoding::Ibm273, RecordFormat { RecordFormat::Kind::Fixed, 32760 } },
            { "ibm273", "fb:32760" } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.encoding) + " " + c.records);
        // Starts from values that appear in none of the rows, so "auto" passes only if it really
        // clears both halves instead of leaving them alone.
        FormatChoice choice { Encoding::Ibm500, RecordFormat { RecordFormat::Kind::Fixed, 9 } };
        EXPECT_TRUE(readEncodingChoice(c.encoding, choice));
        EXPECT_TRUE(readRecordsChoice(c.records, choice));
        EXPECT_EQ(choice, c.choice);
        EXPECT_EQ(encodingChoiceKey(choice.encoding), c.written[0]);
        EXPECT_EQ(recordsChoiceKey(choice.records), c.written[1]);
    }
    const FormatChoice before { Encoding::Ibm500, {} };
    // Near misses such as a trailing blank or "utf8" without its hyphen are refused, and a refused
    // key leaves the choice as it was.
    for (const char *bad : { "", "ibm", "ibm037 ", "latin1", "utf8", "ebcdic" }) {
        FormatChoice choice = before;
        EXPECT_FALSE(readEncodingChoice(bad, choice)) << bad;
        EXPECT_EQ(choice, before) << bad;
    }
    // Record lengths run from 1 to 32760, so 0 and 32761 are just outside. Signs, blanks and
    // trailing letters are refused, and so is a number too large for 32 bits, which must not wrap
    // round into the range.
    for (const char *bad : { "", "fb", "fb:", "fb:0", "fb:32761", "fb:-1", "fb:+5", "fb:5x",
             "fb: 5", "fixed", "v", "fb:99999999999" }) {
        FormatChoice choice = before;
        EXPECT_FALSE(readRecordsChoice(bad, choice)) << bad;
        EXPECT_EQ(choice, before) << bad;
    }
    // The keys form one string parted by bars, with "auto" first. The comparison fixes their order
    // too, so adding or moving an encoding changes this text.
    EXPECT_EQ(encodingChoiceKeys(),
        "auto|utf-8|windows-1252|ibm037|ibm1047|ibm273|ibm277|ibm278|ibm280|ibm284|ibm285|ibm297|"
        "ibm500|ibm1140|ibm1141|ibm1142|ibm1143|ibm1144|ibm1145|ibm1146|ibm1147|ibm1148");
}

TEST(FormatKeys, WhatACommandLineNamesWinsOverTheRememberedChoice)
{
    const FormatChoice remembered { Encoding::Ibm273,
        RecordFormat { RecordFormat::Kind::Fixed, 80 } };
    // An empty PartialChoice names nothing, so both remembered halves stay.
    EXPECT_EQ(PartialChoice {}.over(remembered), remembered);
    // An empty std::optional<Encoding> counts as named and clears the remembered Ibm273, whereas a
    // bare {} means that nothing was named. The records half is such a bare {} here and keeps its
    // fixed length of 80.
    EXPECT_EQ((PartialChoice { std::optional<Encoding> {}, {} }.over(remembered)),
        (FormatChoice { {}, remembered.records }));
    EXPECT_EQ(
        (PartialChoice { {}, RecordFormat { RecordFormat::Kind::Variable, 0 } }.over(remembered)),
        (FormatChoice { Encoding::Ibm273, RecordFormat { RecordFormat::Kind::Variable, 0 } }));
}

} // namespace
