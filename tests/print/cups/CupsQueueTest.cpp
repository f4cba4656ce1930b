// Prints through Qt's CUPS backend to a real queue. Run by cups-queue.sh, which starts a private
// cupsd and passes the queue in the environment; without it the test fails, it does not skip.

#include "print/LineSource.h"
#include "ui/PrintToPrinter.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>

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
    }

    // Prints and waits until CUPS has finished the job; returns the PostScript the queue wrote.
    QByteArray printAndCollect(QPrinter &printer, const std::vector<std::string> &lines)
    {
        const int before = completedJobs(m_queue);
        QFile::remove(m_output);
        const Lines source(lines);
        ui::printDocument(printer, QFont("Courier New", 8), source, document::Encoding::Windows1252,
            { true, false });
        const QDeadlineTimer deadline(90000);
        while (completedJobs(m_queue) <= before) {
            if (deadline.hasExpired()) {
                ADD_FAILURE() << "the job did not complete: "
                              << lpstat({ "-l", "-o", m_queue }).toStdString();
                return {};
            }
            QThread::msleep(200);
        }
        QFile file(m_output);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << m_output.toStdString();
        return file.readAll();
    }

    QString m_queue;
    QString m_output;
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

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    QGuiApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
