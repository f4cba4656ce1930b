#pragma once

#include "document/CarriageControl.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tarnelle::print {

// The form a host printer prints on: its length in lines and its forms control buffer, which
// says which channels each line carries. A line may carry several channels and a channel may
// sit on several lines; a channel on a line past the form's length is not defined.
struct Form
{
    static constexpr int kChannels = 12;
    static constexpr int kMinLines = 10;
    static constexpr int kMaxLines = 255;

    int lines = 66;
    // Bit c - 1 of entry L: channel c sits on line L (from 1; entry 0 is unused).
    std::array<std::uint16_t, kMaxLines + 1> channels {};

    // 66 lines, channel 1 on line 1, then 2:7, 3:13, 4:19, 5:25, 6:31, 7:37, 8:43, 10:49,
    // 11:55, 12:61, 9:63.
    static Form standard();
    // The standard channels on a form of `lines` lines (those past the end are undefined).
    static Form standard(int lines);

    void setChannel(int channel, int line);
    bool carries(int line, int channel) const
    {
        return line >= 1 && line <= kMaxLines
            && (channels[std::size_t(line)] >> (channel - 1)) & 1U;
    }
    // Whether a skip to `channel` goes anywhere: some line of the form carries it.
    bool defines(int channel) const;

    bool operator==(const Form &) const = default;
};

// The channels as the settings and the command line write them: "channel:line" pairs joined by
// commas, in line order ("1:1,2:7,3:13"). Blanks around the parts are allowed when reading.
std::string formatChannels(const Form &form);
// Why a text of channels does not read: the first entry at fault, with the blanks around it
// taken off, and what is wrong with it.
struct ChannelsFault
{
    enum class Kind : std::uint8_t {
        EmptyEntry, // nothing between two commas, or before the first or after the last
        NotAPair, // no colon
        BadChannel, // the channel is not a number from 1 to Form::kChannels
        BadLine, // the line is not a number from 1 to Form::kMaxLines
    };
    Kind kind = Kind::NotAPair;
    std::string entry;

    bool operator==(const ChannelsFault &) const = default;
};

// What a text of channels reads as: the form, or else why not.
struct ChannelsReading
{
    std::optional<Form> form;
    ChannelsFault fault; // when there is no form
};

// Reads "channel:line" pairs into the channels of a form of `lines` lines: decimal numbers,
// blanks and tabs around them allowed. An empty text gives a form with no channels.
ChannelsReading readChannels(std::string_view text, int lines);
// The form readChannels gives; nothing when the text is not such a list.
std::optional<Form> parseChannels(std::string_view text, int lines);

// The carriage's moves and what the ASA and machine codes ask for are the host's rules,
// which detection reads too.
using document::asaMove;
using document::CarriageMove;
using document::machineCode;
using document::MachineCode;

// The carriage of a host printer on a form: which form and line it stands on. Line 0 is above
// line 1, where an ASA job starts: its first line's spacing then lands on line 1 ("1" included,
// so no blank sheet comes first). A machine job starts on line 1 of a sheet nothing has printed
// on yet (kFirstLineUnprinted): reports often begin with a skip to channel 1, and the host feeds
// no blank sheet for it. Until something prints on that first sheet, a skip that finds its
// channel on no line below goes up to the channel's first line of the same sheet; line() reads
// such a place as minus its line.
class Carriage
{
public:
    static constexpr int kAboveFirstLine = 0;
    static constexpr int kFirstLineUnprinted = -1;

    explicit Carriage(const Form &form, int line = kAboveFirstLine)
        : m_form(&form)
        , m_line(line)
    { }

    int line() const { return m_line; }
    // Moves the carriage; returns whether it went on to the next form. Spacing past the form's
    // last line goes to line 1 of the next form and the rest of it is dropped; a skip goes to
    // the next line below that carries the channel, else to the first such line of the next
    // form, and a skip to a channel the form does not define spaces one line.
    bool move(CarriageMove move);
    // Printing on line 0 prints on line 1; printing anywhere ends the first sheet's grace.
    void settle()
    {
        if (m_line < 0)
            m_line = -m_line;
        else if (m_line == 0)
            m_line = 1;
    }

private:
    const Form *m_form;
    int m_line;
};

} // namespace tarnelle::print
