/*
 * Turns the program's arguments into a checked request and carries out the two kinds that need no
 * window: printing a file and exporting its text. Parsing only reads and validates, and throws
 * CommandLineError at the first bad value or combination. Printing then loads the saved options,
 * puts the command line's on top, opens the document, sets up the printer and prints, with errors
 * recorded through the application's error display. Export follows a shorter path with its own
 * error handling. Both return 0 for success and 1 for failure.
 */
#include "ui/commandline/CommandLine.h"

#include "document/Document.h"
#include "document/TextExport.h"
#include "settings/IniFile.h"
#include "ui/common/Application.h"
#include "ui/common/FilePaths.h"
#include "ui/options/OptionsQt.h"
#include "ui/options/PrintFile.h"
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
#include <stdexcept>

namespace tarnelle::ui {

namespace {

constexpr int kMostCopies = 999;

// The option definitions in one place, so that parsing, reading the values and the help text use
// the same objects. The limits quoted in the texts come from the constants that the checks use,
// and cannot drift from them.
struct ParserOptions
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
    QCommandLineOption encoding { QStringLiteral("encoding"),
        QCoreApplication::translate("CommandLine",
            "Read FILE in this code page instead of the one found or remembered for it: %1.")
            .arg(QString::fromStdString(document::encodingChoiceKeys())),
        QStringLiteral("E") };
    QCommandLineOption records { QStringLiteral("records"),
        QCoreApplication::translate("CommandLine",
            "Split FILE into these records instead of those found or remembered for it: auto, "
            "lines, fb:N (fixed, N bytes, 1 to %1) or vb (variable, with record descriptors).")
            .arg(document::RecordFormat::kMaxRecordLength),
        QStringLiteral("R") };
    QCommandLineOption control { QStringLiteral("control"),
        QCoreApplication::translate("CommandLine",
            "How column 1 prints, instead of the saved option and the carriage control chosen for "
            "FILE: off (as text), basic (\"0\", \"-\" and \"1\" space and start pages), asa or "
            "machine (the codes move over the lines of a form, one form a sheet), or auto (a host "
            "file's own codes, basic for a text file)."),
        QStringLiteral("MODE") };
    QCommandLineOption form { QStringLiteral("form"),
        QCoreApplication::translate("CommandLine",
            "The length of the form ASA and machine codes print on, in lines (%1 to %2), instead "
            "of the one chosen for FILE or saved; its channels stay on their lines, and a skip to "
            "a channel past the end spaces one line.")
            .arg(print::Form::kMinLines)
            .arg(print::Form::kMaxLines),
        QStringLiteral("LINES") };
    QCommandLineOption bands { QStringLiteral("bands"),
        QCoreApplication::translate("CommandLine",
            "The banded paper to print on, instead of the saved choice: none, or lines tinted "
            "green, blue or grey (gray) in turns, as many tinted as white."),
        QStringLiteral("TINT") };
    QCommandLineOption fit { QStringLiteral("fit"),
        QCoreApplication::translate("CommandLine",
            "How the print font fits the paper, instead of the saved choice: none, width (the "
            "widest line fits the sheet) or page (each report page also prints on a sheet of "
            "its own, turned to landscape for lines over 90 columns)."),
        QStringLiteral("FIT") };
    QCommandLineOption toText { QStringLiteral("to-text"),
        QCoreApplication::translate("CommandLine",
            "Write FILE's text to OUT as UTF-8 lines, without showing the window, and exit: 0 "
            "when it was written, 1 with the reason on the standard error stream when it was "
            "not. OUT is replaced only once the text is complete."),
        QStringLiteral("OUT") };
};

// Shared by parseCommandLine and commandLineHelp: an option has to be added here to be both
// accepted and listed in the help.
void setUp(QCommandLineParser &parser, const ParserOptions &options)
{
    parser.setApplicationDescription(QCoreApplication::translate("CommandLine",
        "Tarnelle prints plain-text files, above all mainframe reports.\n"
        "Without options it opens FILE, if given, in its window. --encoding and --records go "
        "with FILE, --print and --to-text, --control, --form, --bands and --fit with FILE and "
        "--print; "
        "none of them is remembered."));
    // A single dash before a word is read as a long option: -print means --print, not the letters
    // p, r, i, n and t.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addOptions({ options.print, options.printer, options.copies, options.pages,
        options.toText, options.encoding, options.records, options.control, options.form,
        options.bands, options.fit });
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("FILE"),
        QCoreApplication::translate("CommandLine", "The text file to open or print."),
        QStringLiteral("[FILE]"));
}

