// The main window and its settings file: read once while the window is built, written once
// when it closes.
#include "ui/mainwindow/Main.h"

#include "settings/FontStyles.h"
#include "settings/IniFile.h"
#include "settings/Keys.h"
#include "ui/common/Application.h"
#include "ui/common/FilePaths.h"
#include "ui/mainwindow/QFontStyle.h"
#include "ui/view/PreviewView.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include <algorithm>
#include <cmath>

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

    // Only the exact text selects portrait.
    setOrientation(ini.readString(keys::DefaultOrientation) == keys::Portrait
            ? QPageLayout::Portrait
            : QPageLayout::Landscape);

    setControlCodes(ini.readBool(keys::UseMainframeControlCodes));
    setLineNumbers(ini.readBool(keys::PrintLineNumbers));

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

    // A file from before Fit has only the Fit Width flag. No value can hold a line end, so one
    // tells a missing key from any text.
    const std::string fit = ini.readString(keys::Fit.section, keys::Fit.name, "\n");
    if (fit == "\n")
        setFitChoice(ini.readBool(keys::FitWidth) ? FitChoice::Width : FitChoice::None);
    else
        setFitChoice(fitChoiceFromName(fit).value_or(FitChoice::None));
    m_headersFooters = { { ini.readString(keys::HeaderLeft), ini.readString(keys::HeaderCentre),
                             ini.readString(keys::HeaderRight) },
        { ini.readString(keys::FooterLeft), ini.readString(keys::FooterCentre),
            ini.readString(keys::FooterRight) } };

    if (const auto size = paperFromName(ini.readString(keys::PaperSize))) {
        const auto millimetres = [&](const settings::IntegerKey &key) {
            return std::max(0, ini.readInteger(key)) / 100.0;
        };
        m_chosenPaper = ChosenPaper { *size,
            QMarginsF(millimetres(keys::LeftMargin), millimetres(keys::TopMargin),
                millimetres(keys::RightMargin), millimetres(keys::BottomMargin)) };
        applyChosenPaper(m_printer, *m_chosenPaper);
        // The paper may not take such margins: what it took is what is kept.
        m_chosenPaper = chosenPaperOf(m_printer);
    }

    // The carriage control is each file's own: a file without a choice starts from Auto.
    int lines = ini.readInteger(keys::FormLines);
    if (lines < keys::FormLinesMin || lines > keys::FormLinesMax)
        lines = keys::FormLines.defaultValue;
    m_defaultForm = print::parseChannels(ini.readString(keys::Channels), lines)
                        .value_or(*print::parseChannels(keys::Channels.defaultValue, lines));
    m_form = m_defaultForm;
    m_bandLines = ini.readInteger(keys::BandLines);
    if (m_bandLines < keys::BandLinesMin || m_bandLines > keys::BandLinesMax)
        m_bandLines = keys::BandLines.defaultValue;
    ShowBandsInView1->setChecked(ini.readBool(keys::ShowBandsInView));
    setBandTint(
        print::bandTintFromName(ini.readString(keys::Bands)).value_or(print::BandTint::None));

    m_recentFormats = settings::RecentFormats::read(ini);
}

void TMainForm::SaveSettings()
{
    namespace keys = settings::keys;
    settings::IniFile &ini = *SettingsFile;

    ini.writeBool(keys::ShowFixedPitchOnly, ShowFixedPitchFontsOnly->isChecked());
    ini.writeBool(keys::UseMainframeControlCodes,
        m_savedOverridden.controlCodes.value_or(MainframeControlCodes1->isChecked()));
    ini.writeBool(keys::PrintLineNumbers, PrintLineNumbers1->isChecked());
    ini.writeString(keys::DefaultOrientation, std::string(orientationName(m_orientation)));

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

    // The old Fit Width flag stays in a file that has it: IniFile removes no key, and Fit is
    // what is read.
    ini.writeString(keys::Fit, fitChoiceName(m_savedOverridden.fit.value_or(fitChoice())));
    ini.writeString(keys::HeaderLeft, m_headersFooters.header.left);
    ini.writeString(keys::HeaderCentre, m_headersFooters.header.centre);
    ini.writeString(keys::HeaderRight, m_headersFooters.header.right);
    ini.writeString(keys::FooterLeft, m_headersFooters.footer.left);
    ini.writeString(keys::FooterCentre, m_headersFooters.footer.centre);
    ini.writeString(keys::FooterRight, m_headersFooters.footer.right);
    const ChosenPaper paper = m_chosenPaper.value_or(ChosenPaper {});
    ini.writeString(keys::PaperSize, m_chosenPaper ? paperName(paper.size) : std::string());
    const auto hundredths = [](qreal millimetres) { return int(std::lround(millimetres * 100)); };
    ini.writeInteger(keys::LeftMargin, hundredths(paper.margins.left()));
    ini.writeInteger(keys::TopMargin, hundredths(paper.margins.top()));
    ini.writeInteger(keys::RightMargin, hundredths(paper.margins.right()));
    ini.writeInteger(keys::BottomMargin, hundredths(paper.margins.bottom()));

    ini.writeInteger(keys::FormLines, m_defaultForm.lines);
    ini.writeString(keys::Channels, print::formatChannels(m_defaultForm));
    ini.writeString(keys::Bands,
        std::string(print::bandTintName(m_savedOverridden.bands.value_or(printBands().tint))));
    ini.writeInteger(keys::BandLines, m_bandLines);
    ini.writeBool(keys::ShowBandsInView, ShowBandsInView1->isChecked());

    // After the keys above, so that a new file has them in their order; nothing until a format
    // was chosen for some file.
    m_recentFormats.write(ini);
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
