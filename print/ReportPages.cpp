#include "print/ReportPages.h"

#include "print/JobLayout.h"
#include "print/LineSource.h"
#include "print/PageSurface.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>

namespace tarnelle::print {

namespace {

constexpr char kFormFeed = '\f'; // the same byte in every encoding the program reads

// Flowing text: only the breaks the report asks for make its pages, not those the paper makes.
class BreakCounter final : public TextChannel
{
public:
    explicit BreakCounter(document::Encoding encoding)
        : m_encoding(encoding)
    { }

    void write(std::string_view text) override
    {
        for (std::size_t at = text.find(kFormFeed); at != std::string_view::npos;
             at = text.find(kFormFeed, at + 1))
            // What follows a form feed at the end of the line is the next line.
            brokeAt(at + 1 == text.size() ? m_line + 1 : m_line);
    }
    void lineFeed() override { }
    void formFeed() override { brokeAt(m_line); }
    document::Encoding encoding() const override { return m_encoding; }

    void startLine(std::uint64_t line) { m_line = line; }
    std::vector<std::uint64_t> *starts = nullptr;

private:
    void brokeAt(std::uint64_t line) { starts->push_back(line); }

    document::Encoding m_encoding;
    std::uint64_t m_line = 0;
};

// Forms: the form layout itself decides where forms begin; this only counts them. Every
// character is drawn in no width on a page as wide as can be, so nothing is ever cut and any
// text marks its form.
class FormCounter final : public PageSurface
{
public:
    int printableWidth() const override { return INT32_MAX / 2; }
    int printableHeight() const override { return 1; }
    int characterHeight() const override { return 1; }
    int averageCharacterWidth() const override { return 1; }
    int characterWidth(char32_t) const override { return 0; }
    int textHeight(std::u32string_view) const override { return 1; }
    void drawText(int, int, std::u32string_view) override { }
    void fillRect(int, int, int, int, Rgb) override { }
    void newPage() override { ++pages; }

    long pages = 1;
};

} // namespace

struct ReportPages::Pass
{
    Pass(const LineSource &source, document::Encoding encoding, const PrintOptions &options)
        : source(source)
        , options(options)
        , breaks(encoding)
        , count(source.lineCount())
    {
        // Numbers and bands move text, never pages: leaving them out saves formatting every
        // line's number and filling every form's bands.
        this->options.lineNumbers = false;
        this->options.bands = {};
        if (options.onForms())
            forms = makeJobLayout(formCounter, encoding, this->options);
    }

    const LineSource &source;
    PrintOptions options;
    BreakCounter breaks;
    FormCounter formCounter;
    std::unique_ptr<JobLayout> forms;
    const std::size_t count;
    std::size_t next = 0;
};

ReportPages::ReportPages() = default;
ReportPages::~ReportPages() = default;
ReportPages::ReportPages(ReportPages &&) noexcept = default;
ReportPages &ReportPages::operator=(ReportPages &&) noexcept = default;

void ReportPages::begin(
    const LineSource &source, document::Encoding encoding, const PrintOptions &options)
{
    m_starts.assign(1, 0);
    m_pass = std::make_unique<Pass>(source, encoding, options);
    m_pass->breaks.starts = &m_starts;
}

std::size_t ReportPages::linesDone() const
{
    return m_pass ? m_pass->next : 0;
}

void ReportPages::cancel()
{
    m_pass.reset();
    m_starts.clear();
}

bool ReportPages::run(const LineSource &source, document::Encoding encoding,
    const PrintOptions &options, const PassProgress &progress)
{
    begin(source, encoding, options);
    return finishPass(*this, source.lineCount(), progress);
}

bool ReportPages::step(std::size_t lineCount)
{
    if (!m_pass)
        return true;
    Pass &pass = *m_pass;
    const std::size_t end = std::min(pass.count, pass.next + lineCount);
    const int width = numberWidth(pass.count);
    if (pass.forms) {
        for (std::size_t i = pass.next; i < end; ++i) {
            const long before = pass.formCounter.pages;
            writeJobLine(pass.source, i, *pass.forms, pass.options, width);
            for (long page = before; page < pass.formCounter.pages; ++page)
                m_starts.push_back(i);
        }
    } else {
        for (std::size_t i = pass.next; i < end; ++i) {
            pass.breaks.startLine(i);
            writeJobLine(pass.source, i, pass.breaks, pass.options, width);
        }
    }
    pass.next = end;
    if (end < pass.count)
        return false;
    m_pass.reset();
    // Kept for as long as the document is open: the room grown for pages still to come goes.
    m_starts.shrink_to_fit();
    return true;
}

std::uint64_t ReportPages::firstLine(long page) const
{
    if (page < 1 || page > count())
        throw std::out_of_range("no such report page");
    return m_starts[static_cast<std::size_t>(page - 1)];
}

long ReportPages::pageOf(std::uint64_t line) const
{
    const auto after = std::upper_bound(m_starts.begin(), m_starts.end(), line);
    return std::max<long>(1, static_cast<long>(after - m_starts.begin()));
}

} // namespace tarnelle::print
