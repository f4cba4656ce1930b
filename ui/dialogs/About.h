#pragma once

#include "ui/dialogs/InfoWindowParts.h"

#include <QDialog>

class QFrame;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace tarnelle::ui {

// The About window: product name, version, authors and a note on passing the program on.
// Created once, hidden, and shown modally with exec(). It opens with the focus in the note, where
// Enter and Esc do nothing; the OK button (clicked, or reached with Tab and pressed) and the
// close box close it. It opens centred on the screen the first time and where the user left it
// after that.
class TAboutBox : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kClientWidth = 298;
    static constexpr int kClientHeight = 213;

    explicit TAboutBox(QWidget *parent = nullptr);

    void setVisible(bool visible) override;

    // Runs each time the window becomes active.
    void FormActivate();

    QFrame *Panel1;
    QLabel *ProgramIcon;
    QLabel *ProductName;
    QLabel *Version;
    QLabel *Label1;
    QLabel *Copyright;
    QLabel *Comments;
    QPlainTextEdit *memo1;
    QPushButton *BitBtn1;

protected:
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    RememberedPlace m_place;
};

} // namespace tarnelle::ui
