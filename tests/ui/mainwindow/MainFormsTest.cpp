// The carriage control and the form: the settings that hold them, the Report Format dialog that
// sets them, the command line's options for one run, and the font fit to the form.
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

const QRegularExpression kPrintedAt(QStringLiteral(", prints at (\\d+\\.\\d) Point$"));

} // namespace

// The settings file's values read by their rules; anything out of range or unreadable gives the
// default, never a failure.
TEST_F(MainFormTest, TheCarriageControlAndTheFormAreReadFromTheSettings)
{
    const struct
    {
        const char *entries;
        ControlChoice control;
        Form form;
    } cases[] = {
        { "", ControlChoice::Auto, Form::standard() },
        { "[Report Format]\nCarriage Control=ASA\n", ControlChoice::Asa, Form::standard() },
        { "[Report Format]\nCarriage Control=machine\n", ControlChoice::Machine, Form::standard() },
        { "[Report Format]\nCarriage Control=Basic\nForm Lines=60\n", ControlChoice::Basic,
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

// The dialog starts from what is in effect; OK puts the new carriage control and form into
// effect at once, for every file, without opening the file again, and they are kept.
TEST_F(MainFormTest, TheReportFormatDialogSetsTheCarriageControlAndTheForm)
{
    TMainForm &f = form();
    const QString report = writeFile(QStringLiteral("report.txt"), "1TITLE\r\n LINE\r\n");
    openFile(report);
    // A text file: Auto reads its codes by the basic rules.
    EXPECT_EQ(f.printOptions().control, ControlMode::Basic);

    dialogs.reportFormatAnswers.push_back(std::nullopt);
    f.ReportFormat1->trigger();
    EXPECT_EQ(f.controlChoice(), ControlChoice::Auto);

    const Form chosen = formOf(60, "1:1,2:5,9:58");
    dialogs.reportFormatAnswers.push_back(ReportFormatChoice { {}, ControlChoice::Asa, chosen });
    f.ReportFormat1->trigger();
    ASSERT_EQ(dialogs.reportFormatCalls.size(), 2u);
    EXPECT_EQ(dialogs.reportFormatCalls[1], ReportFormatChoice {});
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

    // The next dialog starts from it, and the next run has it.
    dialogs.reportFormatAnswers.push_back(std::nullopt);
    f.ReportFormat1->trigger();
    EXPECT_EQ(
        dialogs.reportFormatCalls[2], (ReportFormatChoice { {}, ControlChoice::Asa, chosen }));
    closeForm();
    const QByteArray settings = readFile(QStringLiteral("quendle.ini"));
    EXPECT_EQ(reportFormatSection(settings),
        "[Report Format]\nCarriage Control=ASA\nForm Lines=60\nChannels=1:1,2:5,9:58\n"
        "Bands=None\nBand Lines=3\nShow Bands in View=0\n");
    // The file's own format was not chosen: nothing is remembered for it.
    EXPECT_FALSE(settings.contains("[Recent Formats]"));
    EXPECT_EQ(form().controlChoice(), ControlChoice::Asa);
    EXPECT_EQ(form().printForm(), chosen);
}

// The command line's choice is for its run: the window prints with it, and the settings file
// keeps its own values unless the user sets the same thing in the window.
TEST_F(MainFormTest, TheCommandLinesPrintOptionsAreNotRemembered)
{
    writeFile(QStringLiteral("quendle.ini"),
        "[Options]\nUse Mainframe Control Codes=1\n"
        "[Report Format]\nCarriage Control=Basic\nForm Lines=66\nChannels=1:1,9:63\n"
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

    // What the user sets in the window is kept, over the command line's.
    TMainForm &f = form();
    f.overridePrintOptions({ false, {}, 40, {} });
    f.openFile(report);
    f.MainframeControlCodesSB->click();
    dialogs.reportFormatAnswers.push_back(
        ReportFormatChoice { {}, ControlChoice::Machine, f.printForm() });
    f.ReportFormat1->trigger();
    closeForm();
    const QByteArray after = readFile(QStringLiteral("quendle.ini"));
    EXPECT_EQ(reportFormatSection(after),
        "[Report Format]\nCarriage Control=Machine\nForm Lines=66\nChannels=1:1,9:63\n"
        "Bands=Grey\nBand Lines=3\nShow Bands in View=1\n")
        << "the form the dialog left as it was stays the saved one";
    EXPECT_TRUE(after.contains("Use Mainframe Control Codes=1\n"));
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
