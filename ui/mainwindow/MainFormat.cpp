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

#include <algorithm>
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

// The record length the open file was found with, when it was found fixed: what Fixed offers.
std::uint32_t foundFixedLength(const document::Document *document)
{
    if (!document)
        return 0;
    const document::RecordFormat &records = document->format().records;
    return records.kind == document::RecordFormat::Kind::Fixed ? records.length : 0;
}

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

FileLayout rememberedLayout(
    const settings::RecentFormats &recent, const QString &fileName, const print::Form &defaultForm)
{
    FileLayout layout { print::ControlChoice::Auto, defaultForm };
    const auto entry = recent.find(pathKey(fileName));
    if (!entry)
        return layout;
    layout.control = controlChoiceFromName(entry->control).value_or(print::ControlChoice::Auto);
    // "<lines>;<channels>"
    const std::size_t semicolon = entry->form.find(';');
    if (semicolon == std::string::npos)
        return layout;
    const int lines = QString::fromStdString(entry->form.substr(0, semicolon)).toInt();
    if (lines < print::Form::kMinLines || lines > print::Form::kMaxLines)
        return layout;
    if (const auto form = print::parseChannels(entry->form.substr(semicolon + 1), lines))
        layout.form = *form;
    return layout;
}

settings::RecentFormat recentFormat(
    const document::FormatChoice &choice, const FileLayout &layout, const QString &fileName)
{
    std::string control(controlChoiceName(layout.control));
    std::transform(control.begin(), control.end(), control.begin(),
        [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; });
    return { document::encodingChoiceKey(choice.encoding),
        document::recordsChoiceKey(choice.records), pathKey(fileName), control,
        std::to_string(layout.form.lines) + ';' + print::formatChannels(layout.form) };
}

print::Form TMainForm::printForm() const
{
    print::Form form = m_form;
    if (m_runFormLines)
        form.lines = *m_runFormLines;
    return form;
}

// A new choice of how the file is read opens it again at once; the choice it was opened with is
// the one offered. The format, the carriage control and the form are the file's, kept for it
// once one of them changed; the form of files with none of their own stays as the settings file
// has it. The bands are the program's, for every file. The preview and the fit of the font
// follow them.
void TMainForm::ReportFormat1Click()
{
    if (m_openedFile.isEmpty())
        return;
    const FileLayout shown { controlChoice(), printForm() };
    ReportFormatChoice choice { m_openedChoice, shown.control, shown.form, m_bandLines,
        foundFixedLength(Memo1->document().get()) };
    if (!m_dialogs.reportFormat(this, choice))
        return;
    // What the dialog left as it was stays the file's own, under the command line's.
    FileLayout layout { m_controlChoice, m_form };
    if (choice.control != shown.control) {
        m_runControl.reset();
        layout.control = choice.control;
    }
    if (!(choice.form == shown.form)) {
        m_runFormLines.reset();
        layout.form = choice.form;
    }
    const bool layoutChanged = !(FileLayout { choice.control, choice.form } == shown);
    const bool bandsChanged = choice.bandLines != m_bandLines;
    m_bandLines = choice.bandLines;
    if (bandsChanged)
        showBandsInView();
    const QString file = m_openedFile;
    if (choice.format == m_openedChoice) {
        m_controlChoice = layout.control;
        m_form = layout.form;
        if (layoutChanged) {
            m_recentFormats.remember(recentFormat(m_openedChoice, layout, file));
            printLayoutChanged();
        } else if (bandsChanged) {
            updatePreview();
        }
        return;
    }
    // Kept only once the file opened with it: one that no longer opens keeps its old choice.
    openWithChoice(file, choice.format, layout);
    m_recentFormats.remember(recentFormat(choice.format, layout, file));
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
