#include "ui/dialogs/ReportFormat.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include <gtest/gtest.h>

using namespace tarnelle::ui;
using tarnelle::document::Encoding;
using tarnelle::document::FormatChoice;
using tarnelle::document::RecordFormat;
using Kind = RecordFormat::Kind;
using tarnelle::print::ControlChoice;
using tarnelle::print::Form;

TEST(ReportFormatDialog, StartsFromTheChoiceAndGivesBackWhatIsSet)
{
    const FormatChoice choices[] = {
        {},
        { Encoding::Utf8, RecordFormat { Kind::Lines, 0 } },
        { Encoding::Ibm1148, RecordFormat { Kind::Fixed, 32760 } },
        { {}, RecordFormat { Kind::Fixed, 1 } },
        { Encoding::Windows1252, RecordFormat { Kind::Variable, 0 } },
    };
    for (const FormatChoice &choice : choices) {
        TReportFormatDialog dialog(ReportFormatChoice { choice });
        EXPECT_EQ(dialog.choice().format, choice);
        // The length is for fixed records only.
        EXPECT_EQ(
            dialog.LengthEdit->isEnabled(), choice.records && choice.records->kind == Kind::Fixed);
    }

    TReportFormatDialog dialog(ReportFormatChoice {});
    ASSERT_EQ(dialog.CodePageCombo->count(), 22);
    EXPECT_EQ(dialog.CodePageCombo->itemText(0), QStringLiteral("Auto"));
    EXPECT_EQ(dialog.RecordsCombo->count(), 4);
    dialog.CodePageCombo->setCurrentText(QStringLiteral("EBCDIC 1047 \u2014 z/OS UNIX, Latin-1"));
    dialog.RecordsCombo->setCurrentText(QStringLiteral("Fixed"));
    EXPECT_TRUE(dialog.LengthEdit->isEnabled());
    dialog.LengthEdit->setValue(40000); // past the longest record: held at it
    EXPECT_EQ(dialog.choice().format,
        (FormatChoice { Encoding::Ibm1047, RecordFormat { Kind::Fixed, 32760 } }));
    dialog.LengthEdit->setValue(0);
    EXPECT_EQ(dialog.choice().format.records, (RecordFormat { Kind::Fixed, 1 }));
}

// Every code page by the name the status bar uses and where it is used; the pages with the euro
// by the words of the page they add it to.
TEST(ReportFormatDialog, NamesEachCodePage)
{
    const TReportFormatDialog dialog(ReportFormatChoice {});
    const struct
    {
        Encoding encoding;
        const char16_t *title;
    } cases[] = {
        { Encoding::Utf8, u"UTF-8 \u2014 Unicode" },
        { Encoding::Ibm037, u"EBCDIC 037 \u2014 US, Canada" },
        { Encoding::Ibm1047, u"EBCDIC 1047 \u2014 z/OS UNIX, Latin-1" },
        { Encoding::Ibm273, u"EBCDIC 273 \u2014 German, Austrian" },
        { Encoding::Ibm285, u"EBCDIC 285 \u2014 UK" },
        { Encoding::Ibm500, u"EBCDIC 500 \u2014 International" },
        { Encoding::Ibm1140, u"EBCDIC 1140 \u2014 US, Canada, with \u20ac" },
        { Encoding::Ibm1141, u"EBCDIC 1141 \u2014 German, Austrian, with \u20ac" },
        { Encoding::Ibm1143, u"EBCDIC 1143 \u2014 Swedish, Finnish, with \u20ac" },
        { Encoding::Ibm1148, u"EBCDIC 1148 \u2014 International, with \u20ac" },
    };
    for (const auto &c : cases) {
        const int row = dialog.CodePageCombo->findData(static_cast<int>(c.encoding));
        ASSERT_GT(row, 0);
        EXPECT_EQ(dialog.CodePageCombo->itemText(row), QString::fromUtf16(c.title));
    }
    // No two pages read alike.
    QStringList titles;
    for (int row = 0; row < dialog.CodePageCombo->count(); ++row)
        titles << dialog.CodePageCombo->itemText(row);
    EXPECT_EQ(titles.removeDuplicates(), 0) << titles.join(u'|').toStdString();
}

