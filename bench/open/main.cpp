// Opening a large report through the main window's Open command: time from the command until
// the preview's first screen is painted, the memory it takes, and the time to jump to the last
// line; against QPlainTextEdit for scale.
//
// Runs on Qt's offscreen platform. The reports are written to a temporary folder and removed
// afterwards; they are read back from the page cache, as a file just downloaded would be.
#include "ui/mainwindow/Main.h"
#include "document/Document.h"
#include "ui/common/Application.h"
#include "ui/dialogs/Dialogs.h"
#include "ui/view/PreviewView.h"

#include "BenchSupport.h"
#include "HostFiles.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using tarnelle::document::Document;
using tarnelle::ui::PreviewView;
using tarnelle::ui::TMainForm;
using namespace tarnelle::bench;

namespace {

void sendKey(QWidget *widget, int key, Qt::KeyboardModifiers modifiers)
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QCoreApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers);
    QCoreApplication::sendEvent(widget, &release);
}

// The open dialog answers with the report; no other dialog is run.
class BenchDialogs : public tarnelle::ui::Dialogs
{
public:
    explicit BenchDialogs(QString file)
        : m_file(std::move(file))
    { }
    std::optional<QString> openFile(QWidget *, const QString &, const QStringList &) override
    {
        return m_file;
    }
    bool print(QWidget *, QPrinter &, bool, const QString &) override { return false; }
    void printerSetup(QWidget *, QPrinter &) override { }
    bool chooseFont(QWidget *, QFont &, bool) override { return false; }
    bool headersFooters(QWidget *, tarnelle::print::HeadersFooters &) override { return false; }
    std::optional<QString> askText(
        QWidget *, const QString &, const QString &, const QString &, const AnswerCheck &) override
    {
        return std::nullopt;
    }
    bool reportFormat(QWidget *, tarnelle::ui::ReportFormatChoice &) override { return false; }
    std::optional<QString> saveTextFile(QWidget *, const QString &) override
    {
        return std::nullopt;
    }
    void warn(QWidget *, const QString &) override { }

private:
    QString m_file;
};

struct Figures
{
    double openMs = 0;
    double peakDeltaMb = 0;
};

Figures benchPreview(const QString &path, const QString &settingsPath, long expectedLines)
{
    BenchDialogs dialogs(path);
    QPrinter printer;
    TMainForm form(dialogs, printer, settingsPath);
    form.resize(900, 600);
    form.show();
    QCoreApplication::processEvents();
    PreviewView &view = *form.Memo1;
    view.viewport()->repaint();

    const Memory before = memoryNow();
    resetPeak();
    QElapsedTimer clock;
    clock.start();
    form.OpenBitBtnClick();
    view.viewport()->repaint();
    const double openMs = clock.nsecsElapsed() / 1e6;
    const Memory opened = memoryNow();
    const auto document = view.document();
    if (!document) {
        std::fprintf(stderr, "the Open command did not open %s\n", qPrintable(path));
        std::exit(1);
    }

    std::printf("  lines %zu (expected %ld), encoding %s, index %.1f MiB (%.2f bytes/line)\n",
        document->lineCount(), expectedLines,
        document->encoding() == tarnelle::document::Encoding::Utf8 ? "UTF-8" : "Windows-1252",
        document->indexBytes() / 1048576.0,
        double(document->indexBytes()) / double(std::max<std::size_t>(1, document->lineCount())));
    std::printf("  Open command + first screen painted: %.0f ms; status bar: \"%s\", \"%s\"\n",
        openMs, qPrintable(form.panelText(0)), qPrintable(form.panelText(1)));
    std::printf("  memory: %.1f MiB before opening, peak %.1f MiB, +%.1f MiB peak over before "
                "(+%.1f MiB resident after)\n",
        mb(before.rssKb), mb(opened.peakKb), mb(opened.peakKb - before.rssKb),
        mb(opened.rssKb - before.rssKb));

    // Ctrl+End, as the user would, and the paint that shows the last line.
    clock.restart();
    sendKey(&view, Qt::Key_End, Qt::ControlModifier);
    view.viewport()->repaint();
    const double endMs = clock.nsecsElapsed() / 1e6;
    std::printf("  jump to the last line (Ctrl+End) and paint: %.2f ms; last line shown %zu\n",
        endMs, view.lastVisibleLine() + 1);

    // Scrolling anywhere: scroll bar jumps to random places, page downs and wheel-sized steps.
    QRandomGenerator random(42);
    QScrollBar *bar = view.verticalScrollBar();
    double worst = 0;
    double total = 0;
    const int jumps = 200;
    for (int i = 0; i < jumps; ++i) {
        clock.restart();
        switch (i % 3) {
        case 0:
            bar->setValue(random.bounded(bar->maximum() + 1));
            break;
        case 1:
            sendKey(&view, Qt::Key_PageDown, {});
            break;
        default:
            bar->setValue(bar->value() - 3);
            break;
        }
        view.viewport()->repaint();
        const double ms = clock.nsecsElapsed() / 1e6;
        worst = std::max(worst, ms);
        total += ms;
    }
    std::printf("  %d scrolls (random scroll-bar jumps, Page Down, 3-line steps) with paint: "
                "mean %.2f ms, worst %.2f ms\n",
        jumps, total / jumps, worst);
    return { openMs, mb(opened.peakKb - before.rssKb) };
}

