#pragma once

#include <string_view>

namespace tarnelle::print {

// A text output bound to a printer. Characters 9 (tab), 10 (line feed), 12 (form feed) and
// 13 (carriage return) steer the position; every other character is text drawn by the font.
// Each write reaches the printer when it returns.
class TextChannel
{
public:
    virtual ~TextChannel() = default;
    virtual void write(std::string_view text) = 0;
    void writeLine(std::string_view text)
    {
        write(text);
        write("\r\n");
    }
};

} // namespace tarnelle::print