// For arguments that cannot be accepted. Callers rely on it not returning: the code after a call
// takes the value as valid.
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
    // Reads one end of a range. An empty end yields the open value given by the caller: 1 at the
    // front, INT_MAX at the back.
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
        // "3" has one end and becomes 3 to 3; "2-5" has two; "2-" gives "2" and an empty end, so 2
        // to INT_MAX; "-3" gives an empty end and "3", so 1 to 3. Three parts, as in "1-2-3", are
        // malformed, and so is an empty item, as in "1,,3".
        const QStringList ends = item.split(QLatin1Char('-'));
        if (item.isEmpty() || item == QLatin1String("-") || ends.size() > 2)
            malformed();
        const int first = page(ends.first(), 1);
        const int last = ends.size() == 1 ? first : page(ends.last(), INT_MAX);
        // Checked after the open ends are filled in, so it catches only ranges written backwards,
        // such as 5-2.
        if (first > last)
            refuse(QCoreApplication::translate(
                "CommandLine", "Invalid page range \"%1\": %2 comes after %3.")
                       .arg(text)
                       .arg(first)
                       .arg(last));
        // QPageRanges merges ranges that overlap and keeps them in order: "4-6,1-5" becomes 1 to
        // 6, and no page is listed twice.
        pages.addRange(first, last);
    }
    return pages;
}

// The message is on the standard error stream already (the application writes every error
// there); this display only remembers the failure.
class FailureRecorder : public ErrorDisplay
{
public:
    // Registered for exactly as long as the object lives. The destructor leaves no display set; it
    // does not bring back an earlier one.
    FailureRecorder() { Application::setErrorDisplay(this); }
    ~FailureRecorder() override { Application::setErrorDisplay(nullptr); }
    // Not copyable, because a copy going out of scope would unregister the display while the
    // original still needs it.
    FailureRecorder(const FailureRecorder &) = delete;
    FailureRecorder &operator=(const FailureRecorder &) = delete;
    void showError(const QString &) override { failed = true; }
    bool failed = false;
};

// For failures met while the job is being set up. It throws a plain runtime_error, unlike refuse,
// whose type marks a mistake in the arguments.
[[noreturn]] void failPrint(const QString &message)
{
    throw std::runtime_error(message.toStdString());
}

