#include "print/FitPlan.h"

#include "print/LayoutRules.h"
#include "print/LineSource.h"
#include "print/PageFit.h"
#include "print/PageSurface.h"
#include "print/ReportPages.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace tarnelle::print {

namespace {

// The widest line at another size of the font: from the lines that may be the widest there when
// the first pass could keep them all, else from the whole document again.
std::int64_t widestAt(const WidthCandidates &candidates, const LineSource &lines,
    const PageSurface &metrics, document::Encoding encoding, const PrintOptions &options,
    const PassProgress &progress)
{
    if (candidates.complete)
        return widestCandidate(candidates, lines, metrics, encoding, options);
    return widestLine(lines, metrics, encoding, options, progress);
}

// The widest line at the chosen size, and what the fits step down from.
struct WidthAtSize
{
    std::unique_ptr<PageSurface> metrics;
    std::int64_t available = 0;
    double size = 0; // points
    double smallest = 0; // tenths of a point
    WidthCandidates candidates;
    std::int64_t widest = 0;

    bool fitsAcross() const { return widest <= available || available <= 0; }

    // Whether the widest line fits across at a size no larger than the chosen one, measured by
    // `sized`; nothing when `progress` cancels. Every advance is the font's, scaled and rounded,
    // so none grows as the size shrinks: what fits at the chosen size fits here without a pass.
    std::optional<bool> fitsAcrossAt(const PageSurface &sized, const LineSource &lines,
        document::Encoding encoding, const PrintOptions &options,
        const PassProgress &progress) const
    {
        if (fitsAcross())
            return true;
        const std::int64_t width = widestAt(candidates, lines, sized, encoding, options, progress);
        if (width < 0)
            return std::nullopt;
        return width <= available;
    }
};

// Nothing when `progress` cancels.
std::optional<WidthAtSize> measureWidth(const SizedMetrics &metricsAt, double points,
    const LineSource &lines, document::Encoding encoding, const PrintOptions &options,
    const PassProgress &progress)
{
    WidthAtSize measured;
    measured.metrics = metricsAt(points);
    measured.available = measured.metrics->printableWidth();
    measured.size = points;
    measured.smallest = std::min(measured.size, kSmallestFitPoints) * 10.0;
    measured.candidates.smallestScale = measured.smallest / (measured.size * 10.0);
    measured.widest
        = widestLine(lines, *measured.metrics, encoding, options, progress, &measured.candidates);
    if (measured.widest < 0)
        return std::nullopt;
    return measured;
}

// The narrowest slot of the form in the height the header and footer in this size leave.
std::int64_t slotHeight(PageSurface &metrics, const HeadersFooters &headersFooters, int formLines)
{
    const PageFacts facts;
    const HeadersFootersSurface body(metrics, headersFooters, facts);
    return narrowestFormSlot(formLines, body.printableHeight());
}

} // namespace

std::optional<FittedSize> fitWidth(const SizedMetrics &metricsAt, double points,
    const LineSource &lines, document::Encoding encoding, const PrintOptions &options,
    const PassProgress &progress)
{
    const auto measured = measureWidth(metricsAt, points, lines, encoding, options, progress);
    if (!measured)
        return std::nullopt;
    if (measured->fitsAcross())
        return FittedSize { points };

    // Advances scale with the size, but each is rounded to whole device pixels: start from the
    // proportion and step down a tenth of a point until the widest line really fits.
    const double size = measured->size;
    const double smallest = measured->smallest;
    double tenths = std::max(
        smallest, std::floor(size * 10.0 * double(measured->available) / double(measured->widest)));
    for (; tenths >= smallest; tenths -= 1.0) {
        const auto fits
            = measured->fitsAcrossAt(*metricsAt(tenths / 10.0), lines, encoding, options, progress);
        if (!fits)
            return std::nullopt;
        if (*fits)
            return FittedSize { tenths / 10.0 };
    }
    return FittedSize { smallest / 10.0, false };
}

