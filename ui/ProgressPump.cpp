/*
 * Keeps the program responsive during long work by handling events from within the progress
 * reports. Nothing happens in the first half second; after that step installs an application-wide
 * filter, shows the figures and processes events, at most once per interval. The filter swallows
 * input aimed outside the one window that is let through. The destructor removes the filter and
 * runs the finish callback, but only if the filter was installed.
 */
#include "ui/ProgressPump.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWindow>

namespace tarnelle::ui {

namespace {

constexpr qint64 kQuietMs = 500;
constexpr qint64 kPumpEveryMs = 50;

bool isUserRequest(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::ShortcutOverride:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::ContextMenu:
    case QEvent::Close:
        return true;
    default:
        return false;
    }
}

} // namespace

// Events reach a widget through the platform window it sits in, then through the widget itself.
bool ProgressPump::inLetThroughWindow(QObject *object) const
{
    if (!m_window)
        return false;
    for (; object; object = object->parent()) {
        if (object == m_window || object == m_window->windowHandle())
            return true;
    }
    return false;
}

ProgressPump::ProgressPump(Show show, Finish finish)
    : m_show(std::move(show))
    , m_finish(std::move(finish))
{
    m_clock.start();
}

ProgressPump::~ProgressPump()
{
    if (m_filtering) {
        QCoreApplication::instance()->removeEventFilter(this);
        if (m_finish)
            m_finish();
    }
}

void ProgressPump::step(qint64 done, qint64 total)
{
    const qint64 now = m_clock.elapsed();
    if (now < kQuietMs || now - m_lastPump < kPumpEveryMs)
        return;
    // Set before events are processed, so a step reached from within processEvents is held back by
    // the interval too.
    m_lastPump = now;
    if (!m_filtering) {
        QCoreApplication::instance()->installEventFilter(this);
        m_filtering = true;
    }
    m_show(done, total);
    QCoreApplication::processEvents();
}

bool ProgressPump::eventFilter(QObject *watched, QEvent *event)
{
    if (isUserRequest(event->type()) && !inLetThroughWindow(watched)) {
        event->ignore();
        // True ends delivery here; painting and timers are not user requests and pass on.
        return true;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace tarnelle::ui