// Fixed offers the length the file was found with; a length the format names wins; without
// either, the usual 133.
TEST(ReportFormatDialog, FixedOffersTheLengthTheFileWasFoundWith)
{
    const struct
    {
        const char *name;
        FormatChoice format;
        std::uint32_t found;
        int shown;
    } cases[] = {
        { "found FB 80", {}, 80, 80 },
        { "found FB 32760", { Encoding::Ibm037, {} }, 32760, 32760 },
        { "chosen FB 120", { {}, RecordFormat { Kind::Fixed, 120 } }, 80, 120 },
        { "not found fixed", {}, 0, 133 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ReportFormatChoice choice { c.format };
        choice.foundLength = c.found;
        TReportFormatDialog dialog(choice);
        dialog.RecordsCombo->setCurrentText(QStringLiteral("Fixed"));
        EXPECT_EQ(dialog.LengthEdit->value(), c.shown);
        EXPECT_EQ(
            dialog.choice().format.records, (RecordFormat { Kind::Fixed, std::uint32_t(c.shown) }));
    }
}

namespace {

Form formOf(int lines, const char *channels)
{
    return *tarnelle::print::parseChannels(channels, lines);
}

// Presses OK as the user does, through the dialog's own button.
void pressOk(TReportFormatDialog &dialog)
{
    dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
}

} // namespace

TEST(ReportFormatDialog, ShowsAndGivesBackTheCarriageControlAndTheForm)
{
    const ReportFormatChoice choices[] = {
        {},
        { {}, ControlChoice::Basic, Form::standard(60) },
        { {}, ControlChoice::Asa, formOf(10, "1:1,2:7,9:63") },
        { { Encoding::Ibm037, {} }, ControlChoice::Machine, formOf(255, "1:1,1:100,12:255") },
        { {}, ControlChoice::Asa, formOf(88, "") },
    };
    for (const ReportFormatChoice &choice : choices) {
        TReportFormatDialog dialog(choice);
        EXPECT_EQ(dialog.choice(), choice);
    }

    TReportFormatDialog dialog(ReportFormatChoice {});
    ASSERT_EQ(dialog.ControlCombo->count(), 4);
    EXPECT_EQ(dialog.ControlCombo->currentText(), QStringLiteral("Auto"));
    EXPECT_EQ(dialog.FormLinesEdit->value(), 66);
    EXPECT_EQ(dialog.ChannelsEdit->text(),
        QStringLiteral("1:1,2:7,3:13,4:19,5:25,6:31,7:37,8:43,10:49,11:55,12:61,9:63"));
    EXPECT_FALSE(dialog.ChannelsProblem->isVisible());

    dialog.ControlCombo->setCurrentText(QStringLiteral("ASA"));
    dialog.FormLinesEdit->setValue(300); // past the longest form: held at it
    dialog.ChannelsEdit->setText(QStringLiteral(" 1:1 , 2 : 12,12:200"));
    pressOk(dialog);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.choice(),
        (ReportFormatChoice { {}, ControlChoice::Asa, formOf(255, "1:1,2:12,12:200") }));
    dialog.FormLinesEdit->setValue(3);
    EXPECT_EQ(dialog.choice().form.lines, 10);
}

// The lines of a band start from the setting, take 1 to 10 only, and come back with OK; a
// channels text OK refuses keeps them too.
TEST(ReportFormatDialog, ShowsAndGivesBackTheBandLines)
{
    for (const int lines : { 1, 3, 10 }) {
        ReportFormatChoice choice;
        choice.bandLines = lines;
        TReportFormatDialog dialog(choice);
        EXPECT_EQ(dialog.BandLinesEdit->value(), lines);
        EXPECT_EQ(dialog.choice(), choice);
    }
    TReportFormatDialog dialog(ReportFormatChoice {});
    EXPECT_EQ(dialog.BandLinesEdit->value(), 3);
    dialog.BandLinesEdit->setValue(0);
    EXPECT_EQ(dialog.choice().bandLines, 1);
    dialog.BandLinesEdit->setValue(11);
    EXPECT_EQ(dialog.choice().bandLines, 10);
    dialog.BandLinesEdit->setValue(2);
    dialog.ChannelsEdit->setText(QStringLiteral("1:1,2"));
    pressOk(dialog);
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.BandLinesEdit->value(), 2);
    dialog.ChannelsEdit->setText(QStringLiteral("1:1"));
    pressOk(dialog);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.choice().bandLines, 2);
}

// OK refuses channels it cannot read, says which entry is wrong and why, and the dialog stays
// open with the text selected for retyping; what the fields hold is given back only once read.
TEST(ReportFormatDialog, RefusesChannelsItCannotReadAndSaysWhy)
{
    const struct
    {
        const char *text;
        const char *named; // what the message must quote
        const char *why;
    } cases[] = {
        { "1:1,13:5", "\"13:5\"", "channel" },
        { "1:1,0:5", "\"0:5\"", "channel" },
        { "1:1,2:256", "\"2:256\"", "line" },
        { "1:1,2:0", "\"2:0\"", "line" },
        { "1:1,2-7", "\"2-7\"", "channel:line" },
        { "1:1,,2:7", "empty", "between commas" },
        { "1:1,2:x", "\"2:x\"", "line" },
        { "a:1", "\"a:1\"", "channel" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const ReportFormatChoice start { {}, ControlChoice::Asa, Form::standard(60) };
        TReportFormatDialog dialog(start);
        dialog.open();
        dialog.ChannelsEdit->setText(QString::fromLatin1(c.text));
        pressOk(dialog);
        EXPECT_TRUE(dialog.isVisible()) << "the dialog stays open";
        EXPECT_NE(dialog.result(), QDialog::Accepted);
        EXPECT_TRUE(dialog.ChannelsProblem->isVisibleTo(&dialog));
        const QString message = dialog.ChannelsProblem->text();
        EXPECT_TRUE(message.startsWith(QStringLiteral("Channels:"))) << message.toStdString();
        EXPECT_TRUE(message.contains(QString::fromLatin1(c.named))) << message.toStdString();
        EXPECT_TRUE(message.contains(QString::fromLatin1(c.why))) << message.toStdString();
        EXPECT_EQ(dialog.ChannelsEdit->selectedText(), dialog.ChannelsEdit->text());
        EXPECT_EQ(channelsProblem(QString::fromLatin1(c.text)), message);
        // Nothing of the bad text gets out: the form keeps the channels it came with.
        EXPECT_EQ(dialog.choice().form, start.form);

        // Put right, OK takes it and the message goes.
        dialog.ChannelsEdit->setText(QStringLiteral("1:1,9:40"));
        pressOk(dialog);
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_FALSE(dialog.ChannelsProblem->isVisibleTo(&dialog));
        EXPECT_EQ(dialog.choice().form, formOf(60, "1:1,9:40"));
    }
    EXPECT_EQ(channelsProblem(QString()), QString()) << "no channels at all is a form too";
}
