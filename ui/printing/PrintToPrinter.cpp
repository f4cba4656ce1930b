#include "ui/printing/PrintToPrinter.h"

#include "print/JobCancelled.h"
#include "print/LineSource.h"
#include "print/Pagination.h"
#include "print/writers/ByteSink.h"
#include "print/writers/FontFile.h"
#include "print/writers/PdfSurface.h"
#include "print/writers/PostScriptSurface.h"
#include "ui/printing/PrintMetrics.h"
#include "ui/printing/QtPageSurface.h"

#if defined(TARNELLE_HAVE_CUPS)
#include "ui/printing/CupsJob.h"
#endif

#include <QFile>
#include <QFont>
#include <QFontInfo>
#include <QPainter>
#include <QPrintEngine>
#include <QPrinter>
#include <QPrinterInfo>

#include <algorithm>
#include <climits>
#include <exception>
#include <memory>
#include <optional>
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

// Where the job stands in the document: the pages it prints and what it knows of them.
struct JobPages
{
    const PageSetup &setup;
    const print::Pagination *pagination = nullptr; // when a range or the page count asked for it

    std::string title() const
    {
        return (setup.title.isEmpty() ? QStringLiteral("Tarnelle") : setup.title).toStdString();
    }
};

// Lays the document out `copies` times on `surface`, each copy holding the setup's ranges with
// its header and footer lines. Returns the notes of the setup and of the lines printed.
print::JobNotes layOut(print::PageSurface &surface, int copies, const print::LineSource &lines,
    document::Encoding encoding, const print::PrintOptions &options, const JobPages &pages,
    const JobProgress &progress)
{
    const PageSetup &setup = pages.setup;
    print::CopyLayout layout;
    layout.ranges.push_back({ setup.firstPage, setup.lastPage });
    layout.ranges.insert(layout.ranges.end(), setup.laterRanges.begin(), setup.laterRanges.end());
    layout.lines = setup.lines;
    layout.facts = setup.facts;
    layout.pagination = pages.pagination;
    print::JobNotes notes = setup.notes;
    const print::JobNotes laidOut
        = print::layOutCopies(surface, copies, lines, encoding, options, layout, progress);
    for (const std::string &note : laidOut.notes)
        notes.add(note);
    return notes;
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

print::JobNotes printPdfFile(const PrintTarget &target, const print::LineSource &lines,
    document::Encoding encoding, const print::PrintOptions &options, const JobPages &pages,
    const JobProgress &progress)
{
    QPrinter &printer = *target.printer;
    const int copies = printer.copyCount();
    if (copies <= 0)
        return {};
    if (!printer.isValid() || printer.outputFileName().isEmpty())
        throw std::runtime_error("Printer selected is not valid.");
    // A file that cannot be created (a folder, no such folder, no permission) says so itself.
    auto sink = std::make_unique<print::FileSink>(
        QFile::encodeName(printer.outputFileName()).toStdString());
    try {
        print::PdfSurface surface(
            *sink, *target.face, target.geometry, target.style, pages.title());
        print::JobNotes notes = layOut(surface, copies, lines, encoding, options, pages, progress);
        surface.finish();
        sink->commit();
        return notes;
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

print::JobNotes printToCups(const PrintTarget &target, const print::LineSource &lines,
    document::Encoding encoding, const print::PrintOptions &options, const JobPages &pages,
    const JobProgress &progress)
{
    QPrinter &printer = *target.printer;
    if (printer.copyCount() <= 0)
        return {};
    CupsJob job(target.queue);
    const std::string title = pages.title();
    job.begin(title, jobOptions(printer));
    try {
        std::unique_ptr<print::FontSurface> surface;
        if (job.language() == PrinterLanguage::PostScript)
            surface = std::make_unique<print::PostScriptSurface>(
                job, *target.face, target.geometry, target.style, title);
        else
            surface = std::make_unique<print::PdfSurface>(
                job, *target.face, target.geometry, target.style, title);
        // The queue makes the copies.
        print::JobNotes notes = layOut(*surface, 1, lines, encoding, options, pages, progress);
        surface->finish();
        job.finish();
        return notes;
    } catch (...) {
        // The job cancels itself on the server as it goes.
        cancelled();
    }
}
#endif

print::JobNotes printThroughQt(const PrintTarget &target, const print::LineSource &lines,
    document::Encoding encoding, const print::PrintOptions &options, const JobPages &pages,
    const JobProgress &progress)
{
    QPrinter &printer = *target.printer;
    const int copies = printer.supportsMultipleCopies() ? 1 : printer.copyCount();
    if (copies <= 0)
        return {};

    printer.setDocName(QString::fromStdString(pages.title()));
    QPainter painter;
    if (!printer.isValid() || !painter.begin(&printer))
        throw std::runtime_error("Printer selected is not valid.");
    try {
        JobGuard guard(printer, painter);
        QtPageSurface surface(painter, printer, target.font);
        return layOut(surface, copies, lines, encoding, options, pages, progress);
    } catch (...) {
        // The guard has aborted the job and removed a half-written file.
        cancelled();
    }
}

} // namespace

print::JobNotes printDocument(QPrinter &printer, const QFont &font, const print::LineSource &lines,
    document::Encoding encoding, const print::PrintOptions &options, const JobProgress &progress)
{
    return printDocument(printer, font, lines, encoding, options, PageSetup {}, progress);
}

QString nothingInRangeMessage(long firstPage, long lastPage, long pageCount)
{
    const QString pages = firstPage == lastPage ? QStringLiteral("Page %1 is").arg(firstPage)
        : lastPage == LONG_MAX ? QStringLiteral("Pages from %1 on are").arg(firstPage)
                               : QStringLiteral("Pages %1 to %2 are").arg(firstPage).arg(lastPage);
    return QStringLiteral("%1 past the end of the document, which has %2 page(s). Nothing was "
                          "printed.")
        .arg(pages)
        .arg(pageCount);
}

print::JobNotes printDocument(QPrinter &printer, const QFont &font, const print::LineSource &lines,
    document::Encoding encoding, const print::PrintOptions &options, const PageSetup &setup,
    const JobProgress &progress)
{
    if (printer.copyCount() <= 0)
        return {};
    return printDocument(resolvePrintTarget(printer, setup.printFont.value_or(font)), lines,
        encoding, options, setup, progress);
}

print::JobNotes printDocument(const PrintTarget &chosen, const print::LineSource &lines,
    document::Encoding encoding, const print::PrintOptions &options, const PageSetup &setup,
    const JobProgress &progress)
{
    const PrintTarget target = setup.printFont && *setup.printFont != chosen.font
        ? chosen.withPointSize(setup.printFont->pointSizeF())
        : chosen;
    const bool ranged
        = setup.firstPage > 1 || setup.lastPage < LONG_MAX || !setup.laterRanges.empty();
    if (target.printer->copyCount() <= 0)
        return {};

    // The page count, and where each page begins, before the job starts: a range that holds
    // no page must not leave a blank sheet behind. The pass measures with the metrics of the
    // surface the job will draw on.
    std::optional<print::Pagination> pagination;
    if (ranged || setup.lines.needsPageCount()) {
        const auto metrics = printMetrics(target);
        pagination.emplace();
        pagination->run(lines, *metrics, encoding, options, setup.lines,
            [&progress, &pagination](std::size_t done, std::size_t total) {
                if (progress)
                    progress({ true, done, total, pagination->pageCount() });
                return true;
            });
        if (setup.firstPage > pagination->pageCount()) {
            const long lastPage
                = setup.laterRanges.empty() ? setup.lastPage : setup.laterRanges.back().last;
            throw NothingInRangeError(
                nothingInRangeMessage(setup.firstPage, lastPage, pagination->pageCount())
                    .toStdString());
        }
    }
    const JobPages pages { setup, pagination ? &*pagination : nullptr };

    keepPageBuffersInTheHeap();
    if (target.writersDraw()) {
        switch (target.destination) {
        case PrintDestination::PdfFile:
            return printPdfFile(target, lines, encoding, options, pages, progress);
        case PrintDestination::CupsQueue:
#if defined(TARNELLE_HAVE_CUPS)
            return printToCups(target, lines, encoding, options, pages, progress);
#else
            break;
#endif
        case PrintDestination::QtPrinter:
            break;
        }
    }
    return printThroughQt(target, lines, encoding, options, pages, progress);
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
