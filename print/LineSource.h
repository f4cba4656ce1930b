#pragma once

#include <cstddef>
#include <string>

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
};

} // namespace tarnelle::print
