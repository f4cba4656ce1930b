/*
 * Turns the arguments into a checked CommandLine value and, for a print run, carries it out with
 * the main window's own code while the window stays hidden. parseCommandLine and commandLineHelp
 * build their parser from the same Options through setUp, so the options accepted and the options
 * described cannot drift apart. Bad arguments leave parseCommandLine as an exception before a file
 * or printer is touched. Errors of the print run itself are thrown inside Application::runHandler,
 * and printFromCommandLine learns of them through FailureRecorder and turns them into its exit
 * status.
 */
#include "ui/CommandLine.h"

#include "ui/Application.h"
#include "ui/Dialogs.h"
#include "ui/Main.h"
#include "ui/PrintToPrinter.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPrinter>
#include <QPrinterInfo>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <limits>

namespace tarnelle::ui {

namespace {

// The help text, the check and the error message all take the limit from here, so they change
// together.
constexpr int kMostCopies = 999;

struct Options
{
    QCommandLineOption print { QStringLiteral("print"),
        QCoreApplication::translate("CommandLine",
            "Print FILE without showing the window, with the options, font and orientation "
            "saved by the last run, and exit: 0 when the job went to the printer, 1 with the "
            "reason on the standard error stream when it did not.") };
    QCommandLineOption printer { QStringLiteral("printer"),
        QCoreApplication::translate("CommandLine",
            "With --print: the printer (queue name) to print on, instead of the default one; "
            "pdf:FILE.pdf writes a PDF file instead."),
        QStringLiteral("NAME") };
    // The default of "1" lets parseCommandLine convert the value the same way whether or not the
    // option was given.
    QCommandLineOption copies { QStringLiteral("copies"),
        QCoreApplication::translate("CommandLine", "With --print: the number of copies (1 to %1).")
            .arg(kMostCopies),
        QStringLiteral("N"), QStringLiteral("1") };
    QCommandLineOption pages { QStringLiteral("pages"),
        QCoreApplication::translate(
            "CommandLine", "With --print: print only pages FROM to TO (or page N) of each copy."),
        QStringLiteral("FROM-TO") };
};

void setUp(QCommandLineParser &parser, const Options &options)
{
    parser.setApplicationDescription(QCoreApplication::translate("CommandLine",
        "Tarnelle prints plain-text files, above all mainframe reports.\n"
        "Without options it opens FILE, if given, in its window."));
    // Reads -print as --print; the parser's default mode would take it as the separate short
    // options p, r, i, n and t.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addOptions({ options.print, options.printer, options.copies, options.pages });
    parser.addHelpOption();
    parser.addVersionOption();
    // This only describes FILE in the help. The parser accepts more than one positional argument,
    // so parseCommandLine counts them itself.
    parser.addPositionalArgument(QStringLiteral("FILE"),
        QCoreApplication::translate("CommandLine", "The text file to open or print."),
        QStringLiteral("[FILE]"));
}

[[noreturn]] void refuse(const QString &message)
{
    throw CommandLineError(message.toStdString());
}

// Converts one end of a range, while the whole range goes into the message. An empty end fails the
// conversion, so "2-" and "-5" are refused, as are "0" and "2-3-4", whose second part is "3-4".
std::size_t pageNumber(const QString &text, const QString &range)
{
    bool ok = false;
    const qulonglong page = text.toULongLong(&ok);
    if (!ok || page < 1)
        refuse(QCoreApplication::translate("CommandLine",
            "Invalid page range \"%1\": use FROM-TO with pages counted from 1, "
            "for example 2-5, or one page number.")
                   .arg(range));
    return static_cast<std::size_t>(page);
}

// An error display for a run without a window: the message is on the standard error stream
// already (the application writes every error there); this one only remembers the failure.
class FailureRecorder : public ErrorDisplay
{
public:
    // The application holds a plain pointer to this object, so the destructor must take it back.
    // It sets null, not an earlier display, so recorders must not be nested.
    FailureRecorder() { Application::setErrorDisplay(this); }
    ~FailureRecorder() override { Application::setErrorDisplay(nullptr); }
    // A copy's destructor would unregister the original while that is still in use.
    FailureRecorder(const FailureRecorder &) = delete;
    FailureRecorder &operator=(const FailureRecorder &) = delete;
    void showError(const QString &) override { failed = true; }
    bool failed = false;
};

[[noreturn]] void failPrint(const QString &message)
{
    throw std::runtime_error(message.toStdString());
}

// An empty name means the default printer, a name with the PDF prefix means a file, and anything
// else must be a queue that exists. Each case is checked here so that the user gets a precise
// reason before the job starts.
void choosePrinter(QPrinter &printer, const QString &name)
{
    const QString pdfPrefix = QString::fromLatin1(kPdfPrinterPrefix);
    if (name.startsWith(pdfPrefix)) {
        const QString file = name.mid(pdfPrefix.size());
        if (file.isEmpty())
            failPrint(QCoreApplication::translate(
                "CommandLine", "No PDF file named: use --printer pdf:FILE.pdf."));
        const QFileInfo info(file);
        if (!info.absoluteDir().exists())
            failPrint(QCoreApplication::translate(
                "CommandLine", "Cannot write \"%1\": its folder does not exist.")
                          .arg(info.absoluteFilePath()));
        // Set explicitly because QPrinter picks PDF by itself only for names ending in .pdf; a
        // name such as "report.out" gets PDF this way too.
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(info.absoluteFilePath());
        return;
    }
    if (name.isEmpty()) {
        if (QPrinterInfo::defaultPrinter().isNull())
            failPrint(QCoreApplication::translate(
                "CommandLine", "No default printer is set up: name one with --printer."));
        return; // a new QPrinter is on the default printer
    }
    // The two-argument arg() below fills both places in one pass, so a printer name that contains
    // "%2" is not expanded by mistake.
    if (QPrinterInfo::printerInfo(name).isNull())
        failPrint(QCoreApplication::translate(
            "CommandLine", "There is no printer \"%1\". The printers set up are: %2.")
                      .arg(name, QPrinterInfo::availablePrinterNames().join(QStringLiteral(", "))));
    printer.setPrinterName(name);
}

} // namespace

CommandLine parseCommandLine(const QStringList &arguments)
{
    QCommandLineParser parser;
    const Options options;
    setUp(parser, options);
    // Unlike process(), parse() neither prints nor exits; it reports failure, and help and version
    // are left to the caller.
    if (!parser.parse(arguments))
        refuse(parser.errorText());

    CommandLine result;
    // Comes before the checks on files and print options, so "--help a b" still gives help. With
    // both options set, help wins.
    if (parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("version"))) {
        result.action = parser.isSet(QStringLiteral("help")) ? CommandLine::Action::Help
                                                             : CommandLine::Action::Version;
        return result;
    }

