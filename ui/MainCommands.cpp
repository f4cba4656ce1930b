// The main window's commands: open, printer set-up, print, exit, and the information windows.
#include "ui/Main.h"

#include "document/Document.h"
#include "ui/About.h"
#include "ui/Application.h"
#include "ui/Dialogs.h"
#include "ui/DocumentLines.h"
#include "ui/FilePaths.h"
#include "ui/PreviewView.h"
#include "ui/PrintToPrinter.h"
#include "ui/ProgressPump.h"
#include "ui/Windows.h"
#include "ui/helpscrn.h"

#include <QAction>
#include <QLabel>
#include <QProgressBar>
#include <QStatusBar>
#include <QToolButton>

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
    PrintBitBtn->setEnabled(true);
    Print1->setEnabled(true);
    for (QAction *action : { Find1, FindNext1, FindPrevious1, GoToLine1 })
        action->setEnabled(true);
    setPanelText(0, tr("Ready to print."));
    showLineCount();
}

void TMainForm::showLineCount()
{
    const auto document = Memo1->document();
    const qulonglong count = document ? document->lineCount() : 0;
    setPanelText(1, tr("%1 Lines").arg(count));
}

void TMainForm::SetupBitBtnClick()
{
    const PrinterChoice before = printerChoice(m_printer);
    m_dialogs.printerSetup(this, m_printer);
    followPrinterChange(m_printer, before);
}

void TMainForm::PrintBitBtnClick()
{
    const PrinterChoice before = printerChoice(m_printer);
    const bool confirmed = m_dialogs.print(this, m_printer);
    followPrinterChange(m_printer, before);
    if (!confirmed)
        return;
    printOpenedDocument();
}

void TMainForm::printOpenedDocument(std::size_t firstPage, std::size_t lastPage)
{
    WaitCursor wait;
    setPanelText(0, tr("Printing file..."));

    const auto document = Memo1->document();
    const DocumentLines lines(document);
    print::PrintOptions options { MainframeControlCodes1->isChecked(),
        PrintLineNumbers1->isChecked() };
    options.firstPage = firstPage;
    options.lastPage = lastPage;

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
    printDocument(m_printer, Memo1->font(), lines, encoding, options,
        [&pump](std::size_t done, std::size_t total) { pump.step(qint64(done), qint64(total)); });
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
