#include "print/PageFit.h"

#include "print/Form.h"
#include "print/LayoutRules.h"
#include "print/LineSource.h"
#include "print/PageSurface.h"
#include "print/TextChannel.h"

#include <algorithm>
#include <climits>
#include <limits>

namespace tarnelle::print {

namespace {

constexpr char32_t kTab = 9;
constexpr char32_t kFormFeed = 12;

std::uint32_t saturated(std::uint64_t n)
{
    return static_cast<std::uint32_t>(
        std::min<std::uint64_t>(n, std::numeric_limits<std::uint32_t>::max()));
}

// The advances of the flowing layout, counted instead of measured. A line that drew text ends
// with a text line's advance, any other with an empty line's; a page break (a form feed) ends
// the report page. What the layout tests at a line end becomes a need; it counts once something
// is drawn after it or the page ends in a form feed: a sheet the layout begins and leaves
// empty at the end of the document never prints.
class HeightCounter final : public TextChannel
{
public:
    struct Page
    {
        PageFit::Need afterText;
        PageFit::Need afterEmpty;
    };

    explicit HeightCounter(document::Encoding encoding)
        : m_encoding(encoding)
        , m_table(document::isSingleByte(encoding) ? &document::byteTable(encoding) : nullptr)
    { }

    void write(std::string_view bytes) override
    {
        if (bytes.empty())
            return;
        // A single-byte code page is read through its table, without decoding the line.
        if (m_table) {
            scan(bytes, [this](char b) { return (*m_table)[static_cast<unsigned char>(b)]; });
        } else {
            scan(document::decode(bytes, m_encoding), [](char32_t c) { return c; });
        }
    }

    // A run of characters between form feeds is drawn when anything but tabs is in it; most
    // lines have no tab and no form feed, so one drawn piece.
    template <typename Characters, typename ToChar>
    void scan(const Characters &characters, const ToChar &toChar)
    {
        bool drawn = false;
        for (const auto unit : characters) {
            const char32_t c = toChar(unit);
            if (c == kFormFeed) {
                if (drawn)
                    draw();
                drawn = false;
                formFeed();
            } else if (c != kTab) {
                drawn = true;
            }
        }
        if (drawn)
            draw();
    }

    void lineFeed() override
    {
        if (m_lineHasText) {
            ++m_text;
            m_pendingText = { saturated(m_text + kLinesKeptBelow), saturated(m_empty) };
            m_hasPendingText = true;
        } else {
            ++m_empty;
            m_pendingEmpty = { saturated(m_text), saturated(m_empty) };
            m_hasPendingEmpty = true;
        }
        m_lineHasText = false;
    }

    // The line's height stays with it across a form feed, as in the layout.
    void formFeed() override
    {
        commit();
        pages.push_back(m_page);
        m_page = {};
        m_pageDrawn = false;
        m_text = 0;
        m_empty = 0;
    }

    document::Encoding encoding() const override { return m_encoding; }

    // The last report page: what only its last line ends asked for prints nothing.
    void finish()
    {
        lastPageBlank = !m_pageDrawn && !pages.empty();
        pages.push_back(m_page);
    }

    std::vector<Page> pages;
    // The last page has nothing drawn on it, so it never reaches the paper.
    bool lastPageBlank = false;

private:
    void draw()
    {
        commit();
        m_lineHasText = true;
        m_pageDrawn = true;
    }

    void commit()
    {
        // A later need of the same kind is at least as large in both counts.
        if (m_hasPendingText)
            m_page.afterText = m_pendingText;
        if (m_hasPendingEmpty)
            m_page.afterEmpty = m_pendingEmpty;
        m_hasPendingText = false;
        m_hasPendingEmpty = false;
    }

    document::Encoding m_encoding;
    const std::array<char32_t, 256> *m_table;
    Page m_page;
    std::uint64_t m_text = 0;
    std::uint64_t m_empty = 0;
    bool m_lineHasText = false;
    bool m_pageDrawn = false;
    PageFit::Need m_pendingText;
    PageFit::Need m_pendingEmpty;
    bool m_hasPendingText = false;
    bool m_hasPendingEmpty = false;
};

// The carriage on the longest form there is, with the job's channels: how far down each form
// it goes before a skip (or spacing past the end) takes it to the next. As in the form layout, a
// form only a motion reached counts once something is written on it or a motion leaves it.
class FormDepth final : public TextChannel
{
public:
    FormDepth(document::Encoding encoding, const Form &form, int firstLine)
        : m_encoding(encoding)
        , m_form(formForLongestPage(form, Form::kMaxLines))
        , m_carriage(m_form, firstLine)
    { }

