#include "print/PrintJob.h"

#include "print/LineSource.h"
#include "print/TextChannel.h"

#include <string>

namespace tarnelle::print {

// The field grows with the line count up to four digits and no further. Four columns keep
// the text of short and long reports in the same place; a number of five or more digits is
// still written in full, and pushes only its own line right by the extra digits.
int numberWidth(std::size_t lineCount)
{
    if (lineCount < 10)
        return 1;
    if (lineCount < 100)
        return 2;
    if (lineCount < 1000)
        return 3;
    return 4;
}

namespace {

// Writes the carriage-control effect of the line's first column and blanks that column in
// `text`, the job's own copy of the line. Each test sees the text as the one before left it, so
// once a code is blanked the later tests find a blank and at most one code applies.
void applyControlCode(std::string &text, std::size_t index, TextChannel &channel)
{
    if (text.empty())
        return;
    if (text[0] == '0') {
        channel.write("\n");
        text[0] = ' ';
    }
    if (text[0] == '-') {
        // Two separate writes: the channel may act on each as it arrives.
        channel.write("\n");
        channel.write("\n");
        text[0] = ' ';
    }
    if (text[0] == '1') {
        // The first two lines never start a page: the job has just started one.
        if (index > 1)
            channel.write("\f");
        text[0] = ' ';
    }
}

std::string paddedNumber(std::size_t number, int width)
{
    std::string digits = std::to_string(number);
    if (digits.size() < static_cast<std::size_t>(width))
        digits.insert(0, static_cast<std::size_t>(width) - digits.size(), ' ');
    digits += ": ";
    return digits;
}

} // namespace

void writeJobLine(const LineSource &lines, std::size_t index, TextChannel &channel,
    PrintOptions options, int width)
{
    std::string text = lines.line(index);
    if (options.controlCodes)
        applyControlCode(text, index, channel);
    if (options.lineNumbers)
        channel.write(paddedNumber(index + 1, width));
    channel.writeLine(text);
}

void runPrintJob(const LineSource &lines, TextChannel &channel, PrintOptions options,
    const PrintProgress &progress)
{
    // The options and the count are taken once: a job prints the document as it was when the
    // user chose Print, whatever happens to the window while it runs.
    const std::size_t count = lines.lineCount();
    const int width = numberWidth(count);
    for (std::size_t i = 0; i < count; ++i) {
        writeJobLine(lines, i, channel, options, width);
        if (progress)
            progress(i + 1, count);
    }
}

} // namespace tarnelle::print
