#include "ui/PrintToPrinter.h"

#include "print/ByteSink.h"
#include "print/FontFile.h"
#include "print/JobCancelled.h"
#include "print/LineSource.h"
#include "print/PageLayout.h"
#include "print/PdfSurface.h"
#include "print/PostScriptSurface.h"
#include "ui/PrintFont.h"
#include "ui/QtPageSurface.h"

#if defined(TARNELLE_HAVE_CUPS)
#include "ui/CupsJob.h"
#endif

#include <QFile>
#include <QFont>
#include <QFontInfo>
#include <QPainter>
#include <QPrintEngine>
#include <QPrinter>
#include <QPrinterInfo>

#include <algorithm>
#include <exception>
#include <memory>
#include <stdexcept>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace tarnelle::ui {

namespace {

// Ends the job on every way out. A job that fails in the middle is never handed on as printed:
// it is aborted, and the part of a PDF file written so far is removed.
class JobGuard
{
public:
    JobGuard(QPrinter &printer, QPainter &painter)
        : m_printer(printer)
        , m_painter(painter)
    { }
    ~JobGuard()
    {
        const bool failed = std::uncaught_exceptions() > m_exceptions;
        if (failed && m_painter.isActive())
            m_printer.abort();
        if (m_painter.isActive())
            m_painter.end();
        if (failed && m_printer.outputFormat() == QPrinter::PdfFormat
            && !m_printer.outputFileName().isEmpty())
            QFile::remove(m_printer.outputFileName());
    }
    JobGuard(const JobGuard &) = delete;
    JobGuard &operator=(const JobGuard &) = delete;

private:
    QPrinter &m_printer;
    QPainter &m_painter;
    int m_exceptions = std::uncaught_exceptions();
};

// Qt's PDF writer, which the CUPS backend uses as well, builds every page in a buffer that grows
// to a few hundred kilobytes and is freed at the page's end. With glibc's defaults such blocks
// are mapped and unmapped, or the heap trimmed, page after page, and the kernel faults the same
// memory in again each time: on a long report that was more than half the print time. Keeping
// freed memory in the heap up to a bound does away with it. Done once, for the whole process.
void keepPageBuffersInTheHeap()
{
#if defined(__GLIBC__)
    static const bool tuned = [] {
        mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
        mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
        return true;
    }();
    (void)tuned;
#endif
}

// Lays the document out `copies` times on `surface`, each copy from a new page.
void layOut(print::PageSurface &surface, int copies, const print::LineSource &lines,
    document::Encoding encoding, print::PrintOptions options, const print::PrintProgress &progress)
{
    const std::size_t count = lines.lineCount();
    for (int copy = 0; copy < copies; ++copy) {
        if (copy > 0)
            surface.newPage();
        print::PrintProgress copyProgress;
        if (progress) {
            const std::size_t before = static_cast<std::size_t>(copy) * count;
            const std::size_t total = static_cast<std::size_t>(copies) * count;
            copyProgress = [&progress, before, total](
                               std::size_t done, std::size_t) { progress(before + done, total); };
        }
        print::PageLayout layout(surface, encoding);
        print::runPrintJob(lines, layout, options, copyProgress);
        layout.close();
    }
}

// The printer's page as the document writers take it: the same printable area, in the same
// device units, as Qt's printer surface has, so the text lands where it did through Qt.
print::PageGeometry geometryOf(const QPrinter &printer)
{
    print::PageGeometry geometry;
    const QPageLayout page = printer.pageLayout();
    const QRectF full = page.fullRectPoints();
    const QRectF paint = page.paintRectPoints();
    const int resolution = std::max(1, printer.resolution());
    geometry.paperWidth = full.width();
    geometry.paperHeight = full.height();
    geometry.left = paint.left();
    geometry.top = paint.top();
    geometry.printableWidth = printer.width() * 72.0 / resolution;
    geometry.printableHeight = printer.height() * 72.0 / resolution;
    geometry.mediaName = page.pageSize().key().toStdString();
    geometry.resolution = resolution;
    return geometry;
}

print::TextStyle styleOf(const QFont &font)
{
    print::TextStyle style;
    style.pointSize = font.pointSizeF() > 0 ? font.pointSizeF() : QFontInfo(font).pointSizeF();
    style.underline = font.underline();
    style.strikeOut = font.strikeOut();
    return style;
}

// Anything that stops a job part way cancels it; the message says so and why.
[[noreturn]] void cancelled()
{
    try {
        throw;
    } catch (const print::JobCancelledError &) {
        throw;
    } catch (const std::exception &error) {
        throw print::JobCancelledError(error.what());
    }
}

void printPdfFile(QPrinter &printer, const print::FontFile &face, const QFont &font,
    const print::LineSource &lines, document::Encoding encoding, print::PrintOptions options,
    const print::PrintProgress &progress)
{
    const int copies = printer.copyCount();
    if (copies <= 0)
        return;
    if (!printer.isValid() || printer.outputFileName().isEmpty())
        throw std::runtime_error("Printer selected is not valid.");
    std::unique_ptr<print::FileSink> sink;
    try {
        sink = std::make_unique<print::FileSink>(
            QFile::encodeName(printer.outputFileName()).toStdString());
    } catch (const std::runtime_error &) {
        throw std::runtime_error("Printer selected is not valid.");
    }
    try {
        print::PdfSurface surface(*sink, face, geometryOf(printer), styleOf(font));
        layOut(surface, copies, lines, encoding, options, progress);
        surface.finish();
        sink->commit();
    } catch (...) {
        // The sink removes the half-written file.
        cancelled();
    }
}

#if defined(TARNELLE_HAVE_CUPS)
// The choices the print dialog left on the printer, as the job's options.
CupsJobOptions jobOptions(QPrinter &printer)
{
    CupsJobOptions options;
    options.copies = std::max(1, printer.copyCount());
    options.collate = printer.collateCopies();
    options.media = printer.pageLayout().pageSize().key().toStdString();
    switch (printer.duplex()) {
    case QPrinter::DuplexLongSide:
        options.sides = "two-sided-long-edge";
        break;
    case QPrinter::DuplexShortSide:
        options.sides = "two-sided-short-edge";
        break;
    case QPrinter::DuplexAuto:
        options.sides = printer.pageLayout().orientation() == QPageLayout::Landscape
            ? "two-sided-short-edge"
            : "two-sided-long-edge";
        break;
    case QPrinter::DuplexNone:
        break;
    }
    // Where Qt's print dialog keeps the options of its Properties page: name, value, name...
    constexpr auto kCupsOptions = QPrintEngine::PrintEnginePropertyKey(0xfe00);
    if (QPrintEngine *engine = printer.printEngine()) {
        const QStringList pairs = engine->property(kCupsOptions).toStringList();
        for (qsizetype i = 0; i + 1 < pairs.size(); i += 2)
            options.other.emplace_back(pairs[i].toStdString(), pairs[i + 1].toStdString());
    }
    return options;
}

void printToCups(QPrinter &printer, const print::FontFile &face, const QFont &font,
    const print::LineSource &lines, document::Encoding encoding, print::PrintOptions options,
    const print::PrintProgress &progress)
{
    if (printer.copyCount() <= 0)
        return;
    CupsJob job(printer.printerName().toStdString());
    const QString title
        = printer.docName().isEmpty() ? QStringLiteral("Tarnelle") : printer.docName();
    job.begin(title.toStdString(), jobOptions(printer));
    try {
        std::unique_ptr<print::FontSurface> surface;
        if (job.language() == PrinterLanguage::PostScript)
            surface = std::make_unique<print::PostScriptSurface>(
                job, face, geometryOf(printer), styleOf(font), title.toStdString());
        else
            surface = std::make_unique<print::PdfSurface>(
                job, face, geometryOf(printer), styleOf(font));
        // The queue makes the copies.
        layOut(*surface, 1, lines, encoding, options, progress);
        surface->finish();
        job.finish();
    } catch (...) {
        // The job cancels itself on the server as it goes.
        cancelled();
    }
}
#endif

void printThroughQt(QPrinter &printer, const QFont &font, const print::LineSource &lines,
    document::Encoding encoding, print::PrintOptions options, const print::PrintProgress &progress)
{
    const int copies = printer.supportsMultipleCopies() ? 1 : printer.copyCount();
    if (copies <= 0)
        return;

    QPainter painter;
    if (!printer.isValid() || !painter.begin(&printer))
        throw std::runtime_error("Printer selected is not valid.");
    try {
        JobGuard guard(printer, painter);
        QtPageSurface surface(painter, printer, font);
        layOut(surface, copies, lines, encoding, options, progress);
    } catch (...) {
        // The guard has aborted the job and removed a half-written file.
        cancelled();
    }
}

} // namespace

