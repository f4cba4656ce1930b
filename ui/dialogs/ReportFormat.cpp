/*
 * Turns a ReportFormatChoice into dialog fields and the fields back into a choice. The constructor
 * creates the file fields and the form fields, then lays them out and connects them, in that
 * order, because each step uses widgets made before it. OK runs accept(), which lets the dialog
 * close only when channelsProblem() finds nothing to report. choice() then gathers the result,
 * with fileChoice() supplying the code page and records. QtDialogs::reportFormat() drives the
 * whole and changes the caller's choice only after OK.
 */
#include "ui/dialogs/ReportFormat.h"

#include "ui/dialogs/Dialogs.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

namespace tarnelle::ui {

namespace {

// The records list's rows; the combo box keeps the row as its item data.
enum RecordsRow { AutoRecords, LinesRecords, FixedRecords, VariableRecords };

// Most host reports are 133 bytes: a code byte and 132 print columns.
constexpr int kUsualLength = 133;

// For the free function below, which has no tr() of its own; it names the translation context by
// hand.
QString translated(const char *text)
{
    return QCoreApplication::translate("TReportFormatDialog", text);
}

} // namespace

// Lines are checked against print::Form::kMaxLines, the longest form, whatever the Form lines
// field holds. For a text that fails, the kind of fault picks the sentence and the trimmed entry
// is quoted in it.
QString channelsProblem(const QString &text)
{
    using Kind = print::ChannelsFault::Kind;
    const print::ChannelsReading reading
        = print::readChannels(text.toStdString(), print::Form::kMaxLines);
    if (reading.form)
        return {};
    const QString entry = QString::fromStdString(reading.fault.entry).trimmed();
    switch (reading.fault.kind) {
    case Kind::EmptyEntry:
        return translated("Channels: an entry between commas is empty; write channel:line "
                          "pairs such as 1:1,2:7.");
    case Kind::NotAPair:
        return translated("Channels: \"%1\" is not a channel:line pair such as 2:7.").arg(entry);
    case Kind::BadChannel:
        return translated("Channels: in \"%1\" the channel is not a number from 1 to %2.")
            .arg(entry)
            .arg(print::Form::kChannels);
    case Kind::BadLine:
        return translated("Channels: in \"%1\" the line is not a number from 1 to %2.")
            .arg(entry)
            .arg(print::Form::kMaxLines);
    }
    // Reached only by a fault kind the switch does not list, so that a refused text never gives an
    // empty answer, which accept() would take for a good one.
    return translated("Channels: \"%1\" is not a list of channel:line pairs such as "
                      "1:1,2:7.")
        .arg(text);
}

// m_form and m_foundLength keep what the fields may not be able to give back. recordsChanged() is
// called by hand at the end because the starting row was chosen before its signal was connected;
// without the call the length would be enabled for every kind of records.
TReportFormatDialog::TReportFormatDialog(const ReportFormatChoice &reportChoice, QWidget *parent)
    : QDialog(parent)
    , m_form(reportChoice.form)
    , m_foundLength(reportChoice.foundLength)
{
    setObjectName(QStringLiteral("ReportFormatDialog"));
    setWindowTitle(tr("Report Format"));

    createFileFields(reportChoice);
    createFormFields(reportChoice);
    layOutFields();
    recordsChanged();
}

void TReportFormatDialog::createFileFields(const ReportFormatChoice &reportChoice)
{
    const document::FormatChoice &choice = reportChoice.format;
    CodePageCombo = new QComboBox(this);
    CodePageCombo->setObjectName(QStringLiteral("CodePageCombo"));
    // The item data -1 marks Auto, and fileChoice() takes a value from 0 up as an encoding. Auto
    // must stay the first item, since row 0 is selected below when no encoding is set.
    CodePageCombo->addItem(tr("Auto"), -1);
    for (const document::Encoding encoding : document::kEncodings) {
        CodePageCombo->addItem(
            QString::fromStdString(document::encodingTitle(encoding)), static_cast<int>(encoding));
    }
    CodePageCombo->setCurrentIndex(
        choice.encoding ? CodePageCombo->findData(static_cast<int>(*choice.encoding)) : 0);

    RecordsCombo = new QComboBox(this);
    RecordsCombo->setObjectName(QStringLiteral("RecordsCombo"));
    // The items must be added in the order of RecordsRow: the starting row is selected by index,
    // while recordsChanged() and fileChoice() read the item data.
    RecordsCombo->addItem(tr("Auto"), AutoRecords);
    RecordsCombo->addItem(tr("Lines"), LinesRecords);
    RecordsCombo->addItem(tr("Fixed"), FixedRecords);
    RecordsCombo->addItem(tr("Variable"), VariableRecords);

    LengthEdit = new QSpinBox(this);
    LengthEdit->setObjectName(QStringLiteral("LengthEdit"));
    // The range goes in before the value: a new spin box stops at 99 and would cut a length of 133
    // down to that.
    LengthEdit->setRange(1, int(document::RecordFormat::kMaxRecordLength));
    // A file found with records of 80 bytes starts at 80; a found length of 0 starts at
    // kUsualLength.
    LengthEdit->setValue(
        reportChoice.foundLength > 0 ? int(reportChoice.foundLength) : kUsualLength);

    // Without chosen records the row stays Auto. Only Fixed brings a length of its own, which
    // replaces the one set above.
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
}

void TReportFormatDialog::createFormFields(const ReportFormatChoice &reportChoice)
{
    ControlCombo = new QComboBox(this);
    ControlCombo->setObjectName(QStringLiteral("ControlCombo"));
    ControlCombo->addItem(tr("Auto"), static_cast<int>(print::ControlChoice::Auto));
    ControlCombo->addItem(tr("Basic"), static_cast<int>(print::ControlChoice::Basic));
    ControlCombo->addItem(tr("ASA"), static_cast<int>(print::ControlChoice::Asa));
    ControlCombo->addItem(tr("Machine"), static_cast<int>(print::ControlChoice::Machine));
    // Looked up by item data, so the order of these items may differ from that of the enum.
    ControlCombo->setCurrentIndex(ControlCombo->findData(static_cast<int>(reportChoice.control)));
    ControlCombo->setToolTip(tr("How column 1 prints while Use Mainframe Control Codes is on. "
                                "Basic: \"0\", \"-\" and \"1\" space and start pages, the rest "
                                "prints as text. ASA and Machine: the codes move over the lines "
                                "of a form, one form a sheet. Auto: a host file's own codes, "
                                "Basic for a text file. Kept for this file, with its form."));

    FormLinesEdit = new QSpinBox(this);
    FormLinesEdit->setObjectName(QStringLiteral("FormLinesEdit"));
    // Again the range comes first, so the value is held to the form's limits and not to the spin
    // box's defaults.
    FormLinesEdit->setRange(print::Form::kMinLines, print::Form::kMaxLines);
    FormLinesEdit->setValue(reportChoice.form.lines);

    ChannelsEdit
        = new QLineEdit(QString::fromStdString(print::formatChannels(reportChoice.form)), this);
    ChannelsEdit->setObjectName(QStringLiteral("ChannelsEdit"));
    ChannelsEdit->setToolTip(tr("The lines of the form that carry channels 1 to 12, as "
                                "channel:line pairs: 1:1,2:7 puts channel 1 on line 1 and "
                                "channel 2 on line 7. A skip to a channel no line carries spaces "
                                "one line."));
    BandLinesEdit = new QSpinBox(this);
    BandLinesEdit->setObjectName(QStringLiteral("BandLinesEdit"));
    BandLinesEdit->setRange(print::kFewestBandLines, print::kMostBandLines);
    BandLinesEdit->setValue(reportChoice.bandLines);
    BandLinesEdit->setToolTip(tr("How many lines each band of banded paper holds: from the "
                                 "first line of a sheet, so many lines tinted, as many white, "
                                 "and so on. Options > Bands chooses the tint."));
    // Starts hidden and empty; accept() fills it and shows or hides it.
    ChannelsProblem = new QLabel(this);
    ChannelsProblem->setObjectName(QStringLiteral("ChannelsProblem"));
    ChannelsProblem->setWordWrap(true);
    ChannelsProblem->setVisible(false);
}

void TReportFormatDialog::layOutFields()
{
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto *layout = new QFormLayout(this);
    layout->addRow(tr("&Code page:"), CodePageCombo);
    layout->addRow(tr("&Records:"), RecordsCombo);
    layout->addRow(tr("Record &length:"), LengthEdit);
    layout->addRow(tr("Carriage c&ontrol:"), ControlCombo);
    layout->addRow(tr("Form l&ines:"), FormLinesEdit);
    layout->addRow(tr("C&hannels:"), ChannelsEdit);
    layout->addRow(ChannelsProblem);
    layout->addRow(tr("&Band lines:"), BandLinesEdit);
    layout->addRow(buttons);

    // QDialog::accept is virtual, so this connection runs the override below, with its check of
    // the channels.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(
        RecordsCombo, &QComboBox::currentIndexChanged, this, &TReportFormatDialog::recordsChanged);
}

