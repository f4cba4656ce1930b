#pragma once

#include "document/Encoding.h"
#include "print/Pagination.h"
#include "print/PrintJob.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace tarnelle::print {

class LineSource;
class PageSurface;

// What one report page needs of the paper's height, read once from the document, so that a fit
// can try size after size without laying the document out again. In flowing text a page's
// height is a sum of line advances, text lines' and empty lines' (the two differ by a constant
// in every size), and the layout starts a new sheet when a line end takes Y past the body's
// height, past the height less two line heights after a text line. Each such test is a pair
// (text lines, empty lines) that must fit; a page keeps the largest pair of each kind, and the
// whole document only the pairs no other pair exceeds in both.
// On forms a report page is one form: what counts is how far down the carriage goes on it.
class PageFit
{
public:
    // textAdvances * (text line height) + emptyAdvances * (empty line height) <= body height.
    struct Need
    {
        std::uint32_t textAdvances = 0;
        std::uint32_t emptyAdvances = 0;

        bool operator==(const Need &) const = default;
    };

    PageFit();
    ~PageFit();
    PageFit(PageFit &&) noexcept;
    PageFit &operator=(PageFit &&) noexcept;

    // Starts a pass over `source` (which must outlive it) read as `options` say.
    void begin(const LineSource &source, document::Encoding encoding, const PrintOptions &options);
    // Reads up to `lineCount` more lines; true once every line is read.
    bool step(std::size_t lineCount);
    bool done() const { return !m_pass; }
    std::size_t linesDone() const;
    // Stops the pass and forgets what it read.
    void cancel();
    // The whole pass; false when `progress` cancelled it.
    bool run(const LineSource &source, document::Encoding encoding, const PrintOptions &options,
        const PassProgress &progress = {});

    // Report pages read.
    long reportPages() const
    {
        return static_cast<long>(m_pages.empty() ? m_formDepths.size() : m_pages.size());
    }
    // Those that reach the paper: in flowing text a last page with nothing drawn on it does not.
    long printedPages() const { return reportPages() - (m_blankLastPage ? 1 : 0); }
    // Whether every report page ends on its own sheet when laid out on `body` (the surface the
    // layout writes to: the header and footer already taken off its height).
    bool fits(const PageSurface &body) const;
    // How many report pages do not.
    long pagesTooLong(const PageSurface &body) const;
    // The needs no other need exceeds in both counts: what fits() tests.
    const std::vector<Need> &hardestNeeds() const { return m_hardest; }
    // Leaves the report pages that do not fit `body` out of what fits() tests: they run over
    // several sheets at any size that body allows, and the size is chosen for the others.
    void leaveOutPagesLongerThan(const PageSurface &body);

    // On forms: the most lines the carriage reaches on one form, as if the form were as long as
    // forms can be, at most Form::kMaxLines.
    int longestForm() const { return m_longestForm; }
    // The most lines the carriage reaches on a form that reaches no further than `most`.
    int longestFormUpTo(int most) const;
    // The forms the carriage takes further down than `lines`.
    long formsLongerThan(int lines) const;

private:
    struct PageNeeds
    {
        Need afterText;
        Need afterEmpty;
    };
    struct Pass;
    friend struct Pass;
    void finish();
    void findHardest(const std::vector<Need> &needs);

    std::unique_ptr<Pass> m_pass;
    std::vector<PageNeeds> m_pages;
    std::vector<Need> m_hardest;
    bool m_blankLastPage = false;
    // On forms, how far down the carriage goes on each: one byte a form.
    std::vector<std::uint8_t> m_formDepths;
    int m_longestForm = 0;
};

// Whether any of the job's lines prints wider than `columns` characters: line numbers, a blanked
// code column and tab stops (every eight) included; on forms without the code column. What the
// paper's orientation is chosen by. The pass stops at the first such line, so a wide report is
// known at once. Returns nothing when `progress` cancelled.
std::optional<bool> widerThan(const LineSource &source, document::Encoding encoding,
    const PrintOptions &options, std::int64_t columns, const PassProgress &progress = {});

// The form a Fit Page job on forms prints on: as long as the longest report page when that is
// longer than `form`, its channels on the lines they were on.
Form formForLongestPage(const Form &form, int longestPage);

} // namespace tarnelle::print