void printDocument(QPrinter &printer, const QFont &font, const print::LineSource &lines,
    document::Encoding encoding, print::PrintOptions options, const print::PrintProgress &progress)
{
    keepPageBuffersInTheHeap();
    const QPrinter::OutputFormat format = printer.outputFormat();
    if (format == QPrinter::PdfFormat) {
        if (const auto face = printFontFile(font)) {
            printPdfFile(printer, *face, font, lines, encoding, options, progress);
            return;
        }
    }
#if defined(TARNELLE_HAVE_CUPS)
    if (format == QPrinter::NativeFormat && isCupsQueue(printer.printerName().toStdString())) {
        if (const auto face = printFontFile(font)) {
            printToCups(printer, *face, font, lines, encoding, options, progress);
            return;
        }
    }
#endif
    printThroughQt(printer, font, lines, encoding, options, progress);
}

void adoptPrinterDefaultPageSize(QPrinter &printer)
{
    if (printer.outputFormat() != QPrinter::NativeFormat)
        return;
    const QPrinterInfo info(printer);
    if (info.isNull())
        return;
    const QPageSize size = info.defaultPageSize();
    if (!size.isValid() || size.isEquivalentTo(printer.pageLayout().pageSize()))
        return;
    printer.setPageSize(size);
}

PrinterChoice printerChoice(const QPrinter &printer)
{
    return { printer.printerName(), printer.pageLayout().pageSize() };
}

void followPrinterChange(QPrinter &printer, const PrinterChoice &before)
{
    if (printer.printerName() == before.printerName)
        return;
    if (!printer.pageLayout().pageSize().isEquivalentTo(before.pageSize))
        return;
    adoptPrinterDefaultPageSize(printer);
}

} // namespace tarnelle::ui
