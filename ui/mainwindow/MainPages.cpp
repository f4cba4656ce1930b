// The main window's page set-up: fit to width, the header and footer lines, and what of them
// a print takes with it.
#include "ui/mainwindow/Main.h"

#include "print/PageFit.h"
#include "ui/common/Application.h"
#include "ui/common/ProgressPump.h"
#include "ui/common/StoppableProgress.h"
#include "ui/dialogs/Dialogs.h"
#include "ui/printing/DocumentLines.h"
#include "ui/printing/PrintMetrics.h"
#include "ui/printing/PrintToPrinter.h"
#include "ui/printpreview/PrintPreview.h"
#include "ui/view/PreviewView.h"

#include <QAction>
#include <QDateTime>
#include <QFileInfo>
#include <QLocale>
#include <QPageRanges>
#include <QPrinter>

#include <climits>
#include <functional>
#include <optional>
#include <stdexcept>

namespace tarnelle::ui {

void TMainForm::FitWidth1Click()
{
    chooseFit();
}

void TMainForm::FitPage1Click()
{
    chooseFit();
}

// The menu's group has checked what the user clicked, and unchecked the other.
void TMainForm::chooseFit()
{
    m_saved.fit = FitPage1->isChecked() ? FitChoice::Page
        : FitWidth1->isChecked()        ? FitChoice::Width
                                        : FitChoice::None;
    m_run.fit.reset();
    m_printedSize.reset();
    showOptions();
    printLayoutChanged();
    ShowFontDescription();
}

QPageLayout::Orientation TMainForm::printedOrientation() const
{
    return m_automaticOrientation.value_or(orientation());
}

// Fit Page prints a report wider than a portrait sheet takes comfortably across the long side.
// The choice is the job's alone: the button, the menu and the settings keep the user's. False
// when `progress` stopped the measuring: the orientation is then left as it was.
bool TMainForm::applyAutomaticOrientation(const print::PassProgress &progress)
{
    std::optional<QPageLayout::Orientation> automatic;
    const auto document = Memo1->document();
    if (document && fitChoice() == FitChoice::Page && !m_saved.orientationChosen) {
        const print::PrintOptions options = reportOptions();
        MeasuredColumns measured { document.get(), document->lineCount(), options.control,
            options.lineNumbers, 0 };
        if (m_measuredColumns && m_measuredColumns->sameSource(measured)) {
            measured.wide = m_measuredColumns->wide;
        } else {
            const DocumentLines lines(document);
            const std::optional<bool> wide = print::widerThan(
                lines, document->encoding(), options, kPortraitColumns, progress);
            if (!wide && progress)
                return false;
            measured.wide = wide.value_or(false);
            m_measuredColumns = measured;
        }
        automatic = measured.wide ? QPageLayout::Landscape : QPageLayout::Portrait;
    }
    m_automaticOrientation = automatic;
    const QPageLayout::Orientation wanted = printedOrientation();
    if (m_printer.pageLayout().orientation() != wanted && !m_printer.setPageOrientation(wanted))
        throw std::runtime_error(tr("The printer does not take this orientation.").toStdString());
    return true;
}

void TMainForm::HeadersFooters1Click()
{
    if (!m_dialogs.headersFooters(this, m_saved.headersFooters))
        return;
    // On forms the header and footer take their room from the form's slots, and with Fit Page
    // from the report pages' sheets.
    if (printOptions().onForms() || fitChoice() == FitChoice::Page)
        printLayoutChanged();
    else
        updatePreview();
}

void TMainForm::PrintPreview1Click()
{
    // The preview shows the pages in the size the job prints in: a measuring the window has not
    // finished is finished now, and without it no preview opens.
    if (!m_layoutMeasured && !printLayoutChanged(nullptr, LayoutWait::Cancellable))
        return;
    if (!m_preview) {
        m_preview = new TPrintPreview(m_printer, this);
        m_preview->onPrint = [this](long page) { printFromPreview(page); };
    }
    m_preview->setSource(previewSource());
    // At the sheet that holds the line the user is at, not at the top of the report.
    m_preview->showLine(placeLine());
    m_preview->show();
    m_preview->raise();
    m_preview->activateWindow();
}

void TMainForm::updatePreview()
{
    if (m_preview && m_preview->isVisible())
        m_preview->setSource(previewSource());
}

PreviewSource TMainForm::previewSource() const
{
    PreviewSource source;
    const auto document = Memo1->document();
    if (!document)
        return source;
    source.lines = std::make_shared<DocumentLines>(document);
    source.origin = document.get();
    source.encoding = document->encoding();
    source.options = printOptions();
    source.font = Memo1->font();
    if (m_printedSize)
        source.font.setPointSizeF(*m_printedSize);
    source.headersFooters = m_saved.headersFooters;
    source.facts = pageFacts();
    return source;
}

void TMainForm::printFromPreview(long page)
{
    m_previewPage = page;
    Application::runHandler([this] { PrintBitBtnClick(); });
    m_previewPage.reset();
}

print::PageFacts TMainForm::pageFacts() const
{
    print::PageFacts facts;
    const QDateTime now = QDateTime::currentDateTime();
    const QLocale locale;
    facts.fileName = QFileInfo(openedFile()).fileName().toStdString();
    facts.date = locale.toString(now.date(), QLocale::ShortFormat).toStdString();
    facts.time = locale.toString(now.time(), QLocale::ShortFormat).toStdString();
    return facts;
}

namespace {

// How a measuring pass shows its progress and takes the user's input: in panel 0 with input
// flowing for the window's own pass, in panel 0 with input held for a job's (the job's own window
// stops it), or in a window with Cancel for a preview that cannot open without the measurement.
class MeasuringProgress
{
public:
    MeasuringProgress(TMainForm &form, const std::function<void(const QString &)> &setActivity,
        QString activity, LayoutWait wait)
    {
        if (wait == LayoutWait::Cancellable) {
            m_window.emplace(
                form, QStringLiteral("MeasuringProgress"), TMainForm::tr("Measuring lines"),
                [this] { return TMainForm::tr("Measuring lines... %1%").arg(m_percent); },
                [] { return TMainForm::tr("Measuring lines... %1%").arg(100); });
            return;
        }
        // A job that printed while the window's pass waited in the background has its own say
        // in panel 0 by the time the pass gives up: the pass leaves it there.
        m_pump.emplace(
            [this, setActivity](qint64 done, qint64 total) {
                m_shown = TMainForm::tr("Measuring lines... %1%").arg(percentOf(done, total));
                setActivity(m_shown);
            },
            [this, setActivity, &form, activity = std::move(activity)] {
                if (form.panelText(0) == m_shown)
                    setActivity(activity);
            });
        if (wait == LayoutWait::Background)
            m_pump->letInputThrough();
    }

