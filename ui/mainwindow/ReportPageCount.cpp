#include "ui/mainwindow/ReportPageCount.h"

#include "document/DocumentError.h"
#include "print/LineSource.h"
#include "ui/common/Application.h"

#include <QElapsedTimer>
#include <QGuiApplication>

namespace tarnelle::ui {

namespace {

// A slice stays well under a frame, so scrolling and typing never wait for the count; lines are
// read in steps small enough that a slice of long lines ends close to its time too.
constexpr qint64 kSliceMs = 4;
constexpr std::size_t kStepLines = 1024;
// How often a count held back by the program's own long work looks whether it may go on.
constexpr int kHeldBackMs = 50;

} // namespace

ReportPageCount::ReportPageCount(QObject *parent)
    : QObject(parent)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &ReportPageCount::countSome);
}

ReportPageCount::~ReportPageCount() = default;

void ReportPageCount::start(std::shared_ptr<const print::LineSource> lines, const void *origin,
    document::Encoding encoding, const print::PrintOptions &options)
{
    m_timer.stop();
    m_pages = {};
    m_lines = std::move(lines);
    m_origin = origin;
    m_lineCount = m_lines ? m_lines->lineCount() : 0;
    m_control = options.control;
    m_form = options.form;
    if (m_lines) {
        m_pages.begin(*m_lines, encoding, options);
        m_timer.start(0);
    }
    emit progressed();
}

void ReportPageCount::stop()
{
    m_timer.stop();
    m_pages = {};
    m_lines.reset();
    m_origin = nullptr;
    emit progressed();
}

bool ReportPageCount::isOf(
    const void *origin, std::size_t lineCount, const print::PrintOptions &options) const
{
    // The form only moves pages on forms.
    return active() && origin == m_origin && lineCount == m_lineCount
        && options.control == m_control && (!options.onForms() || options.form == m_form);
}

std::optional<long> ReportPageCount::pageOf(std::uint64_t line) const
{
    // The pass finds a page on its first line or on the line before (a form feed that ends a
    // line): once it has read a line, every page that begins on or before it is known.
    if (!active() || (!m_pages.done() && line >= m_pages.linesDone()))
        return std::nullopt;
    return m_pages.pageOf(line);
}

void ReportPageCount::countSome()
{
    // Long work of the program's own (a print, a file opening: the wait cursor is on) lets the
    // window repaint now and then; it has the processor to itself meanwhile.
    if (QGuiApplication::overrideCursor()) {
        m_timer.start(kHeldBackMs);
        return;
    }
    Application::runHandler([this] {
        try {
            QElapsedTimer clock;
            clock.start();
            while (!m_pages.step(kStepLines) && clock.elapsed() < kSliceMs) { }
        } catch (const document::DocumentError &) {
            // The file changed on disk: the view finds that out too and shows it again, and the
            // window counts what it shows then. Until then nothing is known.
            stop();
            return;
        } catch (...) {
            stop();
            throw;
        }
        if (!m_pages.done())
            m_timer.start(0);
    });
    emit progressed();
}

} // namespace tarnelle::ui
