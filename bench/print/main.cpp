// Prints a synthetic mainframe report to PDF through the real print path and, in the same run,
// through Qt's printer surface and through CUPS's own text filter, and prints the figures.
// Run from a Release or RelWithDebInfo build; QT_QPA_PLATFORM defaults to offscreen.
//
// print_bench [LINES] [--keep]    PDF file: the program, Qt's printer, texttopdf
//     Run under tests/print/cups-queue.sh it also prints through the private PostScript queue,
//     from submit until the queue is empty, beside `lp` of the same text file.
// print_bench --huge [LINES]      an 8 M-line report, from its file, to a PDF file: time and
//     peak memory above the baseline of the opened document
// print_bench --ebcdic [LINES] [--runs N]   the report as EBCDIC 037 FB-133 records with ASA
//     codes against the same report as a text file, each to a PDF file, in N alternating runs
//     (default 3): the median of each and their ratio
// print_bench --forms [LINES] [--runs N]   an EBCDIC 037 FB-133 report with ASA codes (1 M
//     lines unless given), to a PDF file on the standard form and, the same document, as text
//     flowing over pages (control Basic), in N alternating runs (default 5): the median of each
//     and their ratio. Both print in 6.5-point Courier, a size at which 66 lines of 132 columns
//     fit a landscape A4 form.
// print_bench --bands [LINES] [--runs N]   the same EBCDIC report (1 M lines unless given) on
//     forms (ASA) and flowing (Basic), each to a PDF file on plain paper and on green bands of
//     three lines, in N alternating runs (default 3): for each mode the median times, the PDF
//     sizes and their ratios, banded over plain.
// print_bench --fit-page [LINES] [--runs N]   the same EBCDIC 037 FB-133 ASA report (1 M lines
//     unless given) with Fit Page, to a PDF file, on forms (ASA: the longest form, then fit to
//     form) and as flowing text (Basic: fit to page): the median time of the fit next to the
//     job's, in N runs (default 3).

#include "document/Document.h"
#include "print/LineSource.h"
#include "print/PageLayout.h"
#include "ui/printing/DocumentLines.h"
#include "ui/printing/PrintMetrics.h"
#include "ui/printing/PrintToPrinter.h"
#include "ui/printing/QtPageSurface.h"

#include "BenchSupport.h"
#include "HostFiles.h"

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

#include <algorithm>
#include <fstream>

#include <cstdio>
#include <ctime>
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
    print::runPrintJob(report, layout, { print::ControlMode::Basic, false });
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
    ui::printDocument(printer, QFont("Courier New", 8), source, document->encoding(),
        { print::ControlMode::Basic, false });
    const double took = seconds(clock);
    const long peak = bench::maxResidentKb();
    std::printf("huge PDF   : %7.1f s  %8.0f lines/s  %6.0f MB PDF  baseline %ld MB, peak %ld MB "
                "(+%ld MB; peak before printing %ld MB)\n",
        took, lines / took, QFileInfo(pdf).size() / 1e6, baseline / 1024, peak / 1024,
        (peak - baseline) / 1024, peakBefore / 1024);
    return 0;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The same report as a text file with line ends and as EBCDIC fixed records from the host, each
