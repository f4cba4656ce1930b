#pragma once

#include "document/Records.h"
#include "print/PrintJob.h"

#include <QDialog>
#include <QString>

class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;

namespace tarnelle::ui {

// What the Report Format dialog sets: how the open file is read, and how column 1 of its lines
// prints while Use Mainframe Control Codes is on, with the form ASA and machine codes print on;
// and how many lines a band of banded paper holds.
struct ReportFormatChoice
{
    document::FormatChoice format;
    print::ControlChoice control = print::ControlChoice::Auto;
    print::Form form = print::Form::standard();
    int bandLines = print::Bands {}.lines;
    // The record length the open file was found with, when it was found fixed, else 0: the
    // length Fixed offers unless the format names one. The dialog gives it back as it was.
    std::uint32_t foundLength = 0;

    bool operator==(const ReportFormatChoice &) const = default;
};

// What is wrong with a text of channels ("1:1,2:7,..."), in a sentence that names the entry at
// fault; empty when print::parseChannels reads it.
QString channelsProblem(const QString &text);

// The Report Format dialog: the code page (Auto, or one of the program's) and the records
// (Auto, Lines, Fixed with a length, Variable) a file is read with, the carriage control (Auto,
// Basic, ASA, Machine) and the form: its length in lines and its channels; the lines of a band
// (1 to 10). Auto leaves the field to be found out from the file. The length is offered only for
// fixed records. OK refuses channels that cannot be read, and says why.
class TReportFormatDialog : public QDialog
{
    Q_OBJECT

public:
    explicit TReportFormatDialog(const ReportFormatChoice &choice, QWidget *parent = nullptr);

    // What the fields hold; the form's channels only once they read (as they do after OK).
    ReportFormatChoice choice() const;

    void accept() override;

    QComboBox *CodePageCombo = nullptr;
    QComboBox *RecordsCombo = nullptr;
    QSpinBox *LengthEdit = nullptr;
    QComboBox *ControlCombo = nullptr;
    QSpinBox *FormLinesEdit = nullptr;
    QLineEdit *ChannelsEdit = nullptr;
    QSpinBox *BandLinesEdit = nullptr;
    // Why OK was refused; hidden while there is nothing to say.
    QLabel *ChannelsProblem = nullptr;

private:
    void createFileFields(const ReportFormatChoice &reportChoice);
    void createFormFields(const ReportFormatChoice &reportChoice);
    void layOutFields();
    void recordsChanged();
    document::FormatChoice fileChoice() const;

    print::Form m_form; // the form the dialog started from, for channels that do not read
    std::uint32_t m_foundLength; // see ReportFormatChoice::foundLength
};

} // namespace tarnelle::ui
