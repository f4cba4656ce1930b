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

// Fit to width never prints smaller than this: below it a page only looks blank.
inline constexpr double kSmallestFitPoints = print::kSmallestFitPoints;

// What fit to width prints in.
struct FittedFont
{
    QFont font;
    // False when the widest line is too wide even at kSmallestFitPoints: the font is that
    // size, and lines that do not fit wrap as they do without fit to width.
    bool fits = true;
    // Fit Page: the report pages that do not end on a sheet of their own at that size, and the
    // sheets they print over.
    long pagesTooLong = 0;
    long sheetsTooLong = 0;
};

// The smallest change of `font` that makes the document's widest printed line fit the
// printer's printable width: the same font scaled down in tenths of a point, but not below
// kSmallestFitPoints, or `font` itself when the lines fit already (it is never scaled up). Only
// what prints is measured: a line as the job reads it, cut at the read limit. Every size tried
// is measured on `target` in that size: the destination and the font's file are looked up once.
// Returns nothing when `progress` cancels.
std::optional<FittedFont> fitToWidth(const PrintTarget &target, const print::LineSource &lines,
    document::Encoding encoding, const print::PrintOptions &options,
    const print::PassProgress &progress = {});
// The same, for the target `printer` and `font` resolve to.
std::optional<FittedFont> fitToWidth(QPrinter &printer, const QFont &font,
    const print::LineSource &lines, document::Encoding encoding, const print::PrintOptions &options,
    const print::PassProgress &progress = {});

// What a job on forms (print::PrintOptions::onForms()) prints in: one form a sheet, each line of
// the form in its own equal slot of the height the header and footer leave. The smallest change
// of `font` that makes a line of text as high as a slot at most, and the widest record (without
// its code column) as wide as the printable width at most: the same font scaled down in tenths
// of a point, never up and never below kSmallestFitPoints. `fits` is false when it takes the
// smallest size and still does not fit; lines too wide for the sheet are then cut, as forms do.
// The header and footer lines take room in the size tried, so each size is measured whole.
// Returns nothing when `progress` cancels.
std::optional<FittedFont> fitToForm(const PrintTarget &target, const print::LineSource &lines,
    document::Encoding encoding, const print::PrintOptions &options,
    const print::HeadersFooters &headersFooters, const print::PassProgress &progress = {});

// What Fit Page prints flowing text in: the largest size, from `font`'s own down in tenths of a
// point to kSmallestFitPoints, at which the widest line fits the printable width and every
// report page (print::ReportPages) that can ends on its own sheet, so that the break the report
// asks for is the only one. A report page too long for one sheet even at the smallest size
// runs over as many sheets as it needs, in the size the others chose: lines never squeeze
// together. The pages' heights are read in one pass over the document; each size tried is then
// a matter of a few sums; the sheets of the pages too long are counted by laying them out.
// Returns nothing when `progress` cancels.
std::optional<FittedFont> fitToPage(const PrintTarget &target, const print::LineSource &lines,
    document::Encoding encoding, const print::PrintOptions &options,
    const print::HeadersFooters &headersFooters, const print::PassProgress &progress = {});

// Fit Page on forms: the form a job prints on, one report page a sheet, and the report pages
// longer than a sheet of it with the sheets they print over.
struct FitPageForm
{
    print::Form form;
    long pagesTooLong = 0;
    long sheetsTooLong = 0;
};

// The form as long as the longest report page (how far down the carriage goes before it moves
// on to the next form) whose lines each keep a slot at least a line high at kSmallestFitPoints,
// the header and footer taken off: never shorter than the form set. A longer report page runs
// on over the sheets it needs by the form's own rule: spacing past its last line goes on at
// line 1 of the next sheet.
// Returns nothing when `progress` cancels.
std::optional<FitPageForm> fitPageForm(const PrintTarget &target, const print::LineSource &lines,
    document::Encoding encoding, const print::PrintOptions &options,
    const print::HeadersFooters &headersFooters, const print::PassProgress &progress = {});

// The job's fit (print::planFit) on `target`, in `target`'s font at its own size (the request's
// size is that one): the sheet Fit Page turns is the printer turned and looked up again. The
// printer is left turned to the orientation the plan prints in, or as it was when `progress`
// cancels.
std::optional<print::FitPlan> planFit(const PrintTarget &target, const print::LineSource &lines,
    document::Encoding encoding, const print::PrintOptions &options, print::FitRequest request,
    const print::PassProgress &progress = {});

} // namespace tarnelle::ui
