// The main window's commands: open, printer set-up, print, exit, and the information windows.
#include "ui/mainwindow/Main.h"

#include "document/Document.h"
#include "print/JobCancelled.h"
#include "ui/common/Application.h"
#include "ui/common/FilePaths.h"
#include "ui/common/ProgressPump.h"
#include "ui/common/StoppableProgress.h"
#include "ui/dialogs/About.h"
#include "ui/dialogs/Dialogs.h"
#include "ui/dialogs/helpscrn.h"
#include "ui/mainwindow/GlobalWindows.h"
#include "ui/options/OptionsQt.h"
#include "ui/printing/DocumentLines.h"
#include "ui/printing/PrintToPrinter.h"
#include "ui/printpreview/PrintPreview.h"
#include "ui/view/FindBar.h"
#include "ui/view/PreviewView.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QPrinter>
#include <QToolButton>

#include <algorithm>
#include <exception>
#include <memory>
#include <optional>

namespace tarnelle::ui {

namespace {

// The progress of a long print: the lines done of all and the pages so far, in a window that
// stops the job on Cancel, Esc or a window's close box.
class PrintProgressWindow
{
public:
    explicit PrintProgressWindow(QWidget &parent)
        : m_progress(
            parent, QStringLiteral("PrintProgress"), TMainForm::tr("Print"),
            [this] { return text(m_state); },
            [this] {
                JobState widest = m_state;
                widest.linesDone = widest.lineCount;
                widest.pages = std::max<long>(widest.pages, long(widest.lineCount));
                widest.counting = false;
                return text(widest);
            })
    { }

    // Throws print::JobStoppedError once the user asked to stop.
    void step(const JobState &state)
    {
        m_state = state;
        if (m_progress.step(qint64(state.linesDone), qint64(state.lineCount)))
            throw print::JobStoppedError();
    }

    // The window the user asked to close while the job ran.
    QWidget *closing() const { return m_progress.closing(); }

private:
    static QString text(const JobState &state)
    {
        if (state.counting)
            return TMainForm::tr("Counting pages: line %L1 of %L2")
                .arg(state.linesDone)
                .arg(state.lineCount);
        return TMainForm::tr("Printing line %L1 of %L2\nPages so far: %L3")
            .arg(state.linesDone)
            .arg(state.lineCount)
            .arg(state.pages);
    }

    JobState m_state;
    StoppableProgress m_progress;
};

} // namespace

void TMainForm::OpenBitBtnClick()
{
    const std::optional<QString> chosen
        = m_dialogs.openFile(this, OpenDialog1.InitialDir, OpenDialog1.Filter);
    if (!chosen)
        return;
    openFile(*chosen);
}

void TMainForm::openFile(const QString &fileName, const document::PartialChoice &override)
{
    const std::string path = fileName.toStdString();
    openWithChoice(fileName, openingChoice(m_saved.recentFormats, path, override),
        rememberedLayout(m_saved.recentFormats, path, m_saved.defaultForm));
}

void TMainForm::openWithChoice(
    const QString &fileName, const document::FormatChoice &choice, const FileLayout &layout)
{
    const QString *chosen = &fileName;
    std::optional<WaitCursor> wait(std::in_place);
    OpenDialog1.FileName = *chosen;
    m_saved.pathName = directoryPartOf(*chosen).toStdString();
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
            toFsPath(*chosen), choice, [&pump](std::uint64_t done, std::uint64_t total) {
                pump.step(qint64(done), qint64(total));
            });
    }

    const QString problem = QString::fromStdString(loaded->problem());
    Memo1->setDocument(std::move(loaded));
    setWindowTitle(captionForFile(*chosen));
    m_saved.fileLayout = layout;
    setDocumentOpen(true);
    showPlace();
    FindBar1->fileOpened();
    setPanelText(0, tr("Ready to print."));
    showLineCount();
    showFormat();
    // The keys go to the file, not to the button or the dialog that opened it; what the user
    // focuses while the lines are measured keeps the focus.
    Memo1->setFocus(Qt::OtherFocusReason);
    // The lines are measured while the user may already read, scroll and search.
    wait.reset();
    printLayoutChanged();
    // What could be read is on screen behind the warning.
    if (!problem.isEmpty())
        m_dialogs.warn(this, problem);
}

