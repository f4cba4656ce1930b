/*
 * Drives the main window as a user would, prints into out.pdf and reads that PDF back to see which
 * pages, text and fonts reached it. Answers to dialogs are queued in `dialogs` before the action
 * that opens the dialog, since the print runs inside that call. Outcomes are then read from the
 * status panels, from `errors.messages` and from the PDF. To check what is kept between runs, a
 * test closes the form, reads the ini file and asks for a form again.
 */
#include "MainFormFixture.h"
#include "ui/dialogs/HeadersFooters.h"
#include "ui/printing/PrintFont.h"
#include "ui/printing/PrintToPrinter.h"
#include "ui/view/PreviewView.h"

#include "PdfReadBackQt.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>

using namespace tarnelle;
using namespace tarnelle::ui;
using namespace tarnelle::ui::testing;

namespace {

// Gives one text per page of the PDF, so index 0 is the first page printed, not page 1 of the
// document: after printing pages 2 to 3, `pages[0]` holds document page 2. A PDF without pages
// gives an empty list, which is why callers assert the size before they index.
QStringList pdfPages(const QString &pdf)
{
    QStringList pages;
    const int count = readback::pdfPageCount(pdf);
    for (int page = 1; page <= count; ++page)
        pages << readback::pdfText(pdf, { true, 0, page, page });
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
    dialogs.printAnswers.push_back([](QPrinter &p) {
        EXPECT_EQ(p.printRange(), QPrinter::AllPages) << "every print starts from all pages";
        p.setPrintRange(QPrinter::PageRange);
        p.setFromTo(2, 3);
        return true;
    });
    f.PrintBitBtnClick();
    EXPECT_EQ(f.panelText(0), QLatin1String("Printing completed."));
    const QStringList pages = pdfPages(path(QStringLiteral("out.pdf")));
    // An assertion that ends the test, because the indexing below would run past a shorter list.
    ASSERT_EQ(pages.size(), 2);
    EXPECT_TRUE(pages[0].contains(QLatin1String("SECOND PAGE")));
    EXPECT_TRUE(pages[1].contains(QLatin1String("THIRD PAGE")));

    // A range past the end: the error says so and no file is written.
    QFile::remove(path(QStringLiteral("out.pdf")));
    // The PDF of the first print is removed beforehand, so the file check at the end can only find
    // one written by this job. Both ends of the range, 7 and 9, lie past the document's 3 pages.
    dialogs.printAnswers.push_back([](QPrinter &p) {
        p.setPrintRange(QPrinter::PageRange);
        p.setFromTo(7, 9);
        return true;
    });
    f.Print1->trigger();
    // A count of one also shows that the first print, with its valid range, raised no error.
    ASSERT_EQ(errors.messages.size(), 1u);
    EXPECT_EQ(errors.messages[0], nothingInRangeMessage(7, 9, 3));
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
    // The parts are in the order left, centre, right, as the ini text below spells out. `&p` and
    // `&P` differ only in case: the page's number and the page count.
    lines.header = { "&f", "", "Page &p of &P" };
    lines.footer = { "", "-&p-", "" };
    dialogs.headersFootersAnswers.push_back(lines);
    f.HeadersFooters1->trigger();

    dialogs.printAnswers.push_back([](QPrinter &) { return true; });
    f.PrintBitBtnClick();
    const QStringList pages = pdfPages(path(QStringLiteral("out.pdf")));
    ASSERT_EQ(pages.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(pages[i].contains(QStringLiteral("Page %1 of 3").arg(i + 1)))
            << pages[i].toStdString();
        EXPECT_TRUE(pages[i].contains(QLatin1String("report.txt")));
        EXPECT_TRUE(pages[i].contains(QStringLiteral("-%1-").arg(i + 1)));
    }

    // The dialog starts from the lines kept, also in the next run.
    closeForm();
    const QByteArray ini = readFile(QStringLiteral("quendle.ini"));
    // Matched as one block, so the order of the keys counts as well as their values. Empty parts
    // are written as keys with nothing after the equals sign, and a key added in between would
    // fail this check.
    EXPECT_TRUE(ini.contains("[Page Setup]\nFit=None\nHeader Left=&f\nHeader Centre=\n"
                             "Header Right=Page &p of &P\nFooter Left=\nFooter Centre=-&p-\n"
                             "Footer Right=\n"))
        << ini.toStdString();
    TMainForm &again = form();
    dialogs.headersFootersAnswers.push_back(std::nullopt);
    again.HeadersFooters1->trigger();
    // The dialog opened three times: cancelled, accepted, then in the new window. Index 2 is that
    // last opening, and its entry must equal the lines accepted in the run before.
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
    // Each entry includes the separator before the code, because that is what catches a doubled
    // ampersand: ": &&f file name" does not contain ": &f file name".
    for (const char *code : { ": &f file name", ", &p page number", ", &P page count", ", &d date",
             ", &t time", ", && an ampersand" })
        EXPECT_TRUE(codes->text().contains(QLatin1String(code)))
            << code << " in " << codes->text().toStdString();
    dialog.FooterRightEdit->setText(QStringLiteral("&d &t"));
    // Only one part changes in the expected value, so the comparison also shows that the other
    // five, empty ones included, come back as they went in.
    lines.footer.right = "&d &t";
    EXPECT_EQ(dialog.lines(), lines);
}

TEST_F(MainFormTest, FitWidthShowsThePrintedSizeAndIsKept)
{
    TMainForm &f = form();
    f.show();
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(&f, &activate);
    QByteArray wide;
    // Each line is a blank followed by 131 copies of one letter, A for the first line to T for the
    // twentieth, so a line broken by wrapping can be recognised in the printed text.
    for (int i = 0; i < 20; ++i)
        wide += " " + QByteArray(131, 'A' + char(i % 26)) + "\r\n";
    openFile(writeFile(QStringLiteral("wide.txt"), wide));
    EXPECT_EQ(f.panelText(2), QStringLiteral("Courier New → Liberation Mono (8 Point) Regular"));

    f.FitWidth1->trigger();
    const QRegularExpressionMatch m = QRegularExpression(
        QStringLiteral(
            "^Courier New → Liberation Mono \\(8 Point\\) Regular, prints at (\\d\\.\\d) Point$"))
                                          .match(f.panelText(2));
    ASSERT_TRUE(m.hasMatch()) << f.panelText(2).toStdString();
    const double printedAt = m.captured(1).toDouble();
    EXPECT_LT(printedAt, 8.0);
    EXPECT_GT(printedAt, 4.0);
    // Landscape has room for the lines at 8 points: nothing is scaled.
    f.LandscapeOrientation1->trigger();
    // Fit Width stays switched on here. The size note goes because nothing needs scaling, and it
    // returns with portrait without the option being triggered again.
    EXPECT_EQ(f.panelText(2), QStringLiteral("Courier New → Liberation Mono (8 Point) Regular"));
    f.PortraitOrientation1->trigger();
    EXPECT_TRUE(f.panelText(2).contains(QLatin1String("prints at")));

    // The print comes out unwrapped; the chosen font stays the user's.
    dialogs.printAnswers.push_back([](QPrinter &) { return true; });
    f.PrintBitBtnClick();
    const QStringList pages = pdfPages(path(QStringLiteral("out.pdf")));
    ASSERT_EQ(pages.size(), 1);
    // One letter and 130 repeats of it make the full 131. A wrapped line would split that run, so
    // 20 matches mean that all 20 lines printed whole.
    EXPECT_EQ(pages[0].count(QRegularExpression(QStringLiteral("([A-Z])\\1{130}"))), 20)
        << pages[0].toStdString();
    EXPECT_EQ(f.Memo1->font().pointSize(), 8);

    closeForm();
    EXPECT_TRUE(readFile(QStringLiteral("quendle.ini")).contains("Fit=Width\n"));
    EXPECT_TRUE(form().FitWidth1->isChecked());
}

// Fit to width measures on the printer and the font's file the job prints on: a print looks
// them up once, however many sizes fit to width tries.
TEST_F(MainFormTest, APrintWithFitWidthReadsTheFontFileOnce)
{
    TMainForm &f = form();
    QByteArray wide;
    for (int i = 0; i < 20; ++i)
        wide += " " + QByteArray(131, 'A' + char(i % 26)) + "\r\n";
    openFile(writeFile(QStringLiteral("wide.txt"), wide));
    f.FitWidth1->trigger();
    ASSERT_TRUE(f.panelText(2).contains(QLatin1String("prints at")));

    // Read after the option has been triggered and the panel checked, so font file opens made up
    // to then stay out of the difference.
    const std::size_t before = printFontFileOpens();
    dialogs.printAnswers.push_back([](QPrinter &) { return true; });
    f.PrintBitBtnClick();
    EXPECT_EQ(printFontFileOpens() - before, 1u);
    const QStringList pages = pdfPages(path(QStringLiteral("out.pdf")));
    ASSERT_EQ(pages.size(), 1);
    EXPECT_EQ(pages[0].count(QRegularExpression(QStringLiteral("([A-Z])\\1{130}"))), 20);
}

namespace {

// The names of the fonts a PDF embeds, without their subset tags.
QStringList pdfFontNames(const QString &pdf)
{
    QStringList names;
    const QStringList rows = readback::pdfFonts(pdf).split('\n');
    // The first two rows are headings. From each other row the first column is taken, then what
    // follows its last plus sign: "ABCDEF+SomeFont" gives "SomeFont", and a name without a tag
    // stays whole.
    for (const QString &row : rows.mid(2)) {
        if (!row.trimmed().isEmpty())
            names << row.section(QLatin1Char(' '), 0, 0).section(QLatin1Char('+'), -1);
    }
    return names;
}

} // namespace

// Fit to width goes no smaller than 5 points, in the same font; lines still too wide wrap, and
// the status bar says so after the job, as it says which lines were cut at the read limit.
TEST_F(MainFormTest, FitWidthStopsAtFivePointsAndTheJobSaysWhatDidNotFit)
{
    TMainForm &f = form();
    f.show();
    // Two lines of 5 000 characters: only their first 4 096 print.
    const QByteArray longLine = " " + QByteArray(4095, 'A') + QByteArray(904, 'B') + "\r\n";
    openFile(
        writeFile(QStringLiteral("long.txt"), " first\r\n" + longLine + longLine + " last\r\n"));
    const QString pdf = path(QStringLiteral("out.pdf"));
    const struct
    {
        bool fitWidth;
        const char *status;
    } cases[] = {
        { false, "Printing completed. 2 lines longer than 4096 characters were cut." },
        { true,
            "Printing completed. Fit Width: the widest line does not fit even at 5.0 Point; "
            "lines too long for the page wrap. 2 lines longer than 4096 characters were cut." },
    };
    QStringList fonts;
    // The order of the cases matters: the pass at the chosen size records the fonts, and the fit
    // width pass is compared with them. Both write the same PDF, so each must read it before the
    // next prints.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.fitWidth ? "fit width" : "as chosen");
        // Triggering flips the option, so it is done only when the state differs from the one the
        // case needs.
        if (f.FitWidth1->isChecked() != c.fitWidth)
            f.FitWidth1->trigger();
        EXPECT_EQ(f.panelText(2).endsWith(QLatin1String(", prints at 5.0 Point")), c.fitWidth)
            << f.panelText(2).toStdString();
        dialogs.printAnswers.push_back([](QPrinter &) { return true; });
        f.PrintBitBtnClick();
        EXPECT_EQ(f.panelText(0), QLatin1String(c.status));
        EXPECT_EQ(f.panelText(1), QLatin1String("4 Lines"));

        const QString text = pdfPages(pdf).join(QString());
        // The other lines hold no capital A, so 8190 means that both long lines printed up to the
        // limit, with nothing lost or repeated where they wrap.
        EXPECT_EQ(text.count(QLatin1Char('A')), 2 * 4095);
        EXPECT_FALSE(text.contains(QLatin1Char('B'))) << "past the read limit nothing prints";
        EXPECT_TRUE(text.contains(QLatin1String("last")));
        if (fonts.isEmpty())
            fonts = pdfFontNames(pdf);
        else
            EXPECT_EQ(pdfFontNames(pdf), fonts) << "the small size prints in the same font";
    }
    EXPECT_EQ(fonts.size(), 1);

    // Nothing to say, nothing said.
    openFile(writeFile(QStringLiteral("short.txt"), " short\r\n"));
    dialogs.printAnswers.push_back([](QPrinter &) { return true; });
    f.PrintBitBtnClick();
    // Fit Width is still on from the last case, so this also shows that the notes belong to one
    // job and do not linger into the next.
    EXPECT_EQ(f.panelText(0), QLatin1String("Printing completed."));
}
