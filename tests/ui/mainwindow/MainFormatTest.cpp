#include "MainFormFixture.h"
#include "document/Document.h"
#include "document/Encoding.h"
#include "ui/view/PreviewView.h"

#include <QAction>

using namespace tarnelle::ui;
using namespace tarnelle::ui::testing;
using tarnelle::document::Encoding;
using tarnelle::document::FormatChoice;
using tarnelle::document::RecordFormat;

namespace {

const RecordFormat kLines { RecordFormat::Kind::Lines, 0 };

QByteArray ebcdic(const char *ascii)
{
    return QByteArray::fromStdString(tarnelle::document::encodeAscii(ascii, Encoding::Ibm037));
}

// The report's first line as the view decodes it.
QString firstLine(TMainForm &form)
{
    const auto document = form.Memo1->document();
    if (!document || document->lineCount() == 0)
        return {};
    std::string text;
    tarnelle::document::appendAsUtf8(text, document->line(0), document->format().encoding);
    return QString::fromStdString(text);
}

// FB-80 records in code page 037, every column of a record written: a "1" heading, then rows.
QByteArray fixed80(int records)
{
    QByteArray bytes;
    for (int i = 0; i < records; ++i) {
        const QByteArray text = (i == 0 ? "1HEADING " : " ROW ") + QByteArray::number(i) + ' ';
        bytes += ebcdic(text.leftJustified(80, 'X').constData());
    }
    return bytes;
}

QByteArray recentSection(const QByteArray &settings)
{
    const qsizetype at = settings.indexOf("[Recent Formats]");
    return at < 0 ? QByteArray() : settings.mid(at);
}

} // namespace

TEST_F(MainFormTest, ReportFormatReopensTheFileAndRemembersTheChoiceForIt)
{
    // EBCDIC with CR line ends: lines in every code page.
    const QString report = writeFile(QStringLiteral("report.dat"), ebcdic("HELLO\rWORLD\r"));
    EXPECT_EQ(form().panelText(3), QString());
    EXPECT_FALSE(form().ReportFormat1->isEnabled());
    openFile(report);
    EXPECT_TRUE(form().ReportFormat1->isEnabled());

    // Cancel changes nothing.
    const QString found = form().panelText(3);
    dialogs.reportFormatAnswers.push_back(std::nullopt);
    form().ReportFormat1->trigger();
    EXPECT_EQ(form().panelText(3), found);

    dialogs.reportFormatAnswers.push_back(ReportFormatChoice { { Encoding::Ibm037, kLines } });
    form().ReportFormat1->trigger();
    EXPECT_EQ(form().panelText(3), QStringLiteral("EBCDIC 037 \u00B7 lines"));
    EXPECT_EQ(firstLine(form()), QStringLiteral("HELLO"));
    EXPECT_EQ(form().panelText(1), QStringLiteral("2 Lines"));
    EXPECT_EQ(form().panelText(0), QStringLiteral("Ready to print."));

    // The dialog starts from the choice the file is read with.
    dialogs.reportFormatAnswers.push_back(ReportFormatChoice { { Encoding::Ibm500, kLines } });
    form().ReportFormat1->trigger();
    EXPECT_EQ(form().panelText(3), QStringLiteral("EBCDIC 500 \u00B7 lines"));
    ASSERT_EQ(dialogs.reportFormatCalls.size(), 3u);
    EXPECT_EQ(dialogs.reportFormatCalls[0].format, FormatChoice {});
    EXPECT_EQ(dialogs.reportFormatCalls[2].format, (FormatChoice { Encoding::Ibm037, kLines }));
    closeForm();
    // With the carriage control and the form it prints with, though they were left as they were.
    const QByteArray remembered = "[Recent Formats]\nFile1=ibm500|lines|auto|"
                                  "66;1:1,2:7,3:13,4:19,5:25,6:31,7:37,8:43,10:49,11:55,12:61,9:63|"
        + report.toUtf8() + "\n";
    EXPECT_EQ(recentSection(readFile(QStringLiteral("quendle.ini"))), remembered);

    // Opened again, any way, it is read as chosen; the command line's choice wins for the one
    // open and is not remembered.
    openFile(report);
    EXPECT_EQ(form().panelText(3), QStringLiteral("EBCDIC 500 \u00B7 lines"));
    form().openFile(report, { Encoding::Ibm037, {} });
    EXPECT_EQ(form().panelText(3), QStringLiteral("EBCDIC 037 \u00B7 lines"));
    closeForm();
    EXPECT_EQ(recentSection(readFile(QStringLiteral("quendle.ini"))), remembered);
    form().openFile(report);
    EXPECT_EQ(form().panelText(3), QStringLiteral("EBCDIC 500 \u00B7 lines"));
}