    void write(std::string_view bytes) override
    {
        m_carriage.settle();
        m_written = m_written || !bytes.empty();
        reached();
    }
    void lineFeed() override { space(1); }
    void formFeed() override { skipToChannel(1); }
    void endLine() override { }
    void space(int lines) override { move(CarriageMove::space(lines)); }
    void skipToChannel(int channel) override { move(CarriageMove::skip(channel)); }
    document::Encoding encoding() const override { return m_encoding; }

    void finish()
    {
        if (m_written || depths.empty())
            depths.push_back(m_depth);
    }

    int deepest = 0;
    std::vector<std::uint8_t> depths;

private:
    void move(CarriageMove move)
    {
        if (m_carriage.move(move)) {
            depths.push_back(m_depth);
            m_depth = 0;
            m_written = false;
        }
        reached();
    }
    void reached()
    {
        m_depth = static_cast<std::uint8_t>(std::max<int>(m_depth, m_carriage.line()));
        deepest = std::max<int>(deepest, m_depth);
    }

    document::Encoding m_encoding;
    Form m_form;
    Carriage m_carriage;
    std::uint8_t m_depth = 0;
    bool m_written = false;
};

} // namespace

struct PageFit::Pass
{
    Pass(const LineSource &source, document::Encoding encoding, const PrintOptions &options)
        : source(source)
        , options(options)
        , heights(encoding)
        // A machine job starts on line 1, an ASA job above it, as the form layout does.
        , depth(encoding, options.form,
              options.control == ControlMode::Machine ? Carriage::kFirstLineUnprinted
                                                      : Carriage::kAboveFirstLine)
        , count(source.lineCount())
        , width(numberWidth(count))
    { }

