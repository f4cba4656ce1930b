#include "ui/PrintToPrinter.h"

#include "print/LineSource.h"
#include "print/PageLayout.h"
#include "ui/QtPageSurface.h"

#include <QFont>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

#include <stdexcept>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace tarnelle::ui {

namespace {

// Ends the job on every way out: an error in the middle still leaves a finished document, not
// a printer waiting for pages.
class JobGuard
{
public:
    explicit JobGuard(QPainter &painter)
        : m_painter(painter)
    { }
    ~JobGuard()
    {
        if (m_painter.isActive())
            m_painter.end();
    }
    JobGuard(const JobGuard &) = delete;
    JobGuard &operator=(const JobGuard &) = delete;

private:
    QPainter &m_painter;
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

} // namespace

void printDocument(QPrinter &printer, const QFont &font, const print::LineSource &lines,
    document::Encoding encoding, print::PrintOptions options, const print::PrintProgress &progress)
{
    const int copies = printer.supportsMultipleCopies() ? 1 : printer.copyCount();
    if (copies <= 0)
        return;

    keepPageBuffersInTheHeap();
    QPainter painter;
    if (!printer.isValid() || !painter.begin(&printer))
        throw std::runtime_error("Printer selected is not valid.");
    JobGuard guard(painter);

    QtPageSurface surface(painter, printer, font);
    surface.setPageRange(options.firstPage, options.lastPage);
    const std::size_t count = lines.lineCount();
    for (int copy = 0; copy < copies; ++copy) {
        if (copy > 0)
            surface.startCopy();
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