void TReportFormatDialog::recordsChanged()
{
    // A disabled spin box keeps its number, so going from Fixed to Lines and back shows the same
    // length again.
    LengthEdit->setEnabled(RecordsCombo->currentData().toInt() == FixedRecords);
}

// Returning without the base call is what keeps the dialog open. The label is set on each try, so
// a complaint from an earlier OK disappears once the channels read. On a refusal the whole text is
// selected, ready to be typed over.
void TReportFormatDialog::accept()
{
    const QString problem = channelsProblem(ChannelsEdit->text());
    ChannelsProblem->setText(problem);
    ChannelsProblem->setVisible(!problem.isEmpty());
    if (!problem.isEmpty()) {
        ChannelsEdit->setFocus(Qt::OtherFocusReason);
        ChannelsEdit->selectAll();
        return;
    }
    QDialog::accept();
}

// Channels that do not parse fall back to those of m_form, which can happen when this is called
// before OK has checked them. The form's length is set from its field afterwards, so it is the
// user's number in either case. foundLength has no field and is passed through.
ReportFormatChoice TReportFormatDialog::choice() const
{
    ReportFormatChoice result;
    result.format = fileChoice();
    result.control = static_cast<print::ControlChoice>(ControlCombo->currentData().toInt());
    result.form = print::parseChannels(ChannelsEdit->text().toStdString(), FormLinesEdit->value())
                      .value_or(m_form);
    result.form.lines = FormLinesEdit->value();
    result.bandLines = BandLinesEdit->value();
    result.foundLength = m_foundLength;
    return result;
}

// Auto leaves an optional empty: with both lists on Auto the result names neither encoding nor
// records. Fixed with 80 in the length field gives { Fixed, 80 }; Lines and Variable carry a
// length of 0, even if the disabled field shows another number.
document::FormatChoice TReportFormatDialog::fileChoice() const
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

bool QtDialogs::reportFormat(QWidget *parent, ReportFormatChoice &choice)
{
    TReportFormatDialog dialog(choice, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    choice = dialog.choice();
    return true;
}

} // namespace tarnelle::ui
