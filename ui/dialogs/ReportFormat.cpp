#include "ui/dialogs/ReportFormat.h"

#include "ui/dialogs/Dialogs.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QSpinBox>

namespace tarnelle::ui {

namespace {

// The records list's rows; the combo box keeps the row as its item data.
enum RecordsRow { AutoRecords, LinesRecords, FixedRecords, VariableRecords };

// Most host reports are 133 bytes: a code byte and 132 print columns.
constexpr int kUsualLength = 133;

} // namespace

TReportFormatDialog::TReportFormatDialog(const document::FormatChoice &choice, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("ReportFormatDialog"));
    setWindowTitle(tr("Report Format"));

    CodePageCombo = new QComboBox(this);
    CodePageCombo->setObjectName(QStringLiteral("CodePageCombo"));
    CodePageCombo->addItem(tr("Auto"), -1);
    for (const document::Encoding encoding : document::kEncodings) {
        const std::string_view name = document::encodingName(encoding);
        CodePageCombo->addItem(
            QString::fromUtf8(name.data(), qsizetype(name.size())), static_cast<int>(encoding));
    }
    CodePageCombo->setCurrentIndex(
        choice.encoding ? CodePageCombo->findData(static_cast<int>(*choice.encoding)) : 0);

    RecordsCombo = new QComboBox(this);
    RecordsCombo->setObjectName(QStringLiteral("RecordsCombo"));
    RecordsCombo->addItem(tr("Auto"), AutoRecords);
    RecordsCombo->addItem(tr("Lines"), LinesRecords);
    RecordsCombo->addItem(tr("Fixed"), FixedRecords);
    RecordsCombo->addItem(tr("Variable"), VariableRecords);

    LengthEdit = new QSpinBox(this);
    LengthEdit->setObjectName(QStringLiteral("LengthEdit"));
    LengthEdit->setRange(1, int(document::RecordFormat::kMaxRecordLength));
    LengthEdit->setValue(kUsualLength);

    int row = AutoRecords;
    if (choice.records) {
        switch (choice.records->kind) {
        case document::RecordFormat::Kind::Lines:
            row = LinesRecords;
            break;
        case document::RecordFormat::Kind::Fixed:
            row = FixedRecords;
            LengthEdit->setValue(int(choice.records->length));
            break;
        case document::RecordFormat::Kind::Variable:
            row = VariableRecords;
            break;
        }
    }
    RecordsCombo->setCurrentIndex(row);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto *layout = new QFormLayout(this);
    layout->addRow(tr("&Code page:"), CodePageCombo);
    layout->addRow(tr("&Records:"), RecordsCombo);
    layout->addRow(tr("Record &length:"), LengthEdit);
    layout->addRow(buttons);

    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(
        RecordsCombo, &QComboBox::currentIndexChanged, this, &TReportFormatDialog::recordsChanged);
    recordsChanged();
}

void TReportFormatDialog::recordsChanged()
{
    LengthEdit->setEnabled(RecordsCombo->currentData().toInt() == FixedRecords);
}

document::FormatChoice TReportFormatDialog::choice() const
{
    document::FormatChoice chosen;
    const int encoding = CodePageCombo->currentData().toInt();
    if (encoding >= 0)
        chosen.encoding = static_cast<document::Encoding>(encoding);
    switch (RecordsCombo->currentData().toInt()) {
    case LinesRecords:
        chosen.records = document::RecordFormat { document::RecordFormat::Kind::Lines, 0 };
        break;
    case FixedRecords:
        chosen.records = document::RecordFormat { document::RecordFormat::Kind::Fixed,
            std::uint32_t(LengthEdit->value()) };
        break;
    case VariableRecords:
        chosen.records = document::RecordFormat { document::RecordFormat::Kind::Variable, 0 };
        break;
    default:
        break;
    }
    return chosen;
}

bool QtDialogs::reportFormat(QWidget *parent, document::FormatChoice &choice)
{
    TReportFormatDialog dialog(choice, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    choice = dialog.choice();
    return true;
}

} // namespace tarnelle::ui
