#include "ui/commandline/CommandLine.h"

#include "ui/common/Application.h"
#include "ui/dialogs/Dialogs.h"
#include "ui/mainwindow/Main.h"
#include "ui/printing/Paper.h"
#include "ui/printing/PrintToPrinter.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QPrinter>
#include <QPrinterInfo>

#include <algorithm>
#include <climits>
#include <cstdio>

namespace tarnelle::ui {

namespace {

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
    QCommandLineOption copies { QStringLiteral("copies"),
        QCoreApplication::translate("CommandLine", "With --print: the number of copies (1 to %1).")
            .arg(kMostCopies),
        QStringLiteral("N"), QStringLiteral("1") };
    QCommandLineOption pages { QStringLiteral("pages"),
        QCoreApplication::translate("CommandLine",
            "With --print: print only these pages of each copy, in page order: a page (3), a "
            "range (2-5), to the end (2-), from the first (-3), or a list (1,3,5-7)."),
        QStringLiteral("PAGES") };
};

void setUp(QCommandLineParser &parser, const Options &options)
{
    parser.setApplicationDescription(QCoreApplication::translate("CommandLine",
        "Tarnelle prints plain-text files, above all mainframe reports.\n"
        "Without options it opens FILE, if given, in its window."));
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addOptions({ options.print, options.printer, options.copies, options.pages });
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("FILE"),
        QCoreApplication::translate("CommandLine", "The text file to open or print."),
        QStringLiteral("[FILE]"));
}

[[noreturn]] void refuse(const QString &message)
{
    throw CommandLineError(message.toStdString());
}

// The pages of --pages, as lp -P takes them: a comma-separated list of N, N-M, N- (to the
// end) and -M (from the first page).
QPageRanges pageList(const QString &text)
{
    const auto malformed = [&text] {
        refuse(QCoreApplication::translate("CommandLine",
            "Invalid page range \"%1\": use pages counted from 1, as in 3, 2-5, 2- (to the end), "
            "-3 (from the first) or a list such as 1,3,5-7.")
                   .arg(text));
    };
    const auto page = [&malformed](const QString &number, int open) {
        if (number.isEmpty())
            return open;
        bool ok = false;
        const int value = number.toInt(&ok);
        // toInt takes a sign and spaces; a page is digits only.
        if (!ok || value < 1 || !std::all_of(number.begin(), number.end(), [](QChar c) {
                return c >= QLatin1Char('0') && c <= QLatin1Char('9');
            }))
            malformed();
        return value;
    };
    QPageRanges pages;
    for (const QString &item : text.split(QLatin1Char(','))) {
        const QStringList ends = item.split(QLatin1Char('-'));
        if (item.isEmpty() || item == QLatin1String("-") || ends.size() > 2)
            malformed();
        const int first = page(ends.first(), 1);
        const int last = ends.size() == 1 ? first : page(ends.last(), INT_MAX);
        if (first > last)
            refuse(QCoreApplication::translate(
                "CommandLine", "Invalid page range \"%1\": %2 comes after %3.")
                       .arg(text)
                       .arg(first)
                       .arg(last));
        pages.addRange(first, last);
    }
    return pages;
}

// An error display for a run without a window: the message is on the standard error stream
// already (the application writes every error there); this one only remembers the failure.
class FailureRecorder : public ErrorDisplay
{
public:
    FailureRecorder() { Application::setErrorDisplay(this); }
    ~FailureRecorder() override { Application::setErrorDisplay(nullptr); }
    FailureRecorder(const FailureRecorder &) = delete;
    FailureRecorder &operator=(const FailureRecorder &) = delete;
    void showError(const QString &) override { failed = true; }
    bool failed = false;
};

[[noreturn]] void failPrint(const QString &message)
{
    throw std::runtime_error(message.toStdString());
}

void choosePrinter(QPrinter &printer, const QString &name)
{
    const QString pdfPrefix = QString::fromLatin1(kPdfPrinterPrefix);
    if (name.startsWith(pdfPrefix)) {
        const QString file = name.mid(pdfPrefix.size());
        if (file.isEmpty())
            failPrint(QCoreApplication::translate(
                "CommandLine", "No PDF file named: use --printer pdf:FILE.pdf."));
        const QFileInfo info(file);
        if (info.isDir())
            failPrint(QCoreApplication::translate(
                "CommandLine", "Cannot write \"%1\": it is a folder. Name a PDF file in it.")
                          .arg(info.absoluteFilePath()));
        const QFileInfo folder(info.absolutePath());
        if (!folder.exists())
            failPrint(QCoreApplication::translate(
                "CommandLine", "Cannot write \"%1\": its folder does not exist.")
                          .arg(info.absoluteFilePath()));
        if (!folder.isDir())
            failPrint(QCoreApplication::translate(
                "CommandLine", "Cannot write \"%1\": \"%2\" is a file, not a folder.")
                          .arg(info.absoluteFilePath(), folder.absoluteFilePath()));
        if (!folder.isWritable())
            failPrint(QCoreApplication::translate(
                "CommandLine", "Cannot write \"%1\": the folder may not be written to.")
                          .arg(info.absoluteFilePath()));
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
    if (!parser.parse(arguments))
        refuse(parser.errorText());

    CommandLine result;
    if (parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("version"))) {
        result.action = parser.isSet(QStringLiteral("help")) ? CommandLine::Action::Help
                                                             : CommandLine::Action::Version;
        return result;
    }

    const QStringList files = parser.positionalArguments();
    if (files.size() > 1)
        refuse(
            QCoreApplication::translate("CommandLine", "Name one file, not %1.").arg(files.size()));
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
    result.copies = copies.toInt(&ok);
    if (!ok || result.copies < 1 || result.copies > kMostCopies)
        refuse(QCoreApplication::translate(
            "CommandLine", "Invalid number of copies \"%1\": use a number from 1 to %2.")
                   .arg(copies)
                   .arg(kMostCopies));

    if (parser.isSet(options.pages))
        result.pages = pageList(parser.value(options.pages));
    return result;
}

QString commandLineHelp()
{
    QCommandLineParser parser;
    const Options options;
    setUp(parser, options);
    return parser.helpText();
}

int printFromCommandLine(const CommandLine &commandLine, const QString &settingsPath)
{
    FailureRecorder failures;
    QPrinter printer(QPrinter::HighResolution);
    setStartingPaper(printer);
    Application::runHandler([&] {
        // The window reads the settings file into its controls, as at a start; it is never
        // shown nor closed, so nothing is written back.
        QtDialogs dialogs;
        TMainForm form(dialogs, printer, settingsPath);
        if (failures.failed)
            return;
        form.openFile(commandLine.file);
        // The page the settings gave stays with the printer chosen now, as the window's print
        // dialog keeps it; only another queue, with no paper chosen in Print Setup, prints on
        // its own default paper.
        const QPageLayout page = printer.pageLayout();
        choosePrinter(printer, commandLine.printer);
        printer.setPageLayout(page);
        if (!form.paperChosen())
            adoptPrinterDefaultPageSize(printer);
        printer.setPageOrientation(page.orientation());
        printer.setCopyCount(commandLine.copies);
        if (!commandLine.pages.isEmpty()) {
            printer.setPrintRange(QPrinter::PageRange);
            printer.setPageRanges(commandLine.pages);
        }
        // What the window's status bar would add after "Printing completed.".
        for (const std::string &note : form.printOpenedDocument().notes)
            std::fprintf(stderr, "tarnelle: note: %s\n", note.c_str());
    });
    return failures.failed ? 1 : 0;
}

} // namespace tarnelle::ui