    // False once the user asked to stop.
    bool step(std::size_t done, std::size_t total)
    {
        if (m_pump) {
            m_pump->step(qint64(done), qint64(total));
            return true;
        }
        m_percent = percentOf(qint64(done), qint64(total));
        return !m_window->step(qint64(done), qint64(total));
    }

    // A window the user asked to close with its close box while the measuring ran in a window
    // of its own: it goes once the measuring has stopped, as it would have.
    void closeWhatWasClosed() const
    {
        if (QWidget *closing = m_window ? m_window->closing() : nullptr)
            closing->close();
    }

private:
    static qint64 percentOf(qint64 done, qint64 total)
    {
        return total > 0 ? done * 100 / total : 0;
    }

    QString m_shown;
    qint64 m_percent = 0;
    std::optional<StoppableProgress> m_window;
    std::optional<ProgressPump> m_pump;
};

} // namespace

// Fit to width depends on the document, the options, the font and the paper: when one changes
// the size the status bar shows is measured again. A job on forms always fits its form to the
// sheet, the header and footer included, whatever Fit Width says. Without a document there is
// nothing to fit. The window measures while the user goes on working: a pass started anew, or
// the window closing, stops the one that runs, which then leaves everything as it is.
bool TMainForm::printLayoutChanged(const PrintTarget *target, LayoutWait wait)
{
    if (m_printOnly && !target)
        return true;
    const std::uint64_t pass = ++m_layoutPass;
    m_layoutMeasured = false;
    // The report's own pages follow the document and the carriage control too.
    countReportPages();
    MeasuringProgress shown(
        *this, [this](const QString &text) { setPanelText(0, text); }, panelText(0),
        target ? LayoutWait::Job : wait);
    const print::PassProgress progress = [this, pass, &shown](std::size_t done, std::size_t total) {
        return shown.step(done, total) && pass == m_layoutPass;
    };
    // A job passes the target it resolved after turning the paper itself.
    if (!target && !applyAutomaticOrientation(progress)) {
        shown.closeWhatWasClosed();
        return false;
    }
    const auto document = Memo1->document();
    m_fitPageForm.reset();
    m_pagesTooLong = 0;
    m_sheetsTooLong = 0;
    const print::PrintOptions options = printOptions();
    // The view reads column 1 as the job does, so its rows are the ones the paper shows.
    Memo1->setControlMode(document ? options.control : print::ControlMode::None);
    // The format panel's hint follows the carriage control.
    showFormat();
    m_fitWidthWraps = false;
    if (!document || !(fitChoice() != FitChoice::None || options.onForms())) {
        if (m_printedSize) {
            m_printedSize.reset();
            ShowFontDescription();
        }
        m_layoutMeasured = true;
        updatePreview();
        return true;
    }
    if (!measureLayout(target, options, progress)) {
        shown.closeWhatWasClosed();
        return false;
    }
    m_layoutMeasured = true;
    ShowFontDescription();
    updatePreview();
    return true;
}

// False when `progress` stopped it: nothing is changed then.
bool TMainForm::measureLayout(
    const PrintTarget *target, print::PrintOptions options, const print::PassProgress &progress)
{
    const auto document = Memo1->document();
    const DocumentLines lines(document);
    const bool fitPageChecked = fitChoice() == FitChoice::Page;
    const PrintTarget &measured = target ? *target : resolvePrintTarget(m_printer, Memo1->font());
    std::optional<FitPageForm> fitPage;
    if (fitPageChecked && options.onForms()) {
        fitPage = fitPageForm(
            measured, lines, document->encoding(), options, m_saved.headersFooters, progress);
        if (!fitPage)
            return false;
        options.form = fitPage->form;
    }
    std::optional<FittedFont> fitted;
    if (options.onForms())
        fitted = fitToForm(
            measured, lines, document->encoding(), options, m_saved.headersFooters, progress);
    else if (fitPageChecked)
        fitted = fitToPage(
            measured, lines, document->encoding(), options, m_saved.headersFooters, progress);
    else
        fitted = fitToWidth(measured, lines, document->encoding(), options, progress);
    if (!fitted)
        return false;
    if (fitPage) {
        m_fitPageForm = fitPage->form;
        m_pagesTooLong = fitPage->pagesTooLong;
        m_sheetsTooLong = fitPage->sheetsTooLong;
    } else if (!options.onForms()) {
        m_pagesTooLong = fitted->pagesTooLong;
        m_sheetsTooLong = fitted->sheetsTooLong;
    }
    m_printedSize.reset();
    if (fitted->font.pointSizeF() < Memo1->font().pointSizeF())
        m_printedSize = fitted->font.pointSizeF();
    // On forms a line too wide is cut, and the job's notes count such lines.
    m_fitWidthWraps = !fitted->fits && !options.onForms();
    return true;
}

// The size and orientation Fit Page chose are the job's alone: the user hears of them after it.
void TMainForm::addFitPageNotes(print::JobNotes &notes) const
{
    const double size = m_printedSize.value_or(Memo1->font().pointSizeF());
    const QString orientation
        = printedOrientation() == QPageLayout::Landscape ? tr("landscape") : tr("portrait");
    notes.addChoice(tr("Printed at %1 Point, %2, one report page per sheet.")
                        .arg(QString::number(size, 'f', 1), orientation)
                        .toStdString());
    if (m_pagesTooLong == 1)
        notes.add(tr("1 report page was longer than a sheet and prints over %1 sheets.")
                      .arg(m_sheetsTooLong)
                      .toStdString());
    else if (m_pagesTooLong > 1)
        notes.add(tr("%1 report pages were longer than a sheet and print over %2 sheets.")
                      .arg(m_pagesTooLong)
                      .arg(m_sheetsTooLong)
                      .toStdString());
}

QString TMainForm::printedSizeNote() const
{
    if (!m_printedSize)
        return {};
    return tr(", prints at %1 Point").arg(QString::number(*m_printedSize, 'f', 1));
}

PageSetup TMainForm::pageSetupForPrint(const PrintTarget &target)
{
    PageSetup setup;
    if (m_printer.printRange() == QPrinter::PageRange && m_printer.fromPage() > 0) {
        // The ranges come sorted and merged; one that runs to INT_MAX runs to the end.
        const QList<QPageRanges::Range> ranges = m_printer.pageRanges().toRangeList();
        const auto lastOf = [](int last) { return last == INT_MAX ? LONG_MAX : long(last); };
        setup.firstPage = m_printer.fromPage();
        setup.lastPage = ranges.isEmpty() ? std::max(m_printer.fromPage(), m_printer.toPage())
                                          : lastOf(ranges.first().to);
        for (qsizetype i = 1; i < ranges.size(); ++i)
            setup.laterRanges.push_back({ ranges[i].from, lastOf(ranges[i].to) });
    }
    setup.title = QFileInfo(openedFile()).fileName();
    setup.lines = m_saved.headersFooters;
    if (!setup.lines.empty())
        setup.facts = pageFacts();
    const bool fitPage = fitChoice() == FitChoice::Page;
    if (fitChoice() != FitChoice::None || reportOptions().onForms()) {
        printLayoutChanged(&target);
        if (m_printedSize) {
            QFont font = Memo1->font();
            font.setPointSizeF(*m_printedSize);
            setup.printFont = font;
        }
        if (m_fitWidthWraps)
            setup.notes.add(
                tr("%1: the widest line does not fit even at %2 Point; lines "
                   "too long for the page wrap.")
                    .arg(fitPage ? tr("Fit Page") : tr("Fit Width"),
                        QString::number(
                            std::min(Memo1->font().pointSizeF(), kSmallestFitPoints), 'f', 1))
                    .toStdString());
        if (fitPage)
            addFitPageNotes(setup.notes);
    }
    if (m_printer.printRange() == QPrinter::CurrentPage && m_previewPage) {
        // The dialog may have chosen another printer: the page shown is the one that holds its
        // first line in the layout for that printer, and the preview turns to it.
        const long page = m_preview ? m_preview->pageForPrint(previewSource()) : *m_previewPage;
        setup.firstPage = page;
        setup.lastPage = page;
    }
    return setup;
}

} // namespace tarnelle::ui
