// The main window's page set-up: fit to width, the header and footer lines, and what of them
// a print takes with it.
#include "ui/mainwindow/Main.h"

#include "ui/common/Application.h"
#include "ui/common/ProgressPump.h"
#include "ui/common/StoppableProgress.h"
#include "ui/dialogs/Dialogs.h"
#include "ui/options/OptionsQt.h"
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
    forgetPrintedSize();
    showOptions();
    printLayoutChanged();
    ShowFontDescription();
}

// Fit Page prints a report wider than a portrait sheet takes comfortably across the long side.
// The choice is the job's alone: the button, the menu and the settings keep the user's.
QPageLayout::Orientation TMainForm::printedOrientation() const
{
    return m_plan ? qtOrientation(m_plan->orientation) : orientation();
}

void TMainForm::turnToPrintedOrientation()
{
    const QPageLayout::Orientation wanted = printedOrientation();
    if (m_printer.pageLayout().orientation() != wanted && !m_printer.setPageOrientation(wanted))
        throw std::runtime_error(tr("The printer does not take this orientation.").toStdString());
}

void TMainForm::forgetPrintedSize()
{
    if (m_plan)
        m_plan->points.reset();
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
    if (m_plan && m_plan->points)
        source.font.setPointSizeF(*m_plan->points);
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
    return pageFactsFor(openedFile());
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

// The fit depends on the document, the options, the font and the paper: when one changes the
// job is planned again, and what shows the plan follows it. A job on forms always fits its form
// to the sheet, the header and footer included, whatever Fit Width says. The window plans while
// the user goes on working: a pass started anew, or the window closing, stops the one that
// runs, which then leaves everything as it is.
bool TMainForm::printLayoutChanged(PrintTarget *target, LayoutWait wait)
{
    m_layoutMeasured = false;
    // The report's own pages follow the document and the carriage control too.
    countReportPages();
    const auto document = Memo1->document();
    // The view reads column 1 as the job does, so its rows are the ones the paper shows.
    Memo1->setControlMode(document ? printOptions().control : print::ControlMode::None);
    // The format panel's hint follows the carriage control.
    showFormat();
    std::optional<print::FitPlan> plan = planLayout(target, wait);
    if (document && !plan) {
        // A pass stopped midway may have left the paper turned: it stands as the plan in force
        // says, a job's made while this one waited included.
        turnToPrintedOrientation();
        return false;
    }
    m_plan = std::move(plan);
    if (!document)
        turnToPrintedOrientation();
    m_layoutMeasured = true;
    // Fit Page on forms may have lengthened the form the pages are counted on.
    countReportPages();
    ShowFontDescription();
    updatePreview();
    return true;
}

// The job's plan for the document as it is now, on `target` or, without one, on the printer in
// the view's font; nothing without a document. A job passes the target it prints on, which stands
// for the page planned for afterwards. Nothing either when the user stopped it, started it anew or
// closed the window.
std::optional<print::FitPlan> TMainForm::planLayout(PrintTarget *target, LayoutWait wait)
{
    const std::uint64_t pass = ++m_layoutPass;
    const auto document = Memo1->document();
    if (!document)
        return std::nullopt;
    MeasuringProgress shown(
        *this, [this](const QString &text) { setPanelText(0, text); }, panelText(0),
        target ? LayoutWait::Job : wait);
    const print::PassProgress progress = [this, pass, &shown](std::size_t done, std::size_t total) {
        return shown.step(done, total) && pass == m_layoutPass;
    };
    std::optional<PrintTarget> own;
    if (!target)
        target = &own.emplace(resolvePrintTarget(m_printer, Memo1->font()));
    std::optional<print::FitPlan> plan = planJob(*target, document, options(), progress);
    if (!plan)
        shown.closeWhatWasClosed();
    return plan;
}

QString TMainForm::printedSizeNote() const
{
    if (!m_plan || !m_plan->points)
        return {};
    return tr(", prints at %1 Point").arg(QString::number(*m_plan->points, 'f', 1));
}

PageSetup TMainForm::pageSetupForPrint(PrintTarget &target)
{
    std::optional<print::FitPlan> plan;
    if (jobMeasures(options(), reportOptions()) && printLayoutChanged(&target))
        plan = m_plan;
    PageSetup setup = jobPageSetup(m_printer, options(), plan, Memo1->font(), openedFile());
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
