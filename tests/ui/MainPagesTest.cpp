/*
 * Drives the main window's print commands through scripted dialogs and judges the outcome by
 * reading the printed PDF back as text, page by page. Settings are followed along their whole
 * path: from a menu command, through the status panel and the printed pages, to the settings file
 * and a second window that starts from it. One test exercises the headers and footers dialog
 * without a main window. The pdfinfo and pdftotext programs have to be on the search path.
 */
#include "MainFormFixture.h"
#include "ui/HeadersFooters.h"
#include "ui/PreviewView.h"
#include "ui/PrintToPrinter.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>

using namespace tarnelle;
using namespace tarnelle::ui;
using namespace tarnelle::ui::testing;

namespace {

// Returns the text of each page, with page 1 at index 0. If the PDF or a tool is missing, no page
// count is found and the list is empty, so callers assert the size before they index it.
QStringList pdfPages(const QString &pdf)
{
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), { pdf });
    info.waitForFinished(60000);
    // pdfinfo prints many lines; the multiline option lets ^ and $ match around the "Pages:" line
    // alone.
    const QRegularExpressionMatch m = QRegularExpression(
        QStringLiteral("^Pages:\\s+(\\d+)$"), QRegularExpression::MultilineOption)
                                          .match(QString::fromUtf8(info.readAllStandardOutput()));
    QStringList pages;
    for (int page = 1; m.hasMatch() && page <= m.captured(1).toInt(); ++page) {
        QProcess text;
        // One run for each page, with the same number as first and last, keeps the pages apart.
        // The final "-" sends the text to standard output instead of a file.
        text.start(QStringLiteral("pdftotext"),
            { QStringLiteral("-layout"), QStringLiteral("-f"), QString::number(page),
                QStringLiteral("-l"), QString::number(page), pdf, QStringLiteral("-") });
        text.waitForFinished(60000);
        pages << QString::fromUtf8(text.readAllStandardOutput());
    }
    return pages;
}

// Three pages, each begun by a "1" line.
const QByteArray kReport = "1FIRST PAGE\r\n"
                           " a\r\n"
                           "1SECOND PAGE\r\n"
                           " b\r\n"
                           "1THIRD PAGE\r\n"
                           " c\r\n";

} // namespace

TEST_F(MainFormTest, PrintDialogRangePrintsThosePagesOnly)
{
    TMainForm &f = form();
    openFile(writeFile(QStringLiteral("report.txt"), kReport));
    // The function plays the user: the fake dialog calls it with the printer, and returning true
    // stands for OK.
    dialogs.printAnswers.push_back([](QPrinter &p) {
        EXPECT_EQ(p.printRange(), QPrinter::AllPages) << "every print starts from all pages";
        p.setPrintRange(QPrinter::PageRange);
        p.setFromTo(2, 3);
        return true;
    });
    f.PrintBitBtnClick();
    EXPECT_EQ(f.panelText(0), QLatin1String("Printing completed."));
    const QStringList pages = pdfPages(path(QStringLiteral("out.pdf")));
    ASSERT_EQ(pages.size(), 2);
    // The PDF holds only the chosen pages, so its first page is the report's second.
    EXPECT_TRUE(pages[0].contains(QLatin1String("SECOND PAGE")));
    EXPECT_TRUE(pages[1].contains(QLatin1String("THIRD PAGE")));

    // A range past the end: the error says so and no file is written.
    QFile::remove(path(QStringLiteral("out.pdf")));
    dialogs.printAnswers.push_back([](QPrinter &p) {
        p.setPrintRange(QPrinter::PageRange);
        p.setFromTo(7, 9);
        return true;
    });
    // Triggered as a menu action instead of called directly: the error is expected in the recorded
    // error display, not as an exception in the test.
    f.Print1->trigger();
    ASSERT_EQ(errors.messages.size(), 1u);
    EXPECT_EQ(errors.messages[0], nothingInRangeMessage(7, 9, 3));
    // The PDF of the first print was deleted above, so a file found here could only come from the
    // refused one.
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("out.pdf"))));
    EXPECT_TRUE(dialogs.allAnswered());
}

TEST_F(MainFormTest, HeadersAndFootersFromTheDialogArePrintedAndKept)
{
    TMainForm &f = form();
    ASSERT_TRUE(f.HeadersFooters1->isEnabled());
    openFile(writeFile(QStringLiteral("report.txt"), kReport));

    // Cancel changes nothing; OK takes the lines.
    dialogs.headersFootersAnswers.push_back(std::nullopt);
    f.HeadersFooters1->trigger();
    print::HeadersFooters lines;
    // The three parts are left, centre and right. In the output "&f" becomes the file name, "&p"
    // the page number and "&P" the page count.
    lines.header = { "&f", "", "Page &p of &P" };
    lines.footer = { "", "-&p-", "" };
    dialogs.headersFootersAnswers.push_back(lines);
    f.HeadersFooters1->trigger();

    dialogs.printAnswers.push_back([](QPrinter &) { return true; });
    f.PrintBitBtnClick();
    const QStringList pages = pdfPages(path(QStringLiteral("out.pdf")));
    ASSERT_EQ(pages.size(), 3);
    for (int i = 0; i < 3; ++i) {
        // The page number moves on while the count stays: index 0 expects "Page 1 of 3" and "-1-",
        // index 2 "Page 3 of 3" and "-3-".
        EXPECT_TRUE(pages[i].contains(QStringLiteral("Page %1 of 3").arg(i + 1)))
            << pages[i].toStdString();
        EXPECT_TRUE(pages[i].contains(QLatin1String("report.txt")));
        EXPECT_TRUE(pages[i].contains(QStringLiteral("-%1-").arg(i + 1)));
    }

    // The dialog starts from the lines kept, also in the next run.
    closeForm();
    // The file is read only after closeForm(), since closing is what writes the settings.
    const QByteArray ini = readFile(QStringLiteral("quendle.ini"));
    // One unbroken block is compared, so the order of the keys counts, and empty parts are written
    // as keys without a value.
    EXPECT_TRUE(ini.contains("[Page Setup]\nFit Width=0\nHeader Left=&f\nHeader Centre=\n"
                             "Header Right=Page &p of &P\nFooter Left=\nFooter Centre=-&p-\n"
                             "Footer Right=\n"))
        << ini.toStdString();
    // A new window on the same settings file stands for the next run of the program.
    TMainForm &again = form();
    dialogs.headersFootersAnswers.push_back(std::nullopt);
    again.HeadersFooters1->trigger();
    // The calls are the cancelled one, the accepted one and the one just made, so index 2 holds
    // what the new window offered as its starting lines.
    ASSERT_EQ(dialogs.headersFootersCalls.size(), 3u);
    EXPECT_EQ(dialogs.headersFootersCalls[2], lines);
    EXPECT_TRUE(dialogs.allAnswered());
}