// opened and printed as the window does.
int runEbcdic(int lines, int runs)
{
    QTemporaryDir dir;
    const QString textFile = dir.filePath("report.txt");
    const QString hostFile = dir.filePath("report.fb133");
    {
        std::ofstream text(textFile.toStdString(), std::ios::binary);
        std::ofstream host(hostFile.toStdString(), std::ios::binary);
        for (int i = 0; i < lines; ++i) {
            std::string line = bench::ledgerLine(i);
            text << line << '\n';
            line.resize(133, ' ');
            host << document::encodeAscii(line, document::Encoding::Ibm037);
        }
    }
    const document::RecordFormat fb133 { document::RecordFormat::Kind::Fixed, 133 };
    const auto textDocument = document::Document::open(textFile.toStdString());
    const auto hostDocument = document::Document::open(
        hostFile.toStdString(), document::FormatChoice { document::Encoding::Ibm037, fb133 });
    const ui::DocumentLines textLines(textDocument);
    const ui::DocumentLines hostLines(hostDocument);
    // The format as the host file is meant to be read, should the open not find it all itself.
    document::DocumentFormat hostFormat = hostDocument->format();
    hostFormat.encoding = document::Encoding::Ibm037;
    hostFormat.records = fb133;
    hostFormat.control = document::CarriageControl::Asa;
    std::printf("Report: %d lines; text %.1f MB, EBCDIC FB-133 %.1f MB\n", lines,
        QFileInfo(textFile).size() / 1e6, QFileInfo(hostFile).size() / 1e6);

    // Records the document cannot split yet are laid out from memory instead, as the file
    // holds them.
    std::vector<std::string> textRecords;
    std::vector<std::string> hostRecords;
    const bool fromFile = hostDocument->lineCount() == static_cast<std::size_t>(lines);
    if (!fromFile) {
        std::printf("The document does not read FB-133 records: both are printed from memory.\n");
        for (int i = 0; i < lines; ++i) {
            textRecords.push_back(bench::ledgerLine(i));
            std::string record
                = document::encodeAscii(textRecords.back(), document::Encoding::Ibm037);
            record.erase(record.find_last_not_of('\x40') + 1);
            hostRecords.push_back(std::move(record));
        }
    }
    const Report textMemory(std::move(textRecords));
    const Report hostMemory(std::move(hostRecords));
    const print::LineSource &textSource
        = fromFile ? static_cast<const print::LineSource &>(textLines) : textMemory;
    const print::LineSource &hostSource
        = fromFile ? static_cast<const print::LineSource &>(hostLines) : hostMemory;

    const QFont font("Courier New", 8);
    const auto printOne = [&](const print::LineSource &source, document::Encoding encoding,
                              const document::DocumentFormat &format, const QString &pdf) {
        QPrinter printer(QPrinter::HighResolution);
        setUpPdf(printer, pdf);
        QElapsedTimer clock;
        clock.start();
        ui::printDocument(printer, font, source, encoding, print::jobOptions(format, true, false));
        return seconds(clock);
    };
    std::vector<double> textTimes;
    std::vector<double> hostTimes;
    for (int run = 0; run < runs; ++run) {
        textTimes.push_back(printOne(textSource, textDocument->encoding(), textDocument->format(),
            dir.filePath("text.pdf")));
        hostTimes.push_back(
            printOne(hostSource, document::Encoding::Ibm037, hostFormat, dir.filePath("host.pdf")));
        std::printf(
            "run %d: text %.2f s, EBCDIC %.2f s\n", run + 1, textTimes.back(), hostTimes.back());
    }
    const double text = median(textTimes);
    const double host = median(hostTimes);
    std::printf("median of %d: text %.2f s (%d pages), EBCDIC FB-133 %.2f s (%d pages); "
                "EBCDIC / text %.3f\n",
        runs, text, pdfPages(dir.filePath("text.pdf")), host, pdfPages(dir.filePath("host.pdf")),
        host / text);
    return 0;
}

