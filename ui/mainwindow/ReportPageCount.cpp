#include "ui/mainwindow/ReportPageCount.h"

#include "document/DocumentError.h"
#include "print/LineSource.h"

namespace tarnelle::ui {

namespace {

// A slice stays well under a frame, so scrolling and typing never wait for the count; lines are
// read in steps small enough that a slice of long lines ends close to its time too. Long work of
// the program's own (a print, a file opening: the wait cursor is on) lets the window repaint now
// and then; it has the processor to itself meanwhile, and the count looks every 50 ms whether it
// may go on.
PassDriver::Rules countRules()
{
    PassDriver::Rules rules;
    rules.sliceMs = 4;
    rules.stepLines = 1024;
    rules.holdBack = &PassDriver::longWorkRuns;
    rules.heldBackMs = 50;
    return rules;
}

} // namespace

ReportPageCount::ReportPageCount(QObject *parent)
    : QObject(parent)
    , m_driver(countRules(), this)
{
    m_driver.onFailure([this](const std::exception_ptr &error) { readFailed(error); });
    connect(&m_driver, &PassDriver::progressed, this, &ReportPageCount::progressed);
}

ReportPageCount::~ReportPageCount() = default;

void ReportPageCount::start(std::shared_ptr<const print::LineSource> lines, const void *origin,
    document::Encoding encoding, const print::PrintOptions &options)
{
    m_driver.stop();
    m_pages = {};
    m_lines = std::move(lines);
    m_origin = origin;
    m_lineCount = m_lines ? m_lines->lineCount() : 0;
    m_control = options.control;
    m_form = options.form;
    if (m_lines) {
        m_pages.begin(*m_lines, encoding, options);
        m_driver.start(m_pages);
    }
    emit progressed();
}

void ReportPageCount::stop()
{
    m_driver.stop();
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

void ReportPageCount::readFailed(const std::exception_ptr &error)
{
    stop();
    try {
        std::rethrow_exception(error);
    } catch (const document::DocumentError &) {
        // The file changed on disk: the view finds that out too and shows it again, and the
        // window counts what it shows then. Until then nothing is known.
    }
}

} // namespace tarnelle::ui