// Points the printer at a PDF file, the default queue or a named queue, depending on the name. It
// throws before changing the printer if the target cannot be used.
void choosePrinter(QPrinter &printer, const QString &name)
{
    const QString pdfPrefix = QString::fromLatin1(kPdfPrinterPrefix);
    if (name.startsWith(pdfPrefix)) {
        const QString file = name.mid(pdfPrefix.size());
        if (file.isEmpty())
            failPrint(QCoreApplication::translate(
                "CommandLine", "No PDF file named: use --printer pdf:FILE.pdf."));
        const QFileInfo info(file);
        // The target is checked up front so that the message can say what is wrong with it: a
        // folder in place of a file, a missing folder, a file where the folder should be, or a
        // folder without write permission.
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
    // The name is looked up first, so that a mistyped queue ends with the list of known ones.
    if (QPrinterInfo::printerInfo(name).isNull())
        failPrint(QCoreApplication::translate(
            "CommandLine", "There is no printer \"%1\". The printers set up are: %2.")
                      .arg(name, QPrinterInfo::availablePrinterNames().join(QStringLiteral(", "))));
    printer.setPrinterName(name);
}

// --encoding and --records.
document::PartialChoice formatChoice(const QCommandLineParser &parser, const ParserOptions &options)
{
    // Holds only what was given on the command line. A part left unset lets openingChoice use the
    // format found or remembered for the file.
    document::PartialChoice format;
    if (parser.isSet(options.encoding)) {
        const QString key = parser.value(options.encoding);
        document::FormatChoice choice;
        if (!document::readEncodingChoice(key.toStdString(), choice))
            refuse(QCoreApplication::translate(
                "CommandLine", "Invalid code page \"%1\": use one of %2.")
                       .arg(key, QString::fromStdString(document::encodingChoiceKeys())));
        // The reader fills a whole FormatChoice, but only the encoding is taken, so --encoding
        // does not decide the records as well.
        format.encoding = choice.encoding;
    }
    if (parser.isSet(options.records)) {
        const QString key = parser.value(options.records);
        document::FormatChoice choice;
        if (!document::readRecordsChoice(key.toStdString(), choice))
            refuse(QCoreApplication::translate(
                "CommandLine", "Invalid records \"%1\": use one of %2, with N from 1 to %3.")
                       .arg(key,
                           QString::fromLatin1(document::kRecordsChoiceKeys.data(),
                               qsizetype(document::kRecordsChoiceKeys.size())))
                       .arg(document::RecordFormat::kMaxRecordLength));
        // Likewise only the records are taken over, and the encoding stays as it was.
        format.records = choice.records;
    }
    return format;
}

// --control, --form, --bands and --fit.
PrintOverride printOverride(const QCommandLineParser &parser, const ParserOptions &options)
{
    // Starts out empty and gets a value only for options that are given; parseCommandLine later
    // asks empty() to see whether any of them was used.
    PrintOverride run;
    if (parser.isSet(options.control)) {
        const QString mode = parser.value(options.control);
        // "off" is no kind of carriage control but the switch for it, so it is tested before the
        // names. Any valid name both turns the codes on and sets which kind applies.
        if (mode.compare(QLatin1String("off"), Qt::CaseInsensitive) == 0) {
            run.controlCodes = false;
        } else if (const auto choice = controlChoiceFromName(mode.toStdString())) {
            run.controlCodes = true;
            run.control = *choice;
        } else {
            refuse(QCoreApplication::translate("CommandLine",
                "Invalid carriage control \"%1\": use off, basic, asa, machine or auto.")
                       .arg(mode));
        }
    }
    if (parser.isSet(options.form)) {
        const QString lines = parser.value(options.form);
        bool ok = false;
        const int value = lines.toInt(&ok);
        // Text that is not a number and a number out of bounds get the same message, which quotes
        // both bounds; the bounds themselves are accepted.
        if (!ok || value < print::Form::kMinLines || value > print::Form::kMaxLines)
            refuse(QCoreApplication::translate(
                "CommandLine", "Invalid form length \"%1\": use a number of lines from %2 to %3.")
                       .arg(lines)
                       .arg(print::Form::kMinLines)
                       .arg(print::Form::kMaxLines));
        run.formLines = value;
    }
    if (parser.isSet(options.bands)) {
        const QString tint = parser.value(options.bands);
        run.bands = print::bandTintFromName(tint.toStdString());
        // An unknown name leaves the optional empty, which is told apart from "none", a valid
        // choice.
        if (!run.bands)
            refuse(QCoreApplication::translate(
                "CommandLine", "Invalid bands \"%1\": use none, green, blue or grey.")
                       .arg(tint));
    }

    if (parser.isSet(options.fit)) {
        const QString fit = parser.value(options.fit);
        const auto choice = fitChoiceFromName(fit.toStdString());
        if (!choice)
            refuse(QCoreApplication::translate(
                "CommandLine", "Invalid fit \"%1\" for --fit: use none, width or page.")
                       .arg(fit));
        run.fit = *choice;
    }
    return run;
}

// --printer, --copies and --pages, once --print is known to be given.
void readPrintJob(
    const QCommandLineParser &parser, const ParserOptions &options, CommandLine &result)
{
    // Empty when the option is missing, which choosePrinter takes as the default printer.
    result.printer = parser.value(options.printer);

    bool ok = false;
    const QString copies = parser.value(options.copies);
    // Without --copies the option's own default of "1" is parsed here, so a missing option passes
    // the same check as a given one.
    result.copies = copies.toInt(&ok);
    if (!ok || result.copies < 1 || result.copies > kMostCopies)
        refuse(QCoreApplication::translate(
            "CommandLine", "Invalid number of copies \"%1\": use a number from 1 to %2.")
                   .arg(copies)
                   .arg(kMostCopies));

    // Left empty when not given; printFromCommandLine then sets no page range and the whole
    // document prints.
    if (parser.isSet(options.pages))
        result.pages = pageList(parser.value(options.pages));
}

} // namespace

