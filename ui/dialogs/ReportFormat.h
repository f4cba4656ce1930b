#pragma once

#include "document/Records.h"

#include <QDialog>

class QComboBox;
class QSpinBox;

namespace tarnelle::ui {

// The Report Format dialog: the code page (Auto, or one of the program's) and the records
// (Auto, Lines, Fixed with a length, Variable) a file is read with. Auto leaves the field to be
// found out from the file. The length is offered only for fixed records.
class TReportFormatDialog : public QDialog
{
    Q_OBJECT

public:
    explicit TReportFormatDialog(const document::FormatChoice &choice, QWidget *parent = nullptr);

    document::FormatChoice choice() const;

    QComboBox *CodePageCombo = nullptr;
    QComboBox *RecordsCombo = nullptr;
    QSpinBox *LengthEdit = nullptr;

private:
    void recordsChanged();
};

} // namespace tarnelle::ui
