// The report's own pages in the main window: the count in the background, the line panel that
// shows it, and Go to Report Page.
#include "MainFormFixture.h"
#include "document/Document.h"
#include "ui/view/PreviewView.h"

#include "HostReports.h"

#include <QAction>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMetaObject>
#include <QTest>
#include <QToolButton>

#include <string>
#include <vector>

using namespace tarnelle;
using namespace tarnelle::ui;
using namespace tarnelle::ui::testing;
using print::ControlChoice;

namespace {

const std::string kCounting = "\u2026";

std::string str(const QString &text)
{
    return text.toStdString();
}

// Lines of text, each ended by CR LF.
QByteArray textLines(const std::vector<std::string> &lines)
{
    QByteArray bytes;
    for (const std::string &line : lines)
        bytes += QByteArray::fromStdString(line) + "\r\n";
    return bytes;
}

// `pages` report pages of `length` lines each, by the basic rules: a "1" heading, then rows.
std::vector<std::string> basicPages(int pages, int length)
{
    std::vector<std::string> lines;
    for (int page = 1; page <= pages; ++page) {
        lines.push_back("1PAGE " + std::to_string(page));
        for (int row = 2; row <= length; ++row)
            lines.push_back(" row " + std::to_string(row) + " of page " + std::to_string(page));
    }
    return lines;
}

class MainReportPagesTest : public MainFormTest
{
protected:
    std::string place() { return str(form().panelText(4)); }

