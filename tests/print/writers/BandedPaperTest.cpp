// Prints reports on banded (greenbar) paper through the PDF and PostScript writers and looks at
// the pages as a viewer paints them: poppler for PDF, Ghostscript's PDF of the PostScript (what
// a PDF printer queue makes of it) for PostScript. A picture at 72 dots an inch has a pixel a
// point, so the pages' own coordinates say where to look.

#include "print/Copies.h"
#include "print/LineSource.h"
#include "print/Pagination.h"
#include "print/PrintJob.h"
#include "print/writers/ByteSink.h"
#include "print/writers/FontFile.h"
#include "print/writers/PdfSurface.h"
#include "print/writers/PostScriptSurface.h"

#include "PdfReadBack.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

using namespace tarnelle;
namespace fs = std::filesystem;
using readback::Picture;

namespace {

enum class Format { Pdf, PostScript };

// Letter paper with half-inch margins: the printable area is 540 × 720 points from (36, 36).
constexpr double kLeft = 36;
constexpr double kTop = 36;
constexpr double kWidth = 540;
constexpr double kHeight = 720;
constexpr int kResolution = 1200;

print::PageGeometry letter()
{
    print::PageGeometry geometry;
    geometry.paperWidth = 612;
    geometry.paperHeight = 792;
    geometry.left = kLeft;
    geometry.top = kTop;
    geometry.printableWidth = kWidth;
    geometry.printableHeight = kHeight;
    geometry.mediaName = "Letter";
    geometry.resolution = kResolution;
    return geometry;
}

const Picture::Pixel kWhite { 255, 255, 255 };
const Picture::Pixel kGreen { 219, 240, 219 };

// Anti-aliasing and colour conversion move a channel by a unit or two.
bool near(const Picture::Pixel &a, const Picture::Pixel &b)
{
    return std::abs(a.red - b.red) <= 3 && std::abs(a.green - b.green) <= 3
        && std::abs(a.blue - b.blue) <= 3;
}

std::string describe(const Picture::Pixel &p)
{
    return std::to_string(p.red) + "," + std::to_string(p.green) + "," + std::to_string(p.blue);
}

// The pixel that holds the point (x, y) of the page.
Picture::Pixel colourAt(const Picture &picture, double x, double y)
{
    return picture.at(static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y)));
}

struct Printed
{
    std::string file; // as written
    std::string pdf; // the file, or Ghostscript's PDF of it
    int pages = 0;
};

class BandedPaper : public ::testing::TestWithParam<Format>
{
protected:
    void SetUp() override
    {
        // "Test/PostScript": one folder for each format.
        std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(test.begin(), test.end(), '/', '-');
        m_dir = fs::temp_directory_path()
            / ("tarnelle-bands-" + std::to_string(getpid()) + "-" + test);
        fs::create_directories(m_dir);
        m_font = std::make_unique<print::FontFile>(
            readback::runTool({ "fc-match", "-f", "%{file}", "Liberation Mono" }).out);
        m_style.pointSize = 10;
        m_metrics = std::make_unique<print::FontMetrics>(*m_font, letter(), m_style);
    }
    void TearDown() override { fs::remove_all(m_dir); }

    // Prints the lines as the print dialog's job does: with the header and footer lines, and
    // only the pages of `ranges` when there are any.
    Printed print(const std::vector<std::string> &lines, const print::PrintOptions &options,
        const std::string &name, const print::HeadersFooters &pageLines = {},
        const std::vector<print::PageRange> &ranges = {})
    {
        const bool pdf = GetParam() == Format::Pdf;
        Printed printed;
        printed.file = (m_dir / (name + (pdf ? ".pdf" : ".ps"))).string();
        print::FileSink sink(printed.file);
        std::unique_ptr<print::FontSurface> surface;
        if (pdf)
            surface = std::make_unique<print::PdfSurface>(sink, *m_font, letter(), m_style);
        else
            surface = std::make_unique<print::PostScriptSurface>(sink, *m_font, letter(), m_style);
        const print::LinesInMemory source(lines);
        print::Pagination pagination;
        pagination.run(source, *surface, document::Encoding::Windows1252, options, pageLines);
        print::CopyLayout layout;
        layout.ranges = ranges;
        layout.lines = pageLines;
        layout.pagination = &pagination;
        print::layOutCopies(*surface, 1, source, document::Encoding::Windows1252, options, layout);
        surface->finish();
        sink.commit();
        printed.pdf = printed.file;
        if (!pdf) {
            printed.pdf = (m_dir / (name + "-converted.pdf")).string();
            readback::psToPdf(printed.file, printed.pdf, false);
        }
        printed.pages = readback::pdfPageCount(printed.pdf);
        return printed;
    }

