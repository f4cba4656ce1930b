// Prints a synthetic mainframe report to PDF through the real print path and, in the same run,
// through Qt's printer surface and through CUPS's own text filter, and prints the figures.
// Run from a Release or RelWithDebInfo build; QT_QPA_PLATFORM defaults to offscreen.
//
// print_bench [LINES] [--keep]    PDF file: the program, Qt's printer, texttopdf
//     Run under tests/print/cups-queue.sh it also prints through the private PostScript queue,
//     from submit until the queue is empty, beside `lp` of the same text file.
// print_bench --huge [LINES]      an 8 M-line report, from its file, to a PDF file: time and
//     peak memory above the baseline of the opened document

#include "document/Document.h"
#include "print/LineSource.h"
#include "print/PageLayout.h"
#include "ui/printing/DocumentLines.h"
#include "ui/printing/PrintToPrinter.h"
#include "ui/printing/QtPageSurface.h"

#include "BenchSupport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <sys/resource.h>

#include <fstream>

#include <cstdio>
#include <string>
#include <vector>

using namespace tarnelle;

namespace {

int kLines = 100000;
constexpr int kColumns = bench::kLedgerColumns;

using Report = print::LinesInMemory;

Report makeReport()
{
    std::vector<std::string> lines;
    lines.reserve(kLines);
    for (int i = 0; i < kLines; ++i)
        lines.push_back(bench::ledgerLine(i));
    return Report(std::move(lines));
}

int pdfPages(const QString &pdf)
{
    QProcess info;
    info.start("pdfinfo", { pdf });
    info.waitForFinished(-1);
    const auto m = QRegularExpression("^Pages:\\s+(\\d+)", QRegularExpression::MultilineOption)
                       .match(QString::fromUtf8(info.readAllStandardOutput()));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

void setUpPdf(QPrinter &printer, const QString &file)
{
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    printer.setPageSize(QPageSize(QPageSize::A4));
    // 132 columns of 8-point Courier need the width of a landscape A4 page.
    printer.setPageOrientation(QPageLayout::Landscape);
}

// The Qt printer surface: Qt's PDF engine draws the laid-out pieces.
void printThroughQt(QPrinter &printer, const QFont &font, const Report &report)
{
    QPainter painter(&printer);
    ui::QtPageSurface surface(painter, printer, font);
    print::PageLayout layout(surface, document::Encoding::Windows1252);
    print::runPrintJob(report, layout, { true, false });
    layout.close();
}

QString lpstat(const QStringList &arguments)
{
    QProcess process;
    process.start("lpstat", arguments);
    process.waitForFinished(-1);
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

// Waits until the queue has no job left that is not completed.
void waitForEmptyQueue(const QString &queue)
{
    while (!lpstat({ "-o", queue }).trimmed().isEmpty())
        QThread::msleep(20);
}

double seconds(const QElapsedTimer &clock)
{
    return clock.nsecsElapsed() / 1e9;
}

// The 8 M-line report through the window's path: from its file, to a PDF file.
int runHuge(int lines)
{
    QTemporaryDir dir;
    const QString textFile = dir.filePath("huge.txt");
    {
        std::ofstream out(textFile.toStdString(), std::ios::binary);
        for (int i = 0; i < lines; ++i)
            out << bench::ledgerLine(i) << '\n';
    }
    std::printf("Report: %d lines x %d columns, %.2f GB\n", lines, kColumns,
        QFileInfo(textFile).size() / 1e9);
    auto document = document::Document::open(textFile.toStdString());
    const ui::DocumentLines source(document);
    const long baseline = bench::memoryNow().rssKb;
    const long peakBefore = bench::maxResidentKb();
    const QString pdf = dir.filePath("huge.pdf");
    QPrinter printer(QPrinter::HighResolution);
    setUpPdf(printer, pdf);
    QElapsedTimer clock;
    clock.start();
    ui::printDocument(
        printer, QFont("Courier New", 8), source, document->encoding(), { true, false });
    const double took = seconds(clock);
    const long peak = bench::maxResidentKb();
    std::printf("huge PDF   : %7.1f s  %8.0f lines/s  %6.0f MB PDF  baseline %ld MB, peak %ld MB "
                "(+%ld MB; peak before printing %ld MB)\n",
        took, lines / took, QFileInfo(pdf).size() / 1e6, baseline / 1024, peak / 1024,
        (peak - baseline) / 1024, peakBefore / 1024);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    // print_bench [LINES] [--keep]: --keep leaves the report and the PDFs in their folder.
    const QStringList arguments = app.arguments();
    bool keep = false;
    bool huge = false;
    int lines = 0;
    for (const QString &argument : arguments.mid(1)) {
        if (argument == "--keep")
            keep = true;
        else if (argument == "--huge")
            huge = true;
        else if (argument.toInt() > 0)
            lines = argument.toInt();
    }
    if (huge)
        return runHuge(lines > 0 ? lines : 8000000);
    if (lines > 0)
        kLines = lines;
    QTemporaryDir dir;
    dir.setAutoRemove(!keep);
    if (keep)
        std::printf("Files in %s\n", qPrintable(dir.path()));
    const Report report = makeReport();
    const QString textFile = dir.filePath("report.txt");
    {
        QFile out(textFile);
        out.open(QIODevice::WriteOnly);
        for (const std::string &line : report.lines()) {
            out.write(line.data(), qint64(line.size()));
            out.write("\n", 1);
        }
    }
    const long memoryBefore = bench::maxResidentKb();
    const QFont font("Courier New", 8);
    std::printf("Report: %d lines x %d columns, %.1f MB; font %s %d pt (resolved: %s)\n", kLines,
        kColumns, QFileInfo(textFile).size() / 1e6, qPrintable(font.family()), font.pointSize(),
        qPrintable(QFontInfo(font).family()));

    // Tarnelle's print path.
    const QString ourPdf = dir.filePath("tarnelle.pdf");
    double ourSeconds = 0;
    {
        QPrinter printer(QPrinter::HighResolution);
        setUpPdf(printer, ourPdf);
        QElapsedTimer clock;
        clock.start();
        ui::printDocument(printer, font, report, document::Encoding::Windows1252, { true, false });
        ourSeconds = clock.nsecsElapsed() / 1e9;
    }
    const long memoryAfter = bench::maxResidentKb();
    std::printf("tarnelle   : %7.2f s  %8.0f lines/s  %5d pages  %6.1f MB PDF  peak RSS %ld MB "
                "(%ld MB before printing)\n",
        ourSeconds, kLines / ourSeconds, pdfPages(ourPdf), QFileInfo(ourPdf).size() / 1e6,
        memoryAfter / 1024, memoryBefore / 1024);

    // Qt's printer surface: the print path before the program wrote its own documents.
    const QString qtPdf = dir.filePath("qt.pdf");
    double qtSeconds = 0;
    {
        QPrinter printer(QPrinter::HighResolution);
        setUpPdf(printer, qtPdf);
        QElapsedTimer clock;
        clock.start();
        printThroughQt(printer, font, report);
        qtSeconds = seconds(clock);
    }
    std::printf("Qt surface : %7.2f s  %8.0f lines/s  %5d pages  %6.1f MB PDF\n", qtSeconds,
        kLines / qtSeconds, pdfPages(qtPdf), QFileInfo(qtPdf).size() / 1e6);

    // CUPS's text filter on the same file: job-id user title copies options file.
    const QString cupsPdf = dir.filePath("texttopdf.pdf");
    double cupsSeconds = 0;
    bool cupsRan = false;
    {
        QProcess filter;
        filter.setStandardOutputFile(cupsPdf);
        QElapsedTimer clock;
        clock.start();
        filter.start("/usr/lib/cups/filter/texttopdf",
            { "1", "bench", "report", "1", "media=A4 cpi=15 lpi=8", textFile });
        cupsRan = filter.waitForFinished(-1) && filter.exitStatus() == QProcess::NormalExit
            && filter.exitCode() == 0;
        cupsSeconds = clock.nsecsElapsed() / 1e9;
        if (!cupsRan)
            std::printf("texttopdf failed: %s\n", filter.readAllStandardError().constData());
    }
    if (cupsRan) {
        std::printf(
            "texttopdf  : %7.2f s  %8.0f lines/s  %5d pages  %6.1f MB PDF  peak RSS %ld MB\n",
            cupsSeconds, kLines / cupsSeconds, pdfPages(cupsPdf), QFileInfo(cupsPdf).size() / 1e6,
            bench::maxResidentKb(RUSAGE_CHILDREN) / 1024);
    }

    std::printf("tarnelle / Qt surface: %.2fx faster\n", qtSeconds / ourSeconds);
    if (cupsRan)
        std::printf("tarnelle / texttopdf : %.2fx faster\n", cupsSeconds / ourSeconds);
    std::printf("PDF bytes per 100 000 lines: %.2f MB\n",
        QFileInfo(ourPdf).size() / 1e6 * 100000.0 / kLines);

    // Through the private CUPS PostScript queue, when run by cups-queue.sh.
    const QString queue = qEnvironmentVariable("TARNELLE_CUPS_QUEUE");
    if (!queue.isEmpty()) {
        const QString device = qEnvironmentVariable("TARNELLE_CUPS_OUTPUT");
        QFile::remove(device);
        QPrinter printer(QPrinter::HighResolution);
        printer.setPrinterName(queue);
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setPageOrientation(QPageLayout::Landscape);
        QElapsedTimer clock;
        clock.start();
        ui::printDocument(printer, font, report, document::Encoding::Windows1252, { true, false });
        const double submitted = seconds(clock);
        waitForEmptyQueue(queue);
        const double ourQueue = seconds(clock);
        const double ourBytes = QFileInfo(device).size() / 1e6;

        QFile::remove(device);
        clock.restart();
        QProcess lp;
        lp.start("lp", { "-d", queue, "-o", "media=A4", textFile });
        lp.waitForFinished(-1);
        waitForEmptyQueue(queue);
        const double lpQueue = seconds(clock);
        std::printf("PS queue   : tarnelle %.2f s (submitted in %.2f s) %.1f MB PostScript; "
                    "lp %.2f s %.1f MB; tarnelle / lp time %.3f\n",
            ourQueue, submitted, ourBytes, lpQueue, QFileInfo(device).size() / 1e6,
            ourQueue / lpQueue);
    }
    return 0;
}
