/*
 * Builds a fixed-size window with a title, a scrolling help text and an OK button placed by
 * coordinates. Each showing and hiding passes through setVisible(), which keeps the window's
 * place, and each way of closing ends in accept().
 */
#include "ui/dialogs/helpscrn.h"

#include "ui/common/Icons.h"
#include "ui/dialogs/HelpText.h"
#include "ui/dialogs/InfoWindowParts.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

namespace tarnelle::ui {

THelp::THelp(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("Help"));
    setWindowTitle(QStringLiteral("Help"));
    // CustomizeWindowHint drops the default title bar buttons, leaving those named here.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
        | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setWindowIcon(programIcon());
    setFont(sansSerif(8));
    setFixedSize(kClientWidth, kClientHeight);

    Label1 = new QLabel(QStringLiteral("Tarnelle - Help"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFont(sansSerif(10, true));
    Label1->move(8, 8);
    Label1->adjustSize();

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(10, 32, 566, 295);
    // Set before the tab stop, which is measured with this font: spaces 7 wide give a stop of 56.
    Memo1->setFont(courierNew(8));
    // The command lists line up with tabs at every eighth column.
    Memo1->setTabStopDistance(8 * QFontMetricsF(Memo1->font()).horizontalAdvance(QLatin1Char(' ')));
    Memo1->setPlainText(helpText());
    makeReadOnlyNote(Memo1);

    BitBtn2 = makeOkButton(this, "BitBtn2", QRect(502, 340, 75, 25));
    connect(BitBtn2, &QPushButton::clicked, this, &THelp::BitBtn2Click);

    setTabOrder(Memo1, BitBtn2);
}

// Both the opening test and m_place need the old visibility, so the base call comes last. Focus
// goes to OK at each opening.
void THelp::setVisible(bool visible)
{
    const bool opening = visible && !isVisible();
    m_place.update(this, visible);
    if (opening)
        BitBtn2->setFocus(Qt::OtherFocusReason);
    QDialog::setVisible(visible);
}

void THelp::BitBtn2Click()
{
    accept();
}

// Escape and the title bar's close button arrive here, so they give the same result as OK.
void THelp::reject()
{
    accept();
}

} // namespace tarnelle::ui
