/*
 * Counts the pages a job comes out on, lays out a chosen range of them, and measures how far its
 * lines reach, in each case by sending source lines through writeJobLine() to a different
 * receiver. Pagination drives a layout over a surface that draws nothing and stores, for each
 * page, the state in which the line that began it started. layOutPages() restores such a state to
 * begin in the middle of the document, which holds only while source, encoding, options, lines and
 * metrics are those of the pass. The width functions put a gauge that tracks X alone in the
 * layout's place, and widestLine() can leave candidates for widestCandidate() to measure again at
 * another size.
 */
#include "print/Pagination.h"

#include "print/JobLayout.h"
#include "print/LineSource.h"
#include "print/PageSurfaces.h"
#include "print/TextChannel.h"
#include "print/TextRules.h"

#include <algorithm>
#include <array>
#include <limits>
#include <stdexcept>

namespace tarnelle::print {

namespace {

[[maybe_unused]] bool keepGoing(const PassProgress &progress, std::size_t done, std::size_t total)
{
    // Asks only after every kPassSlice lines and after the last one, so the callback costs little
    // per line; without a callback a pass cannot be cancelled.
    if (!progress || (done % kPassSlice != 0 && done != total))
        return true;
    return progress(done, total);
}

} // namespace

// The state of a running pass. The members refer to one another (layout to body, body to
// measuring), so their order matters: each is built after what it stands on and destroyed before
// it. The object stays where make_unique put it, and moving a Pagination moves only the pointer.
// Options and lines are copies, while source and metrics are held by reference.
struct Pagination::Pass
{
    Pass(const LineSource &source, const PageSurface &metrics, document::Encoding encoding,
        const PrintOptions &options, const HeadersFooters &headersFooters)
        : source(source)
        , options(options)
        , lines(headersFooters)
        , measuring(metrics)
        , body(measuring, lines, facts)
        , layout(makeJobLayout(body, encoding, this->options))
        , count(source.lineCount())
        , width(numberWidth(count))
    { }