// The host report on forms against the same report flowing as text: what placing every record
// in its line of a form costs over the text's own pagination.
int runForms(long lines, int runs)
{
    QTemporaryDir dir;
    const QString hostFile = dir.filePath("report.fb133");
    if (!bench::writeHostReport(hostFile.toStdString(), lines, bench::HostLayout::Fixed133)) {
        std::printf("Could not write %s\n", qPrintable(hostFile));
        return 1;
    }
    const document::RecordFormat fb133 { document::RecordFormat::Kind::Fixed, 133 };
    const auto document = document::Document::open(
        hostFile.toStdString(), document::FormatChoice { document::Encoding::Ibm037, fb133 });
    if (document->lineCount() != static_cast<std::size_t>(lines)) {
        std::printf("The report opened as %zu records, not %ld\n", document->lineCount(), lines);
        return 1;
    }
    const ui::DocumentLines source(document);
    document::DocumentFormat format = document->format();
    format.control = document::CarriageControl::Asa;
    const print::PrintOptions asa
        = print::jobOptions(format, true, false, print::ControlChoice::Asa);
    const print::PrintOptions basic
        = print::jobOptions(format, true, false, print::ControlChoice::Basic);
    // The program's own font: the text prints in it, and forms in the size fit to form finds
    // from it, which the ASA run measures as part of its time, as the user waits for both.
    QFont font("Courier New");
    font.setPointSizeF(8);
    std::printf("Report: %ld records, EBCDIC 037 FB-133, %.1f MB; font %s %.1f pt (resolved: %s)\n",
        lines, QFileInfo(hostFile).size() / 1e6, qPrintable(font.family()), font.pointSizeF(),
        qPrintable(QFontInfo(font).family()));

    // Wall time as the user waits, and the processor time, which other work on a shared
    // machine disturbs less.
    struct Took
    {
        std::vector<double> wall;
        std::vector<double> cpu;
        std::vector<double> fit; // of the wall time, fit to form's
    };
    const auto printOne
        = [&](const print::PrintOptions &options, const QString &pdf, Took &took, bool first) {
              QPrinter printer(QPrinter::HighResolution);
              setUpPdf(printer, pdf);
              QElapsedTimer clock;
              clock.start();
              const std::clock_t cpuStart = std::clock();
              const ui::PrintTarget target = ui::resolvePrintTarget(printer, font);
              QFont printed = font;
              if (options.onForms()) {
                  const auto form = print::fitForm(ui::sizedMetrics(target), font.pointSizeF(),
                      source, document::Encoding::Ibm037, options, {});
                  printed.setPointSizeF(form->points);
                  took.fit.push_back(seconds(clock));
              }
              ui::PageSetup setup;
              setup.printFont = printed;
              const print::JobNotes notes
                  = ui::printDocument(target, source, document::Encoding::Ibm037, options, setup);
              if (first)
                  std::printf("  %s prints at %.1f pt\n", options.onForms() ? "ASA" : "Basic",
                      printed.pointSizeF());
              took.cpu.push_back(double(std::clock() - cpuStart) / CLOCKS_PER_SEC);
              took.wall.push_back(seconds(clock));
              for (const std::string &note : notes.notes)
                  std::printf("  note: %s\n", note.c_str());
          };
    const QString asaPdf = dir.filePath("asa.pdf");
    const QString basicPdf = dir.filePath("basic.pdf");
    Took asaTook;
    Took basicTook;
    for (int run = 0; run < runs; ++run) {
        printOne(asa, asaPdf, asaTook, run == 0);
        printOne(basic, basicPdf, basicTook, run == 0);
        std::printf("run %d: ASA on forms %.2f s (processor %.2f s), Basic as text %.2f s "
                    "(processor %.2f s)\n",
            run + 1, asaTook.wall.back(), asaTook.cpu.back(), basicTook.wall.back(),
            basicTook.cpu.back());
    }
    const double asaWall = median(asaTook.wall);
    const double basicWall = median(basicTook.wall);
    const double asaCpu = median(asaTook.cpu);
    const double basicCpu = median(basicTook.cpu);
    std::printf("median of %d: ASA on forms %.2f s (processor %.2f s; %d pages, %.1f MB), Basic "
                "as text %.2f s (processor %.2f s; %d pages, %.1f MB)\n",
        runs, asaWall, asaCpu, pdfPages(asaPdf), QFileInfo(asaPdf).size() / 1e6, basicWall,
        basicCpu, pdfPages(basicPdf), QFileInfo(basicPdf).size() / 1e6);
    std::printf("ASA / Basic: %.3f (processor %.3f); of the ASA time, fit to form %.2f s\n",
        asaWall / basicWall, asaCpu / basicCpu, median(asaTook.fit));
    return 0;
}

