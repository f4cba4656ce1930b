// The whole way from a document to the bytes a printer gets: random lines, print options, a
// font of the test set, paper, margins, orientation, text style, a page range and header and
// footer lines with codes go through the measuring pass, the page range and the header and
// footer lines into the PDF or the PostScript writer, as the print dialog's job does.
//
// Checked on the bytes written: a PDF starts with "%PDF-" and ends with "%%EOF", has as many
// "obj" as "endobj", every xref entry points at its own "N 0 obj", and /Count is the number of
// pages the measuring pass says the range holds; a PostScript document's "%%Pages:" is that
// number and the number of its "%%Page:" comments, and it ends with "%%EOF". Whether a reader
// accepts the document is checked outside, by replaying the corpus through qpdf and Ghostscript.

#include "FuzzSupport.h"
#include "FuzzWriters.h"

#include "print/HeadersFooters.h"
#include "print/JobLayout.h"
#include "print/LineSource.h"
#include "print/Pagination.h"
#include "print/PrintJob.h"
#include "print/writers/ByteSink.h"
#include "print/writers/FontFile.h"
#include "print/writers/FontSurface.h"
#include "print/writers/PdfSurface.h"
#include "print/writers/PostScriptSurface.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace tarnelle::print;
using tarnelle::document::Encoding;

class StringSink : public ByteSink
{
public:
    explicit StringSink(std::string &bytes)
        : m_bytes(bytes)
    {
        m_bytes.clear();
    }
    void write(std::string_view bytes) override { m_bytes.append(bytes); }

private:
    std::string &m_bytes;
};

std::string fontPath(const char *family)
{
    const std::string command = std::string("fc-match -f '%{file}' '") + family + "'";
    std::FILE *pipe = ::popen(command.c_str(), "r");
    FUZZ_CHECK(pipe != nullptr);
    std::string path;
    char buffer[512];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        path.append(buffer, got);
    FUZZ_CHECK(::pclose(pipe) == 0);
    return path;
}

// The fonts the tests print with, resolved once: fc-match takes longer than a run.
const std::vector<std::unique_ptr<FontFile>> &testFonts()
{
    static const std::vector<std::unique_ptr<FontFile>> fonts = [] {
        std::vector<std::unique_ptr<FontFile>> loaded;
        for (const char *family : { "Liberation Mono", "DejaVu Sans Mono", "DejaVu Sans" }) {
            loaded.push_back(std::make_unique<FontFile>(fontPath(family)));
            FUZZ_CHECK(loaded.back()->hasTrueTypeOutlines());
        }
        return loaded;
    }();
    return fonts;
}

bool isValidUtf8(std::string_view bytes)
{
    const std::u32string decoded = tarnelle::document::decode(bytes, Encoding::Utf8);
    return decoded.find(U'\uFFFD') == std::u32string::npos;
}

// A header or footer part: codes, plain words and stray bytes, in any order.
std::string pagePart(FuzzedDataProvider &input)
{
    static constexpr std::array<std::string_view, 12> kPieces { "&f", "&p", "&P", "&d", "&t", "&&",
        "&", "Page ", " of ", "\xC3\xA9t\xC3\xA9", "\xE2\x82\xAC", "\xE6\x97\xA5" };
    std::string part;
    const int pieces = input.ConsumeIntegralInRange(0, 6);
    for (int i = 0; i < pieces; ++i) {
        if (input.ConsumeIntegralInRange(0, 4) == 0)
            part += input.ConsumeRandomLengthString(12);
        else
            part += kPieces[input.ConsumeIntegralInRange<std::size_t>(0, kPieces.size() - 1)];
    }
    return part;
}

PageLine pageLine(FuzzedDataProvider &input)
{
    if (!input.ConsumeBool())
        return {};
    PageLine line;
    line.left = pagePart(input);
    line.centre = pagePart(input);
    line.right = pagePart(input);
    return line;
}

struct Paper
{
    const char *name;
    double width;
    double height;
};

constexpr std::array<Paper, 5> kPapers { { { "A4", 595.28, 841.89 }, { "Letter", 612, 792 },
    { "Legal", 612, 1008 }, { "A5", 419.53, 595.28 }, { "A3", 841.89, 1190.55 } } };