    const LineSource &source;
    const PrintOptions options;
    const HeadersFooters lines;
    const PageFacts facts;
    MeasuringSurface measuring;
    HeadersFootersSurface body;
    std::unique_ptr<JobLayout> layout;
    const std::size_t count;
    const int width;
    std::size_t next = 0;
};

// Defined here rather than in the header because destroying the unique_ptr needs Pass to be a
// complete type.
Pagination::Pagination() = default;
Pagination::~Pagination() = default;
Pagination::Pagination(Pagination &&) noexcept = default;
Pagination &Pagination::operator=(Pagination &&) noexcept = default;

void Pagination::begin(const LineSource &source, const PageSurface &metrics,
    document::Encoding encoding, const PrintOptions &options, const HeadersFooters &lines)
{
    // Beginning again drops whatever an earlier or unfinished pass had found.
    m_starts.clear();
    m_pass = std::make_unique<Pass>(source, metrics, encoding, options, lines);
    // The first page starts where the layout does, which is not the same for every carriage.
    const JobLayout::LineStart first = m_pass->layout->lineStart();
    PageStart start;
    start.y = first.y;
    start.bands = static_cast<std::uint32_t>(first.bands);
    start.pagePending = first.pagePending ? 1 : 0;
    start.overprints = first.overprints ? 1 : 0;
    m_starts.push_back(start);
}

std::size_t Pagination::linesDone() const
{
    // Zero before a pass and again after it, since step() drops the pass with the last line.
    return m_pass ? m_pass->next : 0;
}

bool Pagination::step(std::size_t lineCount)
{
    if (!m_pass)
        return true;
    Pass &pass = *m_pass;
    const std::size_t end = std::min(pass.count, pass.next + lineCount);
    for (std::size_t i = pass.next; i < end; ++i) {
        // Taken before the line is written: a page that begins in the middle of a line can only be
        // reached by laying that line out again from its start.
        const JobLayout::LineStart before = pass.layout->lineStart();
        const long pagesBefore = pass.measuring.pages();
        writeJobLine(pass.source, i, *pass.layout, pass.options, pass.width);
        const long pagesAfter = pass.measuring.pages();
        // One line can begin several pages. If it takes the count from 3 to 5, pages 4 and 5 both
        // get this line and the same state, with pagesBack 1 and 2.
        for (long page = pagesBefore + 1; page <= pagesAfter; ++page) {
            PageStart start;
            start.line = i;
            start.y = before.y;
            start.pagesBack = static_cast<std::uint32_t>(page - pagesBefore);
            start.bands = static_cast<std::uint32_t>(before.bands);
            start.pagePending = before.pagePending ? 1 : 0;
            start.overprints = before.overprints ? 1 : 0;
            m_starts.push_back(start);
        }
    }
    pass.next = end;
    if (end < pass.count)
        return false;
    pass.layout->close();
    // Dropping the pass is what makes done() true; the starts found stay.
    m_pass.reset();
    return true;
}

bool Pagination::run(const LineSource &source, const PageSurface &metrics,
    document::Encoding encoding, const PrintOptions &options, const HeadersFooters &lines,
    const PassProgress &progress)
{
    begin(source, metrics, encoding, options, lines);
    return finishPass(*this, source.lineCount(), progress);
}

void Pagination::cancel()
{
    m_pass.reset();
    // Without a pass done() is true, so pages left here would pass for the whole document's count.
    m_starts.clear();
}

long layOutPages(const LineSource &source, PageSurface &out, document::Encoding encoding,
    const PrintOptions &options, const HeadersFooters &lines, const PageFacts &facts,
    const Pagination *pagination, long first, long last, const PrintProgress &progress,
    JobTally *tally)
{
    if (!pagination && lines.needsPageCount())
        throw std::logic_error("the page count needs a pagination");
    first = std::max(first, 1L);
    std::size_t startLine = 0;
    long startPage = 1;
    JobLayout::LineStart startState;
    if (pagination) {
        // With a pagination still counting, this also covers a page not reached yet; nothing is
        // drawn and the tally is left alone.
        if (first > pagination->pageCount())
            return 0;
        const PageStart &start = pagination->start(first);
        startLine = start.line;
        // For page 5 with pagesBack 2 the layout starts on page 3, where the recorded line began.
        // Pages 3 and 4 are then laid out again, but the range keeps them from `out`.
        startPage = first - start.pagesBack;
        startState = { start.y, start.pagePending != 0, start.overprints != 0,
            static_cast<int>(start.bands) };
    }

    PageRangeSurface range(out, first, last, startPage);
    // A page count of 0 stands for none known; the check at the top has made sure the lines do not
    // use it then.
    HeadersFootersSurface body(
        range, lines, facts, startPage, pagination ? pagination->pageCount() : 0);
    const std::unique_ptr<JobLayout> layout = makeJobLayout(body, encoding, options);
    layout->restore(startState);

    const std::size_t count = source.lineCount();
    // Taken from the whole document even when starting late, so that the line numbers take the
    // same room as in the measuring pass and the pages break at the same places.
    const int width = numberWidth(count);
    JobTally counted;
    for (std::size_t i = startLine; i < count; ++i) {
        if (writeJobLine(source, i, *layout, options, width) == JobLine::PageModeSkipped)
            counted.pageModeSkipped(i);
        // Counts in lines of the document, so the first call may already be far along when the
        // layout starts at a later page.
        if (progress)
            progress(i + 1, count);
        // Tested after the whole line, which may have run on past the last page; the range has
        // dropped that part.
        if (range.page() > last)
            break;
    }
    layout->close();
    counted.cutLines = layout->cutLines();
    if (tally)
        *tally += counted;
    body.finish();
    // Claims the page the layout stands on if it is in the range, so an empty last page still
    // counts in the result.
    range.finish();
    return range.pagesOut();
}

namespace {

// Follows X along each line as the layout would on a page without a right edge.
class WidthGauge : public TextChannel
{
public:
    WidthGauge(const PageSurface &metrics, document::Encoding encoding)
        : m_metrics(metrics)
        , m_encoding(encoding)
        , m_table(document::isSingleByte(encoding) ? &document::byteTable(encoding) : nullptr)
        , m_tabWidth(tabWidth(metrics.averageCharacterWidth()))
    {
        // -1 marks a width not measured yet. Zero would not do, being a valid width.
        m_widths.fill(-1);
        m_byteWidths.fill(-1);
    }

    void write(std::string_view bytes) override
    {
        // Single-byte encodings skip decoding and add up cached widths by byte; both ways must
        // give the same X, reach and character count.
        if (m_table) {
            writeBytes(bytes);
        } else {
            for (const char32_t c : document::decode(bytes, m_encoding))
                step(c);
        }
    }
    void lineFeed() override { moved(); }
    void formFeed() override { moved(); }
    void endLine() override
    {
        // X returns to the margin but the paper has not moved, so overprints() holds until
        // something moves it on: space(1) clears it, space(0) does not.
        m_x = 0;
        m_wrote = true;
    }
    void space(int lines) override
    {
        m_x = 0;
        if (lines > 0)
            m_wrote = false;
    }
    void skipToChannel(int) override { moved(); }
    // As a form's layout tells it: the line numbers it leaves out take no room.
    bool overprints() const override { return m_wrote; }
    document::Encoding encoding() const override { return m_encoding; }

