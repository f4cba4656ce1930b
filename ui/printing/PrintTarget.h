#pragma once

#include "print/writers/FontMetrics.h"

#include <QFont>
#include <QPrinter>
#include <QString>

#include <memory>

namespace tarnelle::print {
class FontFile;
}

namespace tarnelle::ui {

class CupsQueue;

// Where a job goes, which decides who draws its pages: the program's own writers for a PDF
// file and a CUPS queue (given a font file they can embed), Qt's printer otherwise.
enum class PrintDestination { PdfFile, CupsQueue, QtPrinter };

// What a print job, its measuring pass, fit to width and the preview need from the outside:
// the destination, the font's file and the page, resolved once and handed down, so that none of
// them asks the print server or fontconfig again.
struct PrintTarget
{
    PrintDestination destination = PrintDestination::QtPrinter;
    // The queue as the server described it, for a CUPS queue.
    std::shared_ptr<const CupsQueue> queue;
    // The file the writers embed; null where Qt's printer draws the pages.
    std::shared_ptr<const print::FontFile> face;
    print::PageGeometry geometry;
    print::TextStyle style;
    QFont font;
    // The printer: Qt draws on it where the writers do not, and the job reads the copies and
    // the dialog's choices from it. Never null.
    QPrinter *printer = nullptr;
    // What decided the destination.
    QString printerName;
    QPrinter::OutputFormat outputFormat = QPrinter::NativeFormat;

    // Whether the writers draw the pages: they do where they have a font file to embed.
    bool writersDraw() const { return face != nullptr; }
    // The same target in the same font at `points`: the font's file and the page stay.
    PrintTarget withPointSize(double points) const;
    // Whether this target still stands for `printer` as it is now and for `font` in some size:
    // withPointSize() then makes the target for `font` without looking anything up.
    bool isFor(const QPrinter &printer, const QFont &font) const;
};

// Looks the destination up and opens the font's file, each once.
PrintTarget resolvePrintTarget(QPrinter &printer, const QFont &font);

} // namespace tarnelle::ui