    // The heights the layout gives a line of text and an empty line, in points.
    double textPitch() const { return (m_metrics->characterHeight() + 2) * 72.0 / kResolution; }
    double emptyPitch() const { return m_metrics->characterHeight() * 72.0 / kResolution; }

    fs::path m_dir;
    std::unique_ptr<print::FontFile> m_font;
    print::TextStyle m_style;
    std::unique_ptr<print::FontMetrics> m_metrics;
};

print::PrintOptions flowing(int bandLines)
{
    print::PrintOptions options;
    options.control = print::ControlMode::None;
    options.bands = { print::BandTint::Green, bandLines };
    return options;
}

std::string numbered(const std::string &stem, int n)
{
    char text[16];
    std::snprintf(text, sizeof text, "%s%02d", stem.c_str(), n);
    return text;
}

const readback::PdfWord *findWord(
    const std::vector<readback::PdfWord> &words, int page, const std::string &text)
{
    for (const readback::PdfWord &word : words) {
        if (word.page == page && word.text == text)
            return &word;
    }
    return nullptr;
}

// The colours of a line's band where it has no text (right of it) and inside the box of its
// word: a tinted line is tinted across, and its glyphs still show on top.
void expectLine(const Picture &picture, const readback::PdfWord &word, bool tinted)
{
    const double middle = (word.yMin + word.yMax) / 2;
    const Picture::Pixel beside = colourAt(picture, kLeft + kWidth - 20, middle);
    EXPECT_TRUE(near(beside, tinted ? kGreen : kWhite)) << word.text << ": " << describe(beside);
    bool dark = false;
    bool tint = false;
    for (int y = static_cast<int>(word.yMin) + 1; y < static_cast<int>(word.yMax); ++y) {
        for (int x = static_cast<int>(word.xMin) + 1; x < static_cast<int>(word.xMax); ++x) {
            const Picture::Pixel p = picture.at(x, y);
            dark = dark || p.green < 100;
            tint = tint || near(p, kGreen);
        }
    }
    EXPECT_TRUE(dark) << word.text << ": its glyphs are hidden";
    EXPECT_EQ(tint, tinted) << word.text << ": the band behind its glyphs";
}

} // namespace

// Bands of three lines from the sheet's first line: lines 1-3 and 7-9 tinted, 4-6 white, each
// band across the whole printable width and no further, and on below the last line at the
// pitch of a line of text down to the bottom of the printable area.
TEST_P(BandedPaper, BandsFollowTheLinesAcrossThePage)
{
    std::vector<std::string> lines;
    for (int i = 1; i <= 11; ++i)
        lines.push_back(numbered("LINE", i));
    const Printed printed = print(lines, flowing(3), "lines");
    ASSERT_EQ(printed.pages, 1);
    const Picture page = readback::renderPage(printed.pdf, 1);
    const auto words = readback::pdfWords(printed.pdf);
    for (int i = 1; i <= 11; ++i) {
        const readback::PdfWord *word = findWord(words, 1, numbered("LINE", i));
        ASSERT_NE(word, nullptr) << numbered("LINE", i) << " does not read back";
        expectLine(page, *word, (i - 1) / 3 % 2 == 0);
    }

    const double middle = kTop + textPitch() / 2;
    EXPECT_TRUE(near(colourAt(page, kLeft + 0.5, middle), kGreen)) << "the left edge";
    EXPECT_TRUE(near(colourAt(page, kLeft + kWidth - 0.5, middle), kGreen)) << "the right edge";
    EXPECT_TRUE(near(colourAt(page, kLeft - 1.5, middle), kWhite)) << "the left margin";
    EXPECT_TRUE(near(colourAt(page, kLeft + kWidth + 1.5, middle), kWhite)) << "the right margin";

    // Every line of the sheet, those under the text and those below it.
    for (int k = 0; kTop + (k + 1) * textPitch() <= kTop + kHeight; ++k) {
        const Picture::Pixel p = colourAt(page, kLeft + kWidth / 2, kTop + (k + 0.5) * textPitch());
        EXPECT_TRUE(near(p, k / 3 % 2 == 0 ? kGreen : kWhite))
            << "line " << k + 1 << ": " << describe(p);
    }
    EXPECT_TRUE(near(colourAt(page, kLeft + kWidth / 2, kTop + kHeight + 1.5), kWhite))
        << "the bottom margin";
}