PageGeometry pageGeometry(FuzzedDataProvider &input)
{
    const Paper &paper = kPapers[input.ConsumeIntegralInRange<std::size_t>(0, kPapers.size() - 1)];
    PageGeometry geometry;
    geometry.mediaName = paper.name;
    geometry.paperWidth = paper.width;
    geometry.paperHeight = paper.height;
    if (input.ConsumeBool())
        std::swap(geometry.paperWidth, geometry.paperHeight);
    // Margins up to a third of the paper each way, so at least a third is left to print on.
    const double left = input.ConsumeFloatingPointInRange(0.0, geometry.paperWidth / 3);
    const double right = input.ConsumeFloatingPointInRange(0.0, geometry.paperWidth / 3);
    const double top = input.ConsumeFloatingPointInRange(0.0, geometry.paperHeight / 3);
    const double bottom = input.ConsumeFloatingPointInRange(0.0, geometry.paperHeight / 3);
    geometry.left = left;
    geometry.top = top;
    geometry.printableWidth = geometry.paperWidth - left - right;
    geometry.printableHeight = geometry.paperHeight - top - bottom;
    static constexpr std::array<int, 5> kResolutions { 72, 300, 600, 1200, 2400 };
    geometry.resolution
        = kResolutions[input.ConsumeIntegralInRange<std::size_t>(0, kResolutions.size() - 1)];
    return geometry;
}

// A handful of distinct lines, repeated so that a document runs over several pages cheaply.
std::vector<std::string> documentLines(FuzzedDataProvider &input)
{
    constexpr std::size_t kMaxLines = 400;
    constexpr std::size_t kMaxCharacters = 6000;
    std::vector<std::string> distinct;
    const std::size_t distinctCount = input.ConsumeIntegralInRange<std::size_t>(0, 12);
    for (std::size_t i = 0; i < distinctCount && input.remaining_bytes() > 0; ++i)
        distinct.push_back(input.ConsumeRandomLengthString(400));
    std::vector<std::string> lines;
    if (distinct.empty())
        return lines;
    const std::size_t count = input.ConsumeIntegralInRange<std::size_t>(0, kMaxLines);
    std::size_t characters = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::string &line = distinct[(i * 7 + i / 3) % distinct.size()];
        characters += line.size() + 1;
        if (characters > kMaxCharacters)
            break;
        lines.push_back(line);
    }
    return lines;
}

std::size_t countOf(std::string_view text, std::string_view what)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(what); at != std::string_view::npos;
         at = text.find(what, at + what.size()))
        ++count;
    return count;
}

bool startsWith(std::string_view text, std::string_view start)
{
    return text.substr(0, start.size()) == start;
}

bool endsWith(std::string_view text, std::string_view end)
{
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// The decimal number at `at`, or -1 when there is none.
long long numberAt(std::string_view text, std::size_t at)
{
    long long value = -1;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at)
        value = (value < 0 ? 0 : value * 10) + (text[at] - '0');
    return value;
}

void checkPdf(std::string_view pdf, long pages)
{
    FUZZ_CHECK(startsWith(pdf, "%PDF-"));
    FUZZ_CHECK(endsWith(pdf, "%%EOF\n"));
    const std::size_t objects = countOf(pdf, " 0 obj\n");
    FUZZ_CHECK(objects > 0);
    FUZZ_CHECK(objects == countOf(pdf, "endobj\n"));

    // The cross-reference table the trailer points at, and each object where it says.
    const std::size_t startxref = pdf.rfind("startxref\n");
    FUZZ_CHECK(startxref != std::string_view::npos);
    const long long xref = numberAt(pdf, startxref + 10);
    FUZZ_CHECK(xref >= 0 && static_cast<std::size_t>(xref) < startxref);
    std::string_view table = pdf.substr(static_cast<std::size_t>(xref));
    FUZZ_CHECK(startsWith(table, "xref\n0 "));
    const long long size = numberAt(table, 7);
    FUZZ_CHECK(size >= 1 && static_cast<std::size_t>(size) == objects + 1);
    std::size_t entry = table.find('\n', 7) + 1;
    FUZZ_CHECK(startsWith(table.substr(entry), "0000000000 65535 f \n"));
    for (long long object = 1; object < size; ++object) {
        entry += 20;
        const std::string_view line = table.substr(entry, 20);
        FUZZ_CHECK(line.size() == 20 && line.substr(10) == " 00000 n \n");
        const long long offset = numberAt(line, 0);
        FUZZ_CHECK(
            offset >= 0 && static_cast<std::size_t>(offset) < static_cast<std::size_t>(xref));
        const std::string head = std::to_string(object) + " 0 obj\n";
        FUZZ_CHECK(startsWith(pdf.substr(static_cast<std::size_t>(offset)), head));
        FUZZ_CHECK(offset == 0 || pdf[static_cast<std::size_t>(offset) - 1] == '\n');
    }

    const std::size_t count = pdf.find("/Type /Pages /Count ");
    FUZZ_CHECK(count != std::string_view::npos);
    FUZZ_CHECK(numberAt(pdf, count + 20) == pages);
}

