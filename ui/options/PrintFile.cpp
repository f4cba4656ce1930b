#include "ui/options/PrintFile.h"

#include "document/Document.h"
#include "print/PageFit.h"
#include "ui/options/OptionsQt.h"
#include "ui/printing/DocumentLines.h"
#include "ui/printing/PrintMetrics.h"
#include "ui/printing/PrintTarget.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QLocale>
#include <QPageRanges>
#include <QPrinter>

#include <algorithm>
#include <climits>
#include <stdexcept>

namespace tarnelle::ui {

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("TMainForm", text);
}

// The size and orientation Fit Page chose are the job's alone: the user hears of them after it.
void addFitPageNotes(print::JobNotes &notes, const LayoutFit &fit, const QFont &font,
    QPageLayout::Orientation printed)
{
    const double size = fit.printedSize.value_or(font.pointSizeF());
    const QString orientation
        = printed == QPageLayout::Landscape ? tr("landscape") : tr("portrait");
    notes.addChoice(tr("Printed at %1 Point, %2, one report page per sheet.")
                        .arg(QString::number(size, 'f', 1), orientation)
                        .toStdString());
    if (fit.pagesTooLong == 1)
        notes.add(tr("1 report page was longer than a sheet and prints over %1 sheets.")
                      .arg(fit.sheetsTooLong)
                      .toStdString());
    else if (fit.pagesTooLong > 1)
        notes.add(tr("%1 report pages were longer than a sheet and print over %2 sheets.")
                      .arg(fit.pagesTooLong)
                      .arg(fit.sheetsTooLong)
                      .toStdString());
}

void addFitNotes(PageSetup &setup, const Options &options, const LayoutFit &fit, const QFont &font,
    QPageLayout::Orientation printed)
{
    if (fit.printedSize) {
        QFont scaled = font;
        scaled.setPointSizeF(*fit.printedSize);
        setup.printFont = scaled;
    }
    const bool fitPage = options.fit == FitChoice::Page;
    if (fit.wraps)
        setup.notes.add(
            tr("%1: the widest line does not fit even at %2 Point; lines "
               "too long for the page wrap.")
                .arg(fitPage ? tr("Fit Page") : tr("Fit Width"),
                    QString::number(std::min(font.pointSizeF(), kSmallestFitPoints), 'f', 1))
                .toStdString());
    if (fitPage)
        addFitPageNotes(setup.notes, fit, font, printed);
}

} // namespace

print::PrintOptions jobPrintOptions(
    const document::Document *document, const Options &options, const LayoutFit &fit)
{
    print::PrintOptions printOptions = print::jobOptions(
        document ? document->format() : document::DocumentFormat {}, options.controlCodes,
        options.lineNumbers, options.fileLayout.control, options.fileLayout.form);
    printOptions.bands = options.bands;
    if (fit.fitPageForm && printOptions.onForms() && options.fit == FitChoice::Page)
        printOptions.form = *fit.fitPageForm;
    return printOptions;
}

bool jobMeasures(const Options &options, const print::PrintOptions &printOptions)
{
    return options.fit != FitChoice::None || printOptions.onForms();
}

std::optional<bool> widerThanPortrait(const std::shared_ptr<const document::Document> &document,
    const print::PrintOptions &printOptions, const print::PassProgress &progress)
{
    const DocumentLines lines(document);
    return print::widerThan(lines, document->encoding(), printOptions, kPortraitColumns, progress);
}