    // The current line is folded into m_widest only by the next beginLine(), so both are compared.
    std::int64_t widest() const { return std::max(m_widest, m_lineWidest); }

    // What one line reaches, for the lines that may be the widest at another size.
    void beginLine()
    {
        m_widest = std::max(m_widest, m_lineWidest);
        m_lineWidest = 0;
        m_lineCharacters = 0;
        m_lineTabbed = false;
    }
    std::int64_t lineWidest() const { return m_lineWidest; }
    std::int64_t lineCharacters() const { return m_lineCharacters; }
    bool lineTabbed() const { return m_lineTabbed; }
    void setOverprints(bool overprints) { m_wrote = overprints; }

private:
    // Every line of every size a fit tries comes through here: a run of text between two tabs or
    // form feeds is one sum of the bytes' widths, and X only grows along it.
    void writeBytes(std::string_view bytes)
    {
        std::size_t i = 0;
        const std::size_t n = bytes.size();
        while (i < n) {
            std::int64_t x = m_x;
            const std::size_t start = i;
            for (; i < n; ++i) {
                int w = m_byteWidths[static_cast<unsigned char>(bytes[i])];
                if (w < 0) {
                    w = byteWidth(static_cast<unsigned char>(bytes[i]));
                    if (w < 0)
                        break; // a tab or a form feed
                }
                x += w;
            }
            // An empty run must not record X, which a tab may have moved past the last text. With
            // characters 10 wide and stops every 80, "AB" and two tabs take X to 20, 80 and 160
            // while the reach stays 20.
            if (i > start) {
                m_x = x;
                m_lineWidest = std::max(m_lineWidest, m_x);
                m_lineCharacters += static_cast<std::int64_t>(i - start);
            }
            // The run stopped at a tab or form feed, which step() handles and the index passes
            // over.
            if (i < n)
                step((*m_table)[static_cast<unsigned char>(bytes[i++])]);
        }
    }

    // The width of a byte that is text, learnt once; -1 for the bytes that steer.
    int byteWidth(unsigned char byte)
    {
        // Judged by the decoded character, since the encoding decides which byte is a tab.
        // Steering bytes are not cached, so their entry stays negative and ends every run.
        const char32_t c = (*m_table)[byte];
        if (c == 9 || c == 12)
            return -1;
        return m_byteWidths[byte] = widthOf(c);
    }

    void moved()
    {
        m_x = 0;
        m_wrote = false;
    }

    void step(char32_t c)
    {
        switch (c) {
        case 9:
            m_x = nextTabStop(m_x, m_tabWidth);
            m_lineTabbed = true;
            break;
        case 12:
            m_x = 0;
            break;
        default:
            // Only text reaches: a tab at the end of a line moves X past nothing drawn.
            m_x += widthOf(c);
            m_lineWidest = std::max(m_lineWidest, m_x);
            ++m_lineCharacters;
            break;
        }
    }

    int widthOf(char32_t c)
    {
        if (c < m_widths.size()) {
            // Negative advances count as 0, so X never shrinks along a run and its end is its
            // furthest point. Characters from 256 up are measured each time.
            if (m_widths[c] < 0)
                m_widths[c] = std::max(0, m_metrics.characterWidth(c));
            return m_widths[c];
        }
        return std::max(0, m_metrics.characterWidth(c));
    }

