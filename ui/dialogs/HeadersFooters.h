#pragma once

#include "print/HeadersFooters.h"

#include <QDialog>

class QLineEdit;

namespace tarnelle::ui {

// The header and footer dialog: one header and one footer line, each with a left, a centre
// and a right part, and a note of the codes they may hold. OK takes the six texts; Cancel
// leaves them as they were.
class THeadersFootersDialog : public QDialog
{
    Q_OBJECT

public:
    explicit THeadersFootersDialog(const print::HeadersFooters &lines, QWidget *parent = nullptr);

    print::HeadersFooters lines() const;

    QLineEdit *HeaderLeftEdit = nullptr;
    QLineEdit *HeaderCentreEdit = nullptr;
    QLineEdit *HeaderRightEdit = nullptr;
    QLineEdit *FooterLeftEdit = nullptr;
    QLineEdit *FooterCentreEdit = nullptr;
    QLineEdit *FooterRightEdit = nullptr;
};

} // namespace tarnelle::ui
