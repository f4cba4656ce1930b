// Prints through the program's print path to real queues: a PostScript one and one that takes
// PDF. Run by cups-queue.sh, which starts a private cupsd and passes the queues in the
// environment; without it the test fails, it does not skip.

#include "document/DocumentError.h"
#include "print/JobCancelled.h"
#include "print/LineSource.h"
#include "ui/dialogs/Dialogs.h"
#include "ui/printing/CupsJob.h"
#include "ui/printing/PrintFont.h"
#include "ui/printing/PrintToPrinter.h"

#include "PdfReadBackQt.h"

#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QLineEdit>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tarnelle;

namespace {

using Lines = print::LinesInMemory;

// Three pages: "1" in column 1 at line indexes 2 and 4 starts a page each.
const std::vector<std::string> kReport = {
    "1PAGE ONE",
    " a",
    "1PAGE TWO",
    " b",
    "1PAGE THREE",
    " c",
};

QString lpstat(const QStringList &arguments)
{
    QProcess process;
    process.start("lpstat", arguments);
    process.waitForFinished(30000);
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

int completedJobs(const QString &queue)
{
    return int(lpstat({ "-W", "completed", "-o", queue }).split('\n', Qt::SkipEmptyParts).size());
}

class CupsQueue : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(qEnvironmentVariableIsEmpty("CUPS_SERVER"))
            << "run through tests/print/cups-queue.sh, which starts the CUPS server";
        m_queue = qEnvironmentVariable("TARNELLE_CUPS_QUEUE");
        m_output = qEnvironmentVariable("TARNELLE_CUPS_OUTPUT");
        ASSERT_FALSE(m_queue.isEmpty());
        ASSERT_FALSE(m_output.isEmpty());
        ASSERT_TRUE(QPrinterInfo::availablePrinterNames().contains(m_queue))
            << "Qt does not see the queue";
        m_pdfQueue = qEnvironmentVariable("TARNELLE_CUPS_PDF_QUEUE");
        m_pdfOutput = qEnvironmentVariable("TARNELLE_CUPS_PDF_OUTPUT");
        ASSERT_FALSE(m_pdfQueue.isEmpty());
        ASSERT_FALSE(m_pdfOutput.isEmpty());
    }

    // Prints and waits until CUPS has finished the job; returns what the queue wrote.
    QByteArray printAndCollect(QPrinter &printer, const std::vector<std::string> &lines)
    {
        return printAndCollect(printer, lines, m_queue, m_output);
    }
    QByteArray printAndCollect(QPrinter &printer, const std::vector<std::string> &lines,
        const QString &queue, const QString &output, const ui::PageSetup &setup = {})
    {
        const int before = completedJobs(queue);
        QFile::remove(output);
        const Lines source(lines);
        ui::printDocument(printer, QFont("Courier New", 8), source, document::Encoding::Windows1252,
            { print::ControlMode::Basic, false }, setup);
        const QDeadlineTimer deadline(90000);
        while (completedJobs(queue) <= before) {
            if (deadline.hasExpired()) {
                ADD_FAILURE() << "the job did not complete: "
                              << lpstat({ "-l", "-o", queue }).toStdString();
                return {};
            }
            QThread::msleep(100);
        }
        QFile file(output);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << output.toStdString();
        return file.readAll();
    }

    QString m_queue;
    QString m_output;
    QString m_pdfQueue;
    QString m_pdfOutput;
};

int pageCount(const QByteArray &postScript)
{
    return int(QString::fromLatin1(postScript)
                   .count(QRegularExpression("^%%Page: ", QRegularExpression::MultilineOption)));
}

} // namespace

TEST_F(CupsQueue, PrintsThePagesOnTheQueuesDefaultPaper)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPrinterName(m_queue);
    ASSERT_EQ(printer.outputFormat(), QPrinter::NativeFormat);
    ASSERT_TRUE(printer.isValid());

    const QPageSize queueDefault = QPrinterInfo(printer).defaultPageSize();
    ASSERT_TRUE(queueDefault.isValid());
    // Qt carries its own default paper over to the queue; the queue's (Legal) differs.
    ASSERT_FALSE(printer.pageLayout().pageSize().isEquivalentTo(queueDefault));
    ui::adoptPrinterDefaultPageSize(printer);
    EXPECT_TRUE(printer.pageLayout().pageSize().isEquivalentTo(queueDefault))
        << printer.pageLayout().pageSize().name().toStdString() << " instead of "
        << queueDefault.name().toStdString();

    const QByteArray ps = printAndCollect(printer, kReport);
    ASSERT_TRUE(ps.startsWith("%!PS")) << ps.left(200).toStdString();
    EXPECT_EQ(pageCount(ps), 3);
    const QSize points = queueDefault.sizePoints();
    const QString box
        = QString("%%PageBoundingBox: 0 0 %1 %2").arg(points.width()).arg(points.height());
    EXPECT_EQ(QString::fromLatin1(ps).count(box), 3) << "not on the queue's paper";
}

