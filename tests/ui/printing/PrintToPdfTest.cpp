#include "document/Document.h"
#include "print/JobCancelled.h"
#include "print/LineSource.h"
#include "print/PageLayout.h"
#include "ui/printing/DocumentLines.h"
#include "ui/printing/PrintToPrinter.h"
#include "ui/printing/QtPageSurface.h"

#include "PdfReadBackQt.h"

#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QPainter>
#include <QPrinter>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

using namespace tarnelle;

namespace {

using Lines = print::LinesInMemory;

using readback::pdfPageCount;

// The text of each page, as pdftotext lays it out. Told the pitch of 8-point Courier (4.8
// points), it keeps every column where the page has it; on its own it narrows wide gaps.
QStringList pageTexts(const QString &pdf)
{
    return readback::pdfPageTexts(pdf, { true, 4.8 });
}

class PrintToPdf : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_pdf = m_dir.filePath("out.pdf");
        m_printer.setOutputFormat(QPrinter::PdfFormat);
        m_printer.setOutputFileName(m_pdf);
    }

    void print(const std::vector<std::string> &lines, const print::PrintOptions &options)
    {
        const Lines source(lines);
        ui::printDocument(
            m_printer, QFont("Courier New", 8), source, document::Encoding::Windows1252, options);
    }

    QTemporaryDir m_dir;
    QString m_pdf;
    QPrinter m_printer { QPrinter::HighResolution };
};

const std::vector<std::string> kReport = {
    "1MONTHLY REPORT        PAGE 1",
    " ACCOUNT    AMOUNT",
    "0 1001      12.50",
    "- 1002      99.00",
    "1SECOND SECTION        PAGE 2",
    "  1003       7.25",
};

} // namespace

// The options reach the writer behind Qt's printer; what each does to the page is the writers'
// to show, and their own tests do.
TEST_F(PrintToPdf, TheOptionsReachThePrintedPages)
{
    const struct
    {
        print::PrintOptions options;
        int pages;
        const char *firstLine;
    } cases[] = {
        { { print::ControlMode::Basic, true }, 2, "1:  MONTHLY REPORT        PAGE 1" },
        { { print::ControlMode::None, false }, 1, "1MONTHLY REPORT        PAGE 1" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.firstLine);
        print(kReport, c.options);
        EXPECT_EQ(pdfPageCount(m_pdf), c.pages);
        const QStringList pages = pageTexts(m_pdf);
        ASSERT_EQ(pages.size(), c.pages);
        EXPECT_TRUE(pages[0].contains(QLatin1String(c.firstLine))) << pages[0].toStdString();
    }
}

TEST_F(PrintToPdf, CopiesComeOutOnTheFile)
{
    m_printer.setCopyCount(2);
    ASSERT_FALSE(m_printer.supportsMultipleCopies());
    print(kReport, { print::ControlMode::Basic, false });
    ASSERT_EQ(pdfPageCount(m_pdf), 4);
    const QStringList pages = pageTexts(m_pdf);
    ASSERT_EQ(pages.size(), 4);
    EXPECT_TRUE(pages[2].contains("MONTHLY REPORT")) << "the second copy starts on a new page";
    EXPECT_TRUE(pages[3].contains("SECOND SECTION"));
}

TEST_F(PrintToPdf, InvalidPrinterIsReported)
{
    m_printer.setOutputFileName(m_dir.filePath("no-such-folder/out.pdf"));
    try {
        print(kReport, { print::ControlMode::Basic, false });
        FAIL() << "no error";
    } catch (const std::runtime_error &e) {
        // The reason, not "Printer selected is not valid.".
        EXPECT_EQ(QString::fromStdString(e.what()),
            QStringLiteral("Cannot create %1: No such file or directory.")
                .arg(m_dir.filePath("no-such-folder/out.pdf")));
    }
    EXPECT_FALSE(QFile::exists(m_dir.filePath("no-such-folder/out.pdf")));
}

