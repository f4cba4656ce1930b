/*
 * Resolves a printer and font into a self-contained target and tells later whether that target
 * still applies. The output format and, for native output, the queue look-up pick the destination,
 * and the font file is opened only for destinations the writers can serve. Later size changes go
 * through isFor() and then withPointSize(), which reuse the queue and the file.
 */
#include "ui/printing/PrintTarget.h"

#include "print/writers/FontFile.h"
#include "ui/printing/PrintFont.h"

#if defined(TARNELLE_HAVE_CUPS)
#include "ui/printing/CupsJob.h"
#endif

#include <QPrinter>

namespace tarnelle::ui {

namespace {

// Exact comparison is enough: unchanged printer settings give the same numbers again.
bool samePage(const print::PageGeometry &a, const print::PageGeometry &b)
{
    return a.paperWidth == b.paperWidth && a.paperHeight == b.paperHeight && a.left == b.left
        && a.top == b.top && a.printableWidth == b.printableWidth
        && a.printableHeight == b.printableHeight && a.mediaName == b.mediaName
        && a.resolution == b.resolution;
}

} // namespace

PrintTarget resolvePrintTarget(QPrinter &printer, const QFont &font)
{
    PrintTarget target;
    target.printer = &printer;
    target.printerName = printer.printerName();
    target.outputFormat = printer.outputFormat();
    target.font = font;
    target.geometry = pageGeometryOf(printer);
    target.style = textStyleOf(font);
    if (target.outputFormat == QPrinter::PdfFormat)
        target.destination = PrintDestination::PdfFile;
#if defined(TARNELLE_HAVE_CUPS)
    else if (target.outputFormat == QPrinter::NativeFormat) {
        target.queue = CupsQueue::find(target.printerName.toStdString());
        // A queue the server does not know leaves the default destination, Qt's printer.
        if (target.queue)
            target.destination = PrintDestination::CupsQueue;
    }
#endif
    // The face may still be null afterwards, and then Qt draws although the destination is a PDF
    // file or a queue.
    if (target.destination != PrintDestination::QtPrinter)
        target.face = printFontFile(font);
    return target;
}

PrintTarget PrintTarget::withPointSize(double points) const
{
    // The copy shares the queue and face pointers; only the font and the style derived from it
    // change.
    PrintTarget scaled = *this;
    scaled.font.setPointSizeF(points);
    scaled.style = textStyleOf(scaled.font);
    return scaled;
}

bool PrintTarget::isFor(const QPrinter &other, const QFont &otherFont) const
{
    // The printer's name and format decide the destination; the rest of what is resolved
    // follows from the page and the font. The font's file is the same at any size.
    QFont sized = otherFont;
    // Sizes are levelled before comparing: a target at 10 points asked about the same font at 14
    // compares 10 with 10 and matches. Fonts sized in pixels are compared as they are.
    if (font.pointSizeF() > 0 && sized.pointSizeF() > 0)
        sized.setPointSizeF(font.pointSizeF());
    return printer == &other && font == sized && other.printerName() == printerName
        && other.outputFormat() == outputFormat && samePage(geometry, pageGeometryOf(other));
}

} // namespace tarnelle::ui
