#pragma once

// A job over a file with the options value: the one way a print is laid out and set up, for the
// window's Print and for --print alike, so both put the same pages on the paper.

#include "print/HeadersFooters.h"
#include "print/Pagination.h"
#include "print/PrintJob.h"
#include "ui/options/Options.h"
#include "ui/printing/PrintToPrinter.h"

#include <QFont>
#include <QPageLayout>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

class QPrinter;

namespace tarnelle::document {
class Document;
}

namespace tarnelle::ui {

struct PrintTarget;

// Fit Page prints landscape when the widest line is longer than this, in characters.
inline constexpr std::int64_t kPortraitColumns = 90;

// What measuring the lines for a job found.
struct LayoutFit
{
    // Points, when the fit scaled the font down.
    std::optional<double> printedSize;
    // Fit to width stopped at its smallest size and lines too long for the page wrap.
    bool wraps = false;
    // Fit Page on forms: the form as long as the longest report page one sheet holds.
    std::optional<print::Form> fitPageForm;
    // Fit Page: report pages that print across sheets, and the sheets they print over.
    long pagesTooLong = 0;
    long sheetsTooLong = 0;
};

// The options a job over `document` prints with: the control codes option and the carriage
// control and form of the file, the line numbers and the bands; `fit` lengthens the form to
// what Fit Page chose.
print::PrintOptions jobPrintOptions(
    const document::Document *document, const Options &options, const LayoutFit &fit = {});

// Whether the job measures its lines before it prints: a fit is chosen, or it prints on forms.
bool jobMeasures(const Options &options, const print::PrintOptions &printOptions);

// Fit Page's orientation for the document when the user chose none in this run: landscape for
// lines wider than kPortraitColumns; nothing without Fit Page, or when `progress` stopped it.
std::optional<bool> widerThanPortrait(const std::shared_ptr<const document::Document> &document,
    const print::PrintOptions &printOptions, const print::PassProgress &progress = {});

// Measures the lines on `target` for the fit the options ask for, in `font`; `printOptions` as
// jobPrintOptions gives them without a fit. Nothing when `progress` stopped it.
std::optional<LayoutFit> measureFit(const PrintTarget &target,
    const std::shared_ptr<const document::Document> &document, const Options &options,
    const print::PrintOptions &printOptions, const QFont &font,
    const print::PassProgress &progress = {});

// What the codes of the header and footer lines stand for, for the file named.
print::PageFacts pageFactsFor(const QString &fileName);

// The page set-up of a job: the printer's page range, the file's name as the title, the header
// and footer lines, the font `fit` (when measured) scaled, and what the fit has to tell.
PageSetup jobPageSetup(const QPrinter &printer, const Options &options,
    const std::optional<LayoutFit> &fit, const QFont &font, const QString &fileName,
    QPageLayout::Orientation printed);

// The whole job without a window: turns the printer as Fit Page asks, measures, and prints the
// document in the options' font. Errors travel to the caller.
print::JobNotes printFile(QPrinter &printer,
    const std::shared_ptr<const document::Document> &document, const QString &fileName,
    const Options &options);

} // namespace tarnelle::ui
