/*
 * Checks parseCommandLine from both sides: argument lists it accepts, with the CommandLine each
 * one yields, and lists it refuses, with the exact text of the CommandLineError. Both tests walk a
 * table of cases, build the argument list with args() and put it in a SCOPED_TRACE, so a failure
 * shows which command line caused it.
 */
#include "ui/CommandLine.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace tarnelle::ui;

namespace {

using Action = CommandLine::Action;
// The last page expected when no --pages is given: an open end is the largest std::size_t, not 0.
constexpr std::size_t kAll = std::numeric_limits<std::size_t>::max();

// Puts the program name first, as a real argument list has it, so an empty case still passes one
// argument.
QStringList args(std::initializer_list<const char *> list)
{
    QStringList result { QStringLiteral("tarnelle") };
    for (const char *a : list)
        result << QString::fromUtf8(a);
    return result;
}

TEST(CommandLine, ReadsWhatToDo)
{
    struct Case
    {
        // An initializer_list only refers to its strings. The array behind it lives as long as the
        // cases table, so a Case must not be copied to anything that outlives the table.
        std::initializer_list<const char *> arguments;
        Action action;
        const char *file;
        const char *printer;
        int copies;
        std::size_t first;
        std::size_t last;
    };
    // The rows cover options before and after the file, and values given both as "--pages 2-5" and
    // "--pages=4". A range includes both ends and counts from 1: "2-5" gives 2 and 5, and the
    // single page "4" gives 4 and 4. The row with 999 copies sits on the upper limit.
    const Case cases[] = {
        { {}, Action::Run, "", "", 1, 1, kAll },
        { { "/r/a.txt" }, Action::Run, "/r/a.txt", "", 1, 1, kAll },
        { { "--help" }, Action::Help, "", "", 1, 1, kAll },
        { { "-h" }, Action::Help, "", "", 1, 1, kAll },
        { { "--version" }, Action::Version, "", "", 1, 1, kAll },
        { { "--print", "/r/a.txt" }, Action::Print, "/r/a.txt", "", 1, 1, kAll },
        { { "--print", "/r/a.txt", "--printer", "lab", "--copies", "3", "--pages", "2-5" },
            Action::Print, "/r/a.txt", "lab", 3, 2, 5 },
        { { "/r/a.txt", "--print", "--printer=pdf:/o/x.pdf", "--pages=4" }, Action::Print,
            "/r/a.txt", "pdf:/o/x.pdf", 1, 4, 4 },
        { { "--print", "/r/a.txt", "--pages", "7-7", "--copies", "999" }, Action::Print, "/r/a.txt",
            "", 999, 7, 7 },
    };
    for (const Case &c : cases) {
        const QStringList arguments = args(c.arguments);
        SCOPED_TRACE(arguments.join(' ').toStdString());
        // A CommandLineError is not caught here: it fails the test and the remaining rows do not
        // run.
        const CommandLine line = parseCommandLine(arguments);
        EXPECT_EQ(line.action, c.action);
        EXPECT_EQ(line.file, QString::fromUtf8(c.file));
        EXPECT_EQ(line.printer, QString::fromUtf8(c.printer));
        EXPECT_EQ(line.copies, c.copies);
        EXPECT_EQ(line.firstPage, c.first);
        EXPECT_EQ(line.lastPage, c.last);
    }
    // A relative name is taken from the current folder.
    EXPECT_EQ(parseCommandLine(args({ "a.txt" })).file, QDir::current().absoluteFilePath("a.txt"));
}

TEST(CommandLine, RefusesWhatItCannotFollow)
{
    struct Case
    {
        std::initializer_list<const char *> arguments;
        const char *message;
    };
    // Copies of 0 and 1000 lie just outside the limits of 1 and 999. "5-2" is well formed but
    // reversed and has its own message, while "0-2", "2-" and "1-2-3" share the one that explains
    // the form.
    const Case cases[] = {
        { { "--print" }, "--print needs the FILE to print." },
        { { "a", "b" }, "Name one file, not 2." },
        { { "a", "--copies", "2" }, "--printer, --copies and --pages go with --print." },
        { { "--print", "a", "--copies", "0" },
            "Invalid number of copies \"0\": use a number from 1 to 999." },
        { { "--print", "a", "--copies", "1000" },
            "Invalid number of copies \"1000\": use a number from 1 to 999." },
        { { "--print", "a", "--copies", "two" },
            "Invalid number of copies \"two\": use a number from 1 to 999." },
        { { "--print", "a", "--pages", "5-2" },
            "Invalid page range \"5-2\": the first page comes after the last." },
        { { "--print", "a", "--pages", "0-2" },
            "Invalid page range \"0-2\": use FROM-TO with pages counted from 1, for example 2-5, "
            "or one page number." },
        { { "--print", "a", "--pages", "2-" },
            "Invalid page range \"2-\": use FROM-TO with pages counted from 1, for example 2-5, "
            "or one page number." },
        { { "--print", "a", "--pages", "1-2-3" },
            "Invalid page range \"1-2-3\": use FROM-TO with pages counted from 1, for example "
            "2-5, or one page number." },
        { { "--print", "a", "--printer" }, "Missing value after '--printer'." },
        { { "--frobnicate" }, "Unknown option 'frobnicate'." },
    };
    for (const Case &c : cases) {
        const QStringList arguments = args(c.arguments);
        SCOPED_TRACE(arguments.join(' ').toStdString());
        try {
            parseCommandLine(arguments);
            // ADD_FAILURE neither returns nor throws, so the loop goes on to the next row after an
            // accepted command line.
            ADD_FAILURE() << "accepted";
        } catch (const CommandLineError &error) {
            // The whole message is compared, so any change to its wording or quotes has to be made
            // here too.
            EXPECT_STREQ(error.what(), c.message);
        }
    }
}

} // namespace
