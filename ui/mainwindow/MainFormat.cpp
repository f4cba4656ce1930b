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

std::string pathKey(const QString &fileName)
{
    return fileName.toStdString();
}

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

} // namespace

document::FormatChoice rememberedChoice(
    const settings::RecentFormats &recent, const QString &fileName)
{
    document::FormatChoice choice;
    if (const auto entry = recent.find(pathKey(fileName))) {
        document::readEncodingChoice(entry->encoding, choice);
        document::readRecordsChoice(entry->records, choice);
    }
    return choice;
}

settings::RecentFormat recentFormat(const document::FormatChoice &choice, const QString &fileName)
{
    return { document::encodingChoiceKey(choice.encoding),
        document::recordsChoiceKey(choice.records), pathKey(fileName) };
}

// A new choice of how the file is read opens it again at once, and is kept for it; the choice it
// was opened with is the one offered. The carriage control, the form and the bands are the
// program's, for every file: the preview and the fit of the font follow them.
void TMainForm::ReportFormat1Click()
{
    if (m_openedFile.isEmpty())
        return;
    ReportFormatChoice choice { m_openedChoice, m_controlChoice, m_form, m_bandLines };
    if (!m_dialogs.reportFormat(this, choice))
        return;
    const bool layoutChanged = choice.control != m_controlChoice || !(choice.form == m_form);
    if (choice.control != m_controlChoice)
        m_savedOverridden.control.reset();
    if (!(choice.form == m_form))
        m_savedOverridden.form.reset();
    m_controlChoice = choice.control;
    m_form = choice.form;
    const bool bandsChanged = choice.bandLines != m_bandLines;
    m_bandLines = choice.bandLines;
    if (bandsChanged)
        showBandsInView();
    if (choice.format == m_openedChoice) {
        if (layoutChanged)
            printLayoutChanged();
        else if (bandsChanged)
            updatePreview();
        return;
    }
    // Kept only once the file opened with it: one that no longer opens keeps its old choice.
    const QString file = m_openedFile;
    openWithChoice(file, choice.format);
    m_recentFormats.remember(recentFormat(choice.format, file));
}

void TMainForm::SaveAsText1Click()
{
    const auto document = Memo1->document();
    if (!document)
        return;
    const QFileInfo source(m_openedFile);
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