void TMainForm::showFormat()
{
    const auto document = Memo1->document();
    const QString format
        = document ? QString::fromStdString(document::describe(document->format())) : QString();
    // The basic control acts on blank, "0", "-" and "1" alone: a text transfer's overprints and
    // channel skips print as text, and the user sees why and what acts on them.
    if (document && document->asaCodesAsText()
        && reportOptions().control == print::ControlMode::Basic) {
        setPanelText(3, tr("%1 \u00B7 ASA codes + and 2\u2013C print as text").arg(format));
        m_panels[3]->setToolTip(tr("Column 1 holds ASA codes that Basic control prints as text. "
                                   "To act on them, choose Options > Report Format > Carriage "
                                   "control: ASA."));
        return;
    }
    setPanelText(3, format);
}

void TMainForm::showLineCount()
{
    const auto document = Memo1->document();
    const qulonglong count = document ? document->lineCount() : 0;
    setPanelText(1, tr("%1 Lines").arg(count));
}

void TMainForm::setDocumentOpen(bool open)
{
    for (QAction *action : { Print1, PrintPreview1, Copy1, SelectAll1, Find1, FindNext1,
             FindPrevious1, GoToLine1, GoToReportPage1, ReportFormat1, SaveAsText1 })
        action->setEnabled(open);
    PrintBitBtn->setEnabled(open);
    PrintPreviewBitBtn->setEnabled(open);
}

// The file changed on disk in another way than growing, and the preview opened it again.
void TMainForm::showReloaded()
{
    setPanelText(0, tr("The file changed on disk and was opened again."));
    showLineCount();
    showFormat();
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
        m_saved.paper = paperSetting(paper);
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
    // Printing to a file proposes the report's name in its folder, as Save As Text does.
    const QFileInfo report(openedFile());
    const bool confirmed = m_dialogs.print(owner, m_printer, m_previewPage.has_value(),
        report.dir().filePath(report.completeBaseName() + QStringLiteral(".pdf")));
    followPrinterChange(m_printer, before);
    followPrinterOrientation();
    // The preview shows the layout the next print uses.
    updatePreview();
    if (!confirmed)
        return;
    printOpenedDocument();
}

print::JobNotes TMainForm::printOpenedDocument()
{
    WaitCursor wait;
    // The job prints the file as it is now, and the preview shows what is printed.
    if (!Memo1->followFile())
        return {};
    // The printer, the font's file and the page, looked up once for the whole job, unless Fit
    // Page turns the paper for the file as it is now.
    PrintTarget target = resolvePrintTarget(m_printer, Memo1->font());
    const PageSetup setup = pageSetupForPrint(target);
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
    const print::PrintOptions options = printOptions();
    const document::Encoding encoding
        = document ? document->encoding() : document::Encoding::Windows1252;
    print::JobNotes notes;
    QPointer<QWidget> closing;
    try {
        PrintProgressWindow progress(*this);
        try {
            notes = printDocument(target, lines, encoding, options, setup,
                [&progress](const JobState &state) { progress.step(state); });
        } catch (const print::JobStoppedError &) {
            closing = progress.closing();
            throw;
        }
    } catch (const print::JobStoppedError &) {
        // The user knows why; only the window they asked to close goes, as it would have.
        setPanelText(0, tr("Printing cancelled."));
        if (closing)
            closing->close();
        return {};
    } catch (const print::JobCancelledError &) {
        // The error box gives the reason; the status bar keeps saying what became of the job.
        failed.message = tr("Printing cancelled.");
        throw;
    } catch (const NothingInRangeError &error) {
        // Nothing failed: there was nothing to print, and the panel says why.
        failed.message = QString::fromUtf8(error.what());
        throw;
    }
    QStringList done { tr("Printing completed.") };
    for (const std::string &choice : notes.choices)
        done.append(QString::fromStdString(choice));
    for (const std::string &note : notes.notes)
        done.append(QString::fromStdString(note));
    setPanelText(0, done.join(QLatin1Char(' ')));
    return notes;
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
