#pragma once

#include "document/Encoding.h"
#include "print/PrintJob.h"
#include "print/ReportPages.h"
#include "ui/common/PassDriver.h"

#include <QObject>

#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>

namespace tarnelle::print {
class LineSource;
}

namespace tarnelle::ui {

// The report's own pages (print::ReportPages) of the open document, found in the background: the
// pass reads a slice of lines at a time from a zero-interval timer, so that the window answers
// the user between slices however long the file is. While the program's own long work runs (the
// wait cursor is on), the count waits for it to end. It holds the lines it reads until it is
// started again or stopped, so a reload of the view cannot pull them away from under it.
class ReportPageCount : public QObject
{
    Q_OBJECT

public:
    explicit ReportPageCount(QObject *parent = nullptr);
    ~ReportPageCount() override;

    // Counts `lines` from the first one, read as `options` say, dropping what was counted
    // before. `origin` is what the lines are read from (the opened document): see isOf(). The
    // first slice runs from the event loop, never in here.
    void start(std::shared_ptr<const print::LineSource> lines, const void *origin,
        document::Encoding encoding, const print::PrintOptions &options);
    // Forgets the count: nothing is counted and nothing is known.
    void stop();

    // Whether what is counted, or being counted, is the pages of `lineCount` lines of `origin`
    // read as `options` say: only the carriage control and the form decide where report pages
    // begin.
    bool isOf(const void *origin, std::size_t lineCount, const print::PrintOptions &options) const;

    // A count runs or ran to its end. False after stop() and after a read that failed.
    bool active() const { return m_lines != nullptr; }
    bool done() const { return active() && m_pages.done(); }
    bool counting() const { return active() && !m_pages.done(); }

    // The page line `line` is on, once the pass has read that far; nothing before.
    std::optional<long> pageOf(std::uint64_t line) const;
    // The pages found so far; once done(), the report's page count.
    long count() const { return m_pages.count(); }
    // The line page `page` (1 to count()) begins on.
    std::uint64_t firstLine(long page) const { return m_pages.firstLine(page); }

signals:
    // After each slice, and when a count starts or stops: what the count knows has changed.
    void progressed();

private:
    void readFailed(const std::exception_ptr &error);

    std::shared_ptr<const print::LineSource> m_lines;
    const void *m_origin = nullptr;
    std::size_t m_lineCount = 0;
    print::ControlMode m_control = print::ControlMode::None;
    print::Form m_form;
    print::ReportPages m_pages;
    PassDriver m_driver;
};

} // namespace tarnelle::ui
