/*
 * Lays a document out a number of times on one surface and gathers the notes the user gets about
 * it. The caller's lines are wrapped by a counter of cut lines and its surface by a counter of
 * pages, and the copies share both wrappers, so the counts span the whole job. A copy of the whole
 * document without header or footer lines goes through runPrintJob; other copies go range by range
 * through layOutPages. The notes are built last, after the source has been asked about changes.
 */
#include "print/Copies.h"

#include "document/Document.h"
#include "document/PageModeRecords.h"
#include "print/JobLayout.h"
#include "print/LineSource.h"
#include "print/PageSurfaces.h"
#include "print/Pagination.h"

#include <climits>
#include <string>

namespace tarnelle::print {

namespace {

// Counts the pages that reach the surface below, for the job's progress.
class PageCounter : public ForwardingSurface
{
public:
    explicit PageCounter(PageSurface &surface)
        : ForwardingSurface(surface)
        , m_surface(surface)
    { }
    void drawText(int x, int y, std::u32string_view text) override
    {
        m_surface.drawText(x, y, text);
    }
    void fillRect(int x, int y, int width, int height, Rgb colour) override
    {
        m_surface.fillRect(x, y, width, height, colour);
    }
    void newPage() override
    {
        m_surface.newPage();
        // Counted after the surface has taken the break, so a break that throws leaves the count
        // as it was.
        ++m_pages;
    }
    // The surface starts on its first page.
    long pages() const { return m_pages; }

private:
    PageSurface &m_surface;
    long m_pages = 1;
};

// The job's lines, counting those cut at the read limit. Copies and a range read lines again or
// skip some: each printed line counts once, as the lines are read in order within a copy.
class CutLineCounter : public LineSource
{
public:
    explicit CutLineCounter(const LineSource &lines)
        : m_lines(lines)
    { }
    std::size_t lineCount() const override { return m_lines.lineCount(); }
    std::string line(std::size_t index) const override
    {
        std::string text = m_lines.line(index);
        if (index >= m_unread) {
            m_unread = index + 1;
            if (m_lines.cutShort(index, text))
                ++m_cut;
        }
        return text;
    }
    void checkUnchanged() const override { m_lines.checkUnchanged(); }
    bool cutShort(std::size_t index, std::string_view text) const override
    {
        return m_lines.cutShort(index, text);
    }
    std::optional<std::uint64_t> lineOffset(std::size_t index) const override
    {
        return m_lines.lineOffset(index);
    }
    std::size_t cut() const { return m_cut; }

private:
    const LineSource &m_lines;
    // Both counters change inside line(), which LineSource declares const, hence mutable.
    mutable std::size_t m_unread = 0; // lines before it have been looked at
    mutable std::size_t m_cut = 0;
};

std::string formCutNote(std::size_t count)
{
    if (count == 1)
        return "1 line too wide for the sheet was cut at its right edge.";
    return std::to_string(count) + " lines too wide for the sheet were cut at their right edge.";
}

std::string cutLinesNote(std::size_t count)
{
    const std::string limit = std::to_string(document::Document::kReadLimit);
    if (count == 1)
        return "1 line longer than " + limit + " characters was cut.";
    return std::to_string(count) + " lines longer than " + limit + " characters were cut.";
}

} // namespace

JobNotes layOutCopies(PageSurface &surface, int copies, const LineSource &source,
    document::Encoding encoding, const PrintOptions &options, const CopyLayout &layout,
    const JobProgress &progress)
{
    // An open end is required: pages 1 to 5 take the range path even when the document has just
    // five pages.
    const bool wholeDocument = layout.ranges.empty()
        || (layout.ranges.size() == 1 && layout.ranges[0].first <= 1
            && layout.ranges[0].last == LONG_MAX);
    const bool plain = wholeDocument && layout.lines.empty();
    std::vector<PageRange> ranges;
    for (const PageRange &range : layout.ranges) {
        // The first range is kept wherever it starts, since the list is still empty then. With 10
        // pages, ranges 2-3 and 12-14 leave 2-3. Without a pagination the page count is unknown
        // and each range stays.
        if (ranges.empty() || !layout.pagination || range.first <= layout.pagination->pageCount())
            ranges.push_back(range);
    }
    // Header or footer lines without a range still need one pass of the loop below.
    if (ranges.empty())
        ranges.push_back({ 1, LONG_MAX });
    const CutLineCounter lines(source);
    PageCounter counted(surface);
    const std::size_t count = lines.lineCount();
    // What the first copy left out: each further copy leaves out the same.
    JobTally tally;
    for (int copy = 0; copy < copies; ++copy) {
        // Later copies hand on a null tally, so what the sheet cuts or page mode skips is not
        // multiplied by the number of copies.
        JobTally *copyTally = copy == 0 ? &tally : nullptr;
        if (copy > 0)
            counted.newPage();
        PrintProgress copyProgress;
        if (progress) {
            const std::size_t before = static_cast<std::size_t>(copy) * count;
            const std::size_t total = static_cast<std::size_t>(copies) * count;
            copyProgress = [&progress, &counted, before, total](std::size_t done, std::size_t) {
                progress({ false, before + done, total, counted.pages() });
            };
        }
        if (plain) {
            const std::unique_ptr<JobLayout> pages = makeJobLayout(counted, encoding, options);
            std::size_t firstSkipped = 0;
            const std::size_t skipped
                = runPrintJob(lines, *pages, options, copyProgress, &firstSkipped);
            pages->close();
            if (copyTally) {
                // firstSkipped starts at 0, which is a valid index too, so it means something only
                // when the count is above zero.
                if (skipped > 0)
                    copyTally->pageModeSkipped(firstSkipped, skipped);
                copyTally->cutLines += pages->cutLines();
            }
        } else {
            for (std::size_t i = 0; i < ranges.size(); ++i) {
                // The surface already stands on a fresh page for the first range; a break there
                // would leave a blank sheet.
                if (i > 0)
                    counted.newPage();
                layOutPages(lines, counted, encoding, options, layout.lines, layout.facts,
                    layout.pagination, ranges[i].first, ranges[i].last, copyProgress, copyTally);
            }
        }
    }
    // Placed before the notes, so that if this throws, the caller gets no notes for the job.
    lines.checkUnchanged();
    JobNotes notes;
    if (lines.cut() > 0)
        notes.add(cutLinesNote(lines.cut()));
    if (tally.cutLines > 0)
        notes.add(formCutNote(tally.cutLines));
    if (tally.pageModeRecords > 0)
        notes.add(document::PageModeRecords {
            tally.pageModeRecords, tally.firstPageMode, lines.lineOffset(tally.firstPageMode) }
                      .note());
    return notes;
}

} // namespace tarnelle::print