TEST_F(PrintToPdf, ReadErrorCancelsTheJobAndRemovesTheFile)
{
    class Failing : public print::LineSource
    {
    public:
        std::size_t lineCount() const override { return 3; }
        std::string line(std::size_t index) const override
        {
            if (index == 2)
                throw std::runtime_error("The file report.txt was changed on disk.");
            return " line " + std::to_string(index + 1);
        }
    } source;
    try {
        ui::printDocument(m_printer, QFont("Courier New", 8), source,
            document::Encoding::Windows1252, { print::ControlMode::Basic, false });
        FAIL() << "no error";
    } catch (const print::JobCancelledError &e) {
        EXPECT_STREQ(
            e.what(), "The print job was cancelled: The file report.txt was changed on disk.");
    }
    EXPECT_FALSE(QFile::exists(m_pdf)) << "a half-written PDF was left behind";
}

// A page the printer could not start ends the job as a failure, never as printed with pages
// missing: Qt's printer, which draws where the program cannot write the document itself.
TEST_F(PrintToPdf, APageThePrinterCannotStartFailsTheJob)
{
    class RefusingPrinter : public QPrinter
    {
    public:
        RefusingPrinter()
            : QPrinter(QPrinter::HighResolution)
        { }
        bool newPage() override { return false; }
    } printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(m_pdf);
    QPainter painter(&printer);
    ui::QtPageSurface surface(painter, printer, QFont("Courier New", 8));
    const Lines source(kReport);
    print::PageLayout layout(surface, document::Encoding::Windows1252);
    try {
        print::runPrintJob(source, layout, { print::ControlMode::Basic, false });
        layout.close();
        FAIL() << "the job ended as printed";
    } catch (const std::runtime_error &e) {
        EXPECT_STREQ(e.what(), "The printer could not start a new page.");
    }
    printer.abort();
}

// The title the job is given names the document, whatever its characters.
TEST_F(PrintToPdf, TheDocumentIsNamedAsTheJob)
{
    ui::PageSetup setup;
    setup.title = QString::fromUtf8("Monthly Report (\xC3\x9F \xE2\x82\xAC).TXT");
    const Lines source(kReport);
    ui::printDocument(m_printer, QFont("Courier New", 8), source, document::Encoding::Windows1252,
        { print::ControlMode::Basic, false }, setup);
    const QString info = readback::pdfInfo(m_pdf);
    EXPECT_TRUE(info.contains("Title:           " + setup.title + "\n")) << info.toStdString();
}

TEST_F(PrintToPdf, EmbedsThePreviewFontAndOneTextOperatorPerLine)
{
    print(kReport, { print::ControlMode::Basic, false });
    const QString fonts = readback::pdfFonts(m_pdf);
    // A subset of the file "Courier New" resolves to, with its map back to characters.
    EXPECT_TRUE(
        QRegularExpression("[A-Z]{6}\\+LiberationMono\\s+CID TrueType\\s+\\S+\\s+yes\\s+yes\\s+yes")
            .match(fonts)
            .hasMatch())
        << fonts.toStdString();
    EXPECT_LT(QFileInfo(m_pdf).size(), 40000);
}

TEST_F(PrintToPdf, SameLinesAndPagesAsQtsPrinter)
{
    // The writer measures from the font file; Qt measured through its font engine. A long
    // document with long lines must break into the same lines and pages either way.
    std::vector<std::string> lines;
    for (int i = 1; i <= 300; ++i)
        lines.push_back(" " + std::to_string(i) + " " + std::string(std::size_t(i % 7) * 40, 'x')
            + " end " + std::to_string(i));
    print(lines, { print::ControlMode::Basic, true });
    const QStringList ours = pageTexts(m_pdf);

    const QString qtPdf = m_dir.filePath("qt.pdf");
    {
        QPrinter qtPrinter(QPrinter::HighResolution);
        qtPrinter.setOutputFormat(QPrinter::PdfFormat);
        qtPrinter.setOutputFileName(qtPdf);
        QPainter painter(&qtPrinter);
        ui::QtPageSurface surface(painter, qtPrinter, QFont("Courier New", 8));
        const Lines source(lines);
        print::PageLayout layout(surface, document::Encoding::Windows1252);
        print::runPrintJob(source, layout, { print::ControlMode::Basic, true });
        layout.close();
    }
    const QStringList theirs = pageTexts(qtPdf);
    ASSERT_EQ(ours.size(), theirs.size());
    for (qsizetype i = 0; i < ours.size(); ++i) {
        QStringList a = ours[i].split('\n'), b = theirs[i].split('\n');
        for (QString &row : a)
            row = row.trimmed();
        for (QString &row : b)
            row = row.trimmed();
        a.removeAll(QString());
        b.removeAll(QString());
        EXPECT_EQ(a, b) << "page " << i + 1;
    }
}

