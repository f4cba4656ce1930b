#pragma once

#include "document/Encoding.h"
#include "print/FitPlan.h"
#include "print/Pagination.h"
#include "print/PrintJob.h"
#include "ui/printing/PrintTarget.h"

#include <QFont>

#include <memory>
#include <optional>

class QPrinter;

namespace tarnelle::print {
class LineSource;
class PageSurface;
struct HeadersFooters;
}

namespace tarnelle::ui {

// The one source of the printed pages' metrics: the print job, the measuring pass, fit to
// width and the print preview all lay text out with what this returns, so they agree on every
// line and page break. It measures only; it draws nothing, and asks no one: what it needs
// comes with the target.
std::unique_ptr<print::PageSurface> printMetrics(const PrintTarget &target);
// The same, for a target resolved for this call alone.
std::unique_ptr<print::PageSurface> printMetrics(QPrinter &printer, const QFont &font);

// The target's metrics at any size of its font: the font's file and the page stay. What the
// fits of the print side measure with on this target.
print::SizedMetrics sizedMetrics(const PrintTarget &target);

// The job's fit (print::planFit) on `target`, in `target`'s font at its own size (the request's
// size is that one): the sheet Fit Page turns is the printer turned and looked up again. The
// printer is left turned to the orientation the plan prints in, or as it was when `progress`
// cancels.
std::optional<print::FitPlan> planFit(const PrintTarget &target, const print::LineSource &lines,
    document::Encoding encoding, const print::PrintOptions &options, print::FitRequest request,
    const print::PassProgress &progress = {});

} // namespace tarnelle::ui
