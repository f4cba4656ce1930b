// The main window's view and print options: control codes, line numbers, orientation and font.
#include "ui/Main.h"

#include "settings/FontStyles.h"
#include "ui/Dialogs.h"
#include "ui/FontStyle.h"
#include "ui/PreviewView.h"

#include <QAction>
#include <QLabel>
#include <QPrinter>
#include <QPushButton>
#include <QToolButton>

#include <stdexcept>

namespace tarnelle::ui {

// Each of these two options has a menu item and a button that must agree, so the handler of one
// copies its state to the other. setChecked emits neither triggered nor clicked, so the copy does
// not count as a second click.
void TMainForm::MainframeControlCodes1Click()
{
    // The menu item's check mark is the option; QAction has already flipped it on the click.
    MainframeControlCodesSB->setChecked(MainframeControlCodes1->isChecked());
    printLayoutChanged();
}

void TMainForm::MainframeControlCodesSBClick()
{
    MainframeControlCodes1->setChecked(MainframeControlCodesSB->isChecked());
    printLayoutChanged();
}

void TMainForm::PrintLineNumbers1Click()
{
    PrintLineNumbersSB->setChecked(PrintLineNumbers1->isChecked());
    printLayoutChanged();
}

void TMainForm::PrintLineNumbersSBClick()
{
    PrintLineNumbers1->setChecked(PrintLineNumbersSB->isChecked());
    printLayoutChanged();
}

void TMainForm::PortraitOrientation1Click()
{
    PortraitOrientation1->setChecked(true);
    LandscapeOrientation1->setChecked(false);
    // The button's text is also the state: OrienBitBtnClick compares it and SaveSettings stores
    // it. It therefore has to stay this exact, untranslated word.
    OrienBitBtn->setText(QStringLiteral("Portrait"));
    SetPrinterOrientation(QPageLayout::Portrait);
}

void TMainForm::LandscapeOrientation1Click()
{
    PortraitOrientation1->setChecked(false);
    LandscapeOrientation1->setChecked(true);
    OrienBitBtn->setText(QStringLiteral("Landscape"));
    SetPrinterOrientation(QPageLayout::Landscape);
}

void TMainForm::OrienBitBtnClick()
{
    // Any text other than "Portrait" counts as landscape, so a click then switches to portrait.
    if (OrienBitBtn->text() != QLatin1String("Portrait"))
        PortraitOrientation1Click();
    else
        LandscapeOrientation1Click();
}

// A refusal by the printer is thrown to the caller, and the layout is then not worked out again.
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
    // The dialog works on a copy, so cancelling leaves FontDialog1.Font as it was. The steps after
    // the if run in both cases and give the view the dialog's font.
    QFont chosen = FontDialog1.Font;
    if (m_dialogs.chooseFont(this, chosen, FontDialog1.FixedPitchOnly)) {
        // The dialog offers no effects: name, size, bold and italic are all it can change.
        FontDialog1.Font = copyNameSizeStyle(
            FontDialog1.Font, chosen.family(), chosen.pointSize(), chosen.bold(), chosen.italic());
    }
    Memo1->setFont(copyNameSizeStyle(Memo1->font(), FontDialog1.Font));
    // Cleared before the layout is renewed, so that a size from the earlier font is not carried
    // over.
    m_printedSize.reset();
    printLayoutChanged();
    ShowFontDescription();
}

void TMainForm::ShowFontDescription()
{
    const QFont font = Memo1->font();
    setPanelText(2,
        QStringLiteral("%1 (%2 Point) %3")
                .arg(font.family())
                .arg(font.pointSize())
                .arg(QString::fromStdString(settings::describeStyle(styleOf(font))))
            + printedSizeNote());
}

} // namespace tarnelle::ui
