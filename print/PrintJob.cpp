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

ControlMode controlMode(
    const document::DocumentFormat &format, bool controlCodesOption, ControlChoice choice)
{
    if (!controlCodesOption)
        return ControlMode::None;
    switch (choice) {
    case ControlChoice::Basic:
        return ControlMode::Basic;
    case ControlChoice::Asa:
        return ControlMode::Asa;
    case ControlChoice::Machine:
        return ControlMode::Machine;
    case ControlChoice::Auto:
        break;
    }
    if (!format.fromHost())
        return ControlMode::Basic;
    switch (format.control) {
    case document::CarriageControl::Asa:
        return ControlMode::Asa;
    case document::CarriageControl::Machine:
        return ControlMode::Machine;
    case document::CarriageControl::None:
        break;
    }
    return ControlMode::None;
}

PrintOptions jobOptions(const document::DocumentFormat &format, bool controlCodesOption,
    bool lineNumbers, ControlChoice choice, const Form &form)
{
    PrintOptions options;
    options.control = controlMode(format, controlCodesOption, choice);
    options.lineNumbers = lineNumbers;
    options.form = form;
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

void moveCarriage(TextChannel &channel, CarriageMove move)
{
    if (move.kind == CarriageMove::Kind::Skip)
        channel.skipToChannel(move.count);
    else
        channel.space(move.count);
}

// A record on a form: its number (blanks where it prints over another line, so that it keeps
// its columns), the text after the code column, and a carriage return.
void writeRecord(std::string_view text, std::size_t index, TextChannel &channel,
    const PrintOptions &options, int width, const JobCharacters &job)
{
    if (options.lineNumbers) {
        if (channel.overprints())
            // As wide as the number of the line it prints over.
            channel.write(std::string(paddedNumber(index, width, job).size(), job.blank));
        else
            channel.write(paddedNumber(index + 1, width, job));
    }
    channel.write(text.empty() ? text : text.substr(1));
    channel.endLine();
}

JobLine writeFormRecord(const std::string &text, std::size_t index, TextChannel &channel,
    const PrintOptions &options, int width, const JobCharacters &job)
{
    const unsigned char code = text.empty() ? ' ' : static_cast<unsigned char>(text[0]);
    if (options.control == ControlMode::Asa) {
        // An empty record spaces as a blank code does and prints nothing.
        moveCarriage(
            channel, text.empty() ? CarriageMove::space(1) : asaMove((*job.decoded)[code]));
        writeRecord(text, index, channel, options, width, job);
        return JobLine::Written;
    }
    const MachineCode machine = text.empty() ? MachineCode {} : machineCode(code);
    switch (machine.kind) {
    case MachineCode::Kind::PageMode:
        return JobLine::PageModeSkipped;
    case MachineCode::Kind::NoOperation:
        return JobLine::Written;
    case MachineCode::Kind::Immediate:
        moveCarriage(channel, machine.move);
        return JobLine::Written;
    case MachineCode::Kind::Write:
        break;
    }
    writeRecord(text, index, channel, options, width, job);
    moveCarriage(channel, machine.move);
    return JobLine::Written;
}

} // namespace

JobLine writeJobLine(const LineSource &lines, std::size_t index, TextChannel &channel,
    const PrintOptions &options, int width)
{
    const JobCharacters &job = jobCharacters(channel.encoding());
    std::string text = lines.line(index);
    if (options.onForms())
        return writeFormRecord(text, index, channel, options, width, job);
    if (options.control == ControlMode::Basic)
        applyControlCode(text, index, channel, job);
    if (options.lineNumbers)
        channel.write(paddedNumber(index + 1, width, job));
    channel.writeLine(text);
    return JobLine::Written;
}

std::size_t runPrintJob(const LineSource &lines, TextChannel &channel, const PrintOptions &options,
    const PrintProgress &progress, std::size_t *firstSkipped)
{
    // The options and the count are taken once: a job prints the document as it was when the
    // user chose Print, whatever happens to the window while it runs.
    const std::size_t count = lines.lineCount();
    const int width = numberWidth(count);
    std::size_t skipped = 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (writeJobLine(lines, i, channel, options, width) == JobLine::PageModeSkipped) {
            if (skipped++ == 0 && firstSkipped)
                *firstSkipped = i;
        }
        if (progress)
            progress(i + 1, count);
    }
    return skipped;
}

} // namespace tarnelle::print
