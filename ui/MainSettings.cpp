// The main window and its settings file: read once while the window is built, written once
// when it closes.
#include "ui/Main.h"

#include "settings/FontStyles.h"
#include "settings/IniFile.h"
#include "settings/Keys.h"
#include "ui/Application.h"
#include "ui/FilePaths.h"
#include "ui/FontStyle.h"
#include "ui/PreviewView.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QWindow>

namespace tarnelle::ui {

namespace {

// The longest face name the font takes; a longer one is cut.
constexpr int kMaxFontNameLength = 31;

std::string toIni(const QString &text)
{
    return text.toStdString();
}

QString fromIni(const std::string &text)
{
    return QString::fromUtf8(text);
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
    namespace keys = settings::keys;
    settings::IniFile &ini = *SettingsFile;

    ShowFixedPitchFontsOnly->setChecked(ini.readBool(keys::ShowFixedPitchOnly));
    FontDialog1.FixedPitchOnly = ShowFixedPitchFontsOnly->isChecked();

    if (fromIni(ini.readString(keys::DefaultOrientation)) != QLatin1String("Portrait")) {
        OrienBitBtn->setText(QStringLiteral("Landscape"));
        PortraitOrientation1->setChecked(false);
        LandscapeOrientation1->setChecked(true);
        SetPrinterOrientation(QPageLayout::Landscape);
    } else {
        OrienBitBtn->setText(QStringLiteral("Portrait"));
        PortraitOrientation1->setChecked(true);
        LandscapeOrientation1->setChecked(false);
        SetPrinterOrientation(QPageLayout::Portrait);
    }

    MainframeControlCodes1->setChecked(ini.readBool(keys::UseMainframeControlCodes));
    MainframeControlCodesSB->setChecked(MainframeControlCodes1->isChecked());
    PrintLineNumbers1->setChecked(ini.readBool(keys::PrintLineNumbers));
    PrintLineNumbersSB->setChecked(PrintLineNumbers1->isChecked());

    const int left = ini.readInteger(keys::Left);
    const int top = ini.readInteger(keys::Top);
    int height = ini.readInteger(keys::Height);
    int width = ini.readInteger(keys::Width);
    // A window larger than the whole desktop is of no use, and its backing store alone would
    // take gigabytes for a size like 2147483647.
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QSize desktop = screen->virtualGeometry().size();
        width = std::min(width, desktop.width());
        height = std::min(height, desktop.height());
    }
    m_savedFrame = QRect(left, top, width, height);
    move(left, top);
    resize(width, height);

    QFont font = Memo1->font();
    const QString name = fromIni(ini.readString(keys::FontName));
    if (!name.isEmpty())
        font.setFamily(name.left(kMaxFontNameLength));
    Memo1->setFont(font);
    FontDialog1.Font.setFamily(Memo1->font().family());

    font = Memo1->font();
    const int size = ini.readInteger(keys::FontSize);
    if (size > 0)
        font.setPointSize(size);
    Memo1->setFont(font);
    FontDialog1.Font.setPointSize(Memo1->font().pointSize());

    if (const auto style = settings::styleFromName(ini.readString(keys::FontStyle))) {
        font = Memo1->font();
        applyStyle(font, *style);
        Memo1->setFont(font);
    }
    applyStyle(FontDialog1.Font, styleOf(Memo1->font()));

    OpenDialog1.InitialDir = fromIni(ini.readString(keys::PathName));
}

void TMainForm::SaveSettings()
{
    namespace keys = settings::keys;
    settings::IniFile &ini = *SettingsFile;

    ini.writeBool(keys::ShowFixedPitchOnly, ShowFixedPitchFontsOnly->isChecked());
    ini.writeBool(keys::UseMainframeControlCodes, MainframeControlCodes1->isChecked());
    ini.writeBool(keys::PrintLineNumbers, PrintLineNumbers1->isChecked());
    ini.writeString(keys::DefaultOrientation, toIni(OrienBitBtn->text()));

    const QRect frame = frameGeometry();
    ini.writeInteger(keys::Left, frame.left());
    ini.writeInteger(keys::Top, frame.top());
    ini.writeInteger(keys::Height, frame.height());
    ini.writeInteger(keys::Width, frame.width());

    const QFont font = Memo1->font();
    ini.writeString(keys::FontName, toIni(font.family()));
    ini.writeInteger(keys::FontSize, font.pointSize());
    if (const auto name = settings::styleName(styleOf(font)))
        ini.writeString(keys::FontStyle, *name);

    // Empty when no file was chosen in this run.
    ini.writeString(keys::PathName, toIni(directoryPartOf(OpenDialog1.FileName)));
}

void TMainForm::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // The saved size is the outer frame's; the frame's margins are known once it is shown.
    if (!m_frameApplied && windowHandle()) {
        m_frameApplied = true;
        const QMargins margins = windowHandle()->frameMargins();
        resize(m_savedFrame.width() - margins.left() - margins.right(),
            m_savedFrame.height() - margins.top() - margins.bottom());
        move(m_savedFrame.topLeft());
    }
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