    // Waits, as long as it takes, for the count to have found every page.
    void waitForTheCount()
    {
        EXPECT_TRUE(QTest::qWaitFor(
            [this] { return form().panelText(4).indexOf(QString::fromStdString(kCounting)) < 0; },
            120'000))
            << place();
    }

    // Go to Report Page, answered with `answer`; the prompt it showed.
    std::string goToPage(const QString &answer)
    {
        dialogs.textQuestions.clear();
        dialogs.textAnswers.push_back(answer);
        form().GoToReportPage1->trigger();
        EXPECT_EQ(dialogs.textQuestions.size(), 1u);
        return dialogs.textQuestions.empty() ? std::string() : str(dialogs.textQuestions.back());
    }

    PreviewView &memo() { return *form().Memo1; }
};

} // namespace

// Right after a file opens nothing is counted yet; then the panel names the page of the line at
// the top, or of the cursor's line while there is a selection, with the digits grouped.
TEST_F(MainReportPagesTest, ThePanelShowsTheReportPageOnceCounted)
{
    TMainForm &f = form();
    f.resize(500, 300);
    EXPECT_EQ(place(), "");
    // A page at each line's form feed: line k ends page k.
    openFile(writeFile(QStringLiteral("ff.txt"), QByteArray("x\f\n").repeated(1300)));
    EXPECT_EQ(place(), "Line 1 \u00b7 Report page " + kCounting + " of " + kCounting);
    waitForTheCount();
    EXPECT_EQ(place(), "Line 1 \u00b7 Report page 1 of 1 301");
    memo().scrollToLine(1233);
    EXPECT_EQ(place(), "Line 1 234 \u00b7 Report page 1 234 of 1 301");
    memo().selectRange(0, 0, 41, 1);
    EXPECT_EQ(place(), "Line 42 \u00b7 Report page 42 of 1 301");

    // Basic "1" codes from the third line on.
    openFile(writeFile(QStringLiteral("basic.txt"), textLines(basicPages(3, 66))));
    EXPECT_EQ(place(), "Line 1 \u00b7 Report page " + kCounting + " of " + kCounting);
    waitForTheCount();
    EXPECT_EQ(place(), "Line 1 \u00b7 Report page 1 of 3");
    memo().scrollToLine(131);
    EXPECT_EQ(place(), "Line 132 \u00b7 Report page 2 of 3");
    memo().scrollToLine(132);
    EXPECT_EQ(place(), "Line 133 \u00b7 Report page 3 of 3");
    EXPECT_TRUE(errors.messages.empty());
}

// The M option and the Report Format's carriage control and form decide where pages begin: a
// change counts again, at once.
TEST_F(MainReportPagesTest, TheCountStartsAgainWhenTheCarriageControlChanges)
{
    TMainForm &f = form();
    openFile(writeFile(QStringLiteral("report.txt"), textLines(basicPages(3, 30))));
    waitForTheCount();
    EXPECT_EQ(place(), "Line 1 \u00b7 Report page 1 of 3");

    // Off: the "1" codes are text, and the report one page.
    f.MainframeControlCodesSB->click();
    EXPECT_EQ(place(), "Line 1 \u00b7 Report page " + kCounting + " of " + kCounting);
    waitForTheCount();
    EXPECT_EQ(place(), "Line 1 \u00b7 Report page 1 of 1");

    f.MainframeControlCodes1->trigger();
    waitForTheCount();
    EXPECT_EQ(place(), "Line 1 \u00b7 Report page 1 of 3");

    // ASA on a form of 20 lines: each page of 30 single-spaced lines fills a form and part of
    // the next.
    dialogs.reportFormatAnswers.push_back(
        ReportFormatChoice { {}, ControlChoice::Asa, print::Form::standard(20) });
    f.ReportFormat1->trigger();
    // Fitting the font to the new form lets events through, so on a slow build the new count
    // may already have ended; what never shows is the count of the old form.
    EXPECT_NE(place(), "Line 1 \u00b7 Report page 1 of 3");
    EXPECT_TRUE(place() == "Line 1 \u00b7 Report page " + kCounting + " of " + kCounting
        || place() == "Line 1 \u00b7 Report page 1 of 6")
        << place();
    waitForTheCount();
    EXPECT_EQ(place(), "Line 1 \u00b7 Report page 1 of 6");

    // A form long enough for a page: one form a page.
    dialogs.reportFormatAnswers.push_back(
        ReportFormatChoice { {}, ControlChoice::Asa, print::Form::standard(40) });
    f.ReportFormat1->trigger();
    waitForTheCount();
    EXPECT_EQ(place(), "Line 1 \u00b7 Report page 1 of 3");

    // Options that move no page leave the count as it is.
    f.PrintLineNumbersSB->click();
    f.LandscapeOrientation1->trigger();
    EXPECT_EQ(place(), "Line 1 \u00b7 Report page 1 of 3");
    EXPECT_TRUE(errors.messages.empty());
}

// The page's first line comes to the top of the view, selected, by each mode's rules.
TEST_F(MainReportPagesTest, GoToReportPageLandsOnThePagesFirstLine)
{
    std::vector<std::string> hostLines;
    for (int page = 1; page <= 4; ++page) {
        hostLines.push_back("1HOST PAGE " + std::to_string(page));
        for (int row = 2; row <= 50; ++row)
            hostLines.push_back(" ROW " + std::to_string(row));
    }
    struct Case
    {
        const char *name;
        QByteArray bytes;
        std::optional<ControlChoice> control; // Report Format's choice, when one is made
        int page;
        std::size_t firstLine;
        const char *pages;
    };
    const Case cases[] = {
        { "basic '1' codes", textLines(basicPages(5, 66)), {}, 4, 198, "5" },
        { "form feeds", textLines({ " a", " b\f", " c", "\f d", " e\f", " f" }), {}, 3, 3, "4" },
        { "ASA forms of a text file", textLines({ " a", "1b", " c", "-d", "1e", " f" }),
            ControlChoice::Asa, 3, 4, "3" },
        { "a host report's own ASA codes",
            QByteArray::fromStdString(
                hostreports::fixedRecords(hostLines, 133, document::Encoding::Ibm037)),
            {}, 3, 100, "4" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TMainForm &f = form();
        f.resize(500, 300);
        openFile(writeFile(QStringLiteral("report.dat"), c.bytes));
        if (c.control) {
            dialogs.reportFormatAnswers.push_back(
                ReportFormatChoice { {}, *c.control, print::Form::standard() });
            f.ReportFormat1->trigger();
        }
        waitForTheCount();
        EXPECT_EQ(
            goToPage(QString::number(c.page)), "Report page (1 to " + std::string(c.pages) + "):");
        EXPECT_EQ(memo().firstVisibleLine(), c.firstLine);
        EXPECT_EQ(memo().selectionStart(), (std::pair<std::size_t, qint64> { c.firstLine, 0 }));
        EXPECT_EQ(memo().cursorLine(), c.firstLine);
        EXPECT_EQ(place(),
            "Line " + std::to_string(c.firstLine + 1) + " \u00b7 Report page "
                + std::to_string(c.page) + " of " + c.pages);
        EXPECT_TRUE(errors.messages.empty());
        closeForm();
    }
}

// A wrong page keeps the dialog open, saying why; Cancel leaves the view where it was. Near the
// end, where the view cannot bring the line to the top, the panel still names the page gone to.
TEST_F(MainReportPagesTest, GoToReportPageRefusesOtherPagesAndCancelLeavesTheView)
{
    TMainForm &f = form();
    f.resize(500, 300);
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    openFile(writeFile(QStringLiteral("report.txt"), textLines(basicPages(12, 5))));
    waitForTheCount();
    memo().scrollToLine(12);
    for (const char *bad : { "0", "13", "-1", "two", "", "3.5", "99999999999999999999" }) {
        SCOPED_TRACE(bad);
        dialogs.textComplaints.clear();
        dialogs.textAnswers.push_back(QString::fromLatin1(bad));
        dialogs.textAnswers.push_back(std::nullopt);
        f.GoToReportPage1->trigger();
        ASSERT_EQ(dialogs.textComplaints.size(), 1u);
        EXPECT_EQ(str(dialogs.textComplaints[0]),
            "\"" + std::string(bad)
                + "\" is not a report page of this file. Enter a page number from 1 to 12.");
        EXPECT_EQ(memo().firstVisibleLine(), 12u);
        EXPECT_FALSE(memo().hasSelection());
        EXPECT_EQ(place(), "Line 13 \u00b7 Report page 3 of 12");
    }

    dialogs.textAnswers.push_back(QStringLiteral(" 12 "));
    f.GoToReportPage1->trigger();
    EXPECT_EQ(memo().cursorLine(), 55u);
    EXPECT_LT(memo().firstVisibleLine(), 55u) << "the view scrolls no further than the end";
    EXPECT_EQ(place(), "Line 56 \u00b7 Report page 12 of 12");
    EXPECT_TRUE(errors.messages.empty());

    // A file with no lines has no page to go to, and no dialog asks for one.
    openFile(writeFile(QStringLiteral("empty.txt"), {}));
    f.GoToReportPage1->trigger();
    ASSERT_EQ(errors.messages.size(), 1u);
    EXPECT_EQ(str(errors.messages[0]), "The file has no report pages to go to.");
}

// Asked before the count is done, the dialog offers the pages found so far, and says so.
TEST_F(MainReportPagesTest, GoToReportPageWhileCountingOffersThePagesFoundSoFar)
{
    TMainForm &f = form();
    openFile(writeFile(QStringLiteral("report.txt"), textLines(basicPages(3, 20))));
    dialogs.textAnswers.push_back(QStringLiteral("2"));
    dialogs.textAnswers.push_back(QStringLiteral("1"));
    f.GoToReportPage1->trigger();
    ASSERT_EQ(dialogs.textQuestions.size(), 1u);
    EXPECT_EQ(str(dialogs.textQuestions[0]), "Report page (1 to 1 found so far, still counting):");
    ASSERT_EQ(dialogs.textComplaints.size(), 1u);
    EXPECT_EQ(str(dialogs.textComplaints[0]),
        "\"2\" is not a report page of this file. Enter a page number from 1 to 1, the pages "
        "found so far.");
    EXPECT_EQ(memo().cursorLine(), 0u);
    waitForTheCount();
    EXPECT_EQ(goToPage(QStringLiteral("2")), "Report page (1 to 3):");
    EXPECT_EQ(memo().cursorLine(), 20u);
}

// A file of a few hundred thousand lines is counted a slice at a time: the window takes the
// user's keys while the count goes on, and the panel shows the final count at the end.
TEST_F(MainReportPagesTest, ALargeFileIsCountedWhileTheWindowAnswers)
{
    TMainForm &f = form();
    f.resize(500, 300);
    const int pages = 5000;
    openFile(writeFile(QStringLiteral("large.txt"), textLines(basicPages(pages, 60))));
    ASSERT_EQ(f.panelText(1), QStringLiteral("300000 Lines"));
    EXPECT_EQ(place(), "Line 1 \u00b7 Report page " + kCounting + " of " + kCounting);

    // A key queued now is taken in between two slices, long before the count is done.
    QMetaObject::invokeMethod(
        &memo(),
        [this] { QTest::keyClick(&memo(), Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier); },
        Qt::QueuedConnection);
    ASSERT_TRUE(QTest::qWaitFor([this] { return memo().cursorLine() > 0; }, 120'000));
    EXPECT_EQ(memo().cursorLine(), 299'999u);
    EXPECT_EQ(place(), "Line 300 000 \u00b7 Report page " + kCounting + " of " + kCounting)
        << "the count was done before the window took the key";

    waitForTheCount();
    EXPECT_EQ(place(), "Line 300 000 \u00b7 Report page 5 000 of 5 000");
    EXPECT_EQ(goToPage(QStringLiteral("4321")), "Report page (1 to 5000):");
    EXPECT_EQ(memo().firstVisibleLine(), 4320u * 60);
    EXPECT_EQ(place(), "Line 259 201 \u00b7 Report page 4 321 of 5 000");
}

// A file changed on disk in the middle of the count is counted again as it is now: the lines
// counted before stay readable until the new count starts, and none of the old pages remain.
TEST_F(MainReportPagesTest, AFileChangedOnDiskIsCountedAgain)
{
    TMainForm &f = form();
    const QString file = writeFile(QStringLiteral("report.txt"), textLines(basicPages(5000, 60)));
    openFile(file);
    ASSERT_TRUE(QTest::qWaitFor(
        [this] { return place() != "Line 1 \u00b7 Report page " + kCounting + " of " + kCounting; },
        120'000));
    ASSERT_EQ(place(), "Line 1 \u00b7 Report page 1 of " + kCounting) << "counting";

    // Rewritten: opened again.
    writeFile(QStringLiteral("report.txt"), textLines(basicPages(7, 10)));
    ASSERT_TRUE(memo().followFile());
    EXPECT_EQ(f.panelText(1), QStringLiteral("70 Lines"));
    waitForTheCount();
    EXPECT_EQ(place(), "Line 1 \u00b7 Report page 1 of 7");

    // Grown: the new pages count too.
    {
        QFile grown(file);
        ASSERT_TRUE(grown.open(QIODevice::Append));
        grown.write(textLines(basicPages(2, 10)));
    }
    ASSERT_TRUE(memo().followFile());
    EXPECT_EQ(f.panelText(1), QStringLiteral("90 Lines"));
    waitForTheCount();
    memo().selectRange(85, 0, 85, 1);
    EXPECT_EQ(place(), "Line 86 \u00b7 Report page 9 of 9");
    EXPECT_TRUE(errors.messages.empty());
}
