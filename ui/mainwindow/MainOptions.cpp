// The main window's view and print options: control codes, line numbers, orientation and font.
#include "ui/mainwindow/Main.h"

#include "document/Document.h"
#include "settings/FontStyles.h"
#include "settings/Keys.h"
#include "ui/dialogs/Dialogs.h"
#include "ui/mainwindow/QFontStyle.h"
#include "ui/view/PreviewView.h"

#include <QAction>
#include <QFontInfo>
#include <QPrinter>
#include <QPushButton>
#include <QToolButton>

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace tarnelle::ui {

// The menu items and the sticky buttons flip their own check on the click; each handler hands
// the new state on to the one function that sets both controls.
void TMainForm::MainframeControlCodes1Click()
{
    m_savedOverridden.controlCodes.reset();
    setControlCodes(MainframeControlCodes1->isChecked());
    printLayoutChanged();
}

void TMainForm::MainframeControlCodesSBClick()
{
    m_savedOverridden.controlCodes.reset();
    setControlCodes(MainframeControlCodesSB->isChecked());
    printLayoutChanged();
}

void TMainForm::setControlCodes(bool on)
{
    MainframeControlCodes1->setChecked(on);
    MainframeControlCodesSB->setChecked(on);
}

print::PrintOptions TMainForm::reportOptions() const
{
    const auto document = Memo1->document();
    print::PrintOptions options
        = print::jobOptions(document ? document->format() : document::DocumentFormat {},
            MainframeControlCodes1->isChecked(), PrintLineNumbers1->isChecked(), controlChoice(),
            printForm());
    options.bands = printBands();
    return options;
}

// Fit Page lengthens the form to the longest report page a sheet holds; printLayoutChanged finds
// it, so that the print, the preview and the page count all see the same form.
print::PrintOptions TMainForm::printOptions() const
{
    print::PrintOptions options = reportOptions();
    if (m_fitPageForm && options.onForms() && FitPage1->isChecked())
        options.form = *m_fitPageForm;
    return options;
}

void TMainForm::overridePrintOptions(const PrintOverride &override)
{
    if (override.controlCodes) {
        if (!m_savedOverridden.controlCodes)
            m_savedOverridden.controlCodes = MainframeControlCodes1->isChecked();
        setControlCodes(*override.controlCodes);
    }
    if (override.control)
        m_runControl = override.control;
    if (override.formLines)
        m_runFormLines = override.formLines;
    if (override.bands) {
        if (!m_savedOverridden.bands)
            m_savedOverridden.bands = printBands().tint;
        setBandTint(*override.bands);
    }
    if (override.fit) {
        if (!m_savedOverridden.fit)
            m_savedOverridden.fit = fitChoice();
        setFitChoice(*override.fit);
    }
    if (!override.empty())
        printLayoutChanged();
}

void TMainForm::PrintLineNumbers1Click()
{
    setLineNumbers(PrintLineNumbers1->isChecked());
    printLayoutChanged();
}

void TMainForm::PrintLineNumbersSBClick()
{
    setLineNumbers(PrintLineNumbersSB->isChecked());
    printLayoutChanged();
}

void TMainForm::setLineNumbers(bool on)
{
    PrintLineNumbers1->setChecked(on);
    PrintLineNumbersSB->setChecked(on);
}

// A click on an orientation, even the one shown, is a choice Fit Page keeps to in this run.
void TMainForm::PortraitOrientation1Click()
{
    m_orientationChosen = true;
    setOrientation(QPageLayout::Portrait);
}

void TMainForm::LandscapeOrientation1Click()
{
    m_orientationChosen = true;
    setOrientation(QPageLayout::Landscape);
}

// The orientation is kept here, not read back from the caption: a desktop theme may put an
// accelerator mark into a button's text.
void TMainForm::OrienBitBtnClick()
{
    m_orientationChosen = true;
    setOrientation(
        m_orientation == QPageLayout::Portrait ? QPageLayout::Landscape : QPageLayout::Portrait);
}

std::string_view orientationName(QPageLayout::Orientation orientation)
{
    return orientation == QPageLayout::Portrait ? settings::keys::Portrait
                                                : settings::keys::Landscape;
}

namespace {

constexpr std::pair<print::ControlChoice, std::string_view> kControlNames[] = {
    { print::ControlChoice::Auto, settings::keys::CarriageControlAuto },
    { print::ControlChoice::Basic, settings::keys::CarriageControlBasic },
    { print::ControlChoice::Asa, settings::keys::CarriageControlAsa },
    { print::ControlChoice::Machine, settings::keys::CarriageControlMachine },
};

bool sameLetters(std::string_view a, std::string_view b)
{
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) {
        return lower(x) == lower(y);
    });
}