// The host report on plain paper against the same on green bands: what filling the bands costs,
// in time and in bytes, on forms and flowing. Each mode prints in one size for both papers (fit
// to form's for forms, measured once and not timed), so the bands are all that differs.
int runBands(long lines, int runs)
{
    QTemporaryDir dir;
    const QString hostFile = dir.filePath("report.fb133");
    if (!bench::writeHostReport(hostFile.toStdString(), lines, bench::HostLayout::Fixed133)) {
        std::printf("Could not write %s\n", qPrintable(hostFile));
        return 1;
    }
    const document::RecordFormat fb133 { document::RecordFormat::Kind::Fixed, 133 };
    const auto document = document::Document::open(
        hostFile.toStdString(), document::FormatChoice { document::Encoding::Ibm037, fb133 });
    if (document->lineCount() != static_cast<std::size_t>(lines)) {
        std::printf("The report opened as %zu records, not %ld\n", document->lineCount(), lines);
        return 1;
    }
    const ui::DocumentLines source(document);
    document::DocumentFormat format = document->format();
    format.control = document::CarriageControl::Asa;
    QFont font("Courier New");
    font.setPointSizeF(6.5);
    std::printf("Report: %ld records, EBCDIC 037 FB-133, %.1f MB; font %s %.1f pt (resolved: %s)\n",
        lines, QFileInfo(hostFile).size() / 1e6, qPrintable(font.family()), font.pointSizeF(),
        qPrintable(QFontInfo(font).family()));

    struct Mode
    {
        const char *name;
        print::ControlChoice choice;
    };
    for (const Mode &mode : { Mode { "ASA on forms", print::ControlChoice::Asa },
             Mode { "Basic flowing", print::ControlChoice::Basic } }) {
        const print::PrintOptions plain = print::jobOptions(format, true, false, mode.choice);
        print::PrintOptions banded = plain;
        banded.bands = { print::BandTint::Green, 3 };
        QFont printed = font;
        if (plain.onForms()) {
            QPrinter printer(QPrinter::HighResolution);
            setUpPdf(printer, dir.filePath("fit.pdf"));
            const ui::PrintTarget target = ui::resolvePrintTarget(printer, font);
            const auto form = print::fitForm(ui::sizedMetrics(target), font.pointSizeF(), source,
                document::Encoding::Ibm037, plain, {});
            printed.setPointSizeF(form->points);
        }
        std::vector<double> plainWall, bandedWall, plainCpu, bandedCpu;
        const auto printOne = [&](const print::PrintOptions &options, const QString &pdf,
                                  std::vector<double> &wall, std::vector<double> &cpu) {
            QPrinter printer(QPrinter::HighResolution);
            setUpPdf(printer, pdf);
            QElapsedTimer clock;
            clock.start();
            const std::clock_t cpuStart = std::clock();
            const ui::PrintTarget target = ui::resolvePrintTarget(printer, printed);
            ui::PageSetup setup;
            setup.printFont = printed;
            ui::printDocument(target, source, document::Encoding::Ibm037, options, setup);
            cpu.push_back(double(std::clock() - cpuStart) / CLOCKS_PER_SEC);
            wall.push_back(seconds(clock));
        };
        const QString plainPdf = dir.filePath("plain.pdf");
        const QString bandedPdf = dir.filePath("banded.pdf");
        std::printf("%s at %.1f pt\n", mode.name, printed.pointSizeF());
        for (int run = 0; run < runs; ++run) {
            printOne(plain, plainPdf, plainWall, plainCpu);
            printOne(banded, bandedPdf, bandedWall, bandedCpu);
            std::printf("  run %d: plain %.2f s (processor %.2f s), banded %.2f s (processor "
                        "%.2f s)\n",
                run + 1, plainWall.back(), plainCpu.back(), bandedWall.back(), bandedCpu.back());
        }
        const int pages = pdfPages(bandedPdf);
        const double plainBytes = double(QFileInfo(plainPdf).size());
        const double bandedBytes = double(QFileInfo(bandedPdf).size());
        std::printf("  median of %d: plain %.2f s (processor %.2f s; %d pages, %.1f MB), banded "
                    "%.2f s (processor %.2f s; %d pages, %.1f MB)\n",
            runs, median(plainWall), median(plainCpu), pdfPages(plainPdf), plainBytes / 1e6,
            median(bandedWall), median(bandedCpu), pages, bandedBytes / 1e6);
        std::printf("  banded / plain: time %.3f (processor %.3f), size %.3f (%.0f bytes a page)\n",
            median(bandedWall) / median(plainWall), median(bandedCpu) / median(plainCpu),
            bandedBytes / plainBytes, (bandedBytes - plainBytes) / std::max(1, pages));
    }
    return 0;
}