// The file changes while the job reads it: in place, or by growing while the preview follows it.
TEST_F(PrintToPdf, AFileThatChangesDuringTheJobFailsIt)
{
    for (const bool followed : { false, true }) {
        SCOPED_TRACE(followed);
        const QString name = m_dir.filePath("report.txt");
        {
            QFile file(name);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            for (int i = 0; i < 200; ++i)
                file.write(" line\r\n");
        }
        const auto opened = document::Document::open(name.toStdString());
        const ui::DocumentLines lines(opened);
        class Changing : public print::LineSource
        {
        public:
            Changing(const print::LineSource &inner, std::function<void()> change)
                : m_inner(inner)
                , m_change(std::move(change))
            { }
            std::size_t lineCount() const override { return m_inner.lineCount(); }
            std::string line(std::size_t index) const override
            {
                if (index == 100)
                    m_change();
                return m_inner.line(index);
            }
            void checkUnchanged() const override { m_inner.checkUnchanged(); }

        private:
            const print::LineSource &m_inner;
            std::function<void()> m_change;
        } source(lines, [&] {
            QFile file(name);
            ASSERT_TRUE(file.open(QIODevice::Append));
            file.write(" more\r\n");
            file.close();
            if (followed) {
                ASSERT_EQ(opened->refresh(), document::Document::DiskChange::Grew);
            }
        });
        try {
            ui::printDocument(m_printer, QFont("Courier New", 8), source,
                document::Encoding::Windows1252, { print::ControlMode::Basic, false });
            FAIL() << "no error";
        } catch (const print::JobCancelledError &e) {
            const std::string message = e.what();
            EXPECT_EQ(message.rfind("The print job was cancelled: ", 0), 0u) << message;
            EXPECT_NE(message.find("report.txt"), std::string::npos) << message;
        }
        EXPECT_FALSE(QFile::exists(m_pdf));
    }
}

// Lines cut at the read limit are noted once each, however many copies print them; a line at
// the limit, or of more bytes than the limit but not of more characters, is not cut.
TEST_F(PrintToPdf, TheJobNotesLinesCutAtTheReadLimit)
{
    const auto repeated = [](const std::string &piece, std::size_t times) {
        std::string text;
        for (std::size_t i = 0; i < times; ++i)
            text += piece;
        return text;
    };
    const std::size_t limit = document::Document::kReadLimit;
    const struct
    {
        const char *name;
        std::vector<std::string> lines;
        std::vector<std::string> notes;
    } cases[] = {
        { "none", { " short", repeated("x", limit), repeated("\xC3\xA9", limit) }, {} },
        { "one", { " short", repeated("x", limit + 1) },
            { "1 line longer than 4096 characters was cut." } },
        { "two", { repeated("\xC3\xA9", limit + 1), " short", repeated("y", 5000) },
            { "2 lines longer than 4096 characters were cut." } },
    };
    for (const int copies : { 1, 3 }) {
        m_printer.setCopyCount(copies);
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", copies " + std::to_string(copies));
            const QString name = m_dir.filePath("report.txt");
            {
                QFile file(name);
                ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
                // Non-ASCII text makes the file UTF-8.
                file.write(" \xC3\xA9\n");
                for (const std::string &line : c.lines)
                    file.write((line + "\n").c_str());
            }
            const auto opened = document::Document::open(name.toStdString());
            ASSERT_EQ(opened->encoding(), document::Encoding::Utf8);
            const print::JobNotes notes
                = ui::printDocument(m_printer, QFont("Courier New", 8), ui::DocumentLines(opened),
                    opened->encoding(), { print::ControlMode::Basic, false });
            EXPECT_EQ(notes.notes, c.notes);
            EXPECT_EQ(pdfPageCount(m_pdf) % copies, 0);
        }
    }
}

