#pragma once

#include <QPageRanges>
#include <QString>
#include <QStringList>

#include <stdexcept>

namespace tarnelle::ui {

// What the program was asked to do on its command line.
struct CommandLine
{
    enum class Action { Run, Print, Help, Version };
    Action action = Action::Run;
    QString file; // to open at start (Run) or to print (Print); may be empty for Run
    // --printer: a printing-system queue, or "pdf:" and the PDF file to write; empty for the
    // default printer.
    QString printer;
    int copies = 1;
    // --pages, sorted and merged; empty for all pages. A range to the end runs to INT_MAX.
    QPageRanges pages;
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
// copies or page range, or more than one file.
CommandLine parseCommandLine(const QStringList &arguments);

// The --help text.
QString commandLineHelp();

// Runs --print: opens the file, prints it on the chosen printer with the settings file's
// options, font and orientation, without showing a window. Returns the exit status: 0 when the
// job went to the printer, 1 when it failed, with the reason on the standard error stream.
int printFromCommandLine(const CommandLine &commandLine, const QString &settingsPath);

} // namespace tarnelle::ui
