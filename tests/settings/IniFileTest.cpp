/*
 * Pins down how IniFile reads and edits a settings file, mostly through tables of rows. Each test
 * makes a TempDir, puts the starting text, if there is any, into quendle.ini, calls an IniFile on
 * that path and checks the result or the bytes left on disk. The integer and flag tests rest on
 * the string rules for finding and trimming an entry. Writes must keep what they don't concern, do
 * nothing when the value already stands, and refuse what could not be read back.
 */
#include "settings/IniFile.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <optional>
#include <string>

namespace tarnelle::settings {
namespace {

using testing_support::fileText;
using testing_support::putFile;
using testing_support::TempDir;
using testing_support::withNativeLineEnds;

// Longer than the 1023 characters that readString returns at most, so the cut can be tested on it.
const std::string longValue(1500, 'v');

// ---- reading ---------------------------------------------------------------------------------

struct ReadCase
{
    const char *name;
    std::optional<std::string> file; // nullopt: there is no file
    std::string section;
    std::string key;
    std::string expected; // the default is always "default"
};

// googletest finds this through argument-dependent lookup and shows the row's name in a failure,
// where it would otherwise dump the struct's bytes.
void PrintTo(const ReadCase &c, std::ostream *os)
{
    *os << c.name;
}

class IniReadTest : public testing::TestWithParam<ReadCase>
{
};

// An entry that is there but empty or blank gives ""; the default is for a file, section or key
// that isn't found.
TEST_P(IniReadTest, readsTheFirstMatchingEntryOrTheDefault)
{
    const ReadCase &c = GetParam();
    TempDir dir;
    const std::string path = dir.file("quendle.ini");
    if (c.file)
        putFile(path, *c.file);
    const IniFile ini(path);
    EXPECT_EQ(ini.readString(c.section, c.key, "default"), c.expected);
}

// The first section of the name decides: a key found only in a second [A] counts as missing. Only
// ASCII letters are folded, so "\xC9" and "\xE9", one letter in two cases in Latin-1, don't match.
// The value begins after the first '=', so "k=a=b" gives "a=b". "[B" without its closing bracket
// is skipped, and the keys below it stay in [A]. The NUL row gives its length, 10, because a plain
// literal would end at the NUL.
INSTANTIATE_TEST_SUITE_P(Table, IniReadTest,
    testing::Values(ReadCase { "noFile", std::nullopt, "A", "k", "default" },
        ReadCase { "emptyFile", "", "A", "k", "default" },
        ReadCase { "plain", "[A]\nk=v\n", "A", "k", "v" },
        ReadCase { "missingSection", "[B]\nk=v\n", "A", "k", "default" },
        ReadCase { "missingKey", "[A]\nj=v\n", "A", "k", "default" },
        ReadCase { "presentButEmpty", "[A]\nk=\n", "A", "k", "" },
        ReadCase { "presentButBlank", "[A]\nk=  \t \n", "A", "k", "" },
        ReadCase { "sectionCase", "[oPTIONS]\nk=v\n", "Options", "k", "v" },
        ReadCase { "keyCase", "[A]\nFONT NAME=v\n", "A", "font name", "v" },
        ReadCase { "nonAsciiIsNotFolded", "[A]\n\xC9=v\n", "A", "\xE9", "default" },
        ReadCase { "blanksAroundKeyAndValue", "[A]\n \t k \t=\t v w \t\n", "A", "k", "v w" },
        ReadCase { "blanksAroundSectionName", "  [ A ]  \nk=v\n", "A", "k", "v" },
        ReadCase { "blanksInTheNamesAskedFor", "[A]\nk=v\n", " A ", " k ", "v" },
        ReadCase { "innerBlanksMatter", "[A]\nFont  Name=v\n", "A", "Font Name", "default" },
        ReadCase { "quotesKept", "[A]\nk=\"Courier New\"\n", "A", "k", "\"Courier New\"" },
        ReadCase { "singleQuotesKept", "[A]\nk='x'\n", "A", "k", "'x'" },
        ReadCase { "equalsInValue", "[A]\nk=a=b\n", "A", "k", "a=b" },
        ReadCase {
            "valueCutTo1023", "[A]\nk=" + longValue + "\n", "A", "k", longValue.substr(0, 1023) },
        ReadCase { "valueOf1023Whole", "[A]\nk=" + longValue.substr(0, 1023) + "\n", "A", "k",
            longValue.substr(0, 1023) },
        ReadCase { "duplicateKeyFirstWins", "[A]\nk=1\nk=2\n", "A", "k", "1" },
        ReadCase { "duplicateSectionFirstWins", "[A]\nk=1\n[A]\nk=2\n", "A", "k", "1" },
        ReadCase { "keyOnlyInLaterCopyOfSection", "[A]\nj=1\n[A]\nk=2\n", "A", "k", "default" },
        ReadCase { "keyBeforeAnySection", "k=v\n[A]\n", "A", "k", "default" },
        ReadCase { "keyOfNextSection", "[A]\n[B]\nk=v\n", "A", "k", "default" },
        ReadCase { "semicolonComment", "[A]\n;k=v\n", "A", "k", "default" },
        ReadCase { "hashComment", "[A]\n  # k=v\n", "A", "k", "default" },
        ReadCase { "lineWithoutEquals", "[A]\njust words\nk=v\n", "A", "k", "v" },
        ReadCase { "emptyKeyIsNoEntry", "[A]\n=v\nk=w\n", "A", "k", "w" },
        ReadCase { "unclosedBracketIsNoSection", "[A]\n[B\nk=v\n", "A", "k", "v" },
        ReadCase { "textAfterSectionName", "[A] ; note\nk=v\n", "A", "k", "v" },
        ReadCase { "crlf", "[A]\r\nk=v\r\nj=w\r\n", "A", "k", "v" },
        ReadCase { "crOnly", "[A]\rk=v\rj=w\r", "A", "j", "w" },
        ReadCase { "noFinalLineEnd", "[A]\nk=v", "A", "k", "v" },
        ReadCase {
            "nulBytesKept", std::string("[A]\nk=a\0b\n", 10), "A", "k", std::string("a\0b", 3) },
        ReadCase { "eightBitKept", "[A]\nk=\xE9t\xE9\n", "A", "k", "\xE9t\xE9" }));

// ---- writing ---------------------------------------------------------------------------------

struct WriteCase
{
    const char *name;
    std::optional<std::string> before; // nullopt: there is no file
    std::string section;
    std::string key;
    std::string value;
    // Spelled with "\n" even in rows that expect the platform's line end; the test converts those.
    std::string after;
};

void PrintTo(const WriteCase &c, std::ostream *os)
{
    *os << c.name;
}

class IniWriteTest : public testing::TestWithParam<WriteCase>
{
};

TEST_P(IniWriteTest, changesOnlyWhatIsWritten)
{
    const WriteCase &c = GetParam();
    TempDir dir;
    const std::string path = dir.file("quendle.ini");
    if (c.before)
        putFile(path, *c.before);
    IniFile ini(path);
    ini.writeString(c.section, c.key, c.value);
    // Text with a line end of its own sets the style for added lines, so after is compared as it
    // stands. With no file, or no line end in it, the platform's line ends are expected, which
    // withNativeLineEnds supplies.
    const bool ownLineEnds = c.before && c.before->find_first_of("\r\n") != std::string::npos;
    EXPECT_EQ(fileText(path), ownLineEnds ? c.after : withNativeLineEnds(c.after));
    // The same object reads the value back, so a row's value must not carry outer blanks or pass
    // 1023 characters, as reading would trim or cut it.
    EXPECT_EQ(ini.readString(c.section, c.key, "default"), c.value);
}

// Unrelated entries, stray text and odd blanks that have to survive a write byte for byte. The
// text closes with a line end and [Position] is its last section, so the rows that add to it can
// expect this text plus the new lines.
const std::string unknownEverywhere = "; written by hand\n"
                                      "stray line before sections\n"
                                      "\n"
                                      "[Options]\n"
                                      "Show Fixed Pitch Only=1\n"
                                      "  Extra Option =  \"quoted\"  \n"
                                      "no equals here\n"
                                      "; comment inside\n"
                                      "Print Line Numbers=0\n"
                                      "\n"
                                      "\n"
                                      "[Unknown]\n"
                                      "Colour=Blue\n"
                                      "\t[Position]\t\n"
                                      "Left=7\n";

// A new key goes straight after the section's last entry, or after the header if there is none, so
// blank lines and comments stay below it. Replacing keeps the key's spelling and the blanks before
// the value but drops those after it: "  KEY \t=  old  " becomes "  KEY \t=  new". Added lines use
// the file's first line end. In "\r[A]\n\n" that is "\r", but "k=v\r" before the last "\n" would
// read as one CRLF and swallow the blank line, so "k=v\r\n" is written there.
INSTANTIATE_TEST_SUITE_P(Table, IniWriteTest,
    testing::Values(WriteCase { "createsTheFile", std::nullopt, "S", "k", "v", "[S]\nk=v\n" },
        WriteCase { "fillsAnEmptyFile", "", "S", "k", "v", "[S]\nk=v\n" },
        WriteCase { "replacesInPlace", "[S]\na=1\nk=old\nb=2\n", "S", "k", "new",
            "[S]\na=1\nk=new\nb=2\n" },
        WriteCase { "replacesWithLongerAndShorter", "[S]\nk=x\nb=2\n", "S", "k", "a longer value",
            "[S]\nk=a longer value\nb=2\n" },
        WriteCase { "keepsSpellingAndBlanksBeforeValue", "[oPtIoNs]\n  KEY \t=  old  \nb=2\n",
            "Options", "key", "new", "[oPtIoNs]\n  KEY \t=  new\nb=2\n" },
        WriteCase { "writesAnEmptyValue", "[S]\nk=old\n", "S", "k", "", "[S]\nk=\n" },
        WriteCase { "writesQuotesAsGiven", "[S]\nk=old\n", "S", "k", "\"a\"", "[S]\nk=\"a\"\n" },
        WriteCase { "addsKeyAfterLastEntry", "[A]\nx=1\n\n\n[B]\ny=2\n", "A", "k", "v",
            "[A]\nx=1\nk=v\n\n\n[B]\ny=2\n" },
        WriteCase { "addsKeyBeforeCommentOfNextSection", "[A]\nx=1\n; about B\n[B]\n", "A", "k",
            "v", "[A]\nx=1\nk=v\n; about B\n[B]\n" },
        WriteCase {
            "addsKeyToSectionWithoutEntries", "[A]\n\n[B]\n", "A", "k", "v", "[A]\nk=v\n\n[B]\n" },
        WriteCase {
            "addsKeyToLastSection", "[A]\n[B]\ny=2\n", "B", "k", "v", "[A]\n[B]\ny=2\nk=v\n" },
        WriteCase { "addsSectionAtEnd", "[A]\nx=1\n\n", "S", "k", "v", "[A]\nx=1\n\n[S]\nk=v\n" },
        WriteCase {
            "endsAnUnfinishedLastLineForAKey", "[A]\nx=1", "A", "k", "v", "[A]\nx=1\nk=v\n" },
        WriteCase { "endsAnUnfinishedLastLineForASection", "[A]\nx=1", "S", "k", "v",
            "[A]\nx=1\n[S]\nk=v\n" },
        WriteCase { "replacesOnUnfinishedLastLine", "[A]\nk=1", "A", "k", "2", "[A]\nk=2" },
        WriteCase {
            "keepsCrlfOnReplace", "[A]\r\nk=1\r\nj=2\r\n", "A", "k", "3", "[A]\r\nk=3\r\nj=2\r\n" },
        WriteCase { "keepsCrlfOnAddedKey", "[A]\r\nx=1\r\n\r\n[B]\r\n", "A", "k", "v",
            "[A]\r\nx=1\r\nk=v\r\n\r\n[B]\r\n" },
        WriteCase { "keepsCrlfOnAddedSection", "[A]\r\nx=1", "S", "k", "v",
            "[A]\r\nx=1\r\n[S]\r\nk=v\r\n" },
        WriteCase { "keepsCrOnly", "[A]\rx=1\r", "S", "k", "v", "[A]\rx=1\r[S]\rk=v\r" },
        WriteCase { "crOnlyNeverMergesWithAFollowingLineFeed", "\r[A]\n\n", "A", "k", "v",
            "\r[A]\nk=v\r\n\n" },
        WriteCase { "firstLineEndDecides", "[A]\r\nx=1\n", "A", "k", "v", "[A]\r\nx=1\nk=v\r\n" },
        WriteCase {
            "duplicateKeyFirstIsWritten", "[A]\nk=1\nk=2\n", "A", "k", "v", "[A]\nk=v\nk=2\n" },
        WriteCase { "duplicateSectionFirstIsWritten", "[A]\nx=1\n[A]\nk=old\n", "A", "k", "v",
            "[A]\nx=1\nk=v\n[A]\nk=old\n" },
        WriteCase { "commentedKeyIsNotReplaced", "[A]\n;k=1\n", "A", "k", "v", "[A]\nk=v\n;k=1\n" },
        WriteCase { "trimsTheNamesGiven", "[A]\nk=1\n", " A ", " k ", "2", "[A]\nk=2\n" },
        WriteCase { "namesTheNewSectionAsGiven", "", "Font", "Font Name", "Courier New",
            "[Font]\nFont Name=Courier New\n" },
        WriteCase { "keepsUnknownEntriesCommentsAndBlankLines", unknownEverywhere, "options",
            "print line numbers", "1",
            "; written by hand\n"
            "stray line before sections\n"
            "\n"
            "[Options]\n"
            "Show Fixed Pitch Only=1\n"
            "  Extra Option =  \"quoted\"  \n"
            "no equals here\n"
            "; comment inside\n"
            "Print Line Numbers=1\n"
            "\n"
            "\n"
            "[Unknown]\n"
            "Colour=Blue\n"
            "\t[Position]\t\n"
            "Left=7\n" },
        WriteCase { "keepsUnknownsWhenAddingAKey", unknownEverywhere, "Position", "Top", "9",
            unknownEverywhere + "Top=9\n" },
        WriteCase { "keepsUnknownsWhenAddingASection", unknownEverywhere, "Path", "Path Name",
            "/r/", unknownEverywhere + "[Path]\nPath Name=/r/\n" }));

TEST(IniUnchangedWriteTest, leavesTheFileAlone)
{
    TempDir dir;
    const std::string path = dir.file("quendle.ini");
    putFile(path, "[A]\nk=1\n");
    const auto before = std::filesystem::last_write_time(path);
    // Set an hour back, so that a write would change the time even on a file system with coarse
    // time stamps.
    std::filesystem::last_write_time(path, before - std::chrono::hours(1));
    // Read back because the file system may round what was set.
    const auto aged = std::filesystem::last_write_time(path);
    IniFile ini(path);
    // Names match without regard to case, so this finds k=1 with the value already in place and
    // has nothing to write.
    ini.writeString("a", "K", "1");
    EXPECT_EQ(std::filesystem::last_write_time(path), aged);
    // The counter-check: a real change does move the time, so the equality above means something.
    ini.writeString("A", "k", "2");
    EXPECT_NE(std::filesystem::last_write_time(path), aged);
}

// ---- names and values the layout can't hold ----------------------------------------------------

struct UnwritableCase
{
    const char *name;
    std::string section;
    std::string key;
    std::string value;
};

void PrintTo(const UnwritableCase &c, std::ostream *os)
{
    *os << c.name;
}

class IniUnwritableTest : public testing::TestWithParam<UnwritableCase>
{
};

TEST_P(IniUnwritableTest, throwsAndLeavesTheFileAlone)
{
    const UnwritableCase &c = GetParam();
    TempDir dir;
    const std::string path = dir.file("quendle.ini");
    const std::string before = "[A]\nk=1\n";
    putFile(path, before);
    IniFile ini(path);
    try {
        ini.writeString(c.section, c.key, c.value);
        FAIL() << "no WriteError";
    } catch (const WriteError &error) {
        // Text that can't be stored gives the same message as a file that can't be written.
        EXPECT_EQ(std::string(error.what()), "Unable to write to " + path);
    }
    EXPECT_EQ(fileText(path), before);
}

// Once written, these would read back as something else or not at all. "a\nb" puts "b" on a line
// of its own; key "k=j" splits at the first '=' into k and "j=v"; "[k]=v" looks like a section
// header, since text after the bracket is allowed; ";k=v" is a comment. " \t" trims to nothing,
// and a line without a key is no entry.
INSTANTIATE_TEST_SUITE_P(Table, IniUnwritableTest,
    testing::Values(UnwritableCase { "lineFeedInValue", "A", "k", "a\nb" },
        UnwritableCase { "carriageReturnInValue", "A", "k", "a\rb" },
        UnwritableCase { "lineBreakInKey", "A", "k\nj", "v" },
        UnwritableCase { "lineBreakInSection", "A\r\nB", "k", "v" },
        UnwritableCase { "bracketInSection", "A]B", "k", "v" },
        UnwritableCase { "equalsInKey", "A", "k=j", "v" },
        UnwritableCase { "emptyKey", "A", "", "v" }, UnwritableCase { "blankKey", "A", " \t", "v" },
        UnwritableCase { "keyLikeASection", "A", "[k]", "v" },
        UnwritableCase { "keyLikeAComment", "A", ";k", "v" },
        UnwritableCase { "keyLikeAHashComment", "A", "#k", "v" }));

// ---- integers and flags ----------------------------------------------------------------------

struct TypedReadCase
{
    const char *name;
    std::optional<std::string> value; // nullopt: no such key
    // The flag test takes this and the next field as on for any non-zero value.
    int defaultValue;
    int expectedInteger;
};

void PrintTo(const TypedReadCase &c, std::ostream *os)
{
    *os << c.name;
}

class IniIntegerReadTest : public testing::TestWithParam<TypedReadCase>
{
};

TEST_P(IniIntegerReadTest, readsWithTheIntegerRules)
{
    const TypedReadCase &c = GetParam();
    TempDir dir;
    const std::string path = dir.file("quendle.ini");
    // A row without a value still writes the section, so that the key is what is missing, not the
    // section or the file.
    putFile(path, "[Font]\n" + (c.value ? "Font Size=" + *c.value + "\n" : std::string()));
    EXPECT_EQ(IniFile(path).readInteger("Font", "Font Size", c.defaultValue), c.expectedInteger);
}

// The whole value has to be a number, so "12pt" gives the default, not 12. "$" and "0x" both mark
// hex, but a sign before it isn't accepted: "-$C" gives 8, not -12. All 32 bits may be used, and
// 0xFFFFFFFF comes out as -1.
INSTANTIATE_TEST_SUITE_P(Table, IniIntegerReadTest,
    testing::Values(TypedReadCase { "absent", std::nullopt, 8, 8 },
        TypedReadCase { "empty", "", 8, 8 }, TypedReadCase { "decimal", "12", 8, 12 },
        TypedReadCase { "negative", "-40", 8, -40 }, TypedReadCase { "letters", "abc", 8, 8 },
        TypedReadCase { "dollarHex", "$C", 8, 12 }, TypedReadCase { "zeroXHex", "0xC", 8, 12 },
        TypedReadCase { "signedHex", "-$C", 8, 8 }, TypedReadCase { "unit", "12pt", 8, 8 },
        TypedReadCase { "allOnes", "0xFFFFFFFF", 8, -1 },
        // The file trims blanks, tabs included, before the integer rules see the value.
        TypedReadCase { "blanksTrimmedByTheFile", " \t12 \t", 8, 12 }));

class IniFlagReadTest : public testing::TestWithParam<TypedReadCase>
{
};

TEST_P(IniFlagReadTest, readsAnyNonZeroIntegerAsOn)
{
    const TypedReadCase &c = GetParam();
    TempDir dir;
    const std::string path = dir.file("quendle.ini");
    putFile(path,
        "[Options]\n"
            + (c.value ? "Use Mainframe Control Codes=" + *c.value + "\n" : std::string()));
    EXPECT_EQ(IniFile(path).readBool("Options", "Use Mainframe Control Codes", c.defaultValue != 0),
        c.expectedInteger != 0);
}

// Flags follow the integer rules: "0x10" is 16 and so on, "$0" is zero and so off. "yes" and an
// empty value are no integers and give the default; they run with both defaults, so a fixed answer
// can't pass.
INSTANTIATE_TEST_SUITE_P(Table, IniFlagReadTest,
    testing::Values(TypedReadCase { "absentOn", std::nullopt, 1, 1 },
        TypedReadCase { "absentOff", std::nullopt, 0, 0 }, TypedReadCase { "zero", "0", 1, 0 },
        TypedReadCase { "one", "1", 0, 1 }, TypedReadCase { "two", "2", 0, 1 },
        TypedReadCase { "hexSixteen", "0x10", 0, 1 }, TypedReadCase { "minusOne", "-1", 0, 1 },
        TypedReadCase { "hexZero", "$0", 1, 0 }, TypedReadCase { "yesGivesDefaultOn", "yes", 1, 1 },
        TypedReadCase { "yesGivesDefaultOff", "yes", 0, 0 },
        TypedReadCase { "emptyGivesDefaultOn", "", 1, 1 },
        TypedReadCase { "emptyGivesDefaultOff", "", 0, 0 }));

struct TypedWriteCase
{
    const char *name;
    // A plain function pointer, which a lambda converts to only without captures, so each row
    // spells out its own call and arguments.
    void (*write)(IniFile &);
    std::string written;
};

void PrintTo(const TypedWriteCase &c, std::ostream *os)
{
    *os << c.name;
}

class IniTypedWriteTest : public testing::TestWithParam<TypedWriteCase>
{
};

TEST_P(IniTypedWriteTest, writesTheEncoding)
{
    TempDir dir;
    const std::string path = dir.file("quendle.ini");
    IniFile ini(path);
    GetParam().write(ini);
    // No file exists before the write, so it creates the section and uses the platform's line
    // ends.
    EXPECT_EQ(fileText(path), withNativeLineEnds("[S]\nk=" + GetParam().written + "\n"));
}

// The minimum has no positive counterpart in int, so code that negates before writing the digits
// would fail on that row. Flags are stored as 1 and 0, which readBool takes back through the
// integer rules.
INSTANTIATE_TEST_SUITE_P(Table, IniTypedWriteTest,
    testing::Values(
        TypedWriteCase { "zero", [](IniFile &ini) { ini.writeInteger("S", "k", 0); }, "0" },
        TypedWriteCase { "positive", [](IniFile &ini) { ini.writeInteger("S", "k", 500); }, "500" },
        TypedWriteCase { "negative", [](IniFile &ini) { ini.writeInteger("S", "k", -32); }, "-32" },
        TypedWriteCase { "minimum",
            [](IniFile &ini) { ini.writeInteger("S", "k", std::numeric_limits<int>::min()); },
            "-2147483648" },
        TypedWriteCase { "maximum",
            [](IniFile &ini) { ini.writeInteger("S", "k", std::numeric_limits<int>::max()); },
            "2147483647" },
        TypedWriteCase { "on", [](IniFile &ini) { ini.writeBool("S", "k", true); }, "1" },
        TypedWriteCase { "off", [](IniFile &ini) { ini.writeBool("S", "k", false); }, "0" }));

} // namespace
} // namespace tarnelle::settings
