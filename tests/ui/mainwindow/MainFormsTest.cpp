// The carriage control and the form: each file's own, the settings that hold the form of a file
// with none, the Report Format dialog that sets them, the command line's options for one run, and
// the font fit to the form.
#include "MainFormFixture.h"
#include "document/Document.h"
#include "ui/view/PreviewView.h"

#include "HostReports.h"
#include "PdfReadBackQt.h"

#include <QAction>
#include <QRegularExpression>
#include <QToolButton>

#include <string>
#include <vector>

using namespace tarnelle;
using namespace tarnelle::ui;
using namespace tarnelle::ui::testing;
using print::ControlChoice;
using print::ControlMode;
using print::Form;

namespace {

Form formOf(int lines, const char *channels)
{
    return *print::parseChannels(channels, lines);
}

QByteArray reportFormatSection(const QByteArray &settings)
{
    const qsizetype at = settings.indexOf("[Report Format]");
    if (at < 0)
        return {};
    const qsizetype next = settings.indexOf("\n[", at);
    return settings.mid(at, next < 0 ? -1 : next + 1 - at);
}

// Pages of a 132-column report for a 66-line form, as FB-133 records in code page 037: each page
// a "1" heading and 65 single-spaced rows, every row as wide as the form, ending in its number.
QByteArray widePages(int pages)
{
    std::vector<std::string> lines;
    for (int page = 1; page <= pages; ++page) {
        lines.push_back("1WIDE REPORT PAGE " + std::to_string(page));
        for (int row = 1; row <= 65; ++row) {
            const std::string end = "END" + std::to_string(page * 100 + row);
            lines.push_back(" " + std::string(132 - end.size(), char('A' + row % 26)) + end);
        }
    }
    return QByteArray::fromStdString(
        hostreports::fixedRecords(lines, 133, document::Encoding::Ibm037));
}

// Report pages in machine codes, FB-133 records in code page 037: each page a heading and 19 rows
// written with X'09' (write, space one), the last with X'89' (write, then skip to channel 1), so
// that each page starts a sheet of its own.
QByteArray machinePages(int pages)
{
    std::string bytes;
    for (int page = 1; page <= pages; ++page) {
        for (int row = 0; row < 20; ++row) {
            const std::string text = row == 0
                ? "MACHINE PAGE " + std::to_string(page) + " HEADING"
                : "PAGE " + std::to_string(page) + " ROW " + std::to_string(row) + " AMOUNT 1.00";
            std::string padded = text;
            padded.resize(132, ' ');
            bytes += char(row == 19 ? 0x89 : 0x09);
            bytes += hostreports::encode(padded, document::Encoding::Ibm037);
        }
    }
    return QByteArray::fromStdString(bytes);
}

// The lines of a PDF's sheets, blank lines dropped, in reading order.
QStringList sheetLines(const QString &pdf)
{
    QStringList lines;
    for (const QString &page : readback::pdfPageTexts(pdf))
        lines << page.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return lines;
}

const QRegularExpression kPrintedAt(QStringLiteral(", prints at (\\d+\\.\\d) Point$"));

} // namespace

// The settings file's form read by its rules; anything out of range or unreadable gives the
// default, never a failure. The carriage control is each file's: the one Carriage Control that
// earlier versions wrote for every file is not read.
TEST_F(MainFormTest, TheFormIsReadFromTheSettingsAndAnEarlierCarriageControlIsNot)
{
    const struct
    {
        const char *entries;
        ControlChoice control;
        Form form;
    } cases[] = {
        { "", ControlChoice::Auto, Form::standard() },
        { "[Report Format]\nCarriage Control=ASA\n", ControlChoice::Auto, Form::standard() },
        { "[Report Format]\nCarriage Control=machine\n", ControlChoice::Auto, Form::standard() },
        { "[Report Format]\nCarriage Control=Basic\nForm Lines=60\n", ControlChoice::Auto,
            Form::standard(60) },
        { "[Report Format]\nCarriage Control=Mainframe\n", ControlChoice::Auto, Form::standard() },
        { "[Report Format]\nForm Lines=9\n", ControlChoice::Auto, Form::standard() },
        { "[Report Format]\nForm Lines=256\n", ControlChoice::Auto, Form::standard() },
        { "[Report Format]\nForm Lines=-66\n", ControlChoice::Auto, Form::standard() },
        { "[Report Format]\nForm Lines=lots\n", ControlChoice::Auto, Form::standard() },
        { "[Report Format]\nForm Lines=255\nChannels=1:1,12:255\n", ControlChoice::Auto,
            formOf(255, "1:1,12:255") },
        { "[Report Format]\nForm Lines=88\nChannels=1:1,13:5\n", ControlChoice::Auto,
            Form::standard(88) },
        { "[Report Format]\nForm Lines=40\nChannels=1:1,2:\n", ControlChoice::Auto,
            Form::standard(40) },
        { "[Report Format]\nChannels=\n", ControlChoice::Auto, formOf(66, "") },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.entries);
        closeForm();
        writeFile(QStringLiteral("quendle.ini"), c.entries);
        EXPECT_EQ(form().controlChoice(), c.control);
        EXPECT_EQ(form().printForm(), c.form);
        EXPECT_TRUE(errors.messages.empty());
    }
    closeForm();
}

