// The main window and its settings file: read once while the window is built, written once
// when it closes.
#include "ui/mainwindow/Main.h"

#include "settings/IniFile.h"
#include "ui/common/Application.h"
#include "ui/common/FilePaths.h"
#include "ui/options/OptionsQt.h"
#include "ui/view/PreviewView.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include <algorithm>

namespace tarnelle::ui {

namespace {

std::string toIni(const QString &text)
{
    return text.toStdString();
}

} // namespace

QString TMainForm::settingsPath() const
{
    return m_settingsPath;
}

void TMainForm::FormCreate(const QString &settingsPath)
{
    OpenDialog1.Filter = { tr("Text files (*.Txt)"), tr("All files (*)") };
    FontDialog1.Font = Memo1->font();
    m_settingsPath = QDir::toNativeSeparators(settingsPath);
    SettingsFile = std::make_unique<settings::IniFile>(toIni(m_settingsPath));
    // The program starts even when a setting cannot be applied; the error is shown.
    Application::runHandler([this] { LoadSettings(); });
}

void TMainForm::LoadSettings()
{
    m_saved = loadOptions(*SettingsFile);
    FontDialog1.FixedPitchOnly = m_saved.fixedPitchOnly;

    const WindowFrame &frame = m_saved.frame;
    int width = frame.width;
    int height = frame.height;
    // A window larger than the whole desktop is of no use, and its backing store alone would
    // take gigabytes for a size like 2147483647.
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QSize desktop = screen->virtualGeometry().size();
        width = std::min(width, desktop.width());
        height = std::min(height, desktop.height());
    }
    m_savedFrame = QRect(frame.left, frame.top, width, height);
    move(frame.left, frame.top);
    resize(width, height);

    FontDialog1.Font = optionsFont(FontDialog1.Font, m_saved);
    OpenDialog1.InitialDir = QString::fromStdString(m_saved.pathName);
    // The folder is written back only once a file was opened in this run.
    m_saved.pathName.clear();

    if (const auto paper = m_saved.paper ? chosenPaper(*m_saved.paper) : std::nullopt) {
        applyChosenPaper(m_printer, *paper);
        // The paper may not take such margins: what it took is what is kept.
        m_saved.paper = paperSetting(chosenPaperOf(m_printer));
    } else {
        m_saved.paper.reset();
    }
    showOptions();
}

void TMainForm::SaveSettings()
{
    const QRect frame = frameGeometry();
    m_saved.frame = { frame.left(), frame.top(), frame.width(), frame.height() };
    saveOptions(*SettingsFile, m_saved);
}

void TMainForm::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    applySavedFrame();
}

// The saved size is the outer frame's, and the frame is the window manager's: its margins are
// known only once the manager has framed the window, which may be well after it is shown. Until
// then the size is applied with the margins known so far (none), and applied again, once, when
// they first turn out to be different. A resize by the user later does not change the margins,
// so it is left alone.
void TMainForm::applySavedFrame()
{
    if (m_frameApplied || !windowHandle() || !isVisible())
        return;
    const QMargins margins = windowHandle()->frameMargins();
    if (m_frameShown && margins == m_appliedMargins)
        return;
    m_frameShown = true;
    m_appliedMargins = margins;
    m_frameApplied = !margins.isNull();
    resize(m_savedFrame.width() - margins.left() - margins.right(),
        m_savedFrame.height() - margins.top() - margins.bottom());
    move(m_savedFrame.topLeft());
}

void TMainForm::closeEvent(QCloseEvent *event)
{
    FormClose();
    event->accept();
}

// A settings file that cannot be written must not keep the user in a window that cannot be
// closed: the error is shown and the close goes on.
void TMainForm::FormClose()
{
    Application::runHandler([this] { SaveSettings(); });
}

} // namespace tarnelle::ui
