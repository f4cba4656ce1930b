#include "ui/printing/PrintMetrics.h"

#include "print/HeadersFooters.h"
#include "print/LineSource.h"
#include "print/PageFit.h"
#include "print/ReportPages.h"
#include "print/writers/FontFile.h"
#include "print/writers/FontMetrics.h"
#include "ui/printing/QtPageSurface.h"

#include <QPrinter>

#include <algorithm>
#include <cmath>

namespace tarnelle::ui {

namespace {

// How often, in lines, counting the sheets on a form reports its progress.
constexpr std::size_t kFormsEvery = 4096;

// The widest line at another size of the font: from the lines that may be the widest there when
// the first pass could keep them all, else from the whole document again.
std::int64_t widestAt(const print::WidthCandidates &candidates, const print::LineSource &lines,
    const print::PageSurface &metrics, document::Encoding encoding,
    const print::PrintOptions &options, const print::PassProgress &progress)
{
    if (candidates.complete)
        return print::widestCandidate(candidates, lines, metrics, encoding, options);
    return print::widestLine(lines, metrics, encoding, options, progress);
}

// The widest line at the chosen size, and what the fits step down from.
struct WidthAtSize
{
    std::unique_ptr<print::PageSurface> metrics;
    std::int64_t available = 0;
    double size = 0; // points
    double smallest = 0; // tenths of a point
    print::WidthCandidates candidates;
    std::int64_t widest = 0;

    bool fitsAcross() const { return widest <= available || available <= 0; }

    // Whether the widest line fits across at a size no larger than the chosen one, measured by
    // `sized`; nothing when `progress` cancels. Every advance is the font's, scaled and rounded,
    // so none grows as the size shrinks: what fits at the chosen size fits here without a pass.
    std::optional<bool> fitsAcrossAt(const print::PageSurface &sized,
        const print::LineSource &lines, document::Encoding encoding,
        const print::PrintOptions &options, const print::PassProgress &progress) const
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
std::optional<WidthAtSize> measureWidth(const PrintTarget &target, const print::LineSource &lines,
    document::Encoding encoding, const print::PrintOptions &options,
    const print::PassProgress &progress)
{
    WidthAtSize measured;
    measured.metrics = printMetrics(target);
    measured.available = measured.metrics->printableWidth();
    measured.size = target.font.pointSizeF();
    measured.smallest = std::min(measured.size, kSmallestFitPoints) * 10.0;
    measured.candidates.smallestScale = measured.smallest / (measured.size * 10.0);
    measured.widest = print::widestLine(
        lines, *measured.metrics, encoding, options, progress, &measured.candidates);
    if (measured.widest < 0)
        return std::nullopt;
    return measured;
}

} // namespace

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
    const auto measured = measureWidth(target, lines, encoding, options, progress);
    if (!measured)
        return std::nullopt;
    if (measured->fitsAcross())
        return FittedFont { font };