// The dialog starts from what the open file prints with; OK puts the new carriage control and
// form into effect at once, without opening the file again, and keeps them for that file alone:
// another file prints with Auto and the settings' form, which stays as it was.
TEST_F(MainFormTest, TheReportFormatDialogSetsTheCarriageControlAndTheFormOfTheFile)
{
    writeFile(QStringLiteral("quendle.ini"), "[Report Format]\nForm Lines=60\nChannels=1:1,9:58\n");
    const Form settingsForm = formOf(60, "1:1,9:58");
    TMainForm &f = form();
    const QString report = writeFile(QStringLiteral("report.txt"), "1TITLE\r\n LINE\r\n");
    const QString other = writeFile(QStringLiteral("other.txt"), "1OTHER\r\n LINE\r\n");
    openFile(report);
    // A text file: Auto reads its codes by the basic rules.
    EXPECT_EQ(f.printOptions().control, ControlMode::Basic);

    dialogs.reportFormatAnswers.push_back(std::nullopt);
    f.ReportFormat1->trigger();
    EXPECT_EQ(f.controlChoice(), ControlChoice::Auto);

    const Form chosen = formOf(66, "1:1,2:5,9:58");
    dialogs.reportFormatAnswers.push_back(ReportFormatChoice { {}, ControlChoice::Asa, chosen });
    f.ReportFormat1->trigger();
    ASSERT_EQ(dialogs.reportFormatCalls.size(), 2u);
    EXPECT_EQ(dialogs.reportFormatCalls[1],
        (ReportFormatChoice { {}, ControlChoice::Auto, settingsForm }));
    const print::PrintOptions options = f.printOptions();
    EXPECT_EQ(options.control, ControlMode::Asa);
    EXPECT_EQ(options.form, chosen);
    EXPECT_EQ(f.panelText(0), QStringLiteral("Ready to print."));

    // Only while Use Mainframe Control Codes is on.
    f.MainframeControlCodesSB->click();
    EXPECT_EQ(f.printOptions().control, ControlMode::None);
    EXPECT_EQ(f.controlChoice(), ControlChoice::Asa);
    f.MainframeControlCodes1->trigger();
    EXPECT_EQ(f.printOptions().control, ControlMode::Asa);

    // The next dialog starts from it; another file starts from its own.
    dialogs.reportFormatAnswers.push_back(std::nullopt);
    f.ReportFormat1->trigger();
    EXPECT_EQ(
        dialogs.reportFormatCalls[2], (ReportFormatChoice { {}, ControlChoice::Asa, chosen }));
    openFile(other);
    EXPECT_EQ(f.printOptions().control, ControlMode::Basic);
    EXPECT_EQ(f.printForm(), settingsForm);
    closeForm();

    // The next run has it for the file, in the file's entry; the settings' form is as it was.
    const QByteArray settings = readFile(QStringLiteral("quendle.ini"));
    EXPECT_EQ(reportFormatSection(settings),
        "[Report Format]\nForm Lines=60\nChannels=1:1,9:58\n"
        "Bands=None\nBand Lines=3\nShow Bands in View=0\n");
    EXPECT_TRUE(settings.endsWith(
        "[Recent Formats]\nFile1=auto|auto|asa|66;1:1,2:5,9:58|" + report.toUtf8() + "\n"))
        << settings.toStdString();
    openFile(other);
    EXPECT_EQ(form().controlChoice(), ControlChoice::Auto);
    EXPECT_EQ(form().printForm(), settingsForm);
    openFile(report);
    EXPECT_EQ(form().controlChoice(), ControlChoice::Asa);
    EXPECT_EQ(form().printForm(), chosen);
}

