#include "print/PrintJob.h"

#include "print/LineSource.h"
#include "print/TextChannel.h"

#include <algorithm>
#include <array>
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

PrintOptions jobOptions(
    const document::DocumentFormat &format, bool controlCodesOption, bool lineNumbers)
{
    PrintOptions options;
    options.lineNumbers = lineNumbers;
    if (format.fromHost()) {
        options.controlCodes = format.control == document::CarriageControl::Asa;
        options.machineCodes = format.control == document::CarriageControl::Machine;
    } else {
        options.controlCodes = controlCodesOption;
    }
    return options;
}

namespace {

// The characters the job writes of its own, in the bytes of one encoding.
struct JobCharacters
{
    const std::array<char32_t, 256> *decoded = nullptr;
    char blank = ' ';
    char colon = ':';
    std::array<char, 10> digits {};
};

// Made once for every encoding: writeJobLine runs for every line of every pass.
const JobCharacters &jobCharacters(document::Encoding encoding)
{
    static const auto all = [] {
        std::array<JobCharacters, document::kEncodings.size()> tables {};
        for (const document::Encoding e : document::kEncodings) {
            JobCharacters &t = tables[static_cast<std::size_t>(e)];
            const std::string bytes = document::encodeAscii(" :0123456789", e);
            t.decoded = &document::byteTable(e);
            t.blank = bytes[0];
            t.colon = bytes[1];
            std::copy(bytes.begin() + 2, bytes.end(), t.digits.begin());
        }
        return tables;
    }();
    return all[static_cast<std::size_t>(encoding)];
}

// Writes the carriage-control effect of the line's first column and blanks that column in
// `text`, the job's own copy of the line. The code is read as the character it decodes to, so
// an EBCDIC "1" starts a page as the text file's does.
void applyControlCode(
    std::string &text, std::size_t index, TextChannel &channel, const JobCharacters &job)
{
    if (text.empty())
        return;
    switch ((*job.decoded)[static_cast<unsigned char>(text[0])]) {
    case U'0':
        channel.lineFeed();
        break;
    case U'-':
        // Two separate feeds: the channel may act on each as it arrives.
        channel.lineFeed();
        channel.lineFeed();
        break;
    case U'1':
        // The first two lines never start a page: the job has just started one.
        if (index > 1)
            channel.formFeed();
        break;
    default:
        return;
    }
    text[0] = job.blank;
}

std::string paddedNumber(std::size_t number, int width, const JobCharacters &job)
{
    std::string digits = std::to_string(number);
    for (char &d : digits)
        d = job.digits[static_cast<std::size_t>(d - '0')];
    if (digits.size() < static_cast<std::size_t>(width))
        digits.insert(0, static_cast<std::size_t>(width) - digits.size(), job.blank);
    digits += job.colon;
    digits += job.blank;
    return digits;
}

} // namespace

void writeJobLine(const LineSource &lines, std::size_t index, TextChannel &channel,
    PrintOptions options, int width)
{
    const JobCharacters &job = jobCharacters(channel.encoding());
    std::string text = lines.line(index);
    if (options.machineCodes) {
        if (!text.empty())
            text[0] = job.blank;
    } else if (options.controlCodes) {
        applyControlCode(text, index, channel, job);
    }
    if (options.lineNumbers)
        channel.write(paddedNumber(index + 1, width, job));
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
