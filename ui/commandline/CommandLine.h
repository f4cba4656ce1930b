#pragma once

#include "document/FormatKeys.h"
#include "ui/options/Options.h"

#include <QPageRanges>
#include <QString>
#include <QStringList>

#include <stdexcept>

namespace tarnelle::ui {

// What the program was asked to do on its command line.
struct CommandLine
{
    enum class Action { Run, Print, ToText, Help, Version };
    Action action = Action::Run;
    QString file; // to open at start (Run), print (Print) or export (ToText); may be empty for Run
    // --printer: a printing-system queue, or "pdf:" and the PDF file to write; empty for the
    // default printer.
    QString printer;
    int copies = 1;
    // --pages, sorted and merged; empty for all pages. A range to the end runs to INT_MAX.
    QPageRanges pages;
    // --encoding and --records: what the file is read as, where they say; the rest as
    // remembered for the file.
    document::PartialChoice format;
    // --control, --form and --bands: how column 1 prints, the form's length and the banded
    // paper, for this run; the rest as the settings file has it.
    PrintOverride print;
    // --to-text: the text file to write, as named.
    QString textTarget;
};

// A command line that cannot be followed; the text says why, for the standard error stream.
class CommandLineError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The prefix of --printer that writes a PDF file instead of printing.
inline constexpr char kPdfPrinterPrefix[] = "pdf:";

// Reads the arguments (the program's name first, as QCoreApplication::arguments() has them).
// Throws CommandLineError for an unknown option, a missing file to print, a bad number of
// copies or page range, an unknown code page, records, carriage control or tint of bands, a form
// length out of range, options that do not go together, or more than one file.
CommandLine parseCommandLine(const QStringList &arguments);

// The --help text.
QString commandLineHelp();

// Runs --print: opens the file, prints it on the chosen printer with the settings file's
// options, font and orientation, without showing a window. Returns the exit status: 0 when the
// job went to the printer, 1 when it failed, with the reason on the standard error stream.
int printFromCommandLine(const CommandLine &commandLine, const QString &settingsPath);

// Runs --to-text: writes the file's text to the target, silently. Returns the exit status: 0
// when the text was written, 1 with the reason on the standard error stream when not (the file
// opened only in part included).
int exportFromCommandLine(const CommandLine &commandLine, const QString &settingsPath);

} // namespace tarnelle::ui
