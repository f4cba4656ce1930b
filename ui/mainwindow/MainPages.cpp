// The main window's page set-up: fit to width, the header and footer lines, and what of them
// a print takes with it.
#include "ui/mainwindow/Main.h"

#include "ui/common/Application.h"
#include "ui/common/ProgressPump.h"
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

namespace tarnelle::ui {

void TMainForm::FitWidth1Click()
{
    m_printedSize.reset();
    printLayoutChanged();
    ShowFontDescription();
}

void TMainForm::HeadersFooters1Click()
{
    if (!m_dialogs.headersFooters(this, m_headersFooters))
        return;
    // On forms the header and footer take their room from the form's slots.
    if (printOptions().onForms())
        printLayoutChanged();
    else
        updatePreview();
}

void TMainForm::PrintPreview1Click()
{
    if (!m_preview) {
        m_preview = new TPrintPreview(m_printer, this);
        m_preview->onPrint = [this](long page) { printFromPreview(page); };
    }
    m_preview->setSource(previewSource());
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
    source.headersFooters = m_headersFooters;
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
    facts.fileName = QFileInfo(OpenDialog1.FileName).fileName().toStdString();
    facts.date = locale.toString(now.date(), QLocale::ShortFormat).toStdString();
    facts.time = locale.toString(now.time(), QLocale::ShortFormat).toStdString();
    return facts;
}

// Fit to width depends on the document, the options, the font and the paper: when one changes
// the size the status bar shows is measured again. A job on forms always fits its form to the
// sheet, the header and footer included, whatever Fit Width says. Without a document there is
// nothing to fit.
void TMainForm::printLayoutChanged(const PrintTarget *target)
{
    // The report's own pages follow the document and the carriage control too.
    countReportPages();
    const auto document = Memo1->document();
    const print::PrintOptions options = printOptions();
    // The view reads column 1 as the job does, so its rows are the ones the paper shows.
    Memo1->setControlMode(document ? options.control : print::ControlMode::None);
    m_fitWidthWraps = false;
    if (!document || !(FitWidth1->isChecked() || options.onForms())) {
        if (m_printedSize) {
            m_printedSize.reset();
            ShowFontDescription();
        }
        updatePreview();
        return;
    }
    const DocumentLines lines(document);
    ProgressPump pump(
        [this](qint64 done, qint64 total) {
            setPanelText(0, tr("Measuring lines... %1%").arg(total > 0 ? done * 100 / total : 0));
        },
        [this, activity = panelText(0)] { setPanelText(0, activity); });
    const auto progress = [&pump](std::size_t done, std::size_t total) {
        pump.step(qint64(done), qint64(total));
        return true;
    };
    const PrintTarget &measured = target ? *target : resolvePrintTarget(m_printer, Memo1->font());
    const std::optional<FittedFont> fitted = options.onForms()
        ? fitToForm(measured, lines, document->encoding(), options, m_headersFooters, progress)
        : fitToWidth(measured, lines, document->encoding(), options, progress);
    m_printedSize.reset();
    if (fitted && fitted->font.pointSizeF() < Memo1->font().pointSizeF())
        m_printedSize = fitted->font.pointSizeF();
    // On forms a line too wide is cut, and the job's notes count such lines.
    m_fitWidthWraps = fitted && !fitted->fits && !options.onForms();
    ShowFontDescription();
    updatePreview();
}

QString TMainForm::printedSizeNote() const
{
    if (!m_printedSize)
        return {};
    return tr(", printed at %1 Point").arg(QString::number(*m_printedSize, 'f', 1));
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
    setup.title = QFileInfo(m_openedFile).fileName();
    setup.lines = m_headersFooters;
    if (!setup.lines.empty())
        setup.facts = pageFacts();
    if (FitWidth1->isChecked() || printOptions().onForms()) {
        printLayoutChanged(&target);
        if (m_printedSize) {
            QFont font = Memo1->font();
            font.setPointSizeF(*m_printedSize);
            setup.printFont = font;
        }
        if (m_fitWidthWraps)
            setup.notes.add(
                tr("Fit Width: the widest line does not fit even at %1 Point; lines "
                   "too long for the page wrap.")
                    .arg(QString::number(
                        std::min(Memo1->font().pointSizeF(), kSmallestFitPoints), 'f', 1))
                    .toStdString());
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