namespace {

enum class Answer { Fits, DoesNotFit, Cancelled };

// Whether a form fits the sheet at `tenths`: the height is cheap to measure, the width a pass
// over the document, so the height is asked first.
Answer formFitsAt(double tenths, const WidthAtSize &measured, const SizedMetrics &metricsAt,
    const LineSource &lines, document::Encoding encoding, const PrintOptions &options,
    const HeadersFooters &headersFooters, const PassProgress &progress)
{
    const auto scaledMetrics = metricsAt(tenths / 10.0);
    if (scaledMetrics->characterHeight()
        > slotHeight(*scaledMetrics, headersFooters, options.form.lines))
        return Answer::DoesNotFit;
    const auto fits = measured.fitsAcrossAt(*scaledMetrics, lines, encoding, options, progress);
    if (!fits)
        return Answer::Cancelled;
    return *fits ? Answer::Fits : Answer::DoesNotFit;
}

} // namespace

std::optional<FittedSize> fitForm(const SizedMetrics &metricsAt, double points,
    const LineSource &lines, document::Encoding encoding, const PrintOptions &options,
    const HeadersFooters &headersFooters, const PassProgress &progress)
{
    const auto measured = measureWidth(metricsAt, points, lines, encoding, options, progress);
    if (!measured)
        return std::nullopt;
    const double size = measured->size;
    const double smallest = measured->smallest;
    const std::int64_t slot = slotHeight(*measured->metrics, headersFooters, options.form.lines);
    const std::int64_t height = measured->metrics->characterHeight();
    const bool fitsAcross = measured->fitsAcross();
    if (fitsAcross && height <= slot)
        return FittedSize { points };

    // Line height and advances scale with the size, rounded to whole device pixels, and the
    // header's band shrinks with it too: start from the proportion that fits both ways, step
    // down a tenth of a point until both really fit, then up while the next tenth still does.
    const auto tryTenths = [&](double tenths) {
        return formFitsAt(
            tenths, *measured, metricsAt, lines, encoding, options, headersFooters, progress);
    };
    double ratio = 1.0;
    if (!fitsAcross)
        ratio = std::min(ratio, double(measured->available) / double(measured->widest));
    if (height > slot && height > 0)
        ratio = std::min(ratio, double(slot) / double(height));
    double tenths
        = std::max(smallest, std::min(std::floor(size * 10.0 * ratio), size * 10.0 - 1.0));
    for (; tenths >= smallest; tenths -= 1.0) {
        const Answer answer = tryTenths(tenths);
        if (answer == Answer::Cancelled)
            return std::nullopt;
        if (answer == Answer::DoesNotFit)
            continue;
        while (tenths + 1.0 < size * 10.0) {
            const Answer larger = tryTenths(tenths + 1.0);
            if (larger == Answer::Cancelled)
                return std::nullopt;
            if (larger == Answer::DoesNotFit)
                break;
            tenths += 1.0;
        }
        return FittedSize { tenths / 10.0 };
    }
    return FittedSize { smallest / 10.0, false };
}

namespace {

// The size Fit Page chose, with the report pages too long for a sheet in it and the sheets
// they print over: every sheet but the one of each page that fits.
std::optional<FittedSize> withPagesTooLong(FittedSize fitted, PageSurface &metrics,
    const PageFit &pages, const LineSource &lines, document::Encoding encoding,
    const PrintOptions &options, const HeadersFooters &headersFooters, const PassProgress &progress)
{
    const PageFacts facts;
    const HeadersFootersSurface body(metrics, headersFooters, facts);
    fitted.pagesTooLong = pages.pagesTooLong(body);
    if (fitted.pagesTooLong == 0)
        return fitted;
    Pagination sheets;
    if (!sheets.run(lines, metrics, encoding, options, headersFooters, progress))
        return std::nullopt;
    fitted.sheetsTooLong = sheets.pageCount() - (pages.printedPages() - fitted.pagesTooLong);
    return fitted;
}

} // namespace

