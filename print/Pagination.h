#pragma once

#include "document/Encoding.h"
#include "print/HeadersFooters.h"
#include "print/JobLayout.h"
#include "print/Pass.h"
#include "print/PrintJob.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tarnelle::print {

class LineSource;
class PageSurface;

// Where a page begins: the line during which the layout moved onto it, where the layout stood
// when that line began, and how many pages back the layout then was. Sixteen bytes a page, so
// even a report of a million pages keeps them all, and any page can be laid out on its own. A
// line holds at most a record's characters, so it begins far fewer pages than `pagesBack` counts.
struct PageStart
{
    std::uint64_t line = 0;
    std::int32_t y = 0;
    std::uint32_t pagesBack : 25 = 0;
    std::uint32_t bands : 5 = 0; // JobLayout::LineStart::bands
    std::uint32_t pagePending : 1 = 0;
    std::uint32_t overprints : 1 = 0;
};
static_assert(JobLayout::kBandStates <= 32);
static_assert(sizeof(PageStart) <= 16, "a page's start stays within sixteen bytes");

// The measuring pass: lays the whole document out as the print job does, drawing nothing, and
// records where every page begins. Pages are the physical pages the layout produces, empty
// pages a "1" line leaves included, numbered from 1.
class Pagination
{
public:
    Pagination();
    ~Pagination();
    Pagination(Pagination &&) noexcept;
    Pagination &operator=(Pagination &&) noexcept;

    // Lays the document out with the metrics of `metrics`, on pages that keep room for
    // `lines`. Returns false when `progress` cancelled; the pagination is then empty.
    bool run(const LineSource &source, const PageSurface &metrics, document::Encoding encoding,
        const PrintOptions &options, const HeadersFooters &lines = {},
        const PassProgress &progress = {});

    // The same pass a piece at a time, for a window that shows the first pages while the rest
    // are counted. `source` and `metrics` must outlive the pass.
    void begin(const LineSource &source, const PageSurface &metrics, document::Encoding encoding,
        const PrintOptions &options, const HeadersFooters &lines = {});
    // Lays out up to `lineCount` more lines; true once the whole document is laid out.
    bool step(std::size_t lineCount);
    bool done() const { return !m_pass; }
    std::size_t linesDone() const;
    // Stops the pass and forgets the pages found.
    void cancel();

    // Pages begun so far; once done(), the document's page count. Before that, every page but
    // the last one counted is complete.
    long pageCount() const { return static_cast<long>(m_starts.size()); }
    // `page` from 1 to pageCount().
    const PageStart &start(long page) const
    {
        return m_starts.at(static_cast<std::size_t>(page - 1));
    }

private:
    struct Pass;
    std::unique_ptr<Pass> m_pass;
    std::vector<PageStart> m_starts;
};

// Lays the document out onto `out` and lets only pages `first` to `last` (from 1, both
// included) reach it, with the header and footer lines on each. With a pagination of the same
// document, options and metrics, the layout starts at the first page's recorded start instead
// of at the first line, so printing pages near the end costs little more than those pages.
// A pagination is needed when the lines use the page count; while it is still counting, the
// lines give the pages counted so far. Returns the number of pages that reached `out`.
// When `tally` is given, what the pages laid out left out is added to it.
long layOutPages(const LineSource &source, PageSurface &out, document::Encoding encoding,
    const PrintOptions &options, const HeadersFooters &lines, const PageFacts &facts,
    const Pagination *pagination, long first, long last, const PrintProgress &progress = {},
    JobTally *tally = nullptr);

// The widest the job's lines come out on a page of unlimited width, in the units of `metrics`:
// the furthest right the layout draws text, line numbers, blanked control columns and the tab
// stops text follows included; on forms, the records without their code column. What fit to
// width and to the form scale for.
// Returns -1 when `progress` cancelled.
std::int64_t widestLine(const LineSource &source, const PageSurface &metrics,
    document::Encoding encoding, const PrintOptions &options, const PassProgress &progress = {});

// The lines that may be the widest when the same font prints smaller: a character's advance
// at one size and at another, scaled, differ by less than one unit, so a line whose reach falls
// short of the widest by more than its characters and the widest line's, scaled to the smallest
// size, can never overtake it. Lines with tabs are kept whatever their reach: a tab stop moves in
// steps. A fit that tries size after size measures these instead of the whole document.
struct WidthCandidates
{
    static constexpr std::size_t kMostLines = 1 << 16;

    struct Line
    {
        std::size_t index;
        std::int64_t reach;
        std::int64_t characters;
        bool tabbed;
        bool overprints; // the layout's state as the line begins
    };
    // The smallest size tried, as a share of the size measured (0 to 1).
    double smallestScale = 1.0;
    std::vector<Line> lines;
    // False when too many lines may be the widest to keep: measure the whole document then.
    bool complete = false;
};

// widestLine(), also filling `candidates` (its smallestScale set by the caller) when not null.
std::int64_t widestLine(const LineSource &source, const PageSurface &metrics,
    document::Encoding encoding, const PrintOptions &options, const PassProgress &progress,
    WidthCandidates *candidates);
// Whether any line reaches further than `reach`, in the units of `metrics`: the pass stops at
// the first that does. Returns nothing when `progress` cancels.
std::optional<bool> reachesPast(const LineSource &source, const PageSurface &metrics,
    document::Encoding encoding, const PrintOptions &options, std::int64_t reach,
    const PassProgress &progress = {});
// The widest of the candidate lines, in the units of `metrics`: the document's widest line at
// that size when the candidates are complete.
std::int64_t widestCandidate(const WidthCandidates &candidates, const LineSource &source,
    const PageSurface &metrics, document::Encoding encoding, const PrintOptions &options);

} // namespace tarnelle::print