// Choosing ASA for a text report leaves every other file as it is: a machine-code report still
// prints by its codes, each page on a sheet of its own, and a UTF-8 file by the basic rules;
// the first report has ASA again when it opens again. A Carriage Control key of an earlier
// version changes none of it.
TEST_F(MainFormTest, TheCarriageControlChosenForOneFileIsThatFilesAlone)
{
    writeFile(QStringLiteral("quendle.ini"),
        "[Options]\nUse Mainframe Control Codes=1\n[Report Format]\nCarriage Control=ASA\n"
        "Form Lines=66\n");
    TMainForm &f = form();
    // "+" overprints in ASA; the basic rules print it as text.
    const QString text = writeFile(QStringLiteral("text.txt"), "1TITLE\n LINE\n+     OVER\n");
    const QString machine = writeFile(QStringLiteral("machine.dat"), machinePages(3));
    const QString cyrillic = writeFile(QStringLiteral("cyrillic.txt"),
        QStringLiteral("1\u041E\u0422\u0427\u0415\u0422\n \u0421\u0422\u0420\u041E\u041A\u0410\n"
                       "+\u041F\u041B\u042E\u0421\n")
            .toUtf8());
    const QString pdf = path(QStringLiteral("out.pdf"));
    const auto print = [&] {
        dialogs.printAnswers.push_back([](QPrinter &) { return true; });
        f.PrintBitBtnClick();
        return sheetLines(pdf);
    };

    openFile(text);
    EXPECT_EQ(f.printOptions().control, ControlMode::Basic) << "the earlier key is not read";
    dialogs.reportFormatAnswers.push_back(
        ReportFormatChoice { {}, ControlChoice::Asa, f.printForm() });
    f.ReportFormat1->trigger();
    ASSERT_EQ(f.printOptions().control, ControlMode::Asa);
    QStringList lines = print();
    EXPECT_FALSE(lines.join(u'|').contains(u'+')) << lines.join(u'|').toStdString();

    openFile(machine);
    EXPECT_TRUE(f.panelText(3).contains(QStringLiteral("machine codes")))
        << f.panelText(3).toStdString();
    EXPECT_EQ(f.printOptions().control, ControlMode::Machine);
    print();
    const QStringList sheets = readback::pdfPageTexts(pdf);
    ASSERT_EQ(sheets.size(), 3) << "each X'89' skips to the next sheet";
    for (int page = 1; page <= 3; ++page) {
        SCOPED_TRACE(page);
        const QStringList sheet = sheets[page - 1].split(u'\n', Qt::SkipEmptyParts);
        ASSERT_FALSE(sheet.isEmpty());
        EXPECT_TRUE(sheet.front().contains(QStringLiteral("MACHINE PAGE %1 HEADING").arg(page)));
        EXPECT_TRUE(sheet.back().contains(QStringLiteral("PAGE %1 ROW 19 ").arg(page)));
    }

    openFile(cyrillic);
    EXPECT_TRUE(f.panelText(3).startsWith(QStringLiteral("UTF-8"))) << f.panelText(3).toStdString();
    EXPECT_EQ(f.printOptions().control, ControlMode::Basic);
    lines = print();
    EXPECT_TRUE(lines.contains(QStringLiteral("+\u041F\u041B\u042E\u0421")))
        << lines.join(u'|').toStdString();

    openFile(text);
    EXPECT_EQ(f.printOptions().control, ControlMode::Asa);
    EXPECT_EQ(f.controlChoice(), ControlChoice::Asa);
}

