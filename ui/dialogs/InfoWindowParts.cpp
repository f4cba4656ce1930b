/*
 * Sets up fonts, a read-only text box and an OK button for fixed-layout windows, and keeps the
 * position of a window between showings. The functions hold no state; RememberedPlace does, so a
 * window needs one that outlives each closing.
 */
#include "ui/dialogs/InfoWindowParts.h"

#include <QDialog>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

namespace tarnelle::ui {

QFont sansSerif(int pointSize, bool bold)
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

// setReadOnly() sets the interaction flags itself, so the keyboard flag has to follow it.
void makeReadOnlyNote(QPlainTextEdit *note)
{
    note->setReadOnly(true);
    note->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    note->setFocusPolicy(Qt::StrongFocus);
    note->setTabChangesFocus(true);
    note->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    note->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

// The dialog owns the button; the caller connects its click.
QPushButton *makeOkButton(QDialog *dialog, const char *name, const QRect &geometry)
{
    auto *button = new QPushButton(
        dialog->style()->standardIcon(QStyle::SP_DialogOkButton), QStringLiteral("&OK"), dialog);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(geometry);
    button->setDefault(true);
    return button;
}

// Acts only on a real change, so isVisible() must still give the old state. A 400 by 300 window on
// a free area of 1920 by 1040 at 0,0 first opens at 760,370. With no screen, nothing is moved.
void RememberedPlace::update(QWidget *window, bool visible)
{
    if (visible && !window->isVisible()) {
        if (!m_lastPos) {
            QScreen *screen
                = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
            if (screen) {
                m_lastPos = QStyle::alignedRect(
                    Qt::LeftToRight, Qt::AlignCenter, window->size(), screen->availableGeometry())
                                .topLeft();
            }
        }
        if (m_lastPos)
            window->move(*m_lastPos);
    } else if (!visible && window->isVisible()) {
        // pos() and move() both count the window frame, so the window does not drift.
        m_lastPos = window->pos();
    }
}

} // namespace tarnelle::ui