    const PageSurface &m_metrics;
    document::Encoding m_encoding;
    const std::array<char32_t, 256> *m_table;
    std::int64_t m_tabWidth;
    std::int64_t m_x = 0;
    std::int64_t m_widest = 0;
    std::int64_t m_lineWidest = 0;
    std::int64_t m_lineCharacters = 0;
    bool m_lineTabbed = false;
    bool m_wrote = false;
    std::array<int, 256> m_widths {};
    std::array<int, 256> m_byteWidths {};
};

} // namespace

std::int64_t widestLine(const LineSource &source, const PageSurface &metrics,
    document::Encoding encoding, const PrintOptions &options, const PassProgress &progress)
{
    return widestLine(source, metrics, encoding, options, progress, nullptr);
}

std::int64_t widestLine(const LineSource &source, const PageSurface &metrics,
    document::Encoding encoding, const PrintOptions &options, const PassProgress &progress,
    WidthCandidates *candidates)
{
    WidthGauge gauge(metrics, encoding);
    const std::size_t count = source.lineCount();
    const int width = numberWidth(count);
    if (candidates) {
        candidates->lines.clear();
        candidates->complete = true;
    }
    // A line that reaches less far than the widest by more than its characters and the widest
    // line's could ever make up at the smallest size is no candidate; the longest line's
    // characters stand in for the widest's, which are not known until the end.
    std::int64_t mostCharacters = 0;
    const auto outOfReach = [&](std::int64_t reach, std::int64_t characters) {
        // With smallestScale 0.5, a line of 100 characters and 132 as the most so far, the slack
        // is 232 / 0.5 = 464. Against a widest of 2000, a reach of 1500 is dropped (1964) and one
        // of 1540 kept (2004). The floor of 1e-3 avoids a division by zero.
        const double slack
            = double(characters + mostCharacters) / std::max(candidates->smallestScale, 1e-3);
        return double(reach) + slack < double(gauge.widest());
    };
    for (std::size_t i = 0; i < count; ++i) {
        // Read before the line is written, as writing it changes the state; widestCandidate()
        // needs it to replay the line alone.
        const bool overprints = gauge.overprints();
        gauge.beginLine();
        writeJobLine(source, i, gauge, options, width);
        if (!keepGoing(progress, i + 1, count))
            return -1;
        // Once the candidates are given up the loop goes on for the width alone, which stays
        // exact.
        if (!candidates || !candidates->complete)
            continue;
        // A line dropped early stays out rightly: it cannot overtake the line that was widest
        // then, whose characters this maximum already covered.
        mostCharacters = std::max(mostCharacters, gauge.lineCharacters());
        if (!gauge.lineTabbed() && outOfReach(gauge.lineWidest(), gauge.lineCharacters()))
            continue;
        candidates->lines.push_back(
            { i, gauge.lineWidest(), gauge.lineCharacters(), gauge.lineTabbed(), overprints });
        if (candidates->lines.size() < WidthCandidates::kMostLines)
            continue;
        // The widest so far has grown since most of these were kept.
        std::erase_if(candidates->lines, [&](const WidthCandidates::Line &line) {
            return !line.tabbed && outOfReach(line.reach, line.characters);
        });
        // Fewer than half must remain, or the sweep would soon run again and again. With a limit
        // of 65536, at most 32767 stay, so at least 32769 more lines are kept before the next
        // sweep.
        if (candidates->lines.size() >= WidthCandidates::kMostLines / 2) {
            candidates->complete = false;
            candidates->lines.clear();
        }
    }
    if (candidates && candidates->complete) {
        // A last sweep against the final widest line, which lines kept early were never compared
        // with.
        std::erase_if(candidates->lines, [&](const WidthCandidates::Line &line) {
            return !line.tabbed && outOfReach(line.reach, line.characters);
        });
    }
    return gauge.widest();
}

std::optional<bool> reachesPast(const LineSource &source, const PageSurface &metrics,
    document::Encoding encoding, const PrintOptions &options, std::int64_t reach,
    const PassProgress &progress)
{
    WidthGauge gauge(metrics, encoding);
    const std::size_t count = source.lineCount();
    const int width = numberWidth(count);
    for (std::size_t i = 0; i < count; ++i) {
        gauge.beginLine();
        writeJobLine(source, i, gauge, options, width);
        // A line that reaches exactly `reach` still fits. The test comes before the progress call,
        // so a line found too wide is reported even if that call would have cancelled.
        if (gauge.widest() > reach)
            return true;
        if (!keepGoing(progress, i + 1, count))
            return std::nullopt;
    }
    return false;
}

std::int64_t widestCandidate(const WidthCandidates &candidates, const LineSource &source,
    const PageSurface &metrics, document::Encoding encoding, const PrintOptions &options)
{
    WidthGauge gauge(metrics, encoding);
    const int width = numberWidth(source.lineCount());
    for (const WidthCandidates::Line &line : candidates.lines) {
        gauge.beginLine();
        // The lines between candidates are not written, so the state they would have left is put
        // back from the first measurement; it decides whether line numbers take room.
        gauge.setOverprints(line.overprints);
        writeJobLine(source, line.index, gauge, options, width);
    }
    // An empty list gives 0.
    return gauge.widest();
}

} // namespace tarnelle::print
