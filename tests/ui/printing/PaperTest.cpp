// The paper a print starts on, from the window and from the command line, what Print Setup's
// choice does to later runs, and what the print dialog starts from.
#include "ui/printing/Paper.h"
#include "MainFormFixture.h"
#include "ui/commandline/CommandLine.h"

#include "PdfReadBackQt.h"

#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <clocale>

using namespace tarnelle::ui;
using namespace tarnelle::ui::testing;

namespace {

// What pdfinfo says of a PDF file: its first page's size in points and its page count.
struct PdfShape
{
    QString pageSize;
    int pages = -1;
    bool operator==(const PdfShape &) const = default;
};

std::ostream &operator<<(std::ostream &out, const PdfShape &shape)
{
    return out << shape.pageSize.toStdString() << ", " << shape.pages << " pages";
}

PdfShape shapeOf(const QString &pdf)
{
    const QString text = tarnelle::readback::pdfInfo(pdf);
    PdfShape shape;
    const QRegularExpressionMatch size
        = QRegularExpression(QStringLiteral("^Page size:\\s+([\\d.]+ x [\\d.]+) pts"),
            QRegularExpression::MultilineOption)
              .match(text);
    const QRegularExpressionMatch pages = QRegularExpression(
        QStringLiteral("^Pages:\\s+(\\d+)$"), QRegularExpression::MultilineOption)
                                              .match(text);
    if (size.hasMatch())
        shape.pageSize = size.captured(1);
    if (pages.hasMatch())
        shape.pages = pages.captured(1).toInt();
    return shape;
}

int pdfPageCount(const QString &pdf)
{
    return shapeOf(pdf).pages;
}

// Sets LC_PAPER for the test's length and puts the one before back.
class PaperLocale
{
public:
    explicit PaperLocale(const char *name)
        : m_before(std::setlocale(LC_PAPER, nullptr))
    {
        m_set = std::setlocale(LC_PAPER, name) != nullptr;
    }
    ~PaperLocale() { std::setlocale(LC_PAPER, m_before.c_str()); }
    PaperLocale(const PaperLocale &) = delete;
    PaperLocale &operator=(const PaperLocale &) = delete;
    bool isSet() const { return m_set; }

private:
    std::string m_before;
    bool m_set = false;
};

// Builds the en_US locale's paper (Letter) into `dir`, where LOCPATH finds it; false when the
// system has no locale sources to build it from.
bool buildLetterLocale(const QString &dir)
{
    QProcess localedef;
    localedef.start(QStringLiteral("localedef"),
        { QStringLiteral("-i"), QStringLiteral("en_US"), QStringLiteral("-f"),
            QStringLiteral("UTF-8"), dir + QStringLiteral("/en_US.UTF-8") });
    return localedef.waitForFinished(60000) && localedef.exitStatus() == QProcess::NormalExit
        && localedef.exitCode() == 0;
}

} // namespace

TEST(Paper, NamesReadBackAndAnythingElseGivesNone)
{
    for (const QPageSize &size :
        { QPageSize(QPageSize::A4), QPageSize(QPageSize::Letter), QPageSize(QPageSize::Legal),
            QPageSize(QPageSize::A5), QPageSize(QSizeF(200, 300), QPageSize::Millimeter) }) {
        const std::string name = paperName(size);
        const auto back = paperFromName(name);
        ASSERT_TRUE(back.has_value()) << name;
        EXPECT_TRUE(back->isEquivalentTo(size)) << name;
    }
    EXPECT_EQ(paperName(QPageSize(QPageSize::Letter)), "Letter");
    EXPECT_EQ(paperName(QPageSize(QSizeF(200, 300), QPageSize::Millimeter)), "200x300mm");
    EXPECT_TRUE(paperFromName("letter")->isEquivalentTo(QPageSize(QPageSize::Letter)));
    for (const char *wrong : { "", " ", "Letterx", "A4 paper", "0x0mm", "5x5mm", "200x300",
             "200x300in", "99999x300mm", "-200x300mm" })
        EXPECT_FALSE(paperFromName(wrong).has_value()) << wrong;
}

// The window's Print to File and --print with pdf:FILE lay the same report out on the same
// paper: Print Setup's when one was chosen, else the same default for both.
TEST(Paper, TheWindowAndTheCommandLineWriteTheSamePdf)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QByteArray report;
    for (int i = 1; i <= 150; ++i)
        report += " LINE " + QByteArray::number(i) + "\r\n";
    const QString file = dir.filePath(QStringLiteral("report.txt"));
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(report);
    }
    // Without a default printer the locale's paper is the default; C's is A4.
    const bool noPrinter = QPrinterInfo::defaultPrinterName().isEmpty();
    const PaperLocale locale("C");
    ASSERT_TRUE(locale.isSet());
    const struct
    {
        const char *name;
        QByteArray settings;
        QString pageSize;
    } cases[] = {
        { "no paper chosen: the locale's (A4 in C)", "", QStringLiteral("595 x 842") },
        { "Print Setup chose Legal", "[Page Setup]\r\nPaper Size=Legal\r\nLeft Margin=2500\r\n",
            QStringLiteral("612 x 1008") },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString ini = dir.filePath(QStringLiteral("quendle.ini"));
        QFile settings(ini);
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly | QIODevice::Truncate));
        settings.write(c.settings);
        settings.close();

        // The window, as the program starts it, printing to a file from its print dialog.
        const QString windowPdf = dir.filePath(QStringLiteral("window.pdf"));
        {
            QPrinter printer(QPrinter::HighResolution);
            setStartingPaper(printer);
            FakeDialogs dialogs;
            TMainForm form(dialogs, printer, ini);
            form.openFile(file);
            dialogs.printAnswers.push_back([&](QPrinter &p) {
                p.setOutputFormat(QPrinter::PdfFormat);
                p.setOutputFileName(windowPdf);
                return true;
            });
            form.PrintBitBtnClick();
        }
        CommandLine commandLine;
        commandLine.action = CommandLine::Action::Print;
        commandLine.file = file;
        const QString commandLinePdf = dir.filePath(QStringLiteral("command-line.pdf"));
        commandLine.printer = QStringLiteral("pdf:") + commandLinePdf;
        ASSERT_EQ(printFromCommandLine(commandLine, ini), 0);

        const PdfShape window = shapeOf(windowPdf);
        if (noPrinter || !c.settings.isEmpty()) {
            EXPECT_EQ(window.pageSize.toStdString(), c.pageSize.toStdString());
        }
        EXPECT_GT(window.pages, 1);
        EXPECT_EQ(shapeOf(commandLinePdf), window);
    }
}

