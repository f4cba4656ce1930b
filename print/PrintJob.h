#pragma once

#include "document/Records.h"
#include "print/Bands.h"
#include "print/Form.h"

#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace tarnelle::print {

class LineSource;
class TextChannel;

// How a job reads column 1 of each line.
enum class ControlMode : std::uint8_t {
    // As text.
    None,
    // "0", "-" and "1" space and start pages as the lines flow onto the paper; the column is
    // blanked on those lines and prints as it is on the others.
    Basic,
    // ASA codes, on forms: one form a sheet, each line of the form in its own slot, the code
    // column not printed.
    Asa,
    // Machine codes (the raw byte), on forms, as Asa.
    Machine,
};

// Whether a mode prints on forms.
constexpr bool printsOnForms(ControlMode mode)
{
    return mode == ControlMode::Asa || mode == ControlMode::Machine;
}

struct PrintOptions
{
    ControlMode control = ControlMode::Basic;
    bool lineNumbers = false; // right-aligned line numbers in front of every line
    // The form the Asa and Machine modes print on.
    Form form = Form::standard();
    // The banded paper the job prints on: tinted rectangles behind the text.
    Bands bands {};

    bool onForms() const { return printsOnForms(control); }
};

// What the user chose for column 1 while "Use Mainframe Control Codes" is on: Auto takes a
// host file's own kind of codes, and Basic for a text file.
enum class ControlChoice : std::uint8_t { Auto, Basic, Asa, Machine };

// How the print font is fitted to the paper: not at all, to the widest line, or so that each
// report page also prints on a sheet of its own.
enum class FitChoice : std::uint8_t { None, Width, Page };

// Which way up the sheet prints.
enum class Orientation : std::uint8_t { Portrait, Landscape };

// The mode a job over a document of `format` prints in: None while the option is off, else
// the choice, Auto resolved by the format.
ControlMode controlMode(
    const document::DocumentFormat &format, bool controlCodesOption, ControlChoice choice);

// The options a job over a document of `format` prints with.
PrintOptions jobOptions(const document::DocumentFormat &format, bool controlCodesOption,
    bool lineNumbers, ControlChoice choice = ControlChoice::Auto,
    const Form &form = Form::standard());

// What the user should hear about a job that printed, besides that it printed: each note one
// sentence, such as lines cut at the read limit. Most jobs have none.
// A note is news wherever the job runs when something of the report did not print as it is
// (lines cut or wrapped, records left out, report pages over several sheets); what the job chose
// for itself, such as the size Fit Page took, is news only to a user watching the window.
struct JobNotes
{
    std::vector<std::string> choices;
    std::vector<std::string> notes;

    bool empty() const { return choices.empty() && notes.empty(); }
    void add(std::string note) { notes.push_back(std::move(note)); }
    void addChoice(std::string choice) { choices.push_back(std::move(choice)); }
};

// What happened to a line the job wrote.
enum class JobLine : std::uint8_t {
    Written,
    // Page-mode (AFP) data under machine codes: not text, left out.
    PageModeSkipped,
};

// What a job left out of the paper, for the notes after it.
struct JobTally
{
    std::size_t cutLines = 0; // lines on forms cut at the right edge
    std::size_t pageModeRecords = 0; // page-mode (AFP) records left out
    std::size_t firstPageMode = 0; // the first of them, when there are any

    // `count` page-mode records were left out, the first of them line `first`.
    void pageModeSkipped(std::size_t first, std::size_t count = 1)
    {
        if (pageModeRecords == 0 || first < firstPageMode)
            firstPageMode = first;
        pageModeRecords += count;
    }

    JobTally &operator+=(const JobTally &other)
    {
        cutLines += other.cutLines;
        if (other.pageModeRecords > 0)
            pageModeSkipped(other.firstPageMode, other.pageModeRecords);
        return *this;
    }
};

// Called after each line with (lines done, line count); lets the caller show progress and
// keep its window painted.
using PrintProgress = std::function<void(std::size_t done, std::size_t total)>;

// Writes the document into the channel as the printer's character stream. In the None and
// Basic modes, for each line: its control code's extra line feeds or form feed, the padded
// line number, the line itself with its control column blanked, and a line end. On forms, for
// each record: its carriage moves (an ASA code's before the text, a machine code's after it),
// the padded line number (blanks on a line that prints over another), the text after the code
// column, and a carriage return. ASA codes are compared as the characters they decode to,
// machine codes as bytes; what the job writes itself (blanks, line numbers) is in the channel's
// encoding. The source is only read, never changed.
// Returns how many page-mode records it left out, and puts the first one's line in
// `firstSkipped` when it left any out.
std::size_t runPrintJob(const LineSource &lines, TextChannel &channel, const PrintOptions &options,
    const PrintProgress &progress = {}, std::size_t *firstSkipped = nullptr);

// Writes line `index` of the document as runPrintJob does; `width` is numberWidth() of the
// document's line count. For callers that lay out only part of a document.
JobLine writeJobLine(const LineSource &lines, std::size_t index, TextChannel &channel,
    const PrintOptions &options, int width);

// Width into which line numbers are right-aligned, from the line count: its number of digits,
// at most 4.
int numberWidth(std::size_t lineCount);

} // namespace tarnelle::print