std::optional<FittedSize> fitPage(const SizedMetrics &metricsAt, double points,
    const LineSource &lines, document::Encoding encoding, const PrintOptions &options,
    const HeadersFooters &headersFooters, const PassProgress &progress)
{
    PageFit pages;
    if (!pages.run(lines, encoding, options, progress))
        return std::nullopt;
    const auto measured = measureWidth(metricsAt, points, lines, encoding, options, progress);
    if (!measured)
        return std::nullopt;
    const double size = measured->size;
    const double smallest = measured->smallest;
    const PageFacts facts;
    const auto pagesFit = [&](PageSurface &sized) {
        const HeadersFootersSurface body(sized, headersFooters, facts);
        return pages.fits(body);
    };
    const auto chosen = [&](const FittedSize &fitted, PageSurface &metrics) {
        return withPagesTooLong(
            fitted, metrics, pages, lines, encoding, options, headersFooters, progress);
    };
    const auto floorMetrics = metricsAt(smallest / 10.0);
    {
        // Pages too long even at the smallest size do not choose the size.
        const HeadersFootersSurface floorBody(*floorMetrics, headersFooters, facts);
        pages.leaveOutPagesLongerThan(floorBody);
    }
    const bool fitsAcross = measured->fitsAcross();
    if (fitsAcross && pagesFit(*measured->metrics))
        return chosen(FittedSize { points }, *measured->metrics);

    // The width scales with the size, so sizes above its proportion need not be tried; below
    // it the heights are only sums, and the width is measured again only where they fit.
    double tenths = size * 10.0 - 1.0;
    if (!fitsAcross)
        tenths = std::min(tenths,
            std::floor(size * 10.0 * double(measured->available) / double(measured->widest)));
    tenths = std::max(smallest, tenths);
    for (; tenths >= smallest; tenths -= 1.0) {
        const auto scaledMetrics = metricsAt(tenths / 10.0);
        if (!pagesFit(*scaledMetrics))
            continue;
        const auto fits
            = measured->fitsAcrossAt(*scaledMetrics, lines, encoding, options, progress);
        if (!fits)
            return std::nullopt;
        if (*fits)
            return chosen(FittedSize { tenths / 10.0 }, *scaledMetrics);
    }
    const auto floorFits
        = measured->fitsAcrossAt(*floorMetrics, lines, encoding, options, progress);
    if (!floorFits)
        return std::nullopt;
    return chosen(FittedSize { smallest / 10.0, *floorFits }, *floorMetrics);
}

std::optional<PageForm> fitPageForm(const SizedMetrics &metricsAt, double points,
    const LineSource &lines, document::Encoding encoding, const PrintOptions &options,
    const HeadersFooters &headersFooters, const PassProgress &progress)
{
    PageFit pages;
    if (!pages.run(lines, encoding, options, progress))
        return std::nullopt;
    const auto metrics = metricsAt(std::min(points, kSmallestFitPoints));
    const std::int64_t height = metrics->characterHeight();
    int most = options.form.lines;
    while (most < Form::kMaxLines && slotHeight(*metrics, headersFooters, most + 1) >= height)
        ++most;
    PageForm fit;
    fit.form = formForLongestPage(options.form, pages.longestFormUpTo(most));
    fit.pagesTooLong = pages.formsLongerThan(fit.form.lines);
    if (fit.pagesTooLong == 0)
        return fit;
    // Every sheet but the one of each report page that fits.
    PrintOptions onForm = options;
    onForm.form = fit.form;
    ReportPages sheets;
    if (!sheets.run(lines, encoding, onForm, progress))
        return std::nullopt;
    fit.sheetsTooLong = sheets.count() - (pages.printedPages() - fit.pagesTooLong);
    return fit;
}

namespace {

// A size as the notes show it: one decimal.
std::string pointsText(double points)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", points);
    return text;
}