constexpr std::pair<FitChoice, std::string_view> kFitNames[] = {
    { FitChoice::None, settings::keys::FitNone },
    { FitChoice::Width, settings::keys::FitWidthName },
    { FitChoice::Page, settings::keys::FitPage },
};

} // namespace

std::string_view fitChoiceName(FitChoice choice)
{
    for (const auto &[value, name] : kFitNames) {
        if (value == choice)
            return name;
    }
    return settings::keys::FitNone;
}

std::optional<FitChoice> fitChoiceFromName(std::string_view name)
{
    for (const auto &[value, known] : kFitNames) {
        if (sameLetters(name, known))
            return value;
    }
    return std::nullopt;
}

FitChoice TMainForm::fitChoice() const
{
    if (FitPage1->isChecked())
        return FitChoice::Page;
    return FitWidth1->isChecked() ? FitChoice::Width : FitChoice::None;
}

void TMainForm::setFitChoice(FitChoice choice)
{
    FitWidth1->setChecked(choice == FitChoice::Width);
    FitPage1->setChecked(choice == FitChoice::Page);
    m_printedSize.reset();
}

std::string_view controlChoiceName(print::ControlChoice choice)
{
    for (const auto &[value, name] : kControlNames) {
        if (value == choice)
            return name;
    }
    return settings::keys::CarriageControlAuto;
}

std::optional<print::ControlChoice> controlChoiceFromName(std::string_view name)
{
    for (const auto &[value, known] : kControlNames) {
        if (sameLetters(name, known))
            return value;
    }
    return std::nullopt;
}

void TMainForm::setOrientation(QPageLayout::Orientation orientation)
{
    m_orientation = orientation;
    PortraitOrientation1->setChecked(orientation == QPageLayout::Portrait);
    LandscapeOrientation1->setChecked(orientation == QPageLayout::Landscape);
    const std::string_view name = orientationName(orientation);
    OrienBitBtn->setText(QString::fromLatin1(name.data(), qsizetype(name.size())));
    SetPrinterOrientation(orientation);
}

// The printer stands in the orientation it was given: the window's, or Fit Page's. Only a turn
// the user made in the dialog is a choice.
void TMainForm::followPrinterOrientation()
{
    const QPageLayout::Orientation chosen = m_printer.pageLayout().orientation();
    if (chosen == m_automaticOrientation.value_or(m_orientation))
        return;
    m_orientationChosen = true;
    m_automaticOrientation.reset();
    setOrientation(chosen);
}

QPageLayout::Orientation TMainForm::orientation() const
{
    return m_orientation;
}

void TMainForm::SetPrinterOrientation(QPageLayout::Orientation orientation)
{
    if (!m_printer.setPageOrientation(orientation))
        throw std::runtime_error(tr("The printer does not take this orientation.").toStdString());
    printLayoutChanged();
}

void TMainForm::ShowFixedPitchFontsOnlyClick()
{
    FontDialog1.FixedPitchOnly = ShowFixedPitchFontsOnly->isChecked();
}

void TMainForm::FontBitBtnClick()
{
    QFont chosen = FontDialog1.Font;
    if (m_dialogs.chooseFont(this, chosen, FontDialog1.FixedPitchOnly)) {
        // The dialog offers no effects: name, size, bold and italic are all it can change.
        FontDialog1.Font = copyNameSizeStyle(
            FontDialog1.Font, chosen.family(), chosen.pointSize(), chosen.bold(), chosen.italic());
    }
    Memo1->setFont(copyNameSizeStyle(Memo1->font(), FontDialog1.Font));
    m_printedSize.reset();
    printLayoutChanged();
    ShowFontDescription();
}

QString TMainForm::fontDescription(const QString &style, const QString &printedNote) const
{
    const QFont font = Memo1->font();
    // A family the system does not have prints in the one it stands in with: say which.
    QString family = font.family();
    const QString printed = QFontInfo(font).family();
    if (printed != family)
        family += QStringLiteral(" \u2192 ") + printed;
    return QStringLiteral("%1 (%2 Point) %3").arg(family).arg(font.pointSize()).arg(style)
        + printedNote;
}

void TMainForm::ShowFontDescription()
{
    setPanelText(2,
        fontDescription(QString::fromStdString(settings::describeStyle(styleOf(Memo1->font()))),
            printedSizeNote()));
}

} // namespace tarnelle::ui
