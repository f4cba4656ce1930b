/*
 * Supplies the surfaces that measure text for a print target and runs the fit search with them.
 * The target decides between the writers' metrics and Qt's, and sizedMetrics() wraps that choice
 * in a function of the point size. planFit() hands such functions to the print side for either
 * orientation, turning the shared QPrinter when the other one is asked for. The printer is
 * therefore changed during a fit and is set again on the way out.
 */
#include "ui/printing/PrintMetrics.h"

#include "print/FitPlan.h"
#include "print/writers/FontFile.h"
#include "print/writers/FontMetrics.h"
#include "ui/printing/QtPageSurface.h"

#include <QObject>
#include <QPrinter>

#include <stdexcept>

namespace tarnelle::ui {

std::unique_ptr<print::PageSurface> printMetrics(const PrintTarget &target)
{
    if (target.writersDraw())
        return std::make_unique<print::FontMetrics>(target.face, target.geometry, target.style);
    return std::make_unique<QtPageSurface>(*target.printer, target.font);
}

std::unique_ptr<print::PageSurface> printMetrics(QPrinter &printer, const QFont &font)
{
    // Each call resolves a new target, with its queue look-up and font file; a caller that already
    // has a target should pass that instead.
    return printMetrics(resolvePrintTarget(printer, font));
}

print::SizedMetrics sizedMetrics(const PrintTarget &target)
{
    // The target is captured by reference and must outlive the returned function.
    return [&target](double points) {
        if (points == target.font.pointSizeF())
            return printMetrics(target);
        return printMetrics(target.withPointSize(points));
    };
}

namespace {

QPageLayout::Orientation qtOrientation(print::Orientation orientation)
{
    return orientation == print::Orientation::Landscape ? QPageLayout::Landscape
                                                        : QPageLayout::Portrait;
}

// A printer already in the wanted orientation is left alone; a refusal throws, so no caller goes
// on with the wrong page.
void turn(QPrinter &printer, print::Orientation orientation)
{
    const QPageLayout::Orientation wanted = qtOrientation(orientation);
    if (printer.pageLayout().orientation() != wanted && !printer.setPageOrientation(wanted))
        throw std::runtime_error(
            QObject::tr("The printer does not take this orientation.").toStdString());
}

} // namespace

std::optional<print::FitPlan> planFit(const PrintTarget &target, const print::LineSource &lines,
    document::Encoding encoding, const print::PrintOptions &options, print::FitRequest request,
    const print::PassProgress &progress)
{
    QPrinter &printer = *target.printer;
    const print::Orientation given = printer.pageLayout().orientation() == QPageLayout::Landscape
        ? print::Orientation::Landscape
        : print::Orientation::Portrait;
    // The other orientation is the printer turned and looked up again, once: its page is what
    // the job will print on when the plan chooses it.
    std::optional<PrintTarget> turned;
    const print::MetricsAt metricsAt = [&](print::Orientation orientation, double points) {
        if (orientation == given)
            return sizedMetrics(target)(points);
        // Resolved at the first request for the other orientation and kept, so trying further
        // sizes costs no new look-up.
        if (!turned) {
            turn(printer, orientation);
            turned = resolvePrintTarget(printer, target.font);
        }
        return sizedMetrics(*turned)(points);
    };
    // Replaces whatever size the caller put in the request.
    request.points = target.font.pointSizeF();
    std::optional<print::FitPlan> plan;
    try {
        plan = print::planFit(lines, encoding, options, request, metricsAt, progress);
    } catch (...) {
        // A failed fit, including a printer that refuses to turn, restores the caller's
        // orientation before the error goes on.
        turn(printer, given);
        throw;
    }
    // Needed even when the plan keeps the given orientation, since measuring may have left the
    // printer turned.
    turn(printer, plan ? plan->orientation : given);
    return plan;
}

} // namespace tarnelle::ui