Figures benchPlainTextEdit(const QString &path)
{
    QPlainTextEdit edit;
    edit.setReadOnly(true);
    edit.setLineWrapMode(QPlainTextEdit::NoWrap);
    edit.setFont(QFont(QStringLiteral("Courier New"), 8));
    edit.resize(900, 600);
    edit.show();
    edit.viewport()->repaint();
    QCoreApplication::processEvents();

    const Memory before = memoryNow();
    resetPeak();
    QElapsedTimer clock;
    clock.start();
    {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        edit.setPlainText(QString::fromLatin1(file.readAll()));
    }
    edit.viewport()->repaint();
    const double openMs = clock.nsecsElapsed() / 1e6;
    const Memory opened = memoryNow();
    std::printf("  QPlainTextEdit::setPlainText (file read included) + first screen painted: "
                "%.0f ms; peak +%.1f MiB over before\n",
        openMs, mb(opened.peakKb - before.rssKb));
    return { openMs, mb(opened.peakKb - before.rssKb) };
}

} // namespace

// A gigabyte on one line: the preview reads only the piece on screen, so going to its end and
// scrolling along it cost no more than on a short line.
void benchLongLine(const QString &path, const QString &settingsPath)
{
    {
        std::ofstream out(path.toStdString(), std::ios::binary | std::ios::trunc);
        out << "start";
    }
    std::filesystem::resize_file(path.toStdString(), std::uintmax_t(1) << 30);
    std::printf("one line of 1 GiB (a sparse file of NULs):\n");
    BenchDialogs dialogs(path);
    QPrinter printer;
    TMainForm form(dialogs, printer, settingsPath);
    form.resize(900, 600);
    form.show();
    QCoreApplication::processEvents();
    PreviewView &view = *form.Memo1;
    QElapsedTimer clock;
    clock.start();
    form.OpenBitBtnClick();
    view.viewport()->repaint();
    std::printf("  Open command + first screen painted: %.0f ms\n", clock.nsecsElapsed() / 1e6);

    std::vector<double> ends;
    std::vector<double> steps;
    for (int i = 0; i < 7; ++i) {
        sendKey(&view, Qt::Key_Home, Qt::ControlModifier);
        view.viewport()->repaint();
        clock.restart();
        sendKey(&view, Qt::Key_End, Qt::NoModifier);
        view.viewport()->repaint();
        ends.push_back(clock.nsecsElapsed() / 1e6);
        clock.restart();
        for (int j = 0; j < 100; ++j) {
            sendKey(&view, Qt::Key_Left, Qt::NoModifier);
            view.viewport()->repaint();
        }
        steps.push_back(clock.nsecsElapsed() / 1e6 / 100);
    }
    std::printf("  End key to the line's end and paint: median %.2f ms of 7; offset %lld px\n",
        median(ends), static_cast<long long>(view.horizontalOffset()));
    std::printf("  Left key near the end and paint: median %.3f ms a step\n", median(steps));
    QFile::remove(path);
}

