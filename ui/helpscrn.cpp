/*
 * Builds the Help window at a fixed size and controls how it opens and closes. The constructor
 * lays out a title, a read-only text box and an OK button at pixel positions. setVisible() wraps
 * each show and hide, placing the window and the focus before it appears and noting its position
 * before it goes. The button and reject() both end in accept(), which hides the dialog and so
 * passes through setVisible(false).
 */
#include "ui/helpscrn.h"

#include "ui/HelpText.h"
#include "ui/Icons.h"

#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

namespace tarnelle::ui {

namespace {

// The fonts the layout was measured in, with metric-compatible stand-ins for systems that lack
// them, so the fixed positions below still fit their texts.
QFont sansSerif(int pointSize, bool bold = false)
{
    QFont font;
    font.setFamilies({ QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"),
        QStringLiteral("Liberation Sans"), QStringLiteral("Arial") });
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(pointSize);
    font.setBold(bold);
    return font;
}

QFont courierNew(int pointSize)
{
    QFont font;
    font.setFamilies({ QStringLiteral("Courier New"), QStringLiteral("Liberation Mono"),
        QStringLiteral("DejaVu Sans Mono") });
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setPointSize(pointSize);
    return font;
}

// Centres in the area left free by task bars, counting the window without its frame: 585 by 373 in
// 1920 by 1040 at the origin gives (668, 334). With no screen, the position stays as it is.
QPoint centredOnScreen(const QWidget *window)
{
    QScreen *screen = window->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return window->pos();
    return QStyle::alignedRect(
        Qt::LeftToRight, Qt::AlignCenter, window->size(), screen->availableGeometry())
        .topLeft();
}

} // namespace

THelp::THelp(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("Help"));
    setWindowTitle(QStringLiteral("Help"));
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
    // Set before the tab stops, which are measured from this font.
    Memo1->setFont(courierNew(8));
    // The command lists line up with tabs at every eighth column.
    Memo1->setTabStopDistance(8 * QFontMetricsF(Memo1->font()).horizontalAdvance(QLatin1Char(' ')));
    Memo1->setPlainText(helpText());
    Memo1->setReadOnly(true);
    // setReadOnly() picks interaction flags of its own, so these must follow it.
    Memo1->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    Memo1->setFocusPolicy(Qt::StrongFocus);
    Memo1->setTabChangesFocus(true);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    BitBtn2 = new QPushButton(
        style()->standardIcon(QStyle::SP_DialogOkButton), QStringLiteral("&OK"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn2->setGeometry(502, 340, 75, 25);
    BitBtn2->setDefault(true);
    connect(BitBtn2, &QPushButton::clicked, this, &THelp::BitBtn2Click);

    setTabOrder(Memo1, BitBtn2);
}

// Acts only on a real change of visibility: showing an open window again does not move it, and
// hiding a hidden one keeps the remembered position.
void THelp::setVisible(bool visible)
{
    if (visible && !isVisible()) {
        move(m_lastPos ? *m_lastPos : centredOnScreen(this));
        BitBtn2->setFocus(Qt::OtherFocusReason);
    } else if (!visible && isVisible()) {
        m_lastPos = pos();
    }
    QDialog::setVisible(visible);
}

void THelp::BitBtn2Click()
{
    accept();
}

// QDialog sends Escape and the close box here.
void THelp::reject()
{
    accept();
}

} // namespace tarnelle::ui