// The checks run from general to special: syntax, help and version, the file, the format and print
// options, then the rules for the kind of run. The first one that fails throws, so a result that
// is returned has passed all those that apply to it.
CommandLine parseCommandLine(const QStringList &arguments)
{
    QCommandLineParser parser;
    const ParserOptions options;
    setUp(parser, options);
    // parse leaves errors to the caller, whereas process would print them and end the program
    // itself.
    if (!parser.parse(arguments))
        refuse(parser.errorText());

    CommandLine result;
    // Answered before the values are checked, so --help together with --form 0 still shows the
    // help. An unknown option has been refused by then. With both given, help wins.
    if (parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("version"))) {
        result.action = parser.isSet(QStringLiteral("help")) ? CommandLine::Action::Help
                                                             : CommandLine::Action::Version;
        return result;
    }

    const QStringList files = parser.positionalArguments();
    if (files.size() > 1)
        refuse(
            QCoreApplication::translate("CommandLine", "Name one file, not %1.").arg(files.size()));
    // Made absolute against the current folder; the same path is later used to look up the format
    // and layout remembered for the file.
    if (!files.isEmpty())
        result.file = QFileInfo(files.first()).absoluteFilePath();

    result.format = formatChoice(parser, options);
    result.print = printOverride(parser, options);

    const bool print = parser.isSet(options.print);
    // Handled before --print, so that giving both is refused instead of one silently winning.
    if (parser.isSet(options.toText)) {
        if (!result.print.empty())
            refuse(QCoreApplication::translate("CommandLine",
                "--to-text does not go with --control, --form, --bands or --fit: the text has no "
                "pages."));
        // Asks isSet rather than comparing values, since --copies has a value even when nobody
        // gave it.
        if (print || parser.isSet(options.printer) || parser.isSet(options.copies)
            || parser.isSet(options.pages))
            refuse(QCoreApplication::translate("CommandLine",
                "--to-text does not go with --print, --printer, --copies or --pages."));
        result.action = CommandLine::Action::ToText;
        result.textTarget = parser.value(options.toText);
        if (result.file.isEmpty())
            refuse(QCoreApplication::translate("CommandLine", "--to-text needs the FILE to read."));
        if (result.textTarget.isEmpty())
            refuse(QCoreApplication::translate(
                "CommandLine", "--to-text needs the name of the text file to write."));
        return result;
    }
    // A run with the window: the action keeps its initial value, and the format and print options
    // read above are still passed on. Options that only make sense for a job are refused.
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
    // Read last, so the job's values are looked at only when there is a file to print.
    readPrintJob(parser, options, result);
    return result;
}

QString commandLineHelp()
{
    // A fresh parser that never sees any arguments; it is set up only to produce the text.
    QCommandLineParser parser;
    const ParserOptions options;
    setUp(parser, options);
    return parser.helpText();
}

