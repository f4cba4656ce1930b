#pragma once

#include <QFont>
#include <QPoint>
#include <QRect>

#include <optional>

class QDialog;
class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace tarnelle::ui {

// What the About and Help windows share: the fonts their fixed layouts were measured in, their
// read-only notes, their OK buttons, and where they open.

// "MS Sans Serif" and "Courier New", with metric-compatible stand-ins for systems that lack
// them, so the fixed positions still fit their texts. family() answers the first name even
// where a stand-in draws the text.
QFont sansSerif(int pointSize, bool bold = false);
QFont courierNew(int pointSize);

// A note the reader can scroll and select in with mouse and keyboard, and leave with Tab.
void makeReadOnlyNote(QPlainTextEdit *note);

// The default "&OK" button with the standard OK picture.
QPushButton *makeOkButton(QDialog *dialog, const char *name, const QRect &geometry);

// Opens centred on the screen the first time, and where the user left it after that.
class RememberedPlace
{
public:
    // Call from setVisible() before the window's own.
    void update(QWidget *window, bool visible);

private:
    std::optional<QPoint> m_lastPos;
};

} // namespace tarnelle::ui