// A report from the host, in EBCDIC fixed records, read by the basic rules prints as the same
// report in a text file does: its "1" starts a page, its "0" and "-" space as theirs do, the
// code column is blank, and a line feed or NEL inside a record prints as the replacement mark.
TEST_F(PrintToPdf, EbcdicRecordsPrintAsTheTextReport)
{
    using document::CarriageControl;
    using document::DocumentFormat;
    using document::Encoding;
    using document::RecordFormat;
    const RecordFormat fb133 { RecordFormat::Kind::Fixed, 133 };
    const std::string mark = "\xEF\xBF\xBD";
    const auto encoded = [](const std::vector<std::string> &ascii, Encoding encoding) {
        std::vector<std::string> out;
        out.reserve(ascii.size());
        for (const std::string &line : ascii)
            out.push_back(document::encodeAscii(line, encoding));
        return out;
    };
    const struct
    {
        const char *name;
        std::vector<std::string> records; // in the code page
        DocumentFormat format;
        std::vector<std::string> text; // the same report as a UTF-8 text file prints it
        print::PrintOptions textOptions;
        int pages;
    } cases[] = {
        { "037 with ASA codes", encoded(kReport, Encoding::Ibm037),
            { Encoding::Ibm037, fb133, {}, CarriageControl::Asa }, kReport,
            { print::ControlMode::Basic, false }, 2 },
        { "273 with ASA codes and line numbers", encoded(kReport, Encoding::Ibm273),
            { Encoding::Ibm273, fb133, {}, CarriageControl::Asa }, kReport,
            { print::ControlMode::Basic, true }, 2 },
        { "037 without codes: column 1 prints as it is", encoded(kReport, Encoding::Ibm037),
            { Encoding::Ibm037, fb133, {}, CarriageControl::None }, kReport,
            { print::ControlMode::None, false }, 1 },
        { "037 with a line feed, a NEL and a form feed inside records",
            { "\x40\xC1\x25\xC2", "\x40\xC3\x15\xC4", "\xF0\xC5\x0C\xC6" },
            { Encoding::Ibm037, fb133, {}, CarriageControl::Asa },
            { " A" + mark + "B", " C" + mark + "D", "0E\fF" }, { print::ControlMode::Basic, false },
            2 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const Lines records(c.records);
        ui::printDocument(m_printer, QFont("Courier New", 8), records, c.format.encoding,
            print::jobOptions(c.format, true, c.textOptions.lineNumbers,
                c.format.control == CarriageControl::None ? print::ControlChoice::Auto
                                                          : print::ControlChoice::Basic));
        const QStringList printed = pageTexts(m_pdf);
        const Lines text(c.text);
        ui::printDocument(
            m_printer, QFont("Courier New", 8), text, document::Encoding::Utf8, c.textOptions);
        const QStringList expected = pageTexts(m_pdf);
        ASSERT_EQ(expected.size(), c.pages);
        EXPECT_EQ(printed, expected);
    }
    // What the text report looks like, so the comparison above stands on something.
    const Lines ascii(kReport);
    ui::printDocument(m_printer, QFont("Courier New", 8), ascii, document::Encoding::Utf8,
        { print::ControlMode::Basic, false });
    const QStringList pages = pageTexts(m_pdf);
    ASSERT_EQ(pages.size(), 2);
    const QStringList rows = pages[0].split('\n');
    const auto row = [&rows](const char *text) {
        for (qsizetype i = 0; i < rows.size(); ++i)
            if (rows[i].contains(QLatin1String(text)))
                return i;
        return qsizetype { -1 };
    };
    EXPECT_FALSE(pages[0].contains(QLatin1String("1MONTHLY"))) << pages[0].toStdString();
    EXPECT_EQ(row("1001") - row("ACCOUNT"), 2) << "'0' spaces two lines";
    EXPECT_EQ(row("1002") - row("1001"), 3) << "'-' spaces three lines";
    EXPECT_TRUE(pages[1].contains(QLatin1String("SECOND SECTION")));
    EXPECT_FALSE(pages[1].contains(QLatin1String("1SECOND")));
}
