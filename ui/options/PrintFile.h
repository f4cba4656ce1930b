#pragma once

// A job over a file with the options value: the one way a print is laid out and set up, for the
// window's Print and for --print alike, so both put the same pages on the paper.

#include "print/FitPlan.h"
#include "print/HeadersFooters.h"
#include "print/Pagination.h"
#include "print/PrintJob.h"
#include "ui/options/Options.h"
#include "ui/printing/PrintToPrinter.h"

#include <QFont>
#include <QString>

#include <memory>
#include <optional>

class QPrinter;

namespace tarnelle::document {
class Document;
}

namespace tarnelle::ui {

struct PrintTarget;

// The options a job over `document` prints with: the control codes option and the carriage
// control and form of the file, the line numbers and the bands; `plan` lengthens the form to
// what Fit Page chose.
print::PrintOptions jobPrintOptions(const document::Document *document, const Options &options,
    const std::optional<print::FitPlan> &plan = std::nullopt);

// Whether the job measures its lines before it prints: a fit is chosen, or it prints on forms.
bool jobMeasures(const Options &options, const print::PrintOptions &printOptions);

// What the options ask of the job's fit: Fit Page chooses the orientation unless the user chose
// one in this run.
print::FitRequest fitRequest(const Options &options);

// The job's fit on `target` for the document as it is now, in the target's font (see
// ui::planFit). The printer is left turned to the orientation the plan prints in, and `target`
// then stands for it. Nothing when `progress` stopped it.
std::optional<print::FitPlan> planJob(PrintTarget &target,
    const std::shared_ptr<const document::Document> &document, const Options &options,
    const print::PassProgress &progress = {});

// What the codes of the header and footer lines stand for, for the file named.
print::PageFacts pageFactsFor(const QString &fileName);

// The page set-up of a job: the printer's page range, the file's name as the title, the header
// and footer lines, the font as `plan` (when planned) scales it, and the plan's notes.
PageSetup jobPageSetup(const QPrinter &printer, const Options &options,
    const std::optional<print::FitPlan> &plan, const QFont &font, const QString &fileName);

// The whole job without a window: turns the printer as Fit Page asks, measures, and prints the
// document in the options' font. Errors travel to the caller.
print::JobNotes printFile(QPrinter &printer,
    const std::shared_ptr<const document::Document> &document, const QString &fileName,
    const Options &options);

} // namespace tarnelle::ui
