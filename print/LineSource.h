#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarnelle::print {

// The document's lines as the print job reads them: 8-bit text without line ends, each at most
// the document's read limit long. A read may throw (for example when the file changed on disk);
// the job then ends and the error travels on.
class LineSource
{
public:
    virtual ~LineSource() = default;
    virtual std::size_t lineCount() const = 0;
    virtual std::string line(std::size_t index) const = 0;
    // Throws when the lines are no longer those the job started from; the job asks once it has
    // read all it prints, so a change between two reads cannot pass unseen.
    virtual void checkUnchanged() const { }
    // True when `text`, which line(index) returned, is only the start of the line: the rest lies
    // past the read limit and never prints.
    virtual bool cutShort(std::size_t index, std::string_view text) const
    {
        (void)index;
        (void)text;
        return false;
    }
    // Where line `index` starts in the file the lines come from, when they come from one: for
    // notes that tell the user where to look.
    virtual std::optional<std::uint64_t> lineOffset(std::size_t index) const
    {
        (void)index;
        return std::nullopt;
    }
};

// Lines already in memory: for tools and tests that make their own text rather than open a file.
class LinesInMemory : public LineSource
{
public:
    explicit LinesInMemory(std::vector<std::string> lines)
        : m_lines(std::move(lines))
    { }
    std::size_t lineCount() const override { return m_lines.size(); }
    std::string line(std::size_t index) const override { return m_lines.at(index); }
    const std::vector<std::string> &lines() const { return m_lines; }

private:
    std::vector<std::string> m_lines;
};

} // namespace tarnelle::print
