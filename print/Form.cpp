/*
 * Keeps the channel stops of a form, converts them from and to text, and moves a carriage down the
 * form by them. The stops of a line are a bit mask, so one line can carry several channels and one
 * channel can stand on several lines. The text is a list of channel:line pairs parted by commas.
 * Carriage::move looks up the stops of its form and returns true when the carriage goes on to a
 * new form.
 */
#include "print/Form.h"

#include <charconv>

namespace tarnelle::print {

namespace {

struct Stop
{
    int channel;
    int line;
};

// Evenly spaced after a common emulator's example; channel 9 near the foot, for the last lines.
constexpr std::array<Stop, 12> kStandardStops { { { 1, 1 }, { 2, 7 }, { 3, 13 }, { 4, 19 },
    { 5, 25 }, { 6, 31 }, { 7, 37 }, { 8, 43 }, { 10, 49 }, { 11, 55 }, { 12, 61 }, { 9, 63 } } };

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// The whole text must be a number: "12x" fails because parsing ends at the x. A value too large
// for int fails through the error code, and "-3" through the lower bound.
std::optional<int> number(std::string_view text, int low, int high)
{
    text = trimmed(text);
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < low
        || value > high)
        return std::nullopt;
    return value;
}

} // namespace

Form Form::standard()
{
    return standard(66);
}

Form Form::standard(int lines)
{
    Form form;
    form.lines = lines;
    for (const Stop &stop : kStandardStops)
        form.setChannel(stop.channel, stop.line);
    return form;
}

void Form::setChannel(int channel, int line)
{
    if (channel < 1 || channel > kChannels || line < 1 || line > kMaxLines)
        return;
    // Adds to the stops the line has: channels 1 and 9 on one line give 1 | 256 = 257.
    channels[std::size_t(line)]
        = std::uint16_t(channels[std::size_t(line)] | (1U << (channel - 1)));
}

bool Form::defines(int channel) const
{
    for (int line = 1; line <= lines; ++line) {
        if (carries(line, channel))
            return true;
    }
    return false;
}

std::string formatChannels(const Form &form)
{
    std::string text;
    // Runs past the form's own foot, so stops stored below it are written too. Pairs come out by
    // line, so the standard form ends in "12:61,9:63".
    for (int line = 1; line <= Form::kMaxLines; ++line) {
        for (int channel = 1; channel <= Form::kChannels; ++channel) {
            if (!form.carries(line, channel))
                continue;
            if (!text.empty())
                text += ',';
            text += std::to_string(channel) + ':' + std::to_string(line);
        }
    }
    return text;
}

ChannelsReading readChannels(std::string_view text, int lines)
{
    using Kind = ChannelsFault::Kind;
    ChannelsReading reading;
    Form form;
    form.lines = lines;
    // Blank text is a form without stops, not a fault.
    if (trimmed(text).empty()) {
        reading.form = form;
        return reading;
    }
    const auto fault = [&reading](Kind kind, std::string_view entry) {
        reading.fault = { kind, std::string(trimmed(entry)) };
        return reading;
    };
    while (true) {
        const std::size_t comma = text.find(',');
        const std::string_view pair = text.substr(0, comma);
        const std::size_t colon = pair.find(':');
        // Asked before the colon, which an empty entry lacks as well. "1:1," ends here, as the
        // rest after the comma is empty.
        if (trimmed(pair).empty())
            return fault(Kind::EmptyEntry, pair);
        if (colon == std::string_view::npos)
            return fault(Kind::NotAPair, pair);
        const auto channel = number(pair.substr(0, colon), 1, Form::kChannels);
        if (!channel)
            return fault(Kind::BadChannel, pair);
        // Checked against the longest form possible, not against `lines`. In "1:2:3" the line part
        // is "2:3", which is refused.
        const auto line = number(pair.substr(colon + 1), 1, Form::kMaxLines);
        if (!line)
            return fault(Kind::BadLine, pair);
        form.setChannel(*channel, *line);
        if (comma == std::string_view::npos) {
            reading.form = form;
            return reading;
        }
        text.remove_prefix(comma + 1);
    }
}

std::optional<Form> parseChannels(std::string_view text, int lines)
{
    return readChannels(text, lines).form;
}

bool Carriage::move(CarriageMove move)
{
    const Form &form = *m_form;
    // A skip to a channel the form lacks becomes a single space, so the searches below always have
    // a stop to find.
    if (move.kind == CarriageMove::Kind::Skip && !form.defines(move.count))
        move = CarriageMove::space(1);
    // A negative m_line is a line on a form with nothing printed yet; stay() keeps that sign.
    const bool unprinted = m_line < 0;
    const int from = unprinted ? -m_line : m_line;
    const auto stay = [&](int line) {
        m_line = unprinted ? -line : line;
        return false;
    };
    if (move.kind == CarriageMove::Kind::Space) {
        if (from + move.count <= form.lines)
            return stay(from + move.count);
        m_line = 1;
        return true;
    }
    // Starts below the current line, so a skip to a channel carried here moves on to its next
    // stop.
    for (int line = from + 1; line <= form.lines; ++line) {
        if (form.carries(line, move.count))
            return stay(line);
    }
    for (int line = 1; line <= form.lines; ++line) {
        if (form.carries(line, move.count)) {
            if (unprinted)
                return stay(line);
            m_line = line;
            break;
        }
    }
    return true;
}

} // namespace tarnelle::print