TEST_F(CupsQueue, QueueMakesTheCopies)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPrinterName(m_queue);
    printer.setCopyCount(2);
    ASSERT_TRUE(printer.supportsMultipleCopies());
    const QByteArray ps = printAndCollect(printer, kReport);
    // Laid out once; CUPS repeats it.
    EXPECT_EQ(pageCount(ps), 6);
}

TEST_F(CupsQueue, FollowsAPrinterChangeUnlessThePaperWasChosen)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QPageSize queueDefault = QPrinterInfo::printerInfo(m_queue).defaultPageSize();
    const QPageSize other(queueDefault.id() == QPageSize::A4 ? QPageSize::Legal : QPageSize::A4);

    struct Case
    {
        const char *name;
        bool userChoosesPaper;
        QPageSize expected;
    };
    const Case cases[] = {
        { "paper left as it was: the new printer's default", false, queueDefault },
        { "paper chosen with the new printer: kept", true, QPageSize(QPageSize::Executive) },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setPageSize(other);
        const ui::PrinterChoice before = ui::printerChoice(printer);
        // What a print dialog does when the user picks the queue.
        printer.setPrinterName(m_queue);
        if (c.userChoosesPaper)
            printer.setPageSize(QPageSize(QPageSize::Executive));
        ui::followPrinterChange(printer, before);
        EXPECT_TRUE(printer.pageLayout().pageSize().isEquivalentTo(c.expected))
            << printer.pageLayout().pageSize().name().toStdString();
    }
}

// The print dialog starts on the queue or the PDF file printed on last, with the paper chosen
// then: Qt's dialog on its own starts on the first queue and puts its paper on the printer.
TEST_F(CupsQueue, ThePrintDialogStartsOnTheLastChoice)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A file that is not there yet: the dialog asks before it writes over one.
    const QString pdf = dir.filePath("last-choice.pdf");
    struct Case
    {
        const char *name;
        QString queue; // empty: the PDF file
        QString shown; // the printer the dialog shows
    };
    const Case cases[] = {
        { "a queue", m_queue, m_queue },
        { "a PDF file", QString(), QStringLiteral("Print to File (PDF)") },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QPrinter printer(QPrinter::HighResolution);
        if (c.queue.isEmpty()) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
        } else {
            printer.setPrinterName(c.queue);
        }
        printer.setPageSize(QPageSize(QPageSize::A4));
        QString shown;
        QString shownFile;
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (!dialog) {
                ADD_FAILURE() << "no print dialog";
                return;
            }
            if (const auto *printers = dialog->findChild<QComboBox *>("printers"))
                shown = printers->currentText();
            if (const auto *file = dialog->findChild<QLineEdit *>("filename"))
                shownFile = file->text();
            dialog->accept();
        });
        ui::QtDialogs dialogs;
        ASSERT_TRUE(dialogs.print(nullptr, printer, false, {}));
        EXPECT_EQ(shown.toStdString(), c.shown.toStdString());
        if (c.queue.isEmpty()) {
            EXPECT_EQ(shownFile.toStdString(), pdf.toStdString());
            EXPECT_EQ(printer.outputFormat(), QPrinter::PdfFormat);
            EXPECT_EQ(printer.outputFileName().toStdString(), pdf.toStdString());
        } else {
            EXPECT_EQ(printer.outputFormat(), QPrinter::NativeFormat);
            EXPECT_EQ(printer.printerName().toStdString(), c.queue.toStdString());
        }
        EXPECT_TRUE(printer.pageLayout().pageSize().isEquivalentTo(QPageSize(QPageSize::A4)))
            << printer.pageLayout().pageSize().name().toStdString();
    }
}