    // Advances scale with the size, but each is rounded to whole device pixels: start from the
    // proportion and step down a tenth of a point until the widest line really fits.
    const double size = measured->size;
    const double smallest = measured->smallest;
    double tenths = std::max(
        smallest, std::floor(size * 10.0 * double(measured->available) / double(measured->widest)));
    for (; tenths >= smallest; tenths -= 1.0) {
        const PrintTarget scaled = target.withPointSize(tenths / 10.0);
        const auto fits
            = measured->fitsAcrossAt(*printMetrics(scaled), lines, encoding, options, progress);
        if (!fits)
            return std::nullopt;
        if (*fits)
            return FittedFont { scaled.font };
    }
    QFont floor = font;
    floor.setPointSizeF(smallest / 10.0);
    return FittedFont { floor, false };
}

namespace {

// The height of a slot of the form: the body's height, what the header and footer in this size
// leave, shared out among the form's lines. The layout puts line k at the k-th share rounded
// down, so the narrowest slot is the share rounded down.
std::int64_t slotHeight(
    print::PageSurface &metrics, const print::HeadersFooters &headersFooters, int formLines)
{
    const print::PageFacts facts;
    const print::HeadersFootersSurface body(metrics, headersFooters, facts);
    return std::max(0, body.printableHeight()) / std::max(1, formLines);
}

} // namespace

std::optional<FittedFont> fitToForm(const PrintTarget &target, const print::LineSource &lines,
    document::Encoding encoding, const print::PrintOptions &options,
    const print::HeadersFooters &headersFooters, const print::PassProgress &progress)
{
    const QFont &font = target.font;
    const int formLines = options.form.lines;
    const auto measured = measureWidth(target, lines, encoding, options, progress);
    if (!measured)
        return std::nullopt;
    const double size = measured->size;
    const double smallest = measured->smallest;
    const std::int64_t slot = slotHeight(*measured->metrics, headersFooters, formLines);
    const std::int64_t height = measured->metrics->characterHeight();
    const bool fitsAcross = measured->fitsAcross();
    if (fitsAcross && height <= slot)
        return FittedFont { font };

    // Line height and advances scale with the size, rounded to whole device pixels, and the
    // header's band shrinks with it too: start from the proportion that fits both ways, step
    // down a tenth of a point until both really fit, then up while the next tenth still does.
    // The height is cheap to measure, the width a pass over the document: the height is asked
    // first.
    enum class Answer { Fits, DoesNotFit, Cancelled };
    const auto tryTenths = [&](double tenths) {
        const PrintTarget scaled = target.withPointSize(tenths / 10.0);
        const auto scaledMetrics = printMetrics(scaled);
        if (scaledMetrics->characterHeight()
            > slotHeight(*scaledMetrics, headersFooters, formLines))
            return Answer::DoesNotFit;
        const auto fits
            = measured->fitsAcrossAt(*scaledMetrics, lines, encoding, options, progress);
        if (!fits)
            return Answer::Cancelled;
        return *fits ? Answer::Fits : Answer::DoesNotFit;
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
        return FittedFont { target.withPointSize(tenths / 10.0).font };
    }
    QFont floor = font;
    floor.setPointSizeF(smallest / 10.0);
    return FittedFont { floor, false };
}

namespace {

// The size Fit Page chose, with the report pages too long for a sheet in it and the sheets
// they print over: every sheet but the one of each page that fits.
std::optional<FittedFont> withPagesTooLong(FittedFont fitted, print::PageSurface &metrics,
    const print::PageFit &pages, const print::LineSource &lines, document::Encoding encoding,
    const print::PrintOptions &options, const print::HeadersFooters &headersFooters,
    const print::PassProgress &progress)
{
    const print::PageFacts facts;
    const print::HeadersFootersSurface body(metrics, headersFooters, facts);
    fitted.pagesTooLong = pages.pagesTooLong(body);
    if (fitted.pagesTooLong == 0)
        return fitted;
    print::Pagination sheets;
    if (!sheets.run(lines, metrics, encoding, options, headersFooters, progress))
        return std::nullopt;
    fitted.sheetsTooLong = sheets.pageCount() - (pages.printedPages() - fitted.pagesTooLong);
    return fitted;
}

} // namespace

std::optional<FittedFont> fitToPage(const PrintTarget &target, const print::LineSource &lines,
    document::Encoding encoding, const print::PrintOptions &options,
    const print::HeadersFooters &headersFooters, const print::PassProgress &progress)
{
    print::PageFit pages;
    if (!pages.run(lines, encoding, options, progress))
        return std::nullopt;
    const auto measured = measureWidth(target, lines, encoding, options, progress);
    if (!measured)
        return std::nullopt;
    const double size = measured->size;
    const double smallest = measured->smallest;
    const print::PageFacts facts;
    const auto pagesFit = [&](print::PageSurface &sized) {
        const print::HeadersFootersSurface body(sized, headersFooters, facts);
        return pages.fits(body);
    };
    const auto chosen = [&](const FittedFont &fitted, print::PageSurface &metrics) {
        return withPagesTooLong(
            fitted, metrics, pages, lines, encoding, options, headersFooters, progress);
    };
    const PrintTarget floor = target.withPointSize(smallest / 10.0);
    const auto floorMetrics = printMetrics(floor);
    {
        // Pages too long even at the smallest size do not choose the size.
        const print::HeadersFootersSurface floorBody(*floorMetrics, headersFooters, facts);
        pages.leaveOutPagesLongerThan(floorBody);
    }
    const bool fitsAcross = measured->fitsAcross();
    if (fitsAcross && pagesFit(*measured->metrics))
        return chosen(FittedFont { target.font }, *measured->metrics);

    // The width scales with the size, so sizes above its proportion need not be tried; below
    // it the heights are only sums, and the width is measured again only where they fit.
    double tenths = size * 10.0 - 1.0;
    if (!fitsAcross)
        tenths = std::min(tenths,
            std::floor(size * 10.0 * double(measured->available) / double(measured->widest)));
    tenths = std::max(smallest, tenths);
    for (; tenths >= smallest; tenths -= 1.0) {
        const PrintTarget scaled = target.withPointSize(tenths / 10.0);
        const auto scaledMetrics = printMetrics(scaled);
        if (!pagesFit(*scaledMetrics))
            continue;
        const auto fits
            = measured->fitsAcrossAt(*scaledMetrics, lines, encoding, options, progress);
        if (!fits)
            return std::nullopt;
        if (*fits)
            return chosen(FittedFont { scaled.font }, *scaledMetrics);
    }
    const auto floorFits
        = measured->fitsAcrossAt(*floorMetrics, lines, encoding, options, progress);
    if (!floorFits)
        return std::nullopt;
    return chosen(FittedFont { floor.font, *floorFits }, *floorMetrics);
}

std::optional<FitPageForm> fitPageForm(const PrintTarget &target, const print::LineSource &lines,
    document::Encoding encoding, const print::PrintOptions &options,
    const print::HeadersFooters &headersFooters, const print::PassProgress &progress)
{
    print::PageFit pages;
    if (!pages.run(lines, encoding, options, progress))
        return std::nullopt;
    const double smallest = std::min(target.font.pointSizeF(), kSmallestFitPoints);
    const auto metrics = printMetrics(target.withPointSize(smallest));
    const std::int64_t height = metrics->characterHeight();
    int most = options.form.lines;
    while (
        most < print::Form::kMaxLines && slotHeight(*metrics, headersFooters, most + 1) >= height)
        ++most;
    FitPageForm fit;
    fit.form = print::formForLongestPage(options.form, pages.longestFormUpTo(most));
    fit.pagesTooLong = pages.formsLongerThan(fit.form.lines);
    if (fit.pagesTooLong == 0)
        return fit;
    // Every sheet but the one of each report page that fits.
    print::PrintOptions onForm = options;
    onForm.form = fit.form;
    print::ReportPages sheets;
    sheets.begin(lines, encoding, onForm);
    const std::size_t count = lines.lineCount();
    while (!sheets.step(kFormsEvery)) {
        if (progress && !progress(sheets.linesDone(), count))
            return std::nullopt;
    }
    fit.sheetsTooLong = sheets.count() - (pages.printedPages() - fit.pagesTooLong);
    return fit;
}

} // namespace tarnelle::ui
