#include "ui/printing/PrintMetrics.h"

#include "print/LineSource.h"
#include "print/writers/FontFile.h"
#include "print/writers/FontMetrics.h"
#include "ui/printing/QtPageSurface.h"

#include <QPrinter>

#include <algorithm>
#include <cmath>

namespace tarnelle::ui {

std::unique_ptr<print::PageSurface> printMetrics(const PrintTarget &target)
{
    if (target.writersDraw())
        return std::make_unique<print::FontMetrics>(target.face, target.geometry, target.style);
    return std::make_unique<QtPageSurface>(*target.printer, target.font);
}

std::unique_ptr<print::PageSurface> printMetrics(QPrinter &printer, const QFont &font)
{
    return printMetrics(resolvePrintTarget(printer, font));
}

std::optional<FittedFont> fitToWidth(QPrinter &printer, const QFont &font,
    const print::LineSource &lines, document::Encoding encoding, const print::PrintOptions &options,
    const print::PassProgress &progress)
{
    return fitToWidth(resolvePrintTarget(printer, font), lines, encoding, options, progress);
}

std::optional<FittedFont> fitToWidth(const PrintTarget &target, const print::LineSource &lines,
    document::Encoding encoding, const print::PrintOptions &options,
    const print::PassProgress &progress)
{
    const QFont &font = target.font;
    const auto metrics = printMetrics(target);
    const std::int64_t available = metrics->printableWidth();
    const std::int64_t widest = print::widestLine(lines, *metrics, encoding, options, progress);
    if (widest < 0)
        return std::nullopt;
    if (widest <= available || available <= 0)
        return FittedFont { font };

    // Advances scale with the size, but each is rounded to whole device pixels: start from the
    // proportion and step down a tenth of a point until the widest line really fits.
    const double size = font.pointSizeF();
    const double smallest = std::min(size, kSmallestFitPoints) * 10.0;
    double tenths
        = std::max(smallest, std::floor(size * 10.0 * double(available) / double(widest)));
    for (; tenths >= smallest; tenths -= 1.0) {
        const PrintTarget scaled = target.withPointSize(tenths / 10.0);
        const auto scaledMetrics = printMetrics(scaled);
        const std::int64_t width
            = print::widestLine(lines, *scaledMetrics, encoding, options, progress);
        if (width < 0)
            return std::nullopt;
        if (width <= available)
            return FittedFont { scaled.font };
    }
    QFont floor = font;
    floor.setPointSizeF(smallest / 10.0);
    return FittedFont { floor, false };
}

} // namespace tarnelle::ui
