#pragma once

#include "document/Encoding.h"
#include "print/Pass.h"
#include "print/PrintJob.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace tarnelle::print {

class LineSource;

// The report's own pages, as its author made them, whatever paper they print on: in flowing text
// a page begins at the first line, at each page a "1" code starts (the basic rules) and after each
// form feed; on forms each form is a page. The pass reads every line once and draws nothing;
// for each page it keeps the line it begins on, eight bytes a page.
class ReportPages
{
public:
    ReportPages();
    ~ReportPages();
    ReportPages(ReportPages &&) noexcept;
    ReportPages &operator=(ReportPages &&) noexcept;

    // Starts a pass over `source` (which must outlive it) read as `options` say.
    void begin(const LineSource &source, document::Encoding encoding, const PrintOptions &options);
    // Reads up to `lineCount` more lines; true once every line is read.
    bool step(std::size_t lineCount);
    bool done() const { return !m_pass; }
    std::size_t linesDone() const;
    // Stops the pass and forgets the pages found.
    void cancel();
    // The whole pass; false when `progress` cancelled it.
    bool run(const LineSource &source, document::Encoding encoding, const PrintOptions &options,
        const PassProgress &progress = {});

    // Pages found so far; once done(), the report's page count. A document with no lines has
    // one, empty page.
    long count() const { return static_cast<long>(m_starts.size()); }
    // The line page `page` (from 1 to count()) begins on.
    std::uint64_t firstLine(long page) const;
    // The page line `line` is on: the last page that begins on or before it.
    long pageOf(std::uint64_t line) const;
    // The memory the pages found take.
    std::size_t memoryBytes() const { return m_starts.capacity() * sizeof(m_starts[0]); }

private:
    struct Pass;
    std::unique_ptr<Pass> m_pass;
    std::vector<std::uint64_t> m_starts;
};

} // namespace tarnelle::print
