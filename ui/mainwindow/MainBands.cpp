// The main window's banded paper: the tint jobs print on, and the same bands in the view.
#include "ui/mainwindow/Main.h"

#include "ui/view/PreviewView.h"

#include <QAction>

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
    m_saved.bands.tint = tint;
    m_run.bands.reset();
    showOptions();
    updatePreview();
}

void TMainForm::ShowBandsInView1Click()
{
    m_saved.showBandsInView = ShowBandsInView1->isChecked();
    showOptions();
}

void TMainForm::showBandsInView()
{
    Memo1->setBands(options().showBandsInView ? printBands() : print::Bands {});
}

print::Bands TMainForm::printBands() const
{
    return options().bands;
}

} // namespace tarnelle::ui
