#pragma once

#include "document/Encoding.h"
#include "print/Copies.h"
#include "print/HeadersFooters.h"
#include "print/PrintJob.h"
#include "ui/printing/PrintTarget.h"

#include <QFont>
#include <QPageSize>
#include <QString>

#include <climits>
#include <optional>
#include <stdexcept>
#include <vector>

class QFont;
class QPrinter;

namespace tarnelle::print {
class LineSource;
}

namespace tarnelle::ui {

using JobState = print::JobState;
using JobProgress = print::JobProgress;

// Prints the document on `printer` in `font` (the preview's font, used at the printer's
// resolution), with the control-code and line-number options.
//
// Where the font's file can be embedded, the program writes the document itself, in the
// language of the destination: a PDF file for Print to File; for a CUPS queue PostScript or PDF,
// whichever the queue takes as it is, streamed to the server with the dialog's choices as job
// options. Elsewhere (no CUPS, a font without TrueType outlines) Qt's printer draws the pages.
//
// Throws std::runtime_error("Printer selected is not valid.") when the printer cannot start a
// job; nothing is printed then. An error during the job (a line that cannot be read, a file
// changed on disk, a server that stops taking the job) cancels the job on the queue (through Qt:
// aborts it) or removes the half-written file, and travels on as print::JobCancelledError,
// which says why.
//
// Copies: a printer that makes copies itself (a CUPS queue) gets the document once and the
// copy count; a device that doesn't (Print to File, PDF) gets the document laid out copyCount()
// times, each copy starting on a new page. `progress` counts lines over all copies; it may
// stop the job by throwing (print::JobStoppedError), which cancels it as an error does.
//
// Returns what the user should hear about the printed job besides that it printed.
print::JobNotes printDocument(QPrinter &printer, const QFont &font, const print::LineSource &lines,
    document::Encoding encoding, const print::PrintOptions &options,
    const JobProgress &progress = {});

// What reaches paper beyond the document and its options.
struct PageSetup
{
    // Pages from `firstPage` to `lastPage` (from 1, both included): the physical pages the
    // layout produces, empty ones included. The others are laid out but never drawn or sent.
    long firstPage = 1;
    long lastPage = LONG_MAX;
    // A list of ranges ("1,3,5-7") goes on here after the first: in page order, apart from each
    // other and from the first. Each copy holds them all, in that order.
    using Range = print::PageRange;
    std::vector<Range> laterRanges;
    print::HeadersFooters lines;
    print::PageFacts facts;
    // The font as printed: the font given, which fit to width may have scaled; empty: the font
    // given as it is.
    std::optional<QFont> printFont;
    // The job's name on the print server and the document's title: the printed file's name
    // without its folder. Empty: the program's name.
    QString title;
    // What the set-up has to tell after the job (fit to width could not fit the lines), before
    // the job's own notes.
    print::JobNotes notes;
};

// The same, for the pages and with the lines `setup` asks for. A range or a page count in the
// lines makes the measuring pass run before the job starts; a range that starts past the last
// page throws NothingInRangeError saying so, and nothing is printed. Each copy holds the range.
print::JobNotes printDocument(QPrinter &printer, const QFont &font, const print::LineSource &lines,
    document::Encoding encoding, const print::PrintOptions &options, const PageSetup &setup,
    const JobProgress &progress = {});
// The same, on a target resolved before: the measuring pass and the job take everything they
// need from the outside from it, so the destination and the font's file are looked up once.
print::JobNotes printDocument(const PrintTarget &target, const print::LineSource &lines,
    document::Encoding encoding, const print::PrintOptions &options, const PageSetup &setup,
    const JobProgress &progress = {});

// A range that holds no page of the document: nothing was printed, and the text says why.
class NothingInRangeError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The message for a range that starts after the last of `pageCount` pages; `lastPage` LONG_MAX
// stands for a range to the end.
QString nothingInRangeMessage(long firstPage, long lastPage, long pageCount);

// Paper size. Qt keeps a QPrinter's page size when its printer changes as long as the new
// printer supports it, so a printer whose own default is Letter can end up printing on A4. A
// freshly selected printer starts on its own default paper, unless the user picked a paper for
// it.

// Sets the printer's default page size on `printer` (when the printer reports one). Call it
// once the program's QPrinter is created, before any dialog has run on it.
void adoptPrinterDefaultPageSize(QPrinter &printer);

// What a print or printer-setup dialog started from.
struct PrinterChoice
{
    QString printerName;
    QPageSize pageSize;
};
PrinterChoice printerChoice(const QPrinter &printer);

// Call after a dialog ran on `printer`, with the choice taken just before it. When the dialog
// switched to another printer and left the paper as it was (Qt carried the old printer's paper
// over), the new printer's default paper is taken; a paper the user chose is kept, and so is
// everything when the printer did not change.
void followPrinterChange(QPrinter &printer, const PrinterChoice &before);

} // namespace tarnelle::ui
