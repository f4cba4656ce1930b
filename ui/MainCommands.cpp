// The main window's commands: open, printer set-up, print, exit, and the information windows.
#include "ui/Main.h"

#include "document/Document.h"
#include "print/JobCancelled.h"
#include "ui/About.h"
#include "ui/Application.h"
#include "ui/Dialogs.h"
#include "ui/DocumentLines.h"
#include "ui/FilePaths.h"
#include "ui/FindBar.h"
#include "ui/GlobalWindows.h"
#include "ui/PreviewView.h"
#include "ui/PrintPreview.h"
#include "ui/PrintToPrinter.h"
#include "ui/ProgressPump.h"
#include "ui/helpscrn.h"

#include <QAction>
#include <QLabel>
#include <QPrinter>
#include <QProgressBar>
#include <QStatusBar>
#include <QToolButton>

#include <exception>

namespace tarnelle::ui {

void TMainForm::OpenBitBtnClick()
{
    const std::optional<QString> chosen
        = m_dialogs.openFile(this, OpenDialog1.InitialDir, OpenDialog1.Filter);
    if (!chosen)
        return;
    openFile(*chosen);
}

void TMainForm::openFile(const QString &fileName)
{
    const QString *chosen = &fileName;
    WaitCursor wait;
    OpenDialog1.FileName = *chosen;
    QString initialDir = directoryPartOf(*chosen);
    // The dialog keeps a directory without its final separator, except for a root.
    if (initialDir.size() > 1
        && (initialDir.endsWith(QLatin1Char('/')) || initialDir.endsWith(QLatin1Char('\\')))
        && !initialDir.endsWith(QLatin1String(":\\")))
        initialDir.chop(1);
    OpenDialog1.InitialDir = initialDir;

    // A long load shows its progress in panel 0, and gives the panel its text back at the end.
    std::shared_ptr<document::Document> loaded;
    {
        ProgressPump pump(
            [this](qint64 done, qint64 total) {
                const int percent = total > 0 ? int(done * 100 / total) : 0;
                setPanelText(0, tr("Loading file... %1%").arg(percent));
            },
            [this, activity = panelText(0)] { setPanelText(0, activity); });
        loaded = document::Document::open(
            toFsPath(*chosen), [&pump](std::uint64_t done, std::uint64_t total) {
                pump.step(qint64(done), qint64(total));
            });
    }

    Memo1->setDocument(std::move(loaded));
    setWindowTitle(captionForFile(*chosen));
    m_openedFile = *chosen;
    setDocumentOpen(true);
    showPlace();
    FindBar1->fileOpened();
    setPanelText(0, tr("Ready to print."));
    showLineCount();
    printLayoutChanged();
    // The keys go to the file, not to the button or the dialog that opened it.
    Memo1->setFocus(Qt::OtherFocusReason);
}

void TMainForm::showLineCount()
{
    const auto document = Memo1->document();
    const qulonglong count = document ? document->lineCount() : 0;
    setPanelText(1, tr("%1 Lines").arg(count));
}

void TMainForm::setDocumentOpen(bool open)
{
    for (QAction *action :
        { Print1, PrintPreview1, Copy1, SelectAll1, Find1, FindNext1, FindPrevious1, GoToLine1 })
        action->setEnabled(open);
    PrintBitBtn->setEnabled(open);
    PrintPreviewBitBtn->setEnabled(open);
}

// The file changed on disk in another way than growing, and the preview opened it again.
void TMainForm::showReloaded()
{
    setPanelText(0, tr("The file changed on disk and was opened again."));
    showLineCount();
}

void TMainForm::SetupBitBtnClick()
{
    const PrinterChoice before = printerChoice(m_printer);
    const ChosenPaper paperBefore = chosenPaperOf(m_printer);
    m_dialogs.printerSetup(this, m_printer);
    followPrinterChange(m_printer, before);
    // A paper or margins the user set here are kept for the next runs; a dialog left as it was
    // keeps the choice made before, if any.
    const ChosenPaper paper = chosenPaperOf(m_printer);
    if (!(paper == paperBefore))
        m_chosenPaper = paper;
    followPrinterOrientation();
    // The paper or its margins may have changed.
    printLayoutChanged();
}

void TMainForm::PrintBitBtnClick()
{
    const PrinterChoice before = printerChoice(m_printer);
    // Every print starts from all pages; a range is for the one print it was chosen for.
    m_printer.setPrintRange(QPrinter::AllPages);
    m_printer.setFromTo(0, 0);
    // So does the number of copies: the printer and its destination stay as chosen last.
    m_printer.setCopyCount(1);
    // From the preview, the dialog stands above the preview.
    QWidget *owner = m_previewPage && m_preview ? static_cast<QWidget *>(m_preview) : this;
    const bool confirmed = m_dialogs.print(owner, m_printer, m_previewPage.has_value());
    followPrinterChange(m_printer, before);
    followPrinterOrientation();
    // The preview shows the layout the next print uses.
    updatePreview();
    if (!confirmed)
        return;
    printOpenedDocument();
}

void TMainForm::printOpenedDocument()
{
    WaitCursor wait;
    // The job prints the file as it is now, and the preview shows what is printed.
    if (!Memo1->followFile())
        return;
    const PageSetup setup = pageSetupForPrint();
    setPanelText(0, tr("Printing file..."));
    // A job that fails does not leave "Printing file..." behind.
    struct FailedJob
    {
        TMainForm &form;
        QString message = TMainForm::tr("Printing failed.");
        int exceptions = std::uncaught_exceptions();
        ~FailedJob()
        {
            if (std::uncaught_exceptions() > exceptions)
                form.setPanelText(0, message);
        }
    } failed { *this };

    const auto document = Memo1->document();
    const DocumentLines lines(document);
    const print::PrintOptions options { MainframeControlCodes1->isChecked(),
        PrintLineNumbers1->isChecked() };

    // Progress shows lines done of N; the window repaints, but takes no input until the end.
    QProgressBar *progress = nullptr;
    ProgressPump pump(
        [this, &progress](qint64 done, qint64 total) {
            if (!progress) {
                progress = new QProgressBar(StatusBar1);
                progress->setFormat(tr("%v of %m lines"));
                progress->setMaximumHeight(15);
                StatusBar1->addPermanentWidget(progress);
            }
            progress->setRange(0, int(std::min<qint64>(total, INT_MAX)));
            progress->setValue(int(std::min<qint64>(done, INT_MAX)));
        },
        [this, &progress] {
            StatusBar1->removeWidget(progress);
            delete progress;
        });
    const document::Encoding encoding
        = document ? document->encoding() : document::Encoding::Windows1252;
    try {
        printDocument(m_printer, Memo1->font(), lines, encoding, options, setup,
            [&pump](
                std::size_t done, std::size_t total) { pump.step(qint64(done), qint64(total)); });
    } catch (const print::JobCancelledError &) {
        // The error box gives the reason; the status bar keeps saying what became of the job.
        failed.message = tr("Printing cancelled.");
        throw;
    } catch (const NothingInRangeError &error) {
        // Nothing failed: there was nothing to print, and the panel says why.
        failed.message = QString::fromUtf8(error.what());
        throw;
    }
    setPanelText(0, tr("Printing completed."));
}

void TMainForm::CloseBitBtnClick()
{
    close();
}

void TMainForm::Contents1Click()
{
    if (Help)
        Help->exec();
}

void TMainForm::About1Click()
{
    if (AboutBox)
        AboutBox->exec();
}

} // namespace tarnelle::ui
