#include "print/JobLayout.h"
#include "print/LineSource.h"
#include "print/PageSurfaces.h"
#include "print/Pagination.h"
#include "print/PrintJob.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

using namespace tarnelle::print;
using tarnelle::document::Encoding;

namespace {

// Metrics whose widths vary from character to character the way a font's do: proportional
// text, double-width ideographs, marks and spaces with no width, controls one average wide,
// and one character a careless surface reports with a negative width.
class VaryingMetrics : public PageSurface
{
public:
    VaryingMetrics(int narrowest, int spread, int average)
        : m_narrowest(narrowest)
        , m_spread(spread)
        , m_average(average)
    { }

    int printableWidth() const override { return 1000; }
    int printableHeight() const override { return 1000; }
    int characterHeight() const override { return 12; }
    int averageCharacterWidth() const override { return m_average; }
    int characterWidth(char32_t c) const override
    {
        if (c == 0xAD)
            return characterWidth(U'-');
        if (c == 0x1B)
            return -3;
        if (c < 0x20 || (c >= 0x7F && c < 0xA0))
            return m_average;
        if (c == 0x301 || c == 0x200B)
            return 0;
        const int width = m_narrowest + static_cast<int>((c * 2654435761U) >> 20) % m_spread;
        return c >= 0x1100 ? 2 * width : width;
    }
    int textHeight(std::u32string_view) const override { return 12; }
    void drawText(int, int, std::u32string_view) override { ADD_FAILURE() << "metrics draw"; }
    void fillRect(int, int, int, int, Rgb) override { ADD_FAILURE() << "metrics fill"; }
    void newPage() override { ADD_FAILURE() << "metrics begin a page"; }

private:
    int m_narrowest;
    int m_spread;
    int m_average;
};

// The metrics on a page so wide that nothing wraps; keeps how far right the drawn text reaches,
// each piece measured as the layout measures it.
class ReachSurface : public ForwardingSurface
{
public:
    using ForwardingSurface::ForwardingSurface;

    int printableWidth() const override { return 1 << 30; }
    void drawText(int x, int, std::u32string_view text) override
    {
        std::int64_t right = x;
        for (const char32_t c : text)
            right += std::max(0, characterWidth(c));
        reach = std::max(reach, right);
    }
    void fillRect(int, int, int, int, Rgb) override { }
    void newPage() override { }

