#pragma once

#include "document/Records.h"

#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace tarnelle::print {

class LineSource;
class TextChannel;

struct PrintOptions
{
    bool controlCodes = true; // read column 1 as ASA carriage control
    bool lineNumbers = false; // right-aligned line numbers in front of every line
    // Column 1 holds machine codes: blanked, and every line printed single-spaced.
    bool machineCodes = false;
};

// The options a job over a document of `format` prints with. A file from a mainframe says
// itself how its column 1 is read; for a text file the user's option holds.
PrintOptions jobOptions(
    const document::DocumentFormat &format, bool controlCodesOption, bool lineNumbers);

// What the user should hear about a job that printed, besides that it printed: each note one
// sentence, such as lines cut at the read limit. Most jobs have none.
struct JobNotes
{
    std::vector<std::string> notes;

    bool empty() const { return notes.empty(); }
    void add(std::string note) { notes.push_back(std::move(note)); }
};

// Called after each line with (lines done, line count); lets the caller show progress and
// keep its window painted.
using PrintProgress = std::function<void(std::size_t done, std::size_t total)>;

// Writes the document into the channel as the printer's character stream: for each line its
// control code's extra line feeds or form feed, the padded line number, the line itself with
// its control column blanked, and a line end. Codes are compared as the characters they decode
// to, and what the job writes itself (blanks, line numbers) is in the channel's encoding. The
// source is only read, never changed.
void runPrintJob(const LineSource &lines, TextChannel &channel, PrintOptions options,
    const PrintProgress &progress = {});

// Writes line `index` of the document as runPrintJob does; `width` is numberWidth() of the
// document's line count. For callers that lay out only part of a document.
void writeJobLine(const LineSource &lines, std::size_t index, TextChannel &channel,
    PrintOptions options, int width);

// Width into which line numbers are right-aligned, from the line count: its number of digits,
// at most 4.
int numberWidth(std::size_t lineCount);

} // namespace tarnelle::print
