// Times the measuring pass that counts pages and records where each begins, at the print
// job's metrics (8-point Courier New, portrait, the printer's resolution), the count of the
// report's own pages as the main window runs it in the background, and printing a few pages near
// the end of a long report to PDF. Prints the median of several runs of each figure.
// Run from a Release or RelWithDebInfo build; QT_QPA_PLATFORM defaults to offscreen.
//
//   pages_bench [runs] [lines of the long report]

#include "print/LineSource.h"
#include "print/Pagination.h"
#include "print/ReportPages.h"
#include "ui/mainwindow/ReportPageCount.h"
#include "ui/printing/PrintMetrics.h"
#include "ui/printing/PrintToPrinter.h"

#include "BenchSupport.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFont>
#include <QGuiApplication>
#include <QPrinter>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

using namespace tarnelle;
using bench::median;

namespace {

// A host report of any length in little memory: the first 600 lines of the ledger, repeated. A
// line is copied out as a document line is read.
class SyntheticReport : public print::LineSource
{
public:
    explicit SyntheticReport(std::size_t lines)
        : m_lines(lines)
    {
        for (std::size_t i = 0; i < 600; ++i)
            m_pattern.push_back(bench::ledgerLine(long(i)));
    }
    std::size_t lineCount() const override { return m_lines; }
    std::string line(std::size_t i) const override { return m_pattern[i % m_pattern.size()]; }

private:
    std::size_t m_lines;
    std::vector<std::string> m_pattern;
};

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const std::size_t longLines = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 8'000'000;

    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("bench.pdf"));
    printer.setPageOrientation(QPageLayout::Portrait);
    const QFont font("Courier New", 8);
    const auto metrics = ui::printMetrics(printer, font);
    const print::PrintOptions options { print::ControlMode::Basic, false };
    const auto encoding = document::Encoding::Windows1252;

    // 0. What making the lines alone costs, to tell it from the pass.
    {
        const SyntheticReport report(100'000);
        std::vector<double> times;
        std::size_t bytes = 0;
        for (int run = 0; run < runs; ++run) {
            QElapsedTimer clock;
            clock.start();
            for (std::size_t i = 0; i < report.lineCount(); ++i)
                bytes += report.line(i).size();
            times.push_back(clock.nsecsElapsed() / 1e9);
        }
        std::printf("make 100000 lines alone: %.3f s (median of %d, %zu bytes)\n", median(times),
            runs, bytes);
    }

    // 1. Counting 100 000 lines.
    {
        const SyntheticReport report(100'000);
        std::vector<double> times;
        long pages = 0;
        for (int run = 0; run < runs; ++run) {
            QElapsedTimer clock;
            clock.start();
            print::Pagination pagination;
            pagination.run(report, *metrics, encoding, options);
            times.push_back(clock.nsecsElapsed() / 1e9);
            pages = pagination.pageCount();
        }
        std::printf(
            "count 100000 lines: %ld pages in %.3f s (median of %d)\n", pages, median(times), runs);
    }

    // 2. The long report: the first page's start, and the whole count, a piece at a time as
    //    the preview runs it.
    double wholeCount = 0;
    {
        const SyntheticReport report(longLines);
        std::vector<double> first;
        std::vector<double> whole;
        long pages = 0;
        const int longRuns = std::max(1, runs / 2);
        for (int run = 0; run < longRuns; ++run) {
            QElapsedTimer clock;
            clock.start();
            print::Pagination pagination;
            pagination.begin(report, *metrics, encoding, options);
            bool firstSeen = false;
            while (!pagination.step(2048)) {
                if (!firstSeen && pagination.pageCount() >= 2) {
                    firstSeen = true;
                    first.push_back(clock.nsecsElapsed() / 1e9);
                }
            }
            whole.push_back(clock.nsecsElapsed() / 1e9);
            pages = pagination.pageCount();
        }
        std::printf("count %zu lines: %ld pages in %.3f s, first page ready after %.4f s "
                    "(median of %d)\n",
            longLines, pages, median(whole), median(first), longRuns);
        wholeCount = median(whole);
    }

    // 2a. The report's own pages of the long report: the pass alone, a piece at a time, and as
    //     the main window runs it in the background (slices from the event loop), against the
    //     page count above.
    {
        const auto report = std::make_shared<const SyntheticReport>(longLines);
        std::vector<double> alone;
        std::vector<double> window;
        long pages = 0;
        std::size_t bytes = 0;
        const int longRuns = std::max(1, runs / 2);
        for (int run = 0; run < longRuns; ++run) {
            QElapsedTimer clock;
            clock.start();
            print::ReportPages reportPages;
            reportPages.begin(*report, encoding, options);
            while (!reportPages.step(4096)) { }
            alone.push_back(clock.nsecsElapsed() / 1e9);
            pages = reportPages.count();
            bytes = reportPages.memoryBytes();
        }
        long windowPages = 0;
        for (int run = 0; run < longRuns; ++run) {
            ui::ReportPageCount count;
            QEventLoop loop;
            QObject::connect(&count, &ui::ReportPageCount::progressed, &loop, [&] {
                if (!count.counting())
                    loop.quit();
            });
            QElapsedTimer clock;
            clock.start();
            count.start(report, report.get(), encoding, options);
            loop.exec();
            window.push_back(clock.nsecsElapsed() / 1e9);
            windowPages = count.count();
        }
        std::printf("report pages of %zu lines, the pass alone: %ld in %.3f s, %.2f x the page "
                    "count (median of %d)\n",
            longLines, pages, median(alone), median(alone) / wholeCount, longRuns);
        std::printf("report pages of %zu lines, as the window counts them: %ld in %.3f s, %.2f x "
                    "the page count (median of %d); %.1f bytes a page\n",
            longLines, windowPages, median(window), median(window) / wholeCount, longRuns,
            pages > 0 ? double(bytes) / double(pages) : 0.0);
    }

    // 2b. The same on forms: the lines' "1" codes read as ASA, the page count and the report's
    //     own pages as the window counts them.
    {
        const auto report = std::make_shared<const SyntheticReport>(longLines);
        print::PrintOptions asa = options;
        asa.control = print::ControlMode::Asa;
        std::vector<double> counted;
        std::vector<double> window;
        long pages = 0;
        long reportPages = 0;
        const int longRuns = std::max(1, runs / 2);
        for (int run = 0; run < longRuns; ++run) {
            QElapsedTimer clock;
            clock.start();
            print::Pagination pagination;
            pagination.begin(*report, *metrics, encoding, asa);
            while (!pagination.step(2048)) { }
            counted.push_back(clock.nsecsElapsed() / 1e9);
            pages = pagination.pageCount();
        }
        for (int run = 0; run < longRuns; ++run) {
            ui::ReportPageCount count;
            QEventLoop loop;
            QObject::connect(&count, &ui::ReportPageCount::progressed, &loop, [&] {
                if (!count.counting())
                    loop.quit();
            });
            QElapsedTimer clock;
            clock.start();
            count.start(report, report.get(), encoding, asa);
            loop.exec();
            window.push_back(clock.nsecsElapsed() / 1e9);
            reportPages = count.count();
        }
        std::printf("on forms, %zu lines: page count %ld pages in %.3f s; report pages as the "
                    "window counts them %ld in %.3f s, %.2f x (medians of %d)\n",
            longLines, pages, median(counted), reportPages, median(window),
            median(window) / median(counted), longRuns);
    }

    // 3. Pages 3000 to 3005 of a 3 333-page report (its 132 columns wrap once in portrait at 8
    //    points), against the first six pages and the pass alone.
    {
        const SyntheticReport report(100'000);
        const auto time = [&](long firstPage, long lastPage) {
            std::vector<double> times;
            for (int run = 0; run < runs; ++run) {
                ui::PageSetup setup;
                setup.firstPage = firstPage;
                setup.lastPage = lastPage;
                QElapsedTimer clock;
                clock.start();
                ui::printDocument(printer, font, report, encoding, options, setup);
                times.push_back(clock.nsecsElapsed() / 1e9);
            }
            return median(times);
        };
        std::vector<double> pass;
        long pages = 0;
        for (int run = 0; run < runs; ++run) {
            QElapsedTimer clock;
            clock.start();
            print::Pagination pagination;
            pagination.run(report, *metrics, encoding, options);
            pass.push_back(clock.nsecsElapsed() / 1e9);
            pages = pagination.pageCount();
        }
        std::printf("report of %ld pages: pass %.3f s; print pages 1-6 %.3f s; print pages "
                    "3000-3005 %.3f s (medians of %d)\n",
            pages, median(pass), time(1, 6), time(3000, 3005), runs);
    }

    // 4. Fit to width: the widest-line pass over 100 000 lines of 132 columns.
    {
        const SyntheticReport report(100'000);
        std::vector<double> times;
        double size = 0;
        for (int run = 0; run < runs; ++run) {
            QElapsedTimer clock;
            clock.start();
            const ui::PrintTarget target = ui::resolvePrintTarget(printer, font);
            const auto fitted = print::fitWidth(
                ui::sizedMetrics(target), font.pointSizeF(), report, encoding, options);
            times.push_back(clock.nsecsElapsed() / 1e9);
            size = fitted ? fitted->points : 0;
        }
        std::printf("fit width 100000 lines: printed at %.1f point, %.3f s (median of %d)\n", size,
            median(times), runs);
    }
    return 0;
}