// An empty line is shorter than a line of text; the bands keep to the lines all the same.
TEST_P(BandedPaper, EmptyLinesKeepTheirBands)
{
    const std::vector<std::string> lines
        = { "L01", "", "", "L04", "", "L06", "", "", "L09", "L10", "", "L12" };
    const Printed printed = print(lines, flowing(2), "empty-lines");
    const Picture page = readback::renderPage(printed.pdf, 1);
    const auto words = readback::pdfWords(printed.pdf);
    double top = kTop;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const bool tinted = i / 2 % 2 == 0;
        const double height = lines[i].empty() ? emptyPitch() : textPitch();
        SCOPED_TRACE("line " + std::to_string(i + 1));
        EXPECT_TRUE(
            near(colourAt(page, kLeft + kWidth / 2, top + height / 2), tinted ? kGreen : kWhite));
        if (!lines[i].empty()) {
            const readback::PdfWord *word = findWord(words, 1, lines[i]);
            ASSERT_NE(word, nullptr);
            EXPECT_GE(word->yMin, top - 1);
            EXPECT_LE(word->yMax, top + height + 1);
            expectLine(page, *word, tinted);
        }
        top += height;
    }
}

// A sheet a form feed leaves empty is banded from top to bottom, like the paper it stands for.
TEST_P(BandedPaper, AnEmptySheetIsBanded)
{
    const Printed printed = print({ "FIRST\f\fLAST" }, flowing(3), "empty-sheet");
    ASSERT_EQ(printed.pages, 3);
    const Picture page = readback::renderPage(printed.pdf, 2);
    for (int k = 0; kTop + (k + 1) * textPitch() <= kTop + kHeight; ++k) {
        const Picture::Pixel p = colourAt(page, kLeft + kWidth / 2, kTop + (k + 0.5) * textPitch());
        EXPECT_TRUE(near(p, k / 3 % 2 == 0 ? kGreen : kWhite))
            << "line " << k + 1 << ": " << describe(p);
    }
}

// On forms, line k of the form is band line k, whatever the slot's height, and a record on
// line k stands in slot k.
TEST_P(BandedPaper, FormsAreBandedBySlot)
{
    std::vector<std::string> records = { "1L01" };
    for (int i = 2; i <= 20; ++i)
        records.push_back(" " + numbered("L", i));
    records.push_back("1NEXT");
    print::PrintOptions options;
    options.control = print::ControlMode::Asa;
    options.bands = { print::BandTint::Green, 3 };
    const Printed printed = print(records, options, "forms");
    ASSERT_EQ(printed.pages, 2);
    const auto words = readback::pdfWords(printed.pdf);
    const int lines = options.form.lines;
    const int height = static_cast<int>(std::lround(kHeight * kResolution / 72));
    const auto slotTop = [&](int line) {
        // The layout's own sums, in whole device units.
        const int units = (line - 1) * height / lines;
        return kTop + units * 72.0 / kResolution;
    };
    for (int sheet = 1; sheet <= 2; ++sheet) {
        const Picture page = readback::renderPage(printed.pdf, sheet);
        for (int line = 1; line <= lines; ++line) {
            const double middle = (slotTop(line) + slotTop(line + 1)) / 2;
            const Picture::Pixel p = colourAt(page, kLeft + kWidth - 20, middle);
            EXPECT_TRUE(near(p, (line - 1) / 3 % 2 == 0 ? kGreen : kWhite))
                << "sheet " << sheet << ", line " << line << ": " << describe(p);
        }
    }
    for (int i = 1; i <= 20; ++i) {
        const readback::PdfWord *word = findWord(words, 1, numbered("L", i));
        ASSERT_NE(word, nullptr) << numbered("L", i);
        // The glyphs' box starts a little below the slot's top: the font's line is taller
        // than its letters.
        EXPECT_GE(word->yMin, slotTop(i)) << word->text;
        EXPECT_LT(word->yMin, slotTop(i) + 3) << word->text;
    }
    ASSERT_NE(findWord(words, 2, "NEXT"), nullptr);
}

