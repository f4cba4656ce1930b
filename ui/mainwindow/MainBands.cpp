// The main window's banded paper: the tint jobs print on, and the same bands in the view.
#include "ui/mainwindow/Main.h"

#include "ui/view/PreviewView.h"

#include <QAction>
#include <QActionGroup>

namespace tarnelle::ui {

void TMainForm::BandsNone1Click()
{
    chooseBandTint(print::BandTint::None);
}

void TMainForm::BandsGreen1Click()
{
    chooseBandTint(print::BandTint::Green);
}

void TMainForm::BandsBlue1Click()
{
    chooseBandTint(print::BandTint::Blue);
}

void TMainForm::BandsGrey1Click()
{
    chooseBandTint(print::BandTint::Grey);
}

// The bands change no line's place on the page, so the font fit to the page stays as it is;
// only the pages shown are drawn again.
void TMainForm::chooseBandTint(print::BandTint tint)
{
    m_savedOverridden.bands.reset();
    setBandTint(tint);
    updatePreview();
}

void TMainForm::setBandTint(print::BandTint tint)
{
    for (QAction *item : BandsGroup->actions())
        item->setChecked(item->data().toInt() == static_cast<int>(tint));
    showBandsInView();
}

void TMainForm::ShowBandsInView1Click()
{
    showBandsInView();
}

void TMainForm::showBandsInView()
{
    Memo1->setBands(ShowBandsInView1->isChecked() ? printBands() : print::Bands {});
}

print::Bands TMainForm::printBands() const
{
    const QAction *checked = BandsGroup->checkedAction();
    return { checked ? static_cast<print::BandTint>(checked->data().toInt())
                     : print::BandTint::None,
        m_bandLines };
}

} // namespace tarnelle::ui
