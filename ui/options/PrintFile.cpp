/*
 * Turns the options and a document into a print job. The job is measured first, and the resulting
 * plan then feeds both the print options, which may take a longer form from it, and the page
 * set-up, which takes the scaled font and the notes. Planning can also turn the printer's page, so
 * it has to come before anything that relies on the target.
 */
#include "ui/options/PrintFile.h"

#include "document/Document.h"
#include "ui/options/OptionsQt.h"
#include "ui/printing/DocumentLines.h"
#include "ui/printing/PrintMetrics.h"
#include "ui/printing/PrintTarget.h"

#include <QDateTime>
#include <QFileInfo>
#include <QLocale>
#include <QPageRanges>
#include <QPrinter>

#include <algorithm>
#include <climits>

namespace tarnelle::ui {

print::PrintOptions jobPrintOptions(const document::Document *document, const Options &options,
    const std::optional<print::FitPlan> &plan)
{
    // Without a document the options are worked out for a default format.
    print::PrintOptions printOptions = print::jobOptions(
        document ? document->format() : document::DocumentFormat {}, options.controlCodes,
        options.lineNumbers, options.fileLayout.control, options.fileLayout.form);
    printOptions.bands = options.bands;
    // planJob calls this without a plan, so measuring starts from the file's own form; only the
    // later call with the plan puts the chosen form in.
    if (plan && plan->form && printOptions.onForms() && options.fit == FitChoice::Page)
        printOptions.form = *plan->form;
    return printOptions;
}

bool jobMeasures(const Options &options, const print::PrintOptions &printOptions)
{
    return options.fit != FitChoice::None || printOptions.onForms();
}

print::FitRequest fitRequest(const Options &options)
{
    print::FitRequest request;
    request.fit = options.fit;
    request.orientation = options.orientation;
    request.automaticOrientation = !options.orientationChosen;
    request.headersFooters = options.headersFooters;
    return request;
}

std::optional<print::FitPlan> planJob(PrintTarget &target,
    const std::shared_ptr<const document::Document> &document, const Options &options,
    const print::PassProgress &progress)
{
    const DocumentLines lines(document);
    auto plan = planFit(target, lines, document->encoding(),
        jobPrintOptions(document.get(), options), fitRequest(options), progress);
    // The plan may have turned the paper: the job prints on the page it planned for.
    if (!target.isFor(*target.printer, target.font))
        target = resolvePrintTarget(*target.printer, target.font);
    return plan;
}

print::PageFacts pageFactsFor(const QString &fileName)
{
    print::PageFacts facts;
    // The clock is read once, so the date and the time belong to the same moment even around
    // midnight.
    const QDateTime now = QDateTime::currentDateTime();
    const QLocale locale;
    facts.fileName = QFileInfo(fileName).fileName().toStdString();
    facts.date = locale.toString(now.date(), QLocale::ShortFormat).toStdString();
    facts.time = locale.toString(now.time(), QLocale::ShortFormat).toStdString();
    return facts;
}

PageSetup jobPageSetup(const QPrinter &printer, const Options &options,
    const std::optional<print::FitPlan> &plan, const QFont &font, const QString &fileName)
{
    PageSetup setup;
    // A fromPage of 0 means no range is set; the set-up then keeps its own defaults.
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        // The ranges come sorted and merged; one that runs to INT_MAX runs to the end.
        const QList<QPageRanges::Range> ranges = printer.pageRanges().toRangeList();
        const auto lastOf = [](int last) { return last == INT_MAX ? LONG_MAX : long(last); };
        setup.firstPage = printer.fromPage();
        // The first range goes into firstPage and lastPage, the others into laterRanges: pages 2-4
        // and 7 give 2, 4 and one later range from 7 to 7. Without a range list, the larger of the
        // two ends keeps the last page from falling before the first.
        setup.lastPage = ranges.isEmpty() ? std::max(printer.fromPage(), printer.toPage())
                                          : lastOf(ranges.first().to);
        for (qsizetype i = 1; i < ranges.size(); ++i)
            setup.laterRanges.push_back({ ranges[i].from, lastOf(ranges[i].to) });
    }
    setup.title = QFileInfo(fileName).fileName();
    setup.lines = options.headersFooters;
    // The facts are gathered only when there is a header or footer line to use them.
    if (!setup.lines.empty())
        setup.facts = pageFactsFor(fileName);
    if (plan) {
        if (plan->points) {
            QFont scaled = font;
            // The planned size may be a fraction of a point, which setPointSize could not take.
            scaled.setPointSizeF(*plan->points);
            setup.printFont = scaled;
        }
        setup.notes = plan->notes;
    }
    return setup;
}

print::JobNotes printFile(QPrinter &printer,
    const std::shared_ptr<const document::Document> &document, const QString &fileName,
    const Options &options)
{
    const QFont font = optionsFont(QFont(QStringLiteral("Courier New"), 8), options);
    // The printer, the font's file and the page, looked up once for the whole job, unless Fit
    // Page turns the paper.
    PrintTarget target = resolvePrintTarget(printer, font);
    // This may replace `target`, so it runs before the document is printed on it.
    const std::optional<print::FitPlan> plan = planJob(target, document, options);
    const print::PrintOptions printOptions = jobPrintOptions(document.get(), options, plan);
    const PageSetup setup = jobPageSetup(printer, options, plan, font, fileName);
    const DocumentLines lines(document);
    return printDocument(target, lines, document->encoding(), printOptions, setup);
}

} // namespace tarnelle::ui