// The header and footer lines, and the blank lines that part them from the body, are white;
// the body's first line is its sheet's first band line.
TEST_P(BandedPaper, HeaderAndFooterAreNotBanded)
{
    print::HeadersFooters pageLines;
    pageLines.header.left = "HEADER";
    pageLines.footer.right = "FOOTER";
    const Printed printed
        = print({ "BODY01", "BODY02", "BODY03", "BODY04" }, flowing(3), "header-footer", pageLines);
    const Picture page = readback::renderPage(printed.pdf, 1);
    const auto words = readback::pdfWords(printed.pdf);
    const readback::PdfWord *header = findWord(words, 1, "HEADER");
    const readback::PdfWord *footer = findWord(words, 1, "FOOTER");
    const readback::PdfWord *body = findWord(words, 1, "BODY01");
    ASSERT_TRUE(header && footer && body);
    const double pitch = textPitch();
    for (const double y : { (header->yMin + header->yMax) / 2, kTop + 1.5 * pitch,
             (footer->yMin + footer->yMax) / 2, kTop + kHeight - 1.5 * pitch }) {
        const Picture::Pixel p = colourAt(page, kLeft + kWidth / 2, y);
        EXPECT_TRUE(near(p, kWhite)) << "at " << y << ": " << describe(p);
    }
    expectLine(page, *body, true);
    EXPECT_GE(body->yMin, kTop + 2 * pitch - 1);
    const readback::PdfWord *fourth = findWord(words, 1, "BODY04");
    ASSERT_NE(fourth, nullptr);
    expectLine(page, *fourth, false);
    // The body's last whole line has the band its place gives it.
    const double bodyTop = kTop + 2 * pitch;
    const int last = static_cast<int>((kHeight - 4 * pitch) / pitch) - 1;
    const Picture::Pixel p = colourAt(page, kLeft + kWidth / 2, bodyTop + (last + 0.5) * pitch);
    EXPECT_TRUE(near(p, last / 3 % 2 == 0 ? kGreen : kWhite)) << describe(p);
}

// A page printed alone looks exactly as it does in the whole job: the bands a sheet gets do not
// depend on where the job started.
TEST_P(BandedPaper, APageAloneLooksAsInTheWholeJob)
{
    std::vector<std::string> lines;
    lines.reserve(200);
    for (int i = 0; i < 200; ++i)
        lines.push_back(i % 7 == 3 ? "" : i % 31 == 0 ? "1" + numbered("TOP", i % 100) : " row");
    print::PrintOptions options = flowing(2);
    options.control = print::ControlMode::Basic;
    const Printed whole = print(lines, options, "whole");
    ASSERT_GE(whole.pages, 4);
    for (int page = 2; page <= 3; ++page) {
        SCOPED_TRACE("page " + std::to_string(page));
        const Printed alone
            = print(lines, options, "page" + std::to_string(page), {}, { { page, page } });
        ASSERT_EQ(alone.pages, 1);
        const Picture expected = readback::renderPage(whole.pdf, page);
        const Picture actual = readback::renderPage(alone.pdf, 1);
        ASSERT_EQ(actual.width, expected.width);
        ASSERT_EQ(actual.height, expected.height);
        EXPECT_TRUE(actual.rgb == expected.rgb);
        EXPECT_TRUE(near(colourAt(actual, kLeft + kWidth / 2, kTop + textPitch() / 2), kGreen));
    }
}

// Bands are a few filled rectangles a page, not a picture of the paper: a few hundred bytes.
TEST_P(BandedPaper, BandsCostAFewHundredBytesAPage)
{
    std::vector<std::string> lines;
    lines.reserve(1200);
    for (int i = 0; i < 1200; ++i)
        lines.push_back(numbered("ACCOUNT ", i % 100) + "   12,345.67   " + std::string(60, 'X'));
    print::PrintOptions plain = flowing(3);
    plain.bands = {};
    const Printed without = print(lines, plain, "plain");
    const Printed with = print(lines, flowing(3), "banded");
    ASSERT_EQ(with.pages, without.pages);
    const auto growth = static_cast<double>(fs::file_size(with.file))
        - static_cast<double>(fs::file_size(without.file));
    const double perPage = growth / with.pages;
    std::printf("bands add %.0f bytes a page (%d pages)\n", perPage, with.pages);
    EXPECT_GT(perPage, 0);
    EXPECT_LT(perPage, GetParam() == Format::Pdf ? 250 : 600);
}

INSTANTIATE_TEST_SUITE_P(Formats, BandedPaper, ::testing::Values(Format::Pdf, Format::PostScript),
    [](const ::testing::TestParamInfo<Format> &info) {
        return info.param == Format::Pdf ? std::string("PDF") : std::string("PostScript");
    });
