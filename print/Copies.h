#pragma once

#include "document/Encoding.h"
#include "print/HeadersFooters.h"
#include "print/PrintJob.h"

#include <cstddef>
#include <functional>
#include <vector>

namespace tarnelle::print {

class LineSource;
class PageSurface;
class Pagination;

// Pages `first` to `last` of the document (from 1, both included); `last` LONG_MAX runs to
// the end.
struct PageRange
{
    long first;
    long last;
};

// How far a job has come: while `counting`, the pass that counts the pages before a range or a
// page count prints; then the lines laid out (over all copies) and the pages begun so far.
struct JobState
{
    bool counting = false;
    std::size_t linesDone = 0;
    std::size_t lineCount = 0;
    long pages = 0;
};
using JobProgress = std::function<void(const JobState &)>;

// What each copy of a job holds.
struct CopyLayout
{
    // The pages, in page order and apart from each other; empty: the whole document. A range
    // after the first that starts past the pagination's last page is left out, so that it
    // leaves no blank sheet behind.
    std::vector<PageRange> ranges;
    HeadersFooters lines;
    PageFacts facts;
    // The measuring pass of the same document, options and metrics, when the ranges or the
    // page count in the lines asked for it.
    const Pagination *pagination = nullptr;
};

// Lays the document out `copies` times on `surface`, each copy from a new page and each holding
// the layout's ranges, with its header and footer lines numbering the pages within the copy.
// Asks `source` once at the end whether its lines are still those it read, so a job never ends
// as printed from a file that changed under it. `progress` counts lines over all copies and
// may stop the job by throwing. Returns the notes of the lines printed: lines cut at the read
// limit, each counted once however many copies hold it.
JobNotes layOutCopies(PageSurface &surface, int copies, const LineSource &source,
    document::Encoding encoding, const PrintOptions &options, const CopyLayout &layout,
    const JobProgress &progress = {});

} // namespace tarnelle::print