// What the user hears of the plan: the size and orientation Fit Page chose as a choice, lines
// that wrap and report pages over several sheets as notes.
void addNotes(FitPlan &plan, const FitRequest &request)
{
    if (plan.wraps) {
        plan.notes.add(std::string(request.fit == FitChoice::Page ? "Fit Page" : "Fit Width")
            + ": the widest line does not fit even at "
            + pointsText(std::min(request.points, kSmallestFitPoints))
            + " Point; lines too long for the page wrap.");
    }
    if (request.fit != FitChoice::Page)
        return;
    plan.notes.addChoice("Printed at " + pointsText(plan.points.value_or(request.points))
        + " Point, " + (plan.orientation == Orientation::Landscape ? "landscape" : "portrait")
        + ", one report page per sheet.");
    if (plan.pagesTooLong == 1) {
        plan.notes.add("1 report page was longer than a sheet and prints over "
            + std::to_string(plan.sheetsTooLong) + " sheets.");
    } else if (plan.pagesTooLong > 1) {
        plan.notes.add(std::to_string(plan.pagesTooLong)
            + " report pages were longer than a sheet and print over "
            + std::to_string(plan.sheetsTooLong) + " sheets.");
    }
}

// The orientation the job prints in; nothing when `progress` cancels.
std::optional<Orientation> orientationFor(const LineSource &lines, document::Encoding encoding,
    const PrintOptions &options, const FitRequest &request, const PassProgress &progress)
{
    if (!request.automaticOrientation || request.fit != FitChoice::Page)
        return request.orientation;
    const std::optional<bool> wide
        = widerThan(lines, encoding, options, kPortraitColumns, progress);
    if (!wide && progress)
        return std::nullopt;
    return wide.value_or(false) ? Orientation::Landscape : Orientation::Portrait;
}

// The size the job's fit takes, the form first lengthened by Fit Page on forms.
std::optional<FittedSize> fittedSize(FitPlan &plan, const LineSource &lines,
    document::Encoding encoding, PrintOptions options, const FitRequest &request,
    const SizedMetrics &sized, const PassProgress &progress)
{
    const HeadersFooters &headersFooters = request.headersFooters;
    if (request.fit == FitChoice::Page && options.onForms()) {
        const auto pageForm = fitPageForm(
            sized, request.points, lines, encoding, options, headersFooters, progress);
        if (!pageForm)
            return std::nullopt;
        options.form = pageForm->form;
        plan.form = pageForm->form;
        plan.pagesTooLong = pageForm->pagesTooLong;
        plan.sheetsTooLong = pageForm->sheetsTooLong;
    }
    if (options.onForms())
        return fitForm(sized, request.points, lines, encoding, options, headersFooters, progress);
    if (request.fit == FitChoice::Page)
        return fitPage(sized, request.points, lines, encoding, options, headersFooters, progress);
    return fitWidth(sized, request.points, lines, encoding, options, progress);
}

} // namespace

std::optional<FitPlan> planFit(const LineSource &lines, document::Encoding encoding,
    const PrintOptions &options, const FitRequest &request, const MetricsAt &metricsAt,
    const PassProgress &progress)
{
    FitPlan plan;
    const auto orientation = orientationFor(lines, encoding, options, request, progress);
    if (!orientation)
        return std::nullopt;
    plan.orientation = *orientation;
    if (request.fit == FitChoice::None && !options.onForms())
        return plan;
    const SizedMetrics sized = [&](double points) { return metricsAt(plan.orientation, points); };
    const auto fitted = fittedSize(plan, lines, encoding, options, request, sized, progress);
    if (!fitted)
        return std::nullopt;
    if (!options.onForms()) {
        plan.pagesTooLong = fitted->pagesTooLong;
        plan.sheetsTooLong = fitted->sheetsTooLong;
    }
    if (fitted->points < request.points)
        plan.points = fitted->points;
    // On forms a line too wide is cut, and the job's notes count such lines.
    plan.wraps = !fitted->fits && !options.onForms();
    addNotes(plan, request);
    return plan;
}

} // namespace tarnelle::print
