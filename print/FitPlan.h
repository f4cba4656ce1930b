#pragma once

#include "document/Encoding.h"
#include "print/Form.h"
#include "print/HeadersFooters.h"
#include "print/Pagination.h"
#include "print/PrintJob.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace tarnelle::print {

class LineSource;
class PageSurface;

// No fit prints smaller than this: below it a page only looks blank.
inline constexpr double kSmallestFitPoints = 5.0;
// Fit Page prints a report with a line wider than this across the long side of the sheet,
// unless the user chose the orientation.
inline constexpr std::int64_t kPortraitColumns = 90;

// The target's metrics in the print font at `points`, on the sheet turned to `orientation`: what
// the job would measure with. Each call may build a new surface; the fits ask for a few dozen.
using MetricsAt = std::function<std::unique_ptr<PageSurface>(Orientation, double points)>;
// The same with the sheet's orientation settled.
using SizedMetrics = std::function<std::unique_ptr<PageSurface>(double points)>;

// A size a fit found, with what it could not fit.
struct FittedSize
{
    double points = 0;
    // False when the widest line does not fit even at the smallest size: the size is that one,
    // and lines too wide wrap (flowing text) or are cut (forms).
    bool fits = true;
    // Fit Page: the report pages that do not end on a sheet of their own at that size, and the
    // sheets they print over.
    long pagesTooLong = 0;
    long sheetsTooLong = 0;
};

// The size of the font at `points` that makes the document's widest printed line fit the
// printable width: the same font scaled down in tenths of a point, but not below
// kSmallestFitPoints, or `points` itself when the lines fit already (never scaled up). Only what
// prints is measured: a line as the job reads it, cut at the read limit.
// Returns nothing when `progress` cancels.
std::optional<FittedSize> fitWidth(const SizedMetrics &metricsAt, double points,
    const LineSource &lines, document::Encoding encoding, const PrintOptions &options,
    const PassProgress &progress = {});

// On forms (PrintOptions::onForms()): one form a sheet, each line of the form in its own equal
// slot of the height the header and footer leave. The largest size, never above `points` and
// never below kSmallestFitPoints, at which a line of text is as high as a slot at most and the
// widest record (without its code column) as wide as the printable width at most. The header
// and footer take room in the size tried, so each size is measured whole.
// Returns nothing when `progress` cancels.
std::optional<FittedSize> fitForm(const SizedMetrics &metricsAt, double points,
    const LineSource &lines, document::Encoding encoding, const PrintOptions &options,
    const HeadersFooters &headersFooters, const PassProgress &progress = {});

// Fit Page in flowing text: the largest size, from `points` down in tenths of a point to
// kSmallestFitPoints, at which the widest line fits the printable width and every report page
// (ReportPages) that can ends on its own sheet, so that the break the report asks for is the only
// one. A report page too long for one sheet even at the smallest size runs over as many sheets
// as it needs, in the size the others chose: lines never squeeze together.
// Returns nothing when `progress` cancels.
std::optional<FittedSize> fitPage(const SizedMetrics &metricsAt, double points,
    const LineSource &lines, document::Encoding encoding, const PrintOptions &options,
    const HeadersFooters &headersFooters, const PassProgress &progress = {});

// Fit Page on forms: the form a job prints on, one report page a sheet, and the report pages
// longer than a sheet of it with the sheets they print over.
struct PageForm
{
    Form form;
    long pagesTooLong = 0;
    long sheetsTooLong = 0;
};

// The form as long as the longest report page (how far down the carriage goes before it moves
// on to the next form) whose lines each keep a slot at least a line high at kSmallestFitPoints,
// the header and footer taken off: never shorter than the form set. A longer report page runs
// on over the sheets it needs by the form's own rule.
// Returns nothing when `progress` cancels.
std::optional<PageForm> fitPageForm(const SizedMetrics &metricsAt, double points,
    const LineSource &lines, document::Encoding encoding, const PrintOptions &options,
    const HeadersFooters &headersFooters, const PassProgress &progress = {});

// What a job asks of the fit.
struct FitRequest
{
    FitChoice fit = FitChoice::None;
    // The orientation the user chose; with `automaticOrientation`, Fit Page chooses its own.
    Orientation orientation = Orientation::Portrait;
    bool automaticOrientation = false;
    HeadersFooters headersFooters;
    // The print font's own size.
    double points = 0;
};

// How a job prints: what the fit chose and what the user hears of it.
struct FitPlan
{
    // Smaller than the font's own size; nothing prints in the font's own.
    std::optional<double> points;
    Orientation orientation = Orientation::Portrait;
    // Fit Page on forms: the form lengthened to the longest report page.
    std::optional<Form> form;
    long pagesTooLong = 0;
    long sheetsTooLong = 0;
    // Fit Width or Fit Page could not fit the widest line: lines too long for the sheet wrap.
    bool wraps = false;
    JobNotes notes;
};

// The one place a job's fit is decided: the orientation Fit Page chooses, the size (Fit Width,
// Fit Page, and on forms always the form's fit to the sheet), the form Fit Page lengthens, and
// the notes. A job that fits nothing (no fit, flowing text) is planned without a pass.
// Returns nothing when `progress` cancels.
std::optional<FitPlan> planFit(const LineSource &lines, document::Encoding encoding,
    const PrintOptions &options, const FitRequest &request, const MetricsAt &metricsAt,
    const PassProgress &progress = {});

} // namespace tarnelle::print