    std::int64_t reach = 0;
};

void appendUtf8(std::string &out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// One generated job: lines, how they are read and the metrics they are measured with.
struct Job
{
    std::vector<std::string> lines;
    Encoding encoding = Encoding::Utf8;
    PrintOptions options;
    int narrowest = 1;
    int spread = 1;
    int average = 0;
};

// Draws from std::mt19937, whose sequence the standard fixes, by plain modulo: the same jobs
// come out of every standard library.
class JobMaker
{
public:
    explicit JobMaker(std::uint32_t seed)
        : m_random(seed)
    { }

    Job make()
    {
        Job job;
        job.encoding = below(2) == 0 ? Encoding::Utf8 : Encoding::Windows1252;
        job.options.control = static_cast<ControlMode>(below(4));
        job.options.lineNumbers = below(2) == 0;
        job.narrowest = 1 + below(12);
        job.spread = 1 + below(9);
        // 0 and 1 try the tab width's floor.
        job.average = below(4) == 0 ? below(2) : 1 + below(16);
        // Line counts past 9 and 99 widen the line numbers.
        const int count = below(4) == 0 ? 95 + below(10) : 1 + below(12);
        for (int i = 0; i < count; ++i)
            job.lines.push_back(line(job.encoding));
        return job;
    }

private:
    int below(int n) { return static_cast<int>(m_random() % static_cast<std::uint32_t>(n)); }

    std::string line(Encoding encoding)
    {
        std::string text;
        // Column 1 is often a carriage control code.
        const char controls[] = { '0', '-', '1', ' ', '+' };
        if (below(2) == 0)
            text += controls[below(5)];
        const int pieces = below(16);
        for (int p = 0; p < pieces; ++p) {
            switch (below(9)) {
            case 0:
            case 1:
                text += '\t';
                break;
            case 2:
                // Controls: steering ones the layout acts on, and others that are drawn.
                text += "\x01\x0c\x0d\x1b\x7f"[below(5)];
                break;
            case 3:
                text += encoding == Encoding::Utf8 ? "\u00ad" : "\xad";
                break;
            case 4:
                text += encoding == Encoding::Utf8 ? "\u00a0" : "\xa0";
                break;
            case 5:
                if (encoding == Encoding::Utf8) {
                    const char32_t special[] = { 0x301, 0x200B, 0x4E2D, 0x1F600, 0x85, 0xFFFD };
                    appendUtf8(text, special[below(6)]);
                } else {
                    // The code page's letters and the bytes it leaves undefined.
                    text += "\x80\x81\x8d\x9c\xe9\xff"[below(6)];
                }
                break;
            default:
                for (int n = 1 + below(12); n > 0; --n)
                    text += static_cast<char>(0x20 + below(0x5F));
                break;
            }
        }
        return text;
    }

    std::mt19937 m_random;
};

std::string describe(const Job &job)
{
    std::string out = job.encoding == Encoding::Utf8 ? "UTF-8" : "Windows-1252";
    const char *const modes[] = { "", ", basic codes", ", ASA codes", ", machine codes" };
    out += std::string(modes[static_cast<int>(job.options.control)])
        + (job.options.lineNumbers ? ", line numbers" : "") + ", widths "
        + std::to_string(job.narrowest) + "+" + std::to_string(job.spread) + ", average "
        + std::to_string(job.average) + ", lines:\n";
    for (const std::string &line : job.lines) {
        out += "  \"";
        for (const char c : line) {
            const auto byte = static_cast<unsigned char>(c);
            if (byte >= 0x20 && byte < 0x7F && c != '\\' && c != '"') {
                out += c;
            } else {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
                out += escaped;
            }
        }
        out += "\"\n";
    }
    return out;
}

} // namespace

// Fit to width scales the font for the widest line it measures; if the layout then reached
// further right, the fitted lines would still wrap, and if less far, the print would come out
// smaller than it had to.
TEST(WidestLine, IsTheFurthestTheLayoutDraws)
{
    JobMaker maker(20261216);
    for (int i = 0; i < 3000; ++i) {
        const Job job = maker.make();
        const LinesInMemory lines(job.lines);
        const VaryingMetrics metrics(job.narrowest, job.spread, job.average);
        ReachSurface surface(metrics);
        const std::unique_ptr<JobLayout> layout = makeJobLayout(surface, job.encoding, job.options);
        runPrintJob(lines, *layout, job.options);
        layout->close();
        ASSERT_EQ(widestLine(lines, metrics, job.encoding, job.options), surface.reach)
            << "job " << i << ": " << describe(job);
    }
}

namespace {

// The metrics of the same font at a share of the size: every advance the base one's scaled
// and rounded, as a font's are at each size.
class ScaledMetrics : public ForwardingSurface
{
public:
    ScaledMetrics(const PageSurface &base, double scale)
        : ForwardingSurface(base)
        , m_base(base)
        , m_scale(scale)
    { }
    int averageCharacterWidth() const override { return scaled(m_base.averageCharacterWidth()); }
    int characterWidth(char32_t c) const override { return scaled(m_base.characterWidth(c)); }
    void drawText(int, int, std::u32string_view) override { }
    void fillRect(int, int, int, int, Rgb) override { }
    void newPage() override { }

private:
    int scaled(int units) const { return static_cast<int>(std::lround(units * m_scale)); }

    const PageSurface &m_base;
    double m_scale;
};

} // namespace

// A fit that tries smaller sizes measures only the lines the first pass kept: at every size
// down to the smallest, the widest of them is the document's widest.
TEST(WidestLine, CandidatesHoldTheWidestAtSmallerSizes)
{
    JobMaker maker(20261217);
    int complete = 0;
    for (int i = 0; i < 600; ++i) {
        const Job job = maker.make();
        const LinesInMemory lines(job.lines);
        // Tens of units to a character, as at a printer's resolution.
        const VaryingMetrics base(job.narrowest * 10, job.spread * 10, job.average * 10);
        WidthCandidates candidates;
        candidates.smallestScale = 0.5;
        const std::int64_t widest
            = widestLine(lines, base, job.encoding, job.options, {}, &candidates);
        ASSERT_EQ(widest, widestLine(lines, base, job.encoding, job.options));
        if (!candidates.complete)
            continue;
        ++complete;
        EXPECT_LE(candidates.lines.size(), lines.lineCount());
        for (const double scale : { 1.0, 0.93, 0.81, 0.67, 0.55, 0.5 }) {
            const ScaledMetrics smaller(base, scale);
            ASSERT_EQ(widestCandidate(candidates, lines, smaller, job.encoding, job.options),
                widestLine(lines, smaller, job.encoding, job.options))
                << "job " << i << " at " << scale << ": " << describe(job);
        }
    }
    EXPECT_EQ(complete, 600);
}