// Fit Page's own cost: the pass that reads each report page's height or form length and the
// sizes tried, against the job that prints in the size found.
int runFitPage(long lines, int runs)
{
    QTemporaryDir dir;
    const QString hostFile = dir.filePath("report.fb133");
    if (!bench::writeHostReport(hostFile.toStdString(), lines, bench::HostLayout::Fixed133)) {
        std::printf("Could not write %s\n", qPrintable(hostFile));
        return 1;
    }
    const document::RecordFormat fb133 { document::RecordFormat::Kind::Fixed, 133 };
    const auto document = document::Document::open(
        hostFile.toStdString(), document::FormatChoice { document::Encoding::Ibm037, fb133 });
    const ui::DocumentLines source(document);
    document::DocumentFormat format = document->format();
    format.control = document::CarriageControl::Asa;
    QFont font("Courier New");
    font.setPointSizeF(8);
    std::printf("Report: %ld records, EBCDIC 037 FB-133, %.1f MB; font %s %.1f pt, landscape\n",
        lines, QFileInfo(hostFile).size() / 1e6, qPrintable(font.family()), font.pointSizeF());
    for (const print::ControlChoice choice :
        { print::ControlChoice::Asa, print::ControlChoice::Basic }) {
        print::PrintOptions options = print::jobOptions(format, true, false, choice);
        const char *name = options.onForms() ? "ASA" : "Basic";
        const QString pdf = dir.filePath(QString::fromLatin1(name) + ".pdf");
        std::vector<double> fits;
        std::vector<double> jobs;
        QFont printed = font;
        for (int run = 0; run < runs; ++run) {
            QPrinter printer(QPrinter::HighResolution);
            setUpPdf(printer, pdf);
            printer.setPageOrientation(QPageLayout::Landscape);
            QElapsedTimer clock;
            clock.start();
            const ui::PrintTarget target = ui::resolvePrintTarget(printer, font);
            print::PrintOptions fitted = options;
            print::FitRequest request;
            request.fit = print::FitChoice::Page;
            request.orientation = print::Orientation::Landscape;
            const auto plan
                = ui::planFit(target, source, document::Encoding::Ibm037, options, request);
            if (plan->form)
                fitted.form = *plan->form;
            printed.setPointSizeF(plan->points.value_or(font.pointSizeF()));
            fits.push_back(seconds(clock));
            clock.restart();
            ui::PageSetup setup;
            setup.printFont = printed;
            ui::printDocument(target, source, document::Encoding::Ibm037, fitted, setup);
            jobs.push_back(seconds(clock));
            std::printf(
                "  %s run %d: fit %.2f s, job %.2f s\n", name, run + 1, fits.back(), jobs.back());
        }
        std::printf("%s with Fit Page: %.1f pt, %d pages, %.1f MB; median fit %.2f s, job %.2f s "
                    "(fit / job %.3f)\n",
            name, printed.pointSizeF(), pdfPages(pdf), QFileInfo(pdf).size() / 1e6, median(fits),
            median(jobs), median(fits) / median(jobs));
    }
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
    bool ebcdic = false;
    bool forms = false;
    bool bands = false;
    bool fitPage = false;
    int lines = 0;
    int runs = 0;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        if (argument == "--keep")
            keep = true;
        else if (argument == "--huge")
            huge = true;
        else if (argument == "--ebcdic")
            ebcdic = true;
        else if (argument == "--forms")
            forms = true;
        else if (argument == "--bands")
            bands = true;
        else if (argument == "--fit-page")
            fitPage = true;
        else if (argument == "--runs" && i + 1 < arguments.size())
            runs = std::max(1, arguments[++i].toInt());
        else if (argument.toInt() > 0)
            lines = argument.toInt();
    }
    if (huge)
        return runHuge(lines > 0 ? lines : 8000000);
    if (ebcdic)
        return runEbcdic(lines > 0 ? lines : 100000, runs > 0 ? runs : 3);
    if (forms)
        return runForms(lines > 0 ? lines : 1000000, runs > 0 ? runs : 5);
    if (fitPage)
        return runFitPage(lines > 0 ? lines : 1000000, runs > 0 ? runs : 3);
    if (bands)
        return runBands(lines > 0 ? lines : 1000000, runs > 0 ? runs : 3);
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
        ui::printDocument(printer, font, report, document::Encoding::Windows1252,
            { print::ControlMode::Basic, false });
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
        ui::printDocument(printer, font, report, document::Encoding::Windows1252,
            { print::ControlMode::Basic, false });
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
