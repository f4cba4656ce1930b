#pragma once

#include <cstddef>
#include <functional>
#include <limits>

namespace tarnelle::print {

class LineSource;
class TextChannel;

struct PrintOptions
{
    bool controlCodes = true; // read column 1 as mainframe carriage control
    bool lineNumbers = false; // right-aligned line numbers in front of every line
    // The pages that go to the printer, counted from 1 in each copy; the others are laid out
    // but not printed. 1 to the maximum prints them all.
    std::size_t firstPage = 1;
    std::size_t lastPage = std::numeric_limits<std::size_t>::max();
};

// Called after each line with (lines done, line count); lets the caller show progress and
// keep its window painted.
using PrintProgress = std::function<void(std::size_t done, std::size_t total)>;

// Writes the document into the channel as the printer's character stream: for each line its
// control code's extra line feeds or form feed, the padded line number, the line itself with
// its control column blanked, and a line end. The source is only read, never changed.
void runPrintJob(const LineSource &lines, TextChannel &channel, PrintOptions options,
    const PrintProgress &progress = {});

// Width into which line numbers are right-aligned, from the line count.
int numberWidth(std::size_t lineCount);

} // namespace tarnelle::print