// The one place the fits are chosen: Fit Page on forms lengthens the form first, then the font
// is fitted to the form, to the report pages or to the width.
std::optional<LayoutFit> measureFit(const PrintTarget &target,
    const std::shared_ptr<const document::Document> &document, const Options &options,
    const print::PrintOptions &printOptions, const QFont &font, const print::PassProgress &progress)
{
    const DocumentLines lines(document);
    const bool fitPage = options.fit == FitChoice::Page;
    const print::HeadersFooters &headersFooters = options.headersFooters;
    print::PrintOptions measured = printOptions;
    std::optional<FitPageForm> fitPageForm;
    if (fitPage && measured.onForms()) {
        fitPageForm = ui::fitPageForm(
            target, lines, document->encoding(), measured, headersFooters, progress);
        if (!fitPageForm)
            return std::nullopt;
        measured.form = fitPageForm->form;
    }
    std::optional<FittedFont> fitted;
    if (measured.onForms())
        fitted = fitToForm(target, lines, document->encoding(), measured, headersFooters, progress);
    else if (fitPage)
        fitted = fitToPage(target, lines, document->encoding(), measured, headersFooters, progress);
    else
        fitted = fitToWidth(target, lines, document->encoding(), measured, progress);
    if (!fitted)
        return std::nullopt;
    LayoutFit fit;
    if (fitPageForm) {
        fit.fitPageForm = fitPageForm->form;
        fit.pagesTooLong = fitPageForm->pagesTooLong;
        fit.sheetsTooLong = fitPageForm->sheetsTooLong;
    } else if (!measured.onForms()) {
        fit.pagesTooLong = fitted->pagesTooLong;
        fit.sheetsTooLong = fitted->sheetsTooLong;
    }
    if (fitted->font.pointSizeF() < font.pointSizeF())
        fit.printedSize = fitted->font.pointSizeF();
    // On forms a line too wide is cut, and the job's notes count such lines.
    fit.wraps = !fitted->fits && !measured.onForms();
    return fit;
}

print::PageFacts pageFactsFor(const QString &fileName)
{
    print::PageFacts facts;
    const QDateTime now = QDateTime::currentDateTime();
    const QLocale locale;
    facts.fileName = QFileInfo(fileName).fileName().toStdString();
    facts.date = locale.toString(now.date(), QLocale::ShortFormat).toStdString();
    facts.time = locale.toString(now.time(), QLocale::ShortFormat).toStdString();
    return facts;
}

PageSetup jobPageSetup(const QPrinter &printer, const Options &options,
    const std::optional<LayoutFit> &fit, const QFont &font, const QString &fileName,
    QPageLayout::Orientation printed)
{
    PageSetup setup;
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        // The ranges come sorted and merged; one that runs to INT_MAX runs to the end.
        const QList<QPageRanges::Range> ranges = printer.pageRanges().toRangeList();
        const auto lastOf = [](int last) { return last == INT_MAX ? LONG_MAX : long(last); };
        setup.firstPage = printer.fromPage();
        setup.lastPage = ranges.isEmpty() ? std::max(printer.fromPage(), printer.toPage())
                                          : lastOf(ranges.first().to);
        for (qsizetype i = 1; i < ranges.size(); ++i)
            setup.laterRanges.push_back({ ranges[i].from, lastOf(ranges[i].to) });
    }
    setup.title = QFileInfo(fileName).fileName();
    setup.lines = options.headersFooters;
    if (!setup.lines.empty())
        setup.facts = pageFactsFor(fileName);
    if (fit)
        addFitNotes(setup, options, *fit, font, printed);
    return setup;
}

print::JobNotes printFile(QPrinter &printer,
    const std::shared_ptr<const document::Document> &document, const QString &fileName,
    const Options &options)
{
    const QFont font = optionsFont(QFont(QStringLiteral("Courier New"), 8), options);
    print::PrintOptions printOptions = jobPrintOptions(document.get(), options);
    // Fit Page turns a wide report to landscape, unless the user chose the orientation.
    QPageLayout::Orientation printed = qtOrientation(options.orientation);
    if (options.fit == FitChoice::Page && !options.orientationChosen)
        printed = widerThanPortrait(document, printOptions).value_or(false) ? QPageLayout::Landscape
                                                                            : QPageLayout::Portrait;
    if (printer.pageLayout().orientation() != printed && !printer.setPageOrientation(printed))
        throw std::runtime_error(tr("The printer does not take this orientation.").toStdString());
    // The printer, the font's file and the page, looked up once for the whole job.
    const PrintTarget target = resolvePrintTarget(printer, font);
    std::optional<LayoutFit> fit;
    if (jobMeasures(options, printOptions)) {
        fit = measureFit(target, document, options, printOptions, font);
        printOptions = jobPrintOptions(document.get(), options, fit.value_or(LayoutFit {}));
    }
    const PageSetup setup = jobPageSetup(printer, options, fit, font, fileName, printed);
    const DocumentLines lines(document);
    return printDocument(target, lines, document->encoding(), printOptions, setup);
}

} // namespace tarnelle::ui