namespace {

// The document in a device file: a PDF printer's driver may wrap it in printer job language.
QByteArray documentIn(const QByteArray &device)
{
    const qsizetype pdf = device.indexOf("%PDF");
    return pdf >= 0 && pdf < 4096 ? device.mid(pdf) : device;
}

// Pages of a PDF or PostScript document, as a reader of that format counts them.
int documentPages(const QByteArray &document)
{
    if (document.startsWith("%PDF")) {
        QTemporaryFile file;
        if (!file.open())
            return -1;
        file.write(document);
        file.flush();
        return readback::pdfPageCount(file.fileName());
    }
    return pageCount(document);
}

} // namespace

TEST_F(CupsQueue, EachQueueGetsItsOwnFormatWithCopiesAndPaper)
{
    struct Case
    {
        const char *name;
        QString queue;
        QString output;
        const char *magic;
    };
    const Case cases[] = {
        { "PostScript queue", m_queue, m_output, "%!PS" },
        { "PDF queue", m_pdfQueue, m_pdfOutput, "%PDF" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QPrinter printer(QPrinter::HighResolution);
        printer.setPrinterName(c.queue);
        // Not the queues' default paper (Legal).
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setCopyCount(2);
        const QByteArray document
            = documentIn(printAndCollect(printer, kReport, c.queue, c.output));
        ASSERT_TRUE(document.startsWith(c.magic)) << document.left(100).toStdString();
        // Laid out once (3 pages); the queue makes the second copy.
        EXPECT_EQ(documentPages(document), 6);
        if (document.startsWith("%PDF")) {
            QTemporaryFile file;
            ASSERT_TRUE(file.open());
            file.write(document);
            file.flush();
            const QString info = readback::pdfInfo(file.fileName());
            EXPECT_TRUE(info.contains(QRegularExpression("Page size:\\s+595(\\.\\d+)? x 84[12]")))
                << info.toStdString();
            // The font the program embedded reached the printer.
            EXPECT_TRUE(readback::pdfFonts(file.fileName()).contains("LiberationMono"));
            const QString text = readback::pdfText(file.fileName());
            EXPECT_EQ(text.count("PAGE THREE"), 2) << text.toStdString();
        } else {
            EXPECT_TRUE(document.contains("%%DocumentMedia: A4 595")) << "not on A4";
            EXPECT_TRUE(document.contains("LiberationMono"));
            const QString text = readback::gsText(c.output);
            EXPECT_EQ(text.count("PAGE THREE"), 2) << text.toStdString();
        }
        const QString log = [] {
            QFile file(qEnvironmentVariable("TARNELLE_CUPS_PAGE_LOG"));
            return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
        }();
        EXPECT_TRUE(
            QRegularExpression(c.queue + " \\S+ \\d+ .* total 6 .*A4").match(log).hasMatch())
            << log.toStdString();
    }
}

// The job and its document are named after the file, without its folder; and the document keeps
// its text where a PDF is made of it: by the PDF queue, or by a back end that converts
// PostScript.
TEST_F(CupsQueue, JobsAreNamedAfterTheFileAndKeepTheirText)
{
    ui::PageSetup setup;
    setup.title = QString::fromUtf8("Monthly Report (\xC3\x9F).TXT");
    for (const QString &queue : { m_queue, m_pdfQueue }) {
        SCOPED_TRACE(queue.toStdString());
        QPrinter printer(QPrinter::HighResolution);
        printer.setPrinterName(queue);
        const QByteArray document
            = documentIn(printAndCollect(printer, { "1MONTHLY", " caf\xE9 \x80 5 \x84ok\x93" },
                queue, queue == m_queue ? m_output : m_pdfOutput, setup));
        QTemporaryFile file;
        ASSERT_TRUE(file.open());
        file.write(document);
        file.flush();
        QString pdf = file.fileName();
        QTemporaryFile converted;
        if (document.startsWith("%!PS")) {
            EXPECT_TRUE(document.contains("\n%%Title: Monthly Report (?).TXT\n"));
            ASSERT_TRUE(converted.open());
            readback::psToPdf(file.fileName(), converted.fileName());
            pdf = converted.fileName();
        }
        const QString info = readback::pdfInfo(pdf);
        EXPECT_TRUE(info.contains("Title:           " + setup.title + "\n")) << info.toStdString();
        const QString text = readback::pdfText(pdf);
        EXPECT_TRUE(text.contains(
            QString::fromUtf8("caf\xC3\xA9 \xE2\x82\xAC 5 \xE2\x80\x9Eok\xE2\x80\x9C")))
            << text.toStdString();
        QFile log(qEnvironmentVariable("TARNELLE_CUPS_PAGE_LOG"));
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        const QString logged = QString::fromUtf8(log.readAll());
        EXPECT_TRUE(logged.contains(queue + " ") && logged.contains(" " + setup.title + " "))
            << logged.toStdString();
    }
}

// A ranged job, or one whose lines show the page count, measures its pages before it prints:
// the pass and the job ask the server for the queue, and read the font's file, once between
// them.
TEST_F(CupsQueue, AJobLooksTheQueueUpOnce)
{
    ui::PageSetup ranged;
    ranged.firstPage = 2;
    ranged.lastPage = 3;
    ui::PageSetup counted;
    counted.lines.footer.right = "&p of &P";
    const struct
    {
        const char *name;
        ui::PageSetup setup;
        int pages;
    } cases[] = { { "plain", {}, 3 }, { "ranged", ranged, 2 }, { "page count", counted, 3 } };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QPrinter printer(QPrinter::HighResolution);
        printer.setPrinterName(m_queue);
        const std::size_t lookUps = ui::cupsQueueLookUps();
        const std::size_t opens = ui::printFontFileOpens();
        EXPECT_EQ(
            pageCount(printAndCollect(printer, kReport, m_queue, m_output, c.setup)), c.pages);
        EXPECT_EQ(ui::cupsQueueLookUps() - lookUps, 1u);
        EXPECT_EQ(ui::printFontFileOpens() - opens, 1u);
    }
}