namespace {

// The options saved by the last run with the file's own format and layout, under the command
// line's; the paper as the printer takes it. Nothing is written back.
Options printedOptions(const CommandLine &commandLine, const settings::IniFile &ini)
{
    Options saved = loadOptions(ini);
    const std::string path = commandLine.file.toStdString();
    // The layout remembered for this path replaces the one loaded with the general options. It has
    // to be in place before withOverride, so that the command line has the last word.
    saved.fileLayout = rememberedLayout(saved.recentFormats, path, saved.defaultForm);
    // A saved paper that chosenPaper does not know is dropped here. setUpPrinter relies on this
    // when it dereferences the result of the same lookup.
    if (saved.paper && !chosenPaper(*saved.paper))
        saved.paper.reset();
    return withOverride(saved, commandLine.print);
}

// The printer as a run of the window starts it: on the starting paper, or the one chosen in
// Print Setup, turned as the options say; then on the printer named, keeping that page, as the
// window's print dialog keeps it. Only another queue, with no paper chosen in Print Setup,
// prints on its own default paper.
void setUpPrinter(QPrinter &printer, const Options &options, const QString &name)
{
    // The order matters: starting paper, orientation, chosen paper, then the printer. The page
    // built up by then is what the named printer has to take over.
    setStartingPaper(printer);
    if (!printer.setPageOrientation(qtOrientation(options.orientation)))
        failPrint(QCoreApplication::translate(
            "TMainForm", "The printer does not take this orientation."));
    if (options.paper)
        applyChosenPaper(printer, *chosenPaper(*options.paper));
    // Kept before the printer is chosen and set again afterwards, because changing the queue or
    // the output format can replace the page layout with the new target's own.
    const QPageLayout page = printer.pageLayout();
    choosePrinter(printer, name);
    printer.setPageLayout(page);
    // Does nothing for a PDF file, as only native output has a queue whose default size could be
    // adopted; a PDF therefore keeps the starting paper.
    if (!options.paper)
        adoptPrinterDefaultPageSize(printer);
    // Set once more, since adopting another page size must not undo the orientation from the
    // options.
    printer.setPageOrientation(page.orientation());
}

} // namespace

int printFromCommandLine(const CommandLine &commandLine, const QString &settingsPath)
{
    // Must exist before runHandler is called, because it is the display through which a failure
    // inside the handler reaches the exit status.
    FailureRecorder failures;
    QPrinter printer(QPrinter::HighResolution);
    Application::runHandler([&] {
        // The options are read before the document is opened, as they hold the remembered formats
        // that decide how the file is read.
        const settings::IniFile ini(settingsPath.toStdString());
        const Options options = printedOptions(commandLine, ini);
        const auto document = document::Document::open(toFsPath(commandLine.file),
            openingChoice(
                options.recentFormats, commandLine.file.toStdString(), commandLine.format));
        // A file that opens only in part fails here, with its problem as the reason.
        if (!document->problem().empty())
            throw std::runtime_error(document->problem());
        // Comes after the document has been opened and checked, so a file that cannot be read
        // fails before any printer is looked up.
        setUpPrinter(printer, options, commandLine.printer);
        printer.setCopyCount(commandLine.copies);
        if (!commandLine.pages.isEmpty()) {
            // The ranges count only in PageRange mode, so both have to be set.
            printer.setPrintRange(QPrinter::PageRange);
            printer.setPageRanges(commandLine.pages);
        }
        // What did not print as it is; the size and orientation the job chose are not news here.
        for (const std::string &note :
            printFile(printer, document, commandLine.file, options).notes)
            std::fprintf(stderr, "tarnelle: note: %s\n", note.c_str());
    });
    // Notes do not count as failure: a job that printed with remarks still returns 0.
    return failures.failed ? 1 : 0;
}

int exportFromCommandLine(const CommandLine &commandLine, const QString &settingsPath)
{
    // Runs without the application's error display, so it catches exceptions itself and writes the
    // reason to the standard error stream.
    try {
        const settings::IniFile ini(settingsPath.toStdString());
        // Joins the formats remembered for files with the command line's partial choice, as
        // printing does, so the same arguments read a file the same way in both.
        const document::FormatChoice choice = openingChoice(
            settings::RecentFormats::read(ini), commandLine.file.toStdString(), commandLine.format);
        const auto document = document::Document::open(toFsPath(commandLine.file), choice);
        // Checked before exportText is called, so a file that opens only in part leaves an
        // existing target as it was.
        if (!document->problem().empty())
            throw std::runtime_error(document->problem());
        for (const std::string &note :
            document::exportText(*document, toFsPath(commandLine.textTarget)))
            std::fprintf(stderr, "tarnelle: note: %s\n", note.c_str());
    } catch (const std::exception &error) {
        std::fprintf(stderr, "tarnelle: %s\n", error.what());
        return 1;
    }
    return 0;
}

} // namespace tarnelle::ui
