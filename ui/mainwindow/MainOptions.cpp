// The main window's view and print options: control codes, line numbers, orientation and font.
#include "ui/mainwindow/Main.h"

#include "document/Document.h"
#include "settings/FontStyles.h"
#include "ui/dialogs/Dialogs.h"
#include "ui/options/OptionsQt.h"
#include "ui/options/QFontStyle.h"
#include "ui/view/PreviewView.h"

#include <QAction>
#include <QActionGroup>
#include <QFontInfo>
#include <QPrinter>
#include <QPushButton>
#include <QToolButton>

#include <stdexcept>

namespace tarnelle::ui {

// The menu items and the sticky buttons flip their own check on the click; each handler hands
// the new state on to the value, which every control then shows.
void TMainForm::MainframeControlCodes1Click()
{
    chooseControlCodes(MainframeControlCodes1->isChecked());
}

void TMainForm::MainframeControlCodesSBClick()
{
    chooseControlCodes(MainframeControlCodesSB->isChecked());
}

void TMainForm::chooseControlCodes(bool on)
{
    m_saved.controlCodes = on;
    m_run.controlCodes.reset();
    showOptions();
    printLayoutChanged();
}

void TMainForm::showOptions()
{
    const Options shown = options();
    MainframeControlCodes1->setChecked(shown.controlCodes);
    MainframeControlCodesSB->setChecked(shown.controlCodes);
    PrintLineNumbers1->setChecked(shown.lineNumbers);
    PrintLineNumbersSB->setChecked(shown.lineNumbers);
    ShowFixedPitchFontsOnly->setChecked(shown.fixedPitchOnly);
    FitWidth1->setChecked(shown.fit == FitChoice::Width);
    FitPage1->setChecked(shown.fit == FitChoice::Page);
    for (QAction *item : BandsGroup->actions())
        item->setChecked(item->data().toInt() == static_cast<int>(shown.bands.tint));
    ShowBandsInView1->setChecked(shown.showBandsInView);
    showBandsInView();
    showOrientation();
    showFont();
}

void TMainForm::showFont()
{
    Memo1->setFont(optionsFont(Memo1->font(), m_saved));
}

print::PrintOptions TMainForm::reportOptions() const
{
    return jobPrintOptions(Memo1->document().get(), options());
}

// Fit Page lengthens the form to the longest report page a sheet holds; printLayoutChanged plans
// it, so that the print, the preview and the page count all see the same form. While a new plan
// is made the form is the one set.
print::PrintOptions TMainForm::printOptions() const
{
    return jobPrintOptions(
        Memo1->document().get(), options(), m_layoutMeasured ? m_plan : std::nullopt);
}

void TMainForm::overridePrintOptions(const PrintOverride &override)
{
    const auto take = [](auto &kept, const auto &given) {
        if (given)
            kept = given;
    };
    take(m_run.controlCodes, override.controlCodes);
    take(m_run.control, override.control);
    take(m_run.formLines, override.formLines);
    take(m_run.bands, override.bands);
    take(m_run.fit, override.fit);
    if (override.fit)
        forgetPrintedSize();
    showOptions();
    if (!override.empty())
        printLayoutChanged();
}

void TMainForm::PrintLineNumbers1Click()
{
    chooseLineNumbers(PrintLineNumbers1->isChecked());
}

void TMainForm::PrintLineNumbersSBClick()
{
    chooseLineNumbers(PrintLineNumbersSB->isChecked());
}

void TMainForm::chooseLineNumbers(bool on)
{
    m_saved.lineNumbers = on;
    showOptions();
    printLayoutChanged();
}

// A click on an orientation, even the one shown, is a choice Fit Page keeps to in this run.
void TMainForm::PortraitOrientation1Click()
{
    chooseOrientation(print::Orientation::Portrait);
}

void TMainForm::LandscapeOrientation1Click()
{
    chooseOrientation(print::Orientation::Landscape);
}

// The orientation is kept in the value, not read back from the caption: a desktop theme may put
// an accelerator mark into a button's text.
void TMainForm::OrienBitBtnClick()
{
    chooseOrientation(m_saved.orientation == print::Orientation::Portrait
            ? print::Orientation::Landscape
            : print::Orientation::Portrait);
}

void TMainForm::chooseOrientation(print::Orientation orientation)
{
    m_saved.orientationChosen = true;
    m_saved.orientation = orientation;
    showOrientation();
    SetPrinterOrientation(qtOrientation(orientation));
}

FitChoice TMainForm::fitChoice() const
{
    return options().fit;
}

void TMainForm::showOrientation()
{
    PortraitOrientation1->setChecked(m_saved.orientation == print::Orientation::Portrait);
    LandscapeOrientation1->setChecked(m_saved.orientation == print::Orientation::Landscape);
    const std::string_view name = orientationName(m_saved.orientation);
    OrienBitBtn->setText(QString::fromLatin1(name.data(), qsizetype(name.size())));
}

// The printer stands in the orientation it was given: the window's, or Fit Page's. Only a turn
// the user made in the dialog is a choice.
void TMainForm::followPrinterOrientation()
{
    const QPageLayout::Orientation chosen = m_printer.pageLayout().orientation();
    if (chosen == printedOrientation())
        return;
    m_plan.reset();
    chooseOrientation(orientationOf(chosen));
}

QPageLayout::Orientation TMainForm::orientation() const
{
    return qtOrientation(m_saved.orientation);
}

void TMainForm::SetPrinterOrientation(QPageLayout::Orientation orientation)
{
    if (!m_printer.setPageOrientation(orientation))
        throw std::runtime_error(tr("The printer does not take this orientation.").toStdString());
    printLayoutChanged();
}

void TMainForm::ShowFixedPitchFontsOnlyClick()
{
    m_saved.fixedPitchOnly = ShowFixedPitchFontsOnly->isChecked();
    FontDialog1.FixedPitchOnly = m_saved.fixedPitchOnly;
    showOptions();
}

void TMainForm::FontBitBtnClick()
{
    QFont chosen = FontDialog1.Font;
    if (m_dialogs.chooseFont(this, chosen, FontDialog1.FixedPitchOnly)) {
        // The dialog offers no effects: name, size, bold and italic are all it can change.
        FontDialog1.Font = copyNameSizeStyle(
            FontDialog1.Font, chosen.family(), chosen.pointSize(), chosen.bold(), chosen.italic());
    }
    takeFont(m_saved, FontDialog1.Font);
    showFont();
    forgetPrintedSize();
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
