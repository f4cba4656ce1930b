// Prints small reports through the PDF and PostScript writers into files and reads them back
// with poppler and Ghostscript, as a user's viewer or printer would.

#include "print/LineSource.h"
#include "print/PageLayout.h"
#include "print/PrintJob.h"
#include "print/writers/ByteSink.h"
#include "print/writers/FontFile.h"
#include "print/writers/PdfSurface.h"
#include "print/writers/PostScriptSurface.h"

#include "PdfReadBack.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <unistd.h>

using namespace tarnelle;
namespace fs = std::filesystem;

namespace {

std::string fontPath(const std::string &family)
{
    return readback::runTool({ "fc-match", "-f", "%{file}", family }).out;
}

enum class Format { Pdf, PostScript };

std::string name(Format f)
{
    return f == Format::Pdf ? "PDF" : "PostScript";
}

struct Printed
{
    std::string file; // as written
    std::string pdf; // the PDF to read back: the file itself, or Ghostscript's conversion
    int pages = 0;
};

class DocumentWriter : public ::testing::TestWithParam<Format>
{
protected:
    void SetUp() override
    {
        m_dir = fs::temp_directory_path()
            / ("tarnelle-writer-" + std::to_string(getpid()) + "-"
                + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        m_font = std::make_unique<print::FontFile>(fontPath("Liberation Mono"));
    }
    void TearDown() override { fs::remove_all(m_dir); }

    Printed print(const std::vector<std::string> &lines, const print::PrintOptions &options,
        document::Encoding encoding = document::Encoding::Windows1252,
        const print::PageGeometry &geometry = {})
    {
        Printed result;
        const bool pdf = GetParam() == Format::Pdf;
        result.file = (m_dir / (pdf ? "out.pdf" : "out.ps")).string();
        print::FileSink sink(result.file);
        std::unique_ptr<print::FontSurface> surface;
        if (pdf)
            surface
                = std::make_unique<print::PdfSurface>(sink, *m_font, geometry, m_style, m_title);
        else
            surface = std::make_unique<print::PostScriptSurface>(
                sink, *m_font, geometry, m_style, m_title);
        const print::LinesInMemory source(lines);
        print::PageLayout layout(*surface, encoding);
        print::runPrintJob(source, layout, options);
        layout.close();
        surface->finish();
        sink.commit();
        result.pdf = result.file;
        if (!pdf) {
            result.pdf = (m_dir / "converted.pdf").string();
            readback::psToPdf(result.file, result.pdf, false);
        }
        result.pages = readback::pdfPageCount(result.pdf);
        return result;
    }

    // Each page's text, columns kept (8-point Liberation Mono: 4.8 points a character). A
    // PostScript document is read as a PDF printer or archive sees it: turned into PDF by
    // Ghostscript.
    std::vector<std::string> pageTexts(const Printed &printed)
    {
        return readback::pdfPageTexts(printed.pdf, { true, m_style.pointSize * 0.6 });
    }

    // The whole document's text.
    std::string text(const Printed &printed)
    {
        std::string all;
        for (const std::string &page : pageTexts(printed))
            all += page;
        return all;
    }

    fs::path m_dir;
    std::unique_ptr<print::FontFile> m_font;
    print::TextStyle m_style;
    std::string m_title;
};

const std::vector<std::string> kReport = {
    "1MONTHLY REPORT        PAGE 1",
    " ACCOUNT    AMOUNT",
    "0 1001      12.50",
    "- 1002      99.00",
    "1SECOND SECTION        PAGE 2",
    "  1003       7.25 (net) \\ end",
};

bool contains(const std::string &haystack, const std::string &needle)
{
    return haystack.find(needle) != std::string::npos;
}

} // namespace

// What the options make of a report's lines, page by page.
TEST_P(DocumentWriter, OptionsShapeThePages)
{
    struct Page
    {
        std::vector<std::string> holds;
        std::vector<std::string> lacks;
    };
    const struct
    {
        const char *name;
        std::vector<std::string> lines;
        print::PrintOptions options;
        int pages; // as pdfinfo counts them
        std::vector<Page> texts; // the pages that hold text
    } cases[] = {
        // The control column prints as a blank; numbers come first, with ": ".
        { "control codes and line numbers", kReport, { print::ControlMode::Basic, true }, 2,
            {
                { { "1:  MONTHLY REPORT        PAGE 1", "2:  ACCOUNT    AMOUNT",
                      "3:   1001      12.50", "4:   1002      99.00" },
                    { "SECOND" } },
                { { "5:  SECOND SECTION        PAGE 2", "6:   1003       7.25 (net) \\ end" }, {} },
            } },
        { "options off: the lines as they are", kReport, { print::ControlMode::None, false }, 1,
            { { { "1MONTHLY REPORT        PAGE 1", "1SECOND SECTION        PAGE 2" }, {} } } },
        { "an empty document", {}, { print::ControlMode::Basic, true }, 1, {} },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const Printed printed = print(c.lines, c.options);
        EXPECT_EQ(printed.pages, c.pages);
        const auto pages = pageTexts(printed);
        ASSERT_EQ(pages.size(), c.texts.size());
        for (std::size_t i = 0; i < pages.size(); ++i) {
            SCOPED_TRACE("page " + std::to_string(i + 1));
            for (const std::string &text : c.texts[i].holds)
                EXPECT_TRUE(contains(pages[i], text)) << text << " in\n" << pages[i];
            for (const std::string &text : c.texts[i].lacks)
                EXPECT_FALSE(contains(pages[i], text)) << text << " in\n" << pages[i];
        }
    }
}

// "0" adds one blank line before its line, "-" two.
TEST_P(DocumentWriter, ControlCodesAdvanceLines)
{
    const Printed printed = print(kReport, { print::ControlMode::Basic, true });
    const auto pages = pageTexts(printed);
    ASSERT_FALSE(pages.empty());
    std::vector<std::string> rows;
    std::stringstream in(pages[0]);
    for (std::string row; std::getline(in, row);)
        rows.push_back(row);
    auto rowOf = [&rows](const std::string &text) {
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (contains(rows[i], text))
                return int(i);
        return -1;
    };
    EXPECT_EQ(rowOf("1001") - rowOf("ACCOUNT"), 2);
    EXPECT_EQ(rowOf("1002") - rowOf("1001"), 3);
}

TEST_P(DocumentWriter, FontIsEmbedded)
{
    const Printed printed = print(kReport, { print::ControlMode::Basic, false });
    const std::string fonts = readback::pdfFonts(printed.pdf);
    // name, type, encoding, emb, sub, uni: one font, embedded.
    const std::regex row("LiberationMono\\S*\\s+(CID )?TrueType.*\\s(yes)\\s+(yes|no)\\s+(yes|no)");
    EXPECT_TRUE(std::regex_search(fonts, row)) << fonts;
    // A subset that maps its glyphs back to characters, whether written so or made so from the
    // PostScript by Ghostscript.
    EXPECT_TRUE(std::regex_search(fonts, std::regex("[A-Z]{6}\\+LiberationMono"))) << fonts;
    EXPECT_TRUE(std::regex_search(fonts, std::regex("yes\\s+yes\\s+yes"))) << fonts;
    if (GetParam() == Format::Pdf) {
        EXPECT_LT(fs::file_size(printed.file), 40000u) << "the font is not a subset";
    }
}

// The document's text is the report's: what a viewer copies and searches, and what a PDF printer
// keeps of a PostScript job.
TEST_P(DocumentWriter, TextReadsBackInEachEncoding)
{
    struct Case
    {
        document::Encoding encoding;
        std::string line; // as the report holds it
        std::string text; // as it reads back, in UTF-8
    };
    const Case cases[] = {
        { document::Encoding::Windows1252, " TARNELLE TEST", "TARNELLE TEST" },
        { document::Encoding::Windows1252,
            " caf\xE9 na\xEFve \x80 5 \x84quoted\x93 \x96 \x9C\xDF \x8A\x9F \xA7\xB5\xFE",
            "café naïve € 5 „quoted“ – œß ŠŸ §µþ" },
        { document::Encoding::Utf8, " Ελληνικά και Кириллица: ŁÓDŹ €",
            "Ελληνικά και Кириллица: ŁÓDŹ €" },
        { document::Encoding::Utf8, " ─┼│ ♥ → ≤ ∑ Ω", "─┼│ ♥ → ≤ ∑ Ω" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const Printed printed
            = print({ c.line, " plain" }, { print::ControlMode::Basic, false }, c.encoding);
        ASSERT_EQ(printed.pages, 1);
        const std::string all = text(printed);
        EXPECT_TRUE(contains(all, c.text)) << all;
        EXPECT_TRUE(contains(all, "plain")) << all;
    }
}

// The file's name is the document's title, whatever its characters.
TEST_P(DocumentWriter, TitleIsTheDocumentsName)
{
    m_title = "Monthly (ß) € Report.TXT";
    const Printed printed = print(kReport, { print::ControlMode::Basic, false });
    const std::string info = readback::pdfInfo(printed.pdf);
    EXPECT_TRUE(contains(info, "Title:           Monthly (ß) € Report.TXT\n")) << info;
    if (GetParam() == Format::PostScript) {
        std::ifstream in(printed.file);
        const std::string ps(
            (std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_TRUE(contains(ps, "\n%%Title: Monthly (?) ? Report.TXT\n")) << ps.substr(0, 300);
    }
}

TEST_P(DocumentWriter, LongDocumentFillsPagesWithoutATrailingBlankOne)
{
    std::vector<std::string> lines;
    // More pages than the PDF writer compresses ahead of the one it writes.
    for (int i = 1; i <= 1000; ++i)
        lines.push_back(" line " + std::to_string(i));
    const Printed printed = print(lines, { print::ControlMode::Basic, false });
    EXPECT_GT(printed.pages, 10);
    const auto texts = pageTexts(printed);
    ASSERT_EQ(int(texts.size()), printed.pages) << "every page holds text";
    EXPECT_TRUE(contains(texts.back(), "line 1000"));
    EXPECT_TRUE(std::regex_search(texts.front(), std::regex("line 1\\s*\n"))) << texts.front();
    // Each page goes on where the one before it stopped.
    const std::regex number("line (\\d+)");
    int last = 0;
    for (std::size_t page = 0; page < texts.size(); ++page) {
        std::smatch first;
        ASSERT_TRUE(std::regex_search(texts[page], first, number)) << "page " << page + 1;
        EXPECT_EQ(std::stoi(first[1]), last + 1) << "page " << page + 1;
        for (auto it = std::sregex_iterator(texts[page].begin(), texts[page].end(), number);
             it != std::sregex_iterator(); ++it)
            last = std::stoi((*it)[1]);
    }
    EXPECT_EQ(last, 1000);
}

TEST_P(DocumentWriter, InvisibleCharactersKeepTheColumns)
{
    const Printed printed = print({ "A\x01"
                                    "BC|",
                                      "AB\xAD"
                                      "C|",
                                      "ABCD|" },
        { print::ControlMode::None, false });
    const auto pages = pageTexts(printed);
    ASSERT_EQ(pages.size(), 1u);
    std::stringstream in(pages[0]);
    int checked = 0;
    for (std::string row; std::getline(in, row) && checked < 3;) {
        if (!contains(row, "|"))
            continue;
        ++checked;
        // Counted in characters: the replacement mark may be more than one byte.
        const std::string before = row.substr(row.find('A'), row.find('|') - row.find('A'));
        int characters = 0;
        for (const unsigned char c : before)
            characters += (c & 0xC0) != 0x80;
        EXPECT_EQ(characters, 4) << row;
    }
    EXPECT_EQ(checked, 3);
}

// The soft hyphen prints as the font's hyphen, with the hyphen's advance: the page reads as if
// a hyphen had been there. Other controls keep their visible substitute.
TEST_P(DocumentWriter, SoftHyphenPrintsAsTheFontsHyphen)
{
    const Printed printed
        = print({ "co\xADop|", "co-op|", "co\x01op|" }, { print::ControlMode::None, false });
    const auto pages = pageTexts(printed);
    ASSERT_EQ(pages.size(), 1u);
    std::vector<std::string> rows;
    std::stringstream in(pages[0]);
    for (std::string row; std::getline(in, row);)
        if (contains(row, "|"))
            rows.push_back(row.substr(row.find_first_not_of(' ')));
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], "co-op|");
    EXPECT_EQ(rows[1], "co-op|");
    EXPECT_NE(rows[2], "co-op|");
    // Counted in characters: the replacement mark may be more than one byte.
    const auto columnOfBar = [](const std::string &row) {
        int column = 0;
        for (const unsigned char c : row.substr(0, row.find('|')))
            column += (c & 0xC0) != 0x80;
        return column;
    };
    EXPECT_EQ(columnOfBar(rows[2]), columnOfBar(rows[0]));
}

TEST_P(DocumentWriter, LandscapePagesAndPaper)
{
    print::PageGeometry letterLandscape;
    letterLandscape.paperWidth = 792;
    letterLandscape.paperHeight = 612;
    letterLandscape.left = letterLandscape.top = 36;
    letterLandscape.printableWidth = 720;
    letterLandscape.printableHeight = 540;
    letterLandscape.mediaName = "Letter";
    const std::string wide = " " + std::string(140, 'W') + "END";
    const Printed printed = print({ wide }, { print::ControlMode::Basic, false },
        document::Encoding::Windows1252, letterLandscape);
    ASSERT_EQ(printed.pages, 1);
    const std::string info = readback::pdfInfo(printed.pdf);
    // 720 points hold 150 columns of 4.8 points: the line is not cut.
    const std::string all = text(printed);
    EXPECT_TRUE(contains(all, std::string(140, 'W') + "END")) << all;
    if (GetParam() == Format::Pdf) {
        EXPECT_TRUE(contains(info, "792 x 612")) << info;
    } else {
        // Letter paper, turned: the printer's paper stays portrait.
        std::ifstream in(printed.file);
        const std::string ps(
            (std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_TRUE(contains(ps, "%%DocumentMedia: Letter 612 792 ")) << ps.substr(0, 600);
        EXPECT_TRUE(contains(ps, "%%BoundingBox: 0 0 612 792")) << ps.substr(0, 600);
        EXPECT_TRUE(contains(ps, "%%Orientation: Landscape"));
        EXPECT_TRUE(contains(info, "612 x 792") || contains(info, "792 x 612")) << info;
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, DocumentWriter,
    ::testing::Values(Format::Pdf, Format::PostScript),
    [](const ::testing::TestParamInfo<Format> &info) { return name(info.param); });

TEST(PostScriptDocument, PagesAreMarkedForThePrintServer)
{
    const fs::path dir = fs::temp_directory_path() / "tarnelle-dsc-test";
    fs::create_directories(dir);
    const std::string file = (dir / "out.ps").string();
    const print::FontFile font(fontPath("Liberation Mono"));
    {
        print::FileSink sink(file);
        print::PostScriptSurface surface(sink, font, {}, {}, "A (title)");
        print::PageLayout layout(surface, document::Encoding::Windows1252);
        const print::LinesInMemory source({ " one", " and a half", "1two", "1three" });
        print::runPrintJob(source, layout, { print::ControlMode::Basic, false });
        layout.close();
        surface.finish();
        sink.commit();
    }
    std::ifstream in(file);
    const std::string ps((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(ps.rfind("%!PS-Adobe-3.0\n", 0), 0u);
    EXPECT_TRUE(contains(ps, "\n%%Pages: (atend)\n"));
    EXPECT_TRUE(contains(ps, "\n%%Trailer\n%%Pages: 3\n%%EOF\n"));
    for (const char *page : { "\n%%Page: 1 1\n", "\n%%Page: 2 2\n", "\n%%Page: 3 3\n" })
        EXPECT_TRUE(contains(ps, page)) << page;
    EXPECT_FALSE(contains(ps, "%%Page: 4"));
    // Ghostscript reads the pages one by one: page 2 alone holds "two".
    const std::string second = readback::gsText(file, 2, 2);
    EXPECT_TRUE(contains(second, "two")) << second;
    EXPECT_FALSE(contains(second, "three")) << second;
    fs::remove_all(dir);
}

// Every character of each font, in one document: all of the font goes into the PostScript, in
// as many encodings as it takes. Ghostscript (what drives many printers) renders every page
// without an error, and a PDF made of the job reads back.
TEST(PostScriptDocument, EveryCharacterOfTheFontsRendersAndReadsBack)
{
    const auto utf8 = [](char32_t c) {
        std::string out;
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
        return out;
    };
    const fs::path dir = fs::temp_directory_path() / ("tarnelle-fonts-" + std::to_string(getpid()));
    fs::create_directories(dir);
    struct Case
    {
        const char *family;
        std::string sample; // a line of characters the font has, which must read back
    };
    const std::string common = "Ελληνικά Кириллица ─┼│ → ≤ ∑ ŁÓDŹ €";
    const Case cases[] = {
        { "Liberation Mono", common },
        { "DejaVu Sans Mono", common },
        // Characters beyond the Basic Multilingual Plane as well.
        { "DejaVu Sans", common + " 𝔸𝔹 𐌀" },
    };
    for (const auto &[family, sample] : cases) {
        SCOPED_TRACE(family);
        const print::FontFile font(fontPath(family));
        std::vector<std::string> lines(1, " ");
        for (const auto &[c, glyph] : font.characterMap()) {
            if (c < 0x20 || (c >= 0x7F && c < 0xA0))
                continue;
            if (lines.back().size() > 120)
                lines.emplace_back(" ");
            lines.back() += utf8(c);
        }
        lines.push_back(" " + sample);
        const std::string file = (dir / "all.ps").string();
        {
            print::FileSink sink(file);
            print::PostScriptSurface surface(sink, font, {}, {});
            print::PageLayout layout(surface, document::Encoding::Utf8);
            print::runPrintJob(
                print::LinesInMemory(lines), layout, { print::ControlMode::None, false });
            layout.close();
            surface.finish();
            sink.commit();
        }
        // Any error, or a warning, shows on the output; the status alone can hide one.
        const readback::ToolOutput rendered = readback::runTool(
            { "gs", "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=nullpage", file });
        EXPECT_EQ(rendered.out + rendered.err, "");
        const std::string pdf = (dir / "all.pdf").string();
        readback::psToPdf(file, pdf);
        const std::string text = readback::pdfText(pdf);
        EXPECT_TRUE(contains(text, sample))
            << text.substr(text.size() - std::min<std::size_t>(text.size(), 400));
    }
    fs::remove_all(dir);
}

TEST(FileSink, RemovesAnUncommittedFile)
{
    const fs::path file = fs::temp_directory_path() / "tarnelle-sink-test.pdf";
    {
        print::FileSink sink(file.string());
        sink.write("%PDF-1.4\n");
        EXPECT_TRUE(fs::exists(file));
    }
    EXPECT_FALSE(fs::exists(file)) << "a half-written document was left behind";
    {
        print::FileSink sink(file.string());
        sink.write("%PDF-1.4\n");
        sink.commit();
    }
    EXPECT_EQ(fs::file_size(file), 9u);
    fs::remove(file);
    EXPECT_THROW(print::FileSink((fs::temp_directory_path() / "no-such-dir/x.pdf").string()),
        std::runtime_error);
}
