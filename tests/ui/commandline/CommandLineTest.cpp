/*
 * Tests the command line through tables: a row holds the arguments and either the values expected
 * or the exact error message. Each row passes through args(), which puts the program name in
 * front, and then parseCommandLine(). Accepted rows are checked field by field in the CommandLine
 * returned; refused ones must throw a CommandLineError. Options that were not named stay unset
 * rather than taking a default, so that saved settings can still apply, and several rows exist
 * just to tell "not named" from "named as none or auto".
 */
#include "ui/commandline/CommandLine.h"

#include <QDir>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace tarnelle::ui;

namespace {

using Action = CommandLine::Action;

// The program name comes first, as in the argument list of a real run, so the parser finds the
// first real argument at index 1.
QStringList args(const std::vector<const char *> &list)
{
    QStringList result { QStringLiteral("tarnelle") };
    for (const char *a : list)
        result << QString::fromUtf8(a);
    return result;
}

TEST(CommandLine, ReadsWhatToDo)
{
    // Without the options, copies is 1 and the list of pages is empty.
    struct Case
    {
        std::vector<const char *> arguments;
        Action action;
        const char *file;
        const char *printer;
        int copies;
        const char *pages; // as QPageRanges writes them: sorted and merged
    };
    // The file may stand before or after the options, and a value may follow a blank or an equals
    // sign. An open end is stored as 2147483647, the largest int. In "4-6,2-5,7" the two ranges
    // overlap and become 2-6, and 7 follows directly, so the result is 2-7. In "9-,5-7,1,6,3" the
    // 6 disappears because 5-7 already holds it. The value "-3" is taken as a range although it
    // starts like an option.
    const Case cases[] = {
        { {}, Action::Run, "", "", 1, "" },
        { { "/r/a.txt" }, Action::Run, "/r/a.txt", "", 1, "" },
        { { "--help" }, Action::Help, "", "", 1, "" },
        { { "-h" }, Action::Help, "", "", 1, "" },
        { { "--version" }, Action::Version, "", "", 1, "" },
        { { "--print", "/r/a.txt" }, Action::Print, "/r/a.txt", "", 1, "" },
        { { "--print", "/r/a.txt", "--printer", "lab", "--copies", "3", "--pages", "2-5" },
            Action::Print, "/r/a.txt", "lab", 3, "2-5" },
        { { "/r/a.txt", "--print", "--printer=pdf:/o/x.pdf", "--pages=4" }, Action::Print,
            "/r/a.txt", "pdf:/o/x.pdf", 1, "4" },
        { { "--print", "/r/a.txt", "--pages", "7-7", "--copies", "999" }, Action::Print, "/r/a.txt",
            "", 999, "7" },
        // As lp -P takes them: to the end, from the first, lists in any order, overlapping.
        { { "--print", "/r/a.txt", "--pages", "2-" }, Action::Print, "/r/a.txt", "", 1,
            "2-2147483647" },
        { { "--print", "/r/a.txt", "--pages", "-3" }, Action::Print, "/r/a.txt", "", 1, "1-3" },
        { { "--print", "/r/a.txt", "--pages", "1,3,5-7" }, Action::Print, "/r/a.txt", "", 1,
            "1,3,5-7" },
        { { "--print", "/r/a.txt", "--pages", "9-,5-7,1,6,3" }, Action::Print, "/r/a.txt", "", 1,
            "1,3,5-7,9-2147483647" },
        { { "--print", "/r/a.txt", "--pages", "4-6,2-5,7" }, Action::Print, "/r/a.txt", "", 1,
            "2-7" },
    };
    for (const Case &c : cases) {
        const QStringList arguments = args(c.arguments);
        // Names the row in a failure by its full command line.
        SCOPED_TRACE(arguments.join(' ').toStdString());
        const CommandLine line = parseCommandLine(arguments);
        EXPECT_EQ(line.action, c.action);
        EXPECT_EQ(line.file, QString::fromUtf8(c.file));
        EXPECT_EQ(line.printer, QString::fromUtf8(c.printer));
        EXPECT_EQ(line.copies, c.copies);
        // Compared as text, which shows the order and merging of the ranges at once.
        EXPECT_EQ(line.pages.toString(), QString::fromUtf8(c.pages));
    }
    // A relative name is taken from the current folder.
    EXPECT_EQ(parseCommandLine(args({ "a.txt" })).file, QDir::current().absoluteFilePath("a.txt"));
}

TEST(CommandLine, RefusesWhatItCannotFollow)
{
    struct Case
    {
        std::vector<const char *> arguments;
        std::string message;
    };
    // Copies are tried just outside both ends, 0 and 1000, and as a word. For a range that runs
    // backwards the message quotes the whole value but names the pair at fault: "1,7-3" reports 7
    // and 3.
    std::vector<Case> cases = {
        { { "--print" }, "--print needs the FILE to print." },
        { { "a", "b" }, "Name one file, not 2." },
        { { "a", "--copies", "2" }, "--printer, --copies and --pages go with --print." },
        { { "--print", "a", "--copies", "0" },
            "Invalid number of copies \"0\": use a number from 1 to 999." },
        { { "--print", "a", "--copies", "1000" },
            "Invalid number of copies \"1000\": use a number from 1 to 999." },
        { { "--print", "a", "--copies", "two" },
            "Invalid number of copies \"two\": use a number from 1 to 999." },
        { { "--print", "a", "--pages", "5-2" }, "Invalid page range \"5-2\": 5 comes after 2." },
        { { "--print", "a", "--pages", "1,7-3" },
            "Invalid page range \"1,7-3\": 7 comes after 3." },
        { { "--print", "a", "--printer" }, "Missing value after '--printer'." },
        { { "--frobnicate" }, "Unknown option 'frobnicate'." },
    };
    // Page 0 and whatever is not a list of pages and ranges.
    for (const char *pages : { "0", "0-2", "2,0", "-", "1-2-3", "1,,2", "1,", ",1", "x", "+2", " 2",
             "2-x", "99999999999" }) {
        // These values share one message, with just the quoted value changing. They cover page 0,
        // alone and inside a range or list, a dash without numbers, empty places in a list, a sign
        // or blank before the digits, letters, and a number too large for an int.
        cases.push_back({ { "--print", "a", "--pages", pages },
            "Invalid page range \"" + std::string(pages)
                + "\": use pages counted from 1, as in 3, 2-5, 2- (to the end), -3 (from the "
                  "first) "
                  "or a list such as 1,3,5-7." });
    }
    for (const Case &c : cases) {
        const QStringList arguments = args(c.arguments);
        SCOPED_TRACE(arguments.join(' ').toStdString());
        try {
            parseCommandLine(arguments);
            // Reached when nothing was thrown. It marks the test as failed but lets the remaining
            // rows run.
            ADD_FAILURE() << "accepted";
        } catch (const CommandLineError &error) {
            // The whole text is compared by content, since one side is a std::string, so a change
            // of wording in the parser has to be made here too.
            EXPECT_EQ(error.what(), c.message);
        }
    }
}

TEST(CommandLine, ReadsTheFormatAndTheTextExport)
{
    using tarnelle::document::Encoding;
    using tarnelle::document::RecordFormat;
    using Kind = RecordFormat::Kind;
    struct Case
    {
        std::vector<const char *> arguments;
        Action action;
        // Encoding and records each have three states. Unset means the option was not named; set
        // but empty inside means auto was asked for; otherwise it holds the choice.
        tarnelle::document::PartialChoice format;
        const char *target;
    };
    // Names are read in any letter case, as "AUTO" and "ibm037" show. A fixed format carries its
    // record length, so "fb:133" gives 133, while lines and vb carry 0. The last row takes the
    // largest length allowed, 32760.
    const Case cases[] = {
        { { "a" }, Action::Run, {}, "" },
        { { "a", "--encoding", "IBM1047" }, Action::Run, { Encoding::Ibm1047, {} }, "" },
        // auto is a choice too: it wins over a remembered one.
        { { "a", "--encoding=auto", "--records=AUTO" }, Action::Run,
            { std::optional<Encoding> {}, std::optional<RecordFormat> {} }, "" },
        { { "--print", "a", "--records", "fb:133", "--encoding", "ibm037" }, Action::Print,
            { Encoding::Ibm037, RecordFormat { Kind::Fixed, 133 } }, "" },
        { { "--to-text", "out.txt", "a" }, Action::ToText, {}, "out.txt" },
        { { "--to-text", "../x/out.txt", "--records", "vb", "a" }, Action::ToText,
            { {}, RecordFormat { Kind::Variable, 0 } }, "../x/out.txt" },
        { { "a", "--to-text=o.txt", "--records", "lines", "--encoding", "windows-1252" },
            Action::ToText, { Encoding::Windows1252, RecordFormat { Kind::Lines, 0 } }, "o.txt" },
        { { "a", "--records", "fb:32760" }, Action::Run,
            { {}, RecordFormat { Kind::Fixed, 32760 } }, "" },
    };
    for (const Case &c : cases) {
        const QStringList arguments = args(c.arguments);
        SCOPED_TRACE(arguments.join(' ').toStdString());
        const CommandLine line = parseCommandLine(arguments);
        EXPECT_EQ(line.action, c.action);
        // The first row expects unset values, so a parser that filled in auto by itself would fail
        // it.
        EXPECT_EQ(line.format.encoding, c.format.encoding);
        EXPECT_EQ(line.format.records, c.format.records);
        // The target as named: its message names it so.
        EXPECT_EQ(line.textTarget, QString::fromUtf8(c.target));
        // Each row names the file "a", wherever it stands among the options, so one expectation
        // serves them all. Unlike the target, the file is made absolute.
        EXPECT_EQ(line.file, QDir::current().absoluteFilePath("a"));
    }
}

TEST(CommandLine, RefusesFormatsItDoesNotKnowAndExportsThatPrint)
{
    // Here "pages" are code pages. The message lists them in this order, so a code page added to
    // the parser has to be added to this text as well.
    const std::string pages = "auto|utf-8|windows-1252|ibm037|ibm1047|ibm273|ibm277|ibm278|"
                              "ibm280|ibm284|ibm285|ibm297|ibm500|ibm1140|ibm1141|ibm1142|"
                              "ibm1143|ibm1144|ibm1145|ibm1146|ibm1147|ibm1148";
    const auto badPage = [&pages](const std::string &value) {
        return "Invalid code page \"" + value + "\": use one of " + pages + ".";
    };
    // Records of any unknown form get the same message, including a length outside 1 to 32760.
    const auto badRecords = [](const std::string &value) {
        return "Invalid records \"" + value
            + "\": use one of auto|lines|fb:N|vb, with N from 1 to 32760.";
    };
    // One message covers the four printing options; the table tries --to-text with each of them in
    // turn.
    const std::string notWithPrint
        = "--to-text does not go with --print, --printer, --copies or --pages.";
    struct Case
    {
        std::vector<const char *> arguments;
        std::string message;
    };
    // "fb:0" and "fb:32761" lie one step outside the limits, and "fb" lacks its length. An empty
    // value counts as given and is reported as invalid, whereas an option at the very end with
    // nothing after it is reported as missing its value. An empty target name has a message of its
    // own.
    const Case cases[] = {
        { { "a", "--encoding", "ebcdic" }, badPage("ebcdic") },
        { { "--print", "a", "--encoding", "" }, badPage("") },
        { { "--to-text", "o", "a", "--encoding", "cp037" }, badPage("cp037") },
        { { "a", "--records", "fb:0" }, badRecords("fb:0") },
        { { "a", "--records", "fb:32761" }, badRecords("fb:32761") },
        { { "a", "--records", "fb" }, badRecords("fb") },
        { { "--print", "a", "--records", "fixed" }, badRecords("fixed") },
        { { "--to-text", "o", "a", "--records", "v" }, badRecords("v") },
        { { "--to-text", "o", "--print", "a" }, notWithPrint },
        { { "--to-text", "o", "a", "--printer", "pdf:x.pdf" }, notWithPrint },
        { { "--to-text", "o", "a", "--copies", "2" }, notWithPrint },
        { { "--to-text", "o", "a", "--pages", "1" }, notWithPrint },
        { { "--to-text", "o" }, "--to-text needs the FILE to read." },
        { { "--to-text", "", "a" }, "--to-text needs the name of the text file to write." },
        { { "a", "--encoding" }, "Missing value after '--encoding'." },
    };
    for (const Case &c : cases) {
        const QStringList arguments = args(c.arguments);
        SCOPED_TRACE(arguments.join(' ').toStdString());
        try {
            parseCommandLine(arguments);
            ADD_FAILURE() << "accepted";
        } catch (const CommandLineError &error) {
            EXPECT_EQ(error.what(), c.message);
        }
    }
}

// --control and --form set how column 1 prints and the form's length for the run; without them
// the saved option and setting hold.
TEST(CommandLine, ReadsTheCarriageControlAndTheForm)
{
    using tarnelle::print::ControlChoice;
    // Whether control codes apply is kept apart from their kind, so each has its own optional. A
    // field stays empty unless its option was named.
    struct Case
    {
        std::vector<const char *> arguments;
        Action action;
        std::optional<bool> controlCodes;
        std::optional<ControlChoice> control;
        std::optional<int> formLines;
    };
    // "off" sets the switch to false and leaves the kind unset. Naming a kind also turns the
    // switch on, auto included. The form lengths 10 and 255 are the two ends of the accepted
    // range.
    const Case cases[] = {
        { { "a" }, Action::Run, {}, {}, {} },
        { { "a", "--control", "off" }, Action::Run, false, {}, {} },
        { { "--print", "a", "--control", "basic" }, Action::Print, true, ControlChoice::Basic, {} },
        { { "--print", "a", "--control=asa", "--form", "60" }, Action::Print, true,
            ControlChoice::Asa, 60 },
        { { "a", "--control", "MACHINE" }, Action::Run, true, ControlChoice::Machine, {} },
        { { "--print", "a", "--control", "auto" }, Action::Print, true, ControlChoice::Auto, {} },
        { { "a", "--form=10" }, Action::Run, {}, {}, 10 },
        { { "--print", "a", "--form", "255" }, Action::Print, {}, {}, 255 },
    };
    for (const Case &c : cases) {
        const QStringList arguments = args(c.arguments);
        SCOPED_TRACE(arguments.join(' ').toStdString());
        const CommandLine line = parseCommandLine(arguments);
        EXPECT_EQ(line.action, c.action);
        // An empty optional equals only another empty one, so a default put in by the parser would
        // fail the rows that expect none.
        EXPECT_EQ(line.print.controlCodes, c.controlCodes);
        EXPECT_EQ(line.print.control, c.control);
        EXPECT_EQ(line.print.formLines, c.formLines);
    }
}

// --bands chooses the tint for the run, in any letter case and either spelling of grey; it goes
// with the window's run and with --print, and says nothing of the carriage control.
TEST(CommandLine, ReadsTheBands)
{
    using tarnelle::print::BandTint;
    // "none" gives BandTint::None, a choice for plain paper, while a line without the option gives
    // no value at all. The last row adds --control to show that the two options do not disturb
    // each other.
    const struct
    {
        std::vector<const char *> arguments;
        Action action;
        std::optional<BandTint> bands;
    } cases[] = {
        { { "a" }, Action::Run, std::nullopt },
        { { "a", "--bands", "green" }, Action::Run, BandTint::Green },
        { { "--print", "a", "--bands=Blue" }, Action::Print, BandTint::Blue },
        { { "--print", "a", "--bands", "GREY" }, Action::Print, BandTint::Grey },
        { { "a", "--bands", "gray" }, Action::Run, BandTint::Grey },
        { { "--print", "a", "--bands", "none", "--control", "asa" }, Action::Print,
            BandTint::None },
    };
    for (const auto &c : cases) {
        const QStringList arguments = args(c.arguments);
        SCOPED_TRACE(arguments.join(' ').toStdString());
        const CommandLine line = parseCommandLine(arguments);
        EXPECT_EQ(line.action, c.action);
        EXPECT_EQ(line.print.bands, c.bands);
    }
}

// --fit chooses Fit Width, Fit Page or neither for the run, in any letter case.
TEST(CommandLine, ReadsTheFit)
{
    using tarnelle::ui::FitChoice;
    // As with the bands, FitChoice::None is a value that was asked for and differs from the unset
    // field of the first row.
    const struct
    {
        std::vector<const char *> arguments;
        std::optional<FitChoice> fit;
    } cases[] = {
        { { "a" }, {} },
        { { "a", "--fit", "none" }, FitChoice::None },
        { { "--print", "a", "--fit=Width" }, FitChoice::Width },
        { { "--print", "a", "--control", "basic", "--fit", "PAGE" }, FitChoice::Page },
    };
    for (const auto &c : cases) {
        const QStringList arguments = args(c.arguments);
        SCOPED_TRACE(arguments.join(' ').toStdString());
        EXPECT_EQ(parseCommandLine(arguments).print.fit, c.fit);
    }
}

// A bad value gets a message that quotes it and names what is accepted. The options that shape a
// page are refused beside --to-text, whose output has no pages.
TEST(CommandLine, RefusesACarriageControlFormBandsOrFitItCannotFollow)
{
    const auto badControl = [](const std::string &value) {
        return "Invalid carriage control \"" + value + "\": use off, basic, asa, machine or auto.";
    };
    // The same text serves for numbers out of range, for words and for an empty value.
    const auto badForm = [](const std::string &value) {
        return "Invalid form length \"" + value + "\": use a number of lines from 10 to 255.";
    };
    // 9 and 256 lie one step outside the limits of the form length. "greenbar" begins with a valid
    // name but must match as a whole. The message for --to-text is the same whichever of
    // --control, --form, --bands and --fit was given, and each is tried once. An empty value is
    // invalid, while an option with nothing after it is missing its value.
    const struct
    {
        std::vector<const char *> arguments;
        std::string message;
    } cases[] = {
        { { "a", "--control", "on" }, badControl("on") },
        { { "--print", "a", "--control", "" }, badControl("") },
        { { "--print", "a", "--control", "ansi" }, badControl("ansi") },
        { { "a", "--form", "9" }, badForm("9") },
        { { "a", "--form", "256" }, badForm("256") },
        { { "--print", "a", "--form", "sixty" }, badForm("sixty") },
        { { "--print", "a", "--form", "" }, badForm("") },
        { { "--to-text", "o", "a", "--control", "asa" },
            "--to-text does not go with --control, --form, --bands or --fit: the text has no "
            "pages." },
        { { "--to-text", "o", "a", "--form", "60" },
            "--to-text does not go with --control, --form, --bands or --fit: the text has no "
            "pages." },
        { { "a", "--form" }, "Missing value after '--form'." },
        { { "--print", "a", "--bands", "purple" },
            "Invalid bands \"purple\": use none, green, blue or grey." },
        { { "a", "--bands", "" }, "Invalid bands \"\": use none, green, blue or grey." },
        { { "a", "--bands", "greenbar" },
            "Invalid bands \"greenbar\": use none, green, blue or grey." },
        { { "--to-text", "o", "a", "--bands", "green" },
            "--to-text does not go with --control, --form, --bands or --fit: the text has no "
            "pages." },
        { { "a", "--bands" }, "Missing value after '--bands'." },
        { { "a", "--fit", "height" },
            "Invalid fit \"height\" for --fit: use none, width or page." },
        { { "--print", "a", "--fit", "" }, "Invalid fit \"\" for --fit: use none, width or page." },
        { { "--to-text", "o", "a", "--fit", "page" },
            "--to-text does not go with --control, --form, --bands or --fit: the text has no "
            "pages." },
    };
    for (const auto &c : cases) {
        const QStringList arguments = args(c.arguments);
        SCOPED_TRACE(arguments.join(' ').toStdString());
        try {
            parseCommandLine(arguments);
            // Without this, a row that the parser wrongly accepts would pass unnoticed, as the
            // message is compared only in the catch block.
            ADD_FAILURE() << "accepted";
        } catch (const CommandLineError &error) {
            EXPECT_EQ(error.what(), c.message);
        }
    }
}

} // namespace
