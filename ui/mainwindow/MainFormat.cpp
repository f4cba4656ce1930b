// The main window's Report Format command, the formats remembered for files, and the text
// export.
#include "ui/mainwindow/Main.h"

#include "document/Document.h"
#include "document/TextExport.h"
#include "ui/common/Application.h"
#include "ui/common/FilePaths.h"
#include "ui/common/StoppableProgress.h"
#include "ui/dialogs/Dialogs.h"
#include "ui/dialogs/ReportFormat.h"
#include "ui/view/PreviewView.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>

#include <exception>

namespace tarnelle::ui {

namespace {

// Thrown from the export's progress once the user asked to stop.
struct ExportStopped : std::exception
{
};

// The progress of a long export, in a window that stops it on Cancel, Esc or a window's close
// box.
class ExportProgressWindow
{
public:
    explicit ExportProgressWindow(QWidget &parent)
        : m_progress(parent, QStringLiteral("ExportProgress"), TMainForm::tr("Save As Text"),
            [] { return TMainForm::tr("Saving as text..."); })
    { }

    // The window the user asked to close while the export ran.
    QWidget *closing() const { return m_progress.closing(); }

    void step(std::uint64_t done, std::uint64_t total)
    {
        if (m_progress.step(qint64(done), qint64(total)))
            throw ExportStopped();
    }

private:
    StoppableProgress m_progress;
};

// The record length the open file was found with, when it was found fixed: what Fixed offers.
std::uint32_t foundFixedLength(const document::Document *document)
{
    if (!document)
        return 0;
    const document::RecordFormat &records = document->format().records;
    return records.kind == document::RecordFormat::Kind::Fixed ? records.length : 0;
}

} // namespace

QString TMainForm::openedFile() const
{
    const auto document = Memo1->document();
    return document ? fromFsPath(document->path()) : QString();
}

// A new choice of how the file is read opens it again at once; the choice it was opened with is
// the one offered. The format, the carriage control and the form are the file's, kept for it
// once one of them changed; the form of files with none of their own stays as the settings file
// has it. The bands are the program's, for every file. The preview and the fit of the font
// follow them.
void TMainForm::ReportFormat1Click()
{
    const QString file = openedFile();
    if (file.isEmpty())
        return;
    const FileLayout shown = options().fileLayout;
    // What the user asked the file to be read as, which the document keeps.
    const document::FormatChoice opened = Memo1->document()->choice();
    ReportFormatChoice choice { opened, shown.control, shown.form, m_saved.bands.lines,
        foundFixedLength(Memo1->document().get()) };
    if (!m_dialogs.reportFormat(this, choice))
        return;
    // What the dialog left as it was stays the file's own, under the command line's.
    FileLayout layout = m_saved.fileLayout;
    if (choice.control != shown.control) {
        m_run.control.reset();
        layout.control = choice.control;
    }
    if (!(choice.form == shown.form)) {
        m_run.formLines.reset();
        layout.form = choice.form;
    }
    const bool layoutChanged = !(FileLayout { choice.control, choice.form } == shown);
    const bool bandsChanged = choice.bandLines != m_saved.bands.lines;
    m_saved.bands.lines = choice.bandLines;
    if (bandsChanged)
        showBandsInView();
    const std::string path = file.toStdString();
    if (choice.format == opened) {
        m_saved.fileLayout = layout;
        if (layoutChanged) {
            m_saved.recentFormats.remember(recentFormat(opened, layout, path));
            printLayoutChanged();
        } else if (bandsChanged) {
            updatePreview();
        }
        return;
    }
    // Kept only once the file opened with it: one that no longer opens keeps its old choice.
    openWithChoice(file, choice.format, layout);
    m_saved.recentFormats.remember(recentFormat(choice.format, layout, path));
}

void TMainForm::SaveAsText1Click()
{
    const auto document = Memo1->document();
    if (!document)
        return;
    const QFileInfo source(openedFile());
    const std::optional<QString> target = m_dialogs.saveTextFile(
        this, source.dir().filePath(source.completeBaseName() + QStringLiteral(".txt")));
    if (!target)
        return;
    WaitCursor wait;
    QPointer<QWidget> closing;
    std::vector<std::string> notes;
    try {
        ExportProgressWindow progress(*this);
        try {
            notes = document::exportText(
                *document, toFsPath(*target), [&progress](std::uint64_t done, std::uint64_t total) {
                    progress.step(done, total);
                });
        } catch (const ExportStopped &) {
            closing = progress.closing();
            throw;
        }
    } catch (const ExportStopped &) {
        // The file that was there is as it was; only the window the user asked to close goes,
        // as it would have.
        setPanelText(0, tr("Saving cancelled."));
        if (closing)
            closing->close();
        return;
    }
    // What the text left out is said after it, as a printout's notes are.
    QString saved = tr("Saved as text.");
    for (const std::string &note : notes)
        saved += QLatin1Char(' ') + QString::fromStdString(note);
    setPanelText(0, saved);
}

} // namespace tarnelle::ui
