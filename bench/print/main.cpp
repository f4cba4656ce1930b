// Prints a synthetic mainframe report to PDF through the real print path and, in the same run,
// through a naive one-drawText-per-line printer and through CUPS's own text filter, and prints
// the figures. Run from a Release or RelWithDebInfo build; QT_QPA_PLATFORM defaults to offscreen.

#include "print/LineSource.h"
#include "ui/PrintToPrinter.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <cstdio>
#include <string>
#include <vector>

using namespace tarnelle;

namespace {

int kLines = 100000;
constexpr int kColumns = 132;

using Report = print::LinesInMemory;

// Column 1 carries carriage control the way a host report does: a new page every 60 lines,
// now and then a blank line or two before a group.
Report makeReport()
{
    std::vector<std::string> lines;
    lines.reserve(kLines);
    for (int i = 0; i < kLines; ++i) {
        const int row = i % 60;
        char code = ' ';
        if (row == 0)
            code = '1';
        else if (row % 20 == 5)
            code = '0';
        else if (row == 40)
            code = '-';
        char buffer[kColumns + 32];
        if (row == 0) {
            std::snprintf(buffer, sizeof buffer,
                "%cTARNELLE BANK LTD    GENERAL LEDGER DETAIL    RUN 2024-03-31    PAGE %6d", code,
                i / 60 + 1);
        } else {
            std::snprintf(buffer, sizeof buffer,
                "%c %08d  ACCT-%06d  CUSTOMER NAME %-18.18s  %12.2f  %12.2f  %-10s %6d", code,
                10000000 + i, (i * 7919) % 1000000,
                (std::string("HOLDER ") + std::to_string(i % 977)).c_str(), (i % 10007) * 3.17,
                (i % 5003) * -1.91, i % 3 ? "POSTED" : "PENDING", i % 365);
        }
        std::string line(buffer);
        line.resize(kColumns, ' ');
        lines.push_back(std::move(line));
    }
    return Report(std::move(lines));
}

long peakKilobytes(int who = RUSAGE_SELF)
{
    rusage usage {};
    getrusage(who, &usage);
    return usage.ru_maxrss;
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

// The obvious way: one drawText per line, control column handled by hand, no wrapping.
void printNaively(QPrinter &printer, const QFont &font, const Report &report)
{
    QPainter painter(&printer);
    const QFont printFont(font, &printer);
    painter.setFont(printFont);
    const QFontMetrics metrics(printFont, &printer);
    const int step = metrics.height() + 2;
    const int height = printer.height();
    int y = 0;
    for (std::size_t i = 0; i < report.lineCount(); ++i) {
        std::string text = report.lines()[i];
        const char code = text.empty() ? ' ' : text[0];
        if (code == '0' || code == '-' || code == '1')
            text[0] = ' ';
        if (code == '0')
            y += step;
        else if (code == '-')
            y += 2 * step;
        else if (code == '1' && i > 1) {
            printer.newPage();
            y = 0;
        }
        if (y + step > height) {
            printer.newPage();
            y = 0;
        }
        painter.drawText(QPoint(0, y + metrics.ascent()),
            QString::fromLatin1(text.data(), qsizetype(text.size())));
        y += step;
    }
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
    for (const QString &argument : arguments.mid(1)) {
        if (argument == "--keep")
            keep = true;
        else if (argument.toInt() > 0)
            kLines = argument.toInt();
    }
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
    const long memoryBefore = peakKilobytes();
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
    const long memoryAfter = peakKilobytes();
    std::printf("tarnelle   : %7.2f s  %8.0f lines/s  %5d pages  %6.1f MB PDF  peak RSS %ld MB "
                "(%ld MB before printing)\n",
        ourSeconds, kLines / ourSeconds, pdfPages(ourPdf), QFileInfo(ourPdf).size() / 1e6,
        memoryAfter / 1024, memoryBefore / 1024);

    // Naive baseline.
    const QString naivePdf = dir.filePath("naive.pdf");
    double naiveSeconds = 0;
    {
        QPrinter printer(QPrinter::HighResolution);
        setUpPdf(printer, naivePdf);
        QElapsedTimer clock;
        clock.start();
        printNaively(printer, font, report);
        naiveSeconds = clock.nsecsElapsed() / 1e9;
    }
    std::printf("naive      : %7.2f s  %8.0f lines/s  %5d pages  %6.1f MB PDF\n", naiveSeconds,
        kLines / naiveSeconds, pdfPages(naivePdf), QFileInfo(naivePdf).size() / 1e6);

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
            peakKilobytes(RUSAGE_CHILDREN) / 1024);
    }

    std::printf("tarnelle / naive     : %.2fx\n", naiveSeconds / ourSeconds);
    if (cupsRan)
        std::printf("tarnelle / texttopdf : %.2fx\n", cupsSeconds / ourSeconds);
    return 0;
}