TEST(HeadersFootersDialog, ShowsAndReturnsTheSixParts)
{
    print::HeadersFooters lines;
    lines.header = { "&f", "", "Page &p of &P" };
    lines.footer = { "", "-&p-", "" };
    THeadersFootersDialog dialog(lines);
    EXPECT_EQ(dialog.HeaderLeftEdit->text(), QLatin1String("&f"));
    EXPECT_EQ(dialog.HeaderRightEdit->text(), QLatin1String("Page &p of &P"));
    EXPECT_EQ(dialog.FooterCentreEdit->text(), QLatin1String("-&p-"));
    // The note lists every code as it is typed: one ampersand for a code, two for an ampersand.
    const QLabel *codes = dialog.findChild<QLabel *>(QStringLiteral("CodesLabel"));
    ASSERT_NE(codes, nullptr);
    EXPECT_EQ(codes->textFormat(), Qt::PlainText);
    for (const char *code : { ": &f file name", ", &p page number", ", &P page count", ", &d date",
             ", &t time", ", && an ampersand" })
        EXPECT_TRUE(codes->text().contains(QLatin1String(code)))
            << code << " in " << codes->text().toStdString();
    // Only one of the six parts is edited, so the comparison below also shows that the other five
    // come back as they were given.
    dialog.FooterRightEdit->setText(QStringLiteral("&d &t"));
    lines.footer.right = "&d &t";
    EXPECT_EQ(dialog.lines(), lines);
}

TEST_F(MainFormTest, FitWidthShowsThePrintedSizeAndIsKept)
{
    TMainForm &f = form();
    f.show();
    // The activation is delivered by hand, and sendEvent returns only when it has been handled, so
    // the test does not depend on the window system activating the window.
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(&f, &activate);
    QByteArray wide;
    // Each line is a blank followed by 131 equal letters, 132 columns in all. The 20 lines run
    // from A to T, so neighbouring lines never share a letter.
    for (int i = 0; i < 20; ++i)
        wide += " " + QByteArray(131, 'A' + char(i % 26)) + "\r\n";
    openFile(writeFile(QStringLiteral("wide.txt"), wide));
    EXPECT_EQ(f.panelText(2), QStringLiteral("Courier New → Liberation Mono (8 Point) Regular"));

    f.FitWidth1->trigger();
    // The pattern captures a size with one decimal, such as "6.5". Its anchors also reject any
    // further text in the panel.
    const QRegularExpressionMatch m = QRegularExpression(
        QStringLiteral(
            "^Courier New → Liberation Mono \\(8 Point\\) Regular, printed at (\\d\\.\\d) Point$"))
                                          .match(f.panelText(2));
    ASSERT_TRUE(m.hasMatch()) << f.panelText(2).toStdString();
    const double printedAt = m.captured(1).toDouble();
    // Strictly below 8 shows that the text was shrunk to fit; the lower bound catches a scale gone
    // far too small.
    EXPECT_LT(printedAt, 8.0);
    EXPECT_GT(printedAt, 4.0);
    // Landscape has room for the lines at 8 points: nothing is scaled.
    f.LandscapeOrientation1->trigger();
    EXPECT_EQ(f.panelText(2), QStringLiteral("Courier New → Liberation Mono (8 Point) Regular"));
    f.PortraitOrientation1->trigger();
    EXPECT_TRUE(f.panelText(2).contains(QLatin1String("printed at")));

    // The print comes out unwrapped; the chosen font stays the user's.
    dialogs.printAnswers.push_back([](QPrinter &) { return true; });
    f.PrintBitBtnClick();
    const QStringList pages = pdfPages(path(QStringLiteral("out.pdf")));
    ASSERT_EQ(pages.size(), 1);
    // One letter repeated 130 more times is a full line of 131. A wrapped line would break the
    // run, so 20 matches mean that all 20 lines came out whole.
    EXPECT_EQ(pages[0].count(QRegularExpression(QStringLiteral("([A-Z])\\1{130}"))), 20)
        << pages[0].toStdString();
    EXPECT_EQ(f.Memo1->font().pointSize(), 8);

    closeForm();
    EXPECT_TRUE(readFile(QStringLiteral("quendle.ini")).contains("Fit Width=1\n"));
    // closeForm() destroyed the first window, so form() builds another, and its check mark can
    // only come from the settings file.
    EXPECT_TRUE(form().FitWidth1->isChecked());
}