// With no printer, a print starts on the locale's paper (LC_PAPER).
TEST(Paper, WithoutAPrinterTheLocalesPaperIsTheDefault)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    if (!buildLetterLocale(dir.path()))
        GTEST_SKIP() << "localedef cannot build en_US here";
    qputenv("LOCPATH", dir.path().toLocal8Bit());
    {
        const PaperLocale letter("en_US.UTF-8");
        ASSERT_TRUE(letter.isSet());
        QPrinter printer(QPrinter::HighResolution);
        setStartingPaper(printer);
        EXPECT_TRUE(printer.pageLayout().pageSize().isEquivalentTo(QPageSize(QPageSize::Letter)))
            << printer.pageLayout().pageSize().name().toStdString();
        // A PDF file keeps it.
        printer.setOutputFormat(QPrinter::PdfFormat);
        EXPECT_TRUE(printer.pageLayout().pageSize().isEquivalentTo(QPageSize(QPageSize::Letter)));
    }
    qunsetenv("LOCPATH");
    const PaperLocale c("C");
    QPrinter printer(QPrinter::HighResolution);
    setStartingPaper(printer);
    EXPECT_TRUE(printer.pageLayout().pageSize().isEquivalentTo(QPageSize(QPageSize::A4)));
}

// Each print starts at one copy, whatever the last one printed; the printer and the file stay.
TEST_F(MainFormTest, EachPrintStartsAtOneCopy)
{
    TMainForm &f = form();
    openFile(writeFile(QStringLiteral("report.txt"), "x\r\n"));
    std::vector<int> copiesShown;
    std::vector<QString> filesShown;
    for (int copies : { 3, 2 }) {
        dialogs.printAnswers.push_back([&, copies](QPrinter &p) {
            copiesShown.push_back(p.copyCount());
            filesShown.push_back(p.outputFileName());
            p.setCopyCount(copies);
            p.setOutputFileName(path(QStringLiteral("copies-%1.pdf").arg(copies)));
            return true;
        });
        f.PrintBitBtnClick();
    }
    EXPECT_EQ(copiesShown, std::vector<int>({ 1, 1 }));
    EXPECT_EQ(filesShown,
        std::vector<QString>(
            { path(QStringLiteral("out.pdf")), path(QStringLiteral("copies-3.pdf")) }));
    EXPECT_EQ(pdfPageCount(path(QStringLiteral("copies-3.pdf"))), 3);
    EXPECT_EQ(pdfPageCount(path(QStringLiteral("copies-2.pdf"))), 2);
}

// The paper and margins chosen in Print Setup are the next run's; a Print Setup left as it was
// keeps them, and a run that chose none writes none.
TEST_F(MainFormTest, PrintSetupsPaperAndMarginsAreKeptAcrossRuns)
{
    TMainForm &f = form();
    EXPECT_FALSE(f.paperChosen());
    dialogs.setupAnswers.push_back([](QPrinter &p) {
        p.setPageSize(QPageSize(QPageSize::Legal));
        p.setPageMargins(QMarginsF(12.5, 20, 7, 30), QPageLayout::Millimeter);
    });
    f.SetupBitBtnClick();
    closeForm();
    const QByteArray ini = readFile(QStringLiteral("quendle.ini"));
    EXPECT_TRUE(ini.contains("\nPaper Size=Legal\nLeft Margin=1250\nTop Margin=2000\n"
                             "Right Margin=700\nBottom Margin=3000\n"))
        << ini.toStdString();

    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageMargins(QMarginsF(1, 1, 1, 1), QPageLayout::Millimeter);
    TMainForm &g = form();
    EXPECT_TRUE(g.paperChosen());
    EXPECT_TRUE(printer.pageLayout().pageSize().isEquivalentTo(QPageSize(QPageSize::Legal)));
    EXPECT_EQ(printer.pageLayout().margins(QPageLayout::Millimeter), QMarginsF(12.5, 20, 7, 30));
    dialogs.setupAnswers.push_back([](QPrinter &) {});
    g.SetupBitBtnClick();
    closeForm();
    EXPECT_EQ(readFile(QStringLiteral("quendle.ini")), ini);
    EXPECT_TRUE(dialogs.allAnswered()) << dialogs.unansweredDescription();
}