// The command line's choice is for its run: the window prints with it, and the settings file
// keeps its own values unless the user sets the same thing in the window.
TEST_F(MainFormTest, TheCommandLinesPrintOptionsAreNotRemembered)
{
    writeFile(QStringLiteral("quendle.ini"),
        "[Options]\nUse Mainframe Control Codes=1\n"
        "[Report Format]\nForm Lines=66\nChannels=1:1,9:63\n"
        "Bands=Grey\nBand Lines=3\nShow Bands in View=1\n");
    const QString report = writeFile(QStringLiteral("report.txt"), "1TITLE\r\n9FOOT\r\n");
    const struct
    {
        const char *name;
        PrintOverride override;
        ControlMode mode;
        int lines;
    } cases[] = {
        { "off", { false, {}, {}, {} }, ControlMode::None, 66 },
        { "machine", { true, ControlChoice::Machine, {}, {} }, ControlMode::Machine, 66 },
        { "asa on 60 lines", { true, ControlChoice::Asa, 60, {} }, ControlMode::Asa, 60 },
        { "the form alone", { {}, {}, 40, {} }, ControlMode::Basic, 40 },
    };
    const QByteArray saved = readFile(QStringLiteral("quendle.ini"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TMainForm &f = form();
        f.overridePrintOptions(c.override);
        f.openFile(report);
        EXPECT_EQ(f.printOptions().control, c.mode);
        EXPECT_EQ(f.printOptions().form.lines, c.lines);
        // The channels stay on their lines, those past the end included.
        EXPECT_TRUE(f.printOptions().form.carries(63, 9));
        EXPECT_EQ(f.MainframeControlCodesSB->isChecked(), c.mode != ControlMode::None);
        closeForm();
        const QByteArray after = readFile(QStringLiteral("quendle.ini"));
        EXPECT_EQ(reportFormatSection(after), reportFormatSection(saved));
        EXPECT_TRUE(after.contains("Use Mainframe Control Codes=1\n"));
    }

    // What the user sets in the window is kept, over the command line's: the carriage control
    // for the file; the form the dialog left as it was stays the file's own.
    TMainForm &f = form();
    f.overridePrintOptions({ false, ControlChoice::Asa, 40, {} });
    f.openFile(report);
    f.MainframeControlCodesSB->click();
    dialogs.reportFormatAnswers.push_back(
        ReportFormatChoice { {}, ControlChoice::Machine, f.printForm() });
    f.ReportFormat1->trigger();
    EXPECT_EQ(f.printOptions().control, ControlMode::Machine);
    EXPECT_EQ(f.printOptions().form.lines, 40) << "the command line's, for this run";
    closeForm();
    const QByteArray after = readFile(QStringLiteral("quendle.ini"));
    EXPECT_EQ(reportFormatSection(after), reportFormatSection(saved));
    EXPECT_TRUE(after.contains("Use Mainframe Control Codes=1\n"));
    EXPECT_TRUE(after.endsWith(
        "[Recent Formats]\nFile1=auto|auto|machine|66;1:1,9:63|" + report.toUtf8() + "\n"))
        << after.toStdString();
}

// On forms the font fits the form to the sheet whatever Fit Width says: the status bar tells the
// size, the preview and the print use it, and the 132 columns of every row print uncut.
TEST_F(MainFormTest, AReportOnFormsPrintsInTheSizeThatFitsTheForm)
{
    TMainForm &f = form();
    ASSERT_FALSE(f.FitWidth1->isChecked());
    openFile(writeFile(QStringLiteral("wide.dat"), widePages(2)));
    ASSERT_EQ(f.printOptions().control, ControlMode::Asa);
    const QRegularExpressionMatch m = kPrintedAt.match(f.panelText(2));
    ASSERT_TRUE(m.hasMatch()) << f.panelText(2).toStdString();
    const double printedAt = m.captured(1).toDouble();
    EXPECT_LT(printedAt, 8.0);
    EXPECT_GE(printedAt, 5.0);

    dialogs.printAnswers.push_back([](QPrinter &) { return true; });
    f.PrintBitBtnClick();
    EXPECT_EQ(f.panelText(0), QStringLiteral("Printing completed.")) << "no line was cut";
    const QStringList pages = readback::pdfPageTexts(path(QStringLiteral("out.pdf")), { true });
    ASSERT_EQ(pages.size(), 2);
    for (int page = 1; page <= 2; ++page) {
        for (int row = 1; row <= 65; ++row)
            EXPECT_TRUE(pages[page - 1].contains(
                QRegularExpression(QStringLiteral("[A-Z]{10}END%1\\b").arg(page * 100 + row))))
                << "page " << page << " row " << row;
    }
    EXPECT_EQ(f.Memo1->font().pointSize(), 8) << "the chosen font stays the user's";

    // Off forms, without Fit Width, the font is the chosen one again.
    f.MainframeControlCodesSB->click();
    EXPECT_FALSE(kPrintedAt.match(f.panelText(2)).hasMatch()) << f.panelText(2).toStdString();
    dialogs.printAnswers.push_back([](QPrinter &) { return true; });
    f.PrintBitBtnClick();
    EXPECT_EQ(f.panelText(0), QStringLiteral("Printing completed."));

    // A header takes its room from the slots: the size gets no larger.
    f.MainframeControlCodesSB->click();
    print::HeadersFooters lines;
    lines.header = { "&f", "", "" };
    lines.footer = { "", "&p", "" };
    dialogs.headersFootersAnswers.push_back(lines);
    f.HeadersFooters1->trigger();
    const QRegularExpressionMatch withHeader = kPrintedAt.match(f.panelText(2));
    ASSERT_TRUE(withHeader.hasMatch()) << f.panelText(2).toStdString();
    EXPECT_LE(withHeader.captured(1).toDouble(), printedAt);
}