// The dialog learns the record length the file was found with, for Fixed to offer.
TEST_F(MainFormTest, ReportFormatOffersTheRecordLengthFound)
{
    const struct
    {
        const char *name;
        QByteArray bytes;
        std::uint32_t found;
    } cases[] = {
        { "FB 80", fixed80(30), 80 },
        { "lines", "1TITLE\n LINE\n", 0 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        openFile(writeFile(QStringLiteral("report.dat"), c.bytes));
        dialogs.reportFormatAnswers.push_back(std::nullopt);
        form().ReportFormat1->trigger();
        ASSERT_FALSE(dialogs.reportFormatCalls.empty());
        EXPECT_EQ(dialogs.reportFormatCalls.back().foundLength, c.found)
            << form().panelText(3).toStdString();
    }
}

TEST_F(MainFormTest, WhatWasFoundIsNeverWritten)
{
    openFile(writeFile(QStringLiteral("plain.txt"), "one\ntwo\n"));
    EXPECT_EQ(form().panelText(3), QStringLiteral("UTF-8 \u00B7 lines"));
    openFile(writeFile(QStringLiteral("latin.txt"), "caf\xE9\n"));
    EXPECT_EQ(form().panelText(3), QStringLiteral("Windows-1252 \u00B7 lines"));
    closeForm();
    EXPECT_EQ(recentSection(readFile(QStringLiteral("quendle.ini"))), QByteArray());
}

TEST_F(MainFormTest, SaveAsTextWritesTheDecodedReport)
{
    const QString report = writeFile(QStringLiteral("report.dat"), ebcdic("1TITLE\r LINE\r"));
    EXPECT_FALSE(form().SaveAsText1->isEnabled());
    form().openFile(report, { Encoding::Ibm037, kLines });
    EXPECT_TRUE(form().SaveAsText1->isEnabled());
    writeFile(QStringLiteral("old.txt"), "old\n");

    // Cancel in the dialog, and the file being read, write nothing.
    dialogs.saveAnswers.push_back(std::nullopt);
    dialogs.saveAnswers.push_back(report);
    form().SaveAsText1->trigger();
    form().SaveAsText1->trigger();
    ASSERT_EQ(errors.messages.size(), 1u);
    EXPECT_EQ(errors.messages[0], report + QStringLiteral(" is the file being read."));
    EXPECT_EQ(readFile(QStringLiteral("report.dat")), ebcdic("1TITLE\r LINE\r"));

    dialogs.saveAnswers.push_back(path(QStringLiteral("old.txt")));
    form().SaveAsText1->trigger();
    EXPECT_EQ(readFile(QStringLiteral("old.txt")), QByteArray("1TITLE\n LINE\n"));
    EXPECT_EQ(form().panelText(0), QStringLiteral("Saved as text."));
    // The dialog suggests the report's name as a text file, beside it.
    EXPECT_EQ(dialogs.saveCalls.front(), path(QStringLiteral("report.txt")));
}

TEST_F(MainFormTest, AFileReadOnlyInPartOpensAndItsProblemIsShown)
{
    // Two records of 133 bytes and a short third: the short one is the problem.
    QByteArray records = ebcdic("1TITLE").leftJustified(133, '\x40')
        + ebcdic(" LINE").leftJustified(133, '\x40') + ebcdic(" SHORT");
    const QString report = writeFile(QStringLiteral("short.dat"), records);
    dialogs.warningsExpected = 1;
    form().openFile(report, { Encoding::Ibm037, RecordFormat { RecordFormat::Kind::Fixed, 133 } });
    ASSERT_EQ(dialogs.warnings.size(), 1u);
    // The file, and the offset of the short record.
    EXPECT_TRUE(dialogs.warnings[0].contains(QStringLiteral("short.dat")))
        << dialogs.warnings[0].toStdString();
    EXPECT_TRUE(dialogs.warnings[0].contains(QStringLiteral(" 266")))
        << dialogs.warnings[0].toStdString();
    EXPECT_EQ(form().Memo1->lineCount(), 3u);
    EXPECT_EQ(firstLine(form()), QStringLiteral("1TITLE"));
    EXPECT_TRUE(form().panelText(3).startsWith(QStringLiteral("EBCDIC 037 \u00B7 FB 133")))
        << form().panelText(3).toStdString();
}