void checkPostScript(std::string_view ps, long pages)
{
    FUZZ_CHECK(startsWith(ps, "%!PS-Adobe-3.0"));
    FUZZ_CHECK(endsWith(ps, "%%EOF\n"));
    const std::size_t trailer = ps.rfind("\n%%Trailer\n%%Pages: ");
    FUZZ_CHECK(trailer != std::string_view::npos);
    FUZZ_CHECK(numberAt(ps, trailer + 20) == pages);
    FUZZ_CHECK(countOf(ps, "\n%%Page: ") == static_cast<std::size_t>(pages));
}

} // namespace

namespace tarnelle::fuzz {

WrittenDocument writeFuzzedDocument(const std::uint8_t *data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    WrittenDocument written;

    const FontFile &font
        = *testFonts()[input.ConsumeIntegralInRange<std::size_t>(0, testFonts().size() - 1)];
    // One run in eight writes PostScript: it embeds the whole font every time, which takes as
    // long as ten PDF runs, and those bytes hardly depend on the input.
    written.pdf = input.ConsumeIntegralInRange(0, 7) != 0;
    const PageGeometry geometry = pageGeometry(input);
    TextStyle style;
    style.pointSize = input.ConsumeFloatingPointInRange(4.0, 48.0);
    style.underline = input.ConsumeBool();
    style.strikeOut = input.ConsumeBool();

    PrintOptions options;
    options.control = static_cast<ControlMode>(input.ConsumeIntegralInRange<int>(0, 3));
    if (options.onForms())
        options.form = Form::standard(input.ConsumeIntegralInRange<int>(Form::kMinLines, 80));
    options.lineNumbers = input.ConsumeBool();
    bool utf8 = input.ConsumeBool();

    long first = 1;
    long last = LONG_MAX;
    if (input.ConsumeBool()) {
        first = input.ConsumeIntegralInRange(1L, 12L);
        last = input.ConsumeBool() ? LONG_MAX : input.ConsumeIntegralInRange(first, first + 12);
    }
    HeadersFooters pageLines;
    pageLines.header = pageLine(input);
    pageLines.footer = pageLine(input);
    const PageFacts facts { input.ConsumeBool() ? "REPORT.TXT" : "r\xC3\xA9sum\xC3\xA9 & co.txt",
        "16/12/2026", "15:04" };

    const std::vector<std::string> text = documentLines(input);
    // Last, so that the inputs saved before bands existed still print what they printed.
    options.bands.tint = static_cast<BandTint>(input.ConsumeIntegralInRange<int>(0, 3));
    options.bands.lines = input.ConsumeIntegralInRange(kFewestBandLines, kMostBandLines);
    // A document is UTF-8 only when all of it is valid.
    for (const std::string &line : text)
        utf8 = utf8 && isValidUtf8(line);
    const Encoding encoding = utf8 ? Encoding::Utf8 : Encoding::Windows1252;
    const LinesInMemory lines(text);

    static std::string bytes;
    StringSink sink(bytes);
    std::unique_ptr<FontSurface> surface;
    if (written.pdf)
        surface = std::make_unique<PdfSurface>(sink, font, geometry, style, "fuzz");
    else
        surface = std::make_unique<PostScriptSurface>(sink, font, geometry, style, "fuzz");

    // As the print dialog's job: the pass measures with the writer's own metrics, and a range
    // that starts past the last page prints nothing at all.
    Pagination pagination;
    pagination.run(lines, *surface, encoding, options, pageLines);
    const long pageCount = pagination.pageCount();
    FUZZ_CHECK(pageCount >= 1);
    const bool ranged = first > 1 || last < LONG_MAX;
    if (first > pageCount)
        return {};
    const long expected = std::min(last, pageCount) - first + 1;

    if (!ranged && pageLines.empty()) {
        const std::unique_ptr<JobLayout> layout = makeJobLayout(*surface, encoding, options);
        runPrintJob(lines, *layout, options);
        layout->close();
    } else {
        const bool counted = ranged || pageLines.needsPageCount();
        const long out = layOutPages(lines, *surface, encoding, options, pageLines, facts,
            counted ? &pagination : nullptr, first, last);
        FUZZ_CHECK(out == expected);
    }
    surface->finish();
    surface.reset();

    written.bytes = bytes;
    if (written.pdf)
        checkPdf(written.bytes, expected);
    else
        checkPostScript(written.bytes, expected);
    return written;
}

} // namespace tarnelle::fuzz

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // The fonts are read before the first input, so a missing one stops the run at once.
    (void)testFonts();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    tarnelle::fuzz::writeFuzzedDocument(data, size);
    return 0;
}
