#pragma once

#include "ui/dialogs/InfoWindowParts.h"

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace tarnelle::ui {

// The Help window: a read-only text explaining every menu command and the control codes.
// Created once, hidden, and shown modally with exec(). It opens with the focus on the OK button,
// so Enter closes it; the OK button, Enter and the close box all close it the same way, with
// the result Accepted. It opens centred on the screen the first time and where the user left it
// after that.
class THelp : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kClientWidth = 585;
    static constexpr int kClientHeight = 373;

    explicit THelp(QWidget *parent = nullptr);

    void setVisible(bool visible) override;

    void BitBtn2Click();

    QLabel *Label1;
    QPlainTextEdit *Memo1;
    QPushButton *BitBtn2;

public slots:
    // The window has nothing to cancel: every way out is the same as OK.
    void reject() override;

private:
    RememberedPlace m_place;
};

} // namespace tarnelle::ui