    const QStringList files = parser.positionalArguments();
    if (files.size() > 1)
        refuse(
            QCoreApplication::translate("CommandLine", "Name one file, not %1.").arg(files.size()));
    // Made absolute at once, against the current directory. Without a FILE it stays empty, which
    // the --print check below relies on.
    if (!files.isEmpty())
        result.file = QFileInfo(files.first()).absoluteFilePath();

    const bool print = parser.isSet(options.print);
    if (!print) {
        if (parser.isSet(options.printer) || parser.isSet(options.copies)
            || parser.isSet(options.pages))
            refuse(QCoreApplication::translate(
                "CommandLine", "--printer, --copies and --pages go with --print."));
        return result;
    }
    result.action = CommandLine::Action::Print;
    if (result.file.isEmpty())
        refuse(QCoreApplication::translate("CommandLine", "--print needs the FILE to print."));
    result.printer = parser.value(options.printer);

    bool ok = false;
    const QString copies = parser.value(options.copies);
    // Text that is no number, or does not fit an int, clears ok; "0" and "1000" convert but fall
    // outside the limits.
    result.copies = copies.toInt(&ok);
    if (!ok || result.copies < 1 || result.copies > kMostCopies)
        refuse(QCoreApplication::translate(
            "CommandLine", "Invalid number of copies \"%1\": use a number from 1 to %2.")
                   .arg(copies)
                   .arg(kMostCopies));

    if (parser.isSet(options.pages)) {
        const QString range = parser.value(options.pages);
        // Split at the first dash: "2-5" gives pages 2 and 5, while "7" has no dash and becomes
        // both first and last page.
        const qsizetype dash = range.indexOf(QLatin1Char('-'));
        if (dash < 0) {
            result.firstPage = result.lastPage = pageNumber(range, range);
        } else {
            result.firstPage = pageNumber(range.left(dash), range);
            result.lastPage = pageNumber(range.mid(dash + 1), range);
        }
        if (result.firstPage > result.lastPage)
            refuse(QCoreApplication::translate(
                "CommandLine", "Invalid page range \"%1\": the first page comes after the last.")
                       .arg(range));
    }
    return result;
}

QString commandLineHelp()
{
    QCommandLineParser parser;
    const Options options;
    setUp(parser, options);
    return parser.helpText();
}

// The printer is created outside the handler so that it outlives the form that prints through it.
// The exit status is 0 only if no error was shown at any point, including while settings were
// read.
int printFromCommandLine(const CommandLine &commandLine, const QString &settingsPath)
{
    FailureRecorder failures;
    QPrinter printer(QPrinter::HighResolution);
    Application::runHandler([&] {
        // The window reads the settings file into its controls, as at a start; it is never
        // shown nor closed, so nothing is written back.
        QtDialogs dialogs;
        TMainForm form(dialogs, printer, settingsPath);
        // The form catches errors in its settings itself, so they do not arrive here as
        // exceptions. Only the recorder tells of them, and the job stops rather than print with
        // settings applied in part.
        if (failures.failed)
            return;
        form.openFile(commandLine.file);
        // The orientation the settings gave stays with the printer chosen now.
        const QPageLayout::Orientation orientation = printer.pageLayout().orientation();
        choosePrinter(printer, commandLine.printer);
        adoptPrinterDefaultPageSize(printer);
        // Must follow the choice of printer and page size, so that neither step has the last word
        // on the orientation.
        printer.setPageOrientation(orientation);
        printer.setCopyCount(commandLine.copies);
        // Without a narrower range the printer keeps printing all pages. QPrinter takes int page
        // numbers, so larger ones are capped: a last page of 5000000000 becomes 2147483647 instead
        // of overflowing.
        if (commandLine.firstPage > 1
            || commandLine.lastPage < std::numeric_limits<std::size_t>::max()) {
            printer.setPrintRange(QPrinter::PageRange);
            printer.setFromTo(
                static_cast<int>(std::min<std::size_t>(commandLine.firstPage, INT_MAX)),
                static_cast<int>(std::min<std::size_t>(commandLine.lastPage, INT_MAX)));
        }
        // What the window's status bar would add after "Printing completed.".
        for (const std::string &note : form.printOpenedDocument().notes)
            std::fprintf(stderr, "tarnelle: note: %s\n", note.c_str());
    });
    return failures.failed ? 1 : 0;
}

} // namespace tarnelle::ui