// The same report as text, as EBCDIC FB-133 and as EBCDIC VB, each opened as a document in the
// format the window would be told (the text as found): the time of the open and the memory its
// index takes (the resident size says little here: the allocator keeps what an earlier open
// freed), the runs alternating between the three files so the page cache and the machine treat
// them alike.
int benchHostOpen(long lines, int runs)
{
    namespace fs = std::filesystem;
    const fs::path dir
        = fs::temp_directory_path() / ("tarnelle-host-open-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    struct Report
    {
        HostLayout layout = HostLayout::Text;
        fs::path path;
        std::vector<double> seconds;
        std::size_t count = 0;
        std::size_t indexBytes = 0;
        std::uint64_t size = 0;
        std::string found;
    };
    // Each opened as the user opens it, with nothing chosen: the format is found from the file.
    std::vector<Report> reports;
    for (const auto &[layout, name] : { std::pair { HostLayout::Text, "report.txt" },
             std::pair { HostLayout::EbcdicLines, "report.nl" },
             std::pair { HostLayout::Fixed133, "report.fb" },
             std::pair { HostLayout::Variable, "report.vb" } }) {
        reports.emplace_back();
        reports.back().layout = layout;
        reports.back().path = dir / name;
    }
    for (Report &report : reports) {
        if (!writeHostReport(report.path.string(), lines, report.layout)) {
            std::fprintf(stderr, "cannot write %s\n", report.path.c_str());
            return 1;
        }
        (void)Document::open(report.path); // into the page cache
    }
    for (int run = 0; run < runs; ++run) {
        for (Report &report : reports) {
            const auto start = std::chrono::steady_clock::now();
            const auto document = Document::open(report.path);
            report.seconds.push_back(secondsSince(start));
            report.count = document->lineCount();
            report.indexBytes = document->indexBytes();
            report.size = document->fileSize();
            report.found = tarnelle::document::describe(document->format());
        }
    }
    const double text = median(reports[0].seconds);
    for (const Report &report : reports) {
        std::printf("%-18s %.2f GB, %zu records: open median %.3f s of %d (%.2fx text), "
                    "index %.1f MiB, found %s\n",
            hostLayoutName(report.layout), report.size / 1e9, report.count, median(report.seconds),
            runs, median(report.seconds) / text, report.indexBytes / 1048576.0,
            report.found.c_str());
    }
    std::error_code ignored;
    fs::remove_all(dir, ignored);
    return 0;
}

// Usage: open_bench                 the window's Open command on text reports
//        open_bench --host [LINES] [RUNS]   documents of text, FB-133 and VB (8 M lines, 5 runs)
int main(int argc, char **argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--host") == 0)
        return benchHostOpen(
            argc > 2 ? std::atol(argv[2]) : 8'000'000, argc > 3 ? std::atoi(argv[3]) : 5);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    tarnelle::ui::Application app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "cannot make a temporary folder\n");
        return 1;
    }
    const struct
    {
        const char *name;
        long lines;
    } reports[] = { { "report-1M.txt", 1'000'000 }, { "report-8M.txt", 8'000'000 } };

    Figures ours1M;
    for (const auto &report : reports) {
        const QString path = dir.filePath(QString::fromLatin1(report.name));
        if (!writeAccountReport(path.toStdString(), report.lines)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
        std::printf("%s: %ld lines of %d columns + CR LF, %.0f MB\n", report.name, report.lines,
            kAccountColumns, QFileInfo(path).size() / 1e6);
        const Figures figures
            = benchPreview(path, dir.filePath(QStringLiteral("quendle.ini")), report.lines);
        if (report.lines == 1'000'000)
            ours1M = figures;
        std::fflush(stdout);
    }
    QFile::remove(dir.filePath(QStringLiteral("report-8M.txt")));
    benchLongLine(
        dir.filePath(QStringLiteral("long-line.txt")), dir.filePath(QStringLiteral("quendle.ini")));
    std::fflush(stdout);

    std::printf("baseline on report-1M.txt:\n");
    const Figures baseline = benchPlainTextEdit(dir.filePath(QStringLiteral("report-1M.txt")));
    std::printf("  ratio QPlainTextEdit / preview: %.0fx the time, %.0fx the peak memory\n",
        baseline.openMs / std::max(0.001, ours1M.openMs),
        baseline.peakDeltaMb / std::max(0.1, ours1M.peakDeltaMb));
    return 0;
}