    const LineSource &source;
    const PrintOptions options;
    HeightCounter heights;
    FormDepth depth;
    const std::size_t count;
    const int width;
    std::size_t next = 0;
};

PageFit::PageFit() = default;
PageFit::~PageFit() = default;
PageFit::PageFit(PageFit &&) noexcept = default;
PageFit &PageFit::operator=(PageFit &&) noexcept = default;

void PageFit::begin(
    const LineSource &source, document::Encoding encoding, const PrintOptions &options)
{
    m_pages.clear();
    m_hardest.clear();
    m_formDepths.clear();
    m_blankLastPage = false;
    m_longestForm = 0;
    m_pass = std::make_unique<Pass>(source, encoding, options);
}

std::size_t PageFit::linesDone() const
{
    return m_pass ? m_pass->next : 0;
}

bool PageFit::step(std::size_t lineCount)
{
    if (!m_pass)
        return true;
    Pass &pass = *m_pass;
    const std::size_t end = std::min(pass.count, pass.next + lineCount);
    TextChannel &channel = pass.options.onForms() ? static_cast<TextChannel &>(pass.depth)
                                                  : static_cast<TextChannel &>(pass.heights);
    for (std::size_t i = pass.next; i < end; ++i)
        writeJobLine(pass.source, i, channel, pass.options, pass.width);
    pass.next = end;
    if (end < pass.count)
        return false;
    finish();
    return true;
}

bool PageFit::run(const LineSource &source, document::Encoding encoding,
    const PrintOptions &options, const PassProgress &progress)
{
    begin(source, encoding, options);
    return finishPass(*this, source.lineCount(), progress);
}

void PageFit::cancel()
{
    m_pass.reset();
    m_pages.clear();
    m_hardest.clear();
    m_formDepths.clear();
    m_blankLastPage = false;
    m_longestForm = 0;
}

void PageFit::finish()
{
    Pass &pass = *m_pass;
    if (pass.options.onForms()) {
        pass.depth.finish();
        m_longestForm = std::min(pass.depth.deepest, Form::kMaxLines);
        m_formDepths = std::move(pass.depth.depths);
        m_formDepths.shrink_to_fit();
        m_pass.reset();
        return;
    }
    pass.heights.finish();
    m_blankLastPage = pass.heights.lastPageBlank;
    m_pages.reserve(pass.heights.pages.size());
    std::vector<Need> all;
    for (const HeightCounter::Page &page : pass.heights.pages) {
        m_pages.push_back({ page.afterText, page.afterEmpty });
        all.push_back(page.afterText);
        all.push_back(page.afterEmpty);
    }
    m_pass.reset();
    findHardest(all);
}

void PageFit::findHardest(const std::vector<Need> &needs)
{
    std::vector<Need> all = needs;
    m_hardest.clear();
    // Most text lines first; a need stays when it has more empty lines than every need before.
    std::sort(all.begin(), all.end(), [](const Need &a, const Need &b) {
        return a.textAdvances != b.textAdvances ? a.textAdvances > b.textAdvances
                                                : a.emptyAdvances > b.emptyAdvances;
    });
    for (const Need &need : all) {
        if (need == Need {})
            continue;
        if (m_hardest.empty() || need.emptyAdvances > m_hardest.back().emptyAdvances)
            m_hardest.push_back(need);
    }
}

int PageFit::longestFormUpTo(int most) const
{
    int longest = 0;
    for (const std::uint8_t depth : m_formDepths) {
        if (depth <= most)
            longest = std::max<int>(longest, depth);
    }
    return longest;
}

long PageFit::formsLongerThan(int lines) const
{
    return static_cast<long>(std::count_if(m_formDepths.begin(), m_formDepths.end(),
        [lines](std::uint8_t depth) { return depth > lines; }));
}

namespace {

struct Advances
{
    std::int64_t text;
    std::int64_t empty;
    std::int64_t height;
};

// The layout's own pitches, in the body's font.
Advances advancesOn(const PageSurface &body)
{
    return { textLinePitch(body.textHeight(U"0")), emptyLinePitch(body.characterHeight()),
        body.printableHeight() };
}

bool fitsOn(const PageFit::Need &need, const Advances &advances)
{
    return std::int64_t(need.textAdvances) * advances.text
        + std::int64_t(need.emptyAdvances) * advances.empty
        <= advances.height;
}

} // namespace

bool PageFit::fits(const PageSurface &body) const
{
    const Advances advances = advancesOn(body);
    return std::all_of(m_hardest.begin(), m_hardest.end(),
        [&](const Need &need) { return fitsOn(need, advances); });
}

long PageFit::pagesTooLong(const PageSurface &body) const
{
    const Advances advances = advancesOn(body);
    return static_cast<long>(std::count_if(m_pages.begin(), m_pages.end(), [&](const PageNeeds &p) {
        return !fitsOn(p.afterText, advances) || !fitsOn(p.afterEmpty, advances);
    }));
}

void PageFit::leaveOutPagesLongerThan(const PageSurface &body)
{
    const Advances advances = advancesOn(body);
    std::vector<Need> kept;
    for (const PageNeeds &page : m_pages) {
        if (fitsOn(page.afterText, advances) && fitsOn(page.afterEmpty, advances)) {
            kept.push_back(page.afterText);
            kept.push_back(page.afterEmpty);
        }
    }
    findHardest(kept);
}

namespace {

// Every character one unit wide: a line's reach is its count of characters.
class ColumnSurface final : public PageSurface
{
public:
    int printableWidth() const override { return INT32_MAX / 2; }
    int printableHeight() const override { return INT32_MAX / 2; }
    int characterHeight() const override { return 1; }
    int averageCharacterWidth() const override { return 1; }
    int characterWidth(char32_t) const override { return 1; }
    int textHeight(std::u32string_view) const override { return 1; }
    void drawText(int, int, std::u32string_view) override { }
    void fillRect(int, int, int, int, Rgb) override { }
    void newPage() override { }
};

} // namespace

std::optional<bool> widerThan(const LineSource &source, document::Encoding encoding,
    const PrintOptions &options, std::int64_t columns, const PassProgress &progress)
{
    const ColumnSurface surface;
    return reachesPast(source, surface, encoding, options, columns, progress);
}

Form formForLongestPage(const Form &form, int longestPage)
{
    Form longer = form;
    longer.lines = std::clamp(std::max(form.lines, longestPage), Form::kMinLines, Form::kMaxLines);
    return longer;
}

} // namespace tarnelle::print