// A job that stops part way, because its file changed or because the user stopped it, is
// cancelled on the server.
TEST_F(CupsQueue, AFileChangedMidJobCancelsTheJob)
{
    // Far more than the first chunk streamed to the server before the job stops.
    constexpr std::size_t kStopAt = 5000;
    class ChangingFile : public print::LineSource
    {
    public:
        bool changes = true;
        std::size_t lineCount() const override { return 20000; }
        std::string line(std::size_t index) const override
        {
            if (changes && index == kStopAt)
                throw document::FileChangedError("report.txt");
            return " " + std::to_string(index) + std::string(120, 'x');
        }
    } source;
    // The progress window's Cancel.
    const ui::JobProgress stopByUser = [](const ui::JobState &state) {
        if (state.linesDone >= kStopAt)
            throw print::JobStoppedError();
    };
    for (const bool userStops : { false, true }) {
        source.changes = !userStops;
        for (const QString &queue : { m_queue, m_pdfQueue }) {
            SCOPED_TRACE(queue.toStdString() + (userStops ? ", stopped" : ", file changed"));
            const QString output = queue == m_queue ? m_output : m_pdfOutput;
            QFile::remove(output);
            QPrinter printer(QPrinter::HighResolution);
            printer.setPrinterName(queue);
            try {
                ui::printDocument(printer, QFont("Courier New", 8), source,
                    document::Encoding::Windows1252, { print::ControlMode::Basic, false },
                    userStops ? stopByUser : ui::JobProgress());
                ADD_FAILURE() << "no error";
            } catch (const print::JobCancelledError &e) {
                EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith("The print job was cancelled: "))
                    << e.what();
                EXPECT_TRUE(QString::fromUtf8(e.what()).contains(
                    userStops ? "the user stopped it" : "report.txt"))
                    << e.what();
                EXPECT_EQ(dynamic_cast<const print::JobStoppedError *>(&e) != nullptr, userStops);
            }
            // Nothing left in the queue, nothing on paper.
            const QDeadlineTimer deadline(30000);
            while (!lpstat({ "-o", queue }).trimmed().isEmpty() && !deadline.hasExpired())
                QThread::msleep(100);
            EXPECT_TRUE(lpstat({ "-o", queue }).trimmed().isEmpty())
                << lpstat({ "-l", "-o", queue }).toStdString();
            // Once the queue is idle again, no backend of the job is left to write.
            while (!lpstat({ "-p", queue }).contains("idle") && !deadline.hasExpired())
                QThread::msleep(100);
            EXPECT_TRUE(lpstat({ "-p", queue }).contains("idle"))
                << lpstat({ "-p", queue }).toStdString();
            EXPECT_FALSE(QFile::exists(output) && QFileInfo(output).size() > 0)
                << "the cancelled job reached the device";
        }
    }
}

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // The print dialog is a widget.
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
