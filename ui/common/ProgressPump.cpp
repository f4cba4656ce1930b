#include "ui/common/ProgressPump.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QKeyEvent>
#include <QWindow>

namespace tarnelle::ui {

namespace {

constexpr qint64 kQuietMs = 500;
constexpr qint64 kPumpEveryMs = 50;
// Input let through is answered well within what a typist notices.
constexpr qint64 kAnswerEveryMs = 20;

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

ProgressPump::ClockMaker &clockMaker()
{
    static ProgressPump::ClockMaker maker;
    return maker;
}

ProgressPump::Clock sincePumpMade()
{
    QElapsedTimer timer;
    timer.start();
    return [timer] { return timer.elapsed(); };
}

} // namespace

void ProgressPump::useClock(ClockMaker maker)
{
    clockMaker() = std::move(maker);
}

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

ProgressPump::ProgressPump(Show show, Finish finish, Clock clock)
    : m_show(std::move(show))
    , m_finish(std::move(finish))
    , m_clock(std::move(clock))
{
    if (!m_clock)
        m_clock = clockMaker() ? clockMaker()() : sincePumpMade();
}

ProgressPump::~ProgressPump()
{
    if (m_filtering)
        QCoreApplication::instance()->removeEventFilter(this);
    if (m_shown && m_finish)
        m_finish();
}

void ProgressPump::step(qint64 done, qint64 total)
{
    const qint64 now = m_clock();
    if (m_inputFlows) {
        if (now - m_lastPump < kAnswerEveryMs)
            return;
        m_lastPump = now;
        // Work that ends quickly never flickers in the status bar.
        if (now >= kQuietMs) {
            m_shown = true;
            m_show(done, total);
        }
        QCoreApplication::processEvents();
        return;
    }
    if (now < kQuietMs || now - m_lastPump < kPumpEveryMs)
        return;
    m_lastPump = now;
    if (!m_filtering) {
        QCoreApplication::instance()->installEventFilter(this);
        m_filtering = true;
    }
    m_shown = true;
    m_show(done, total);
    QCoreApplication::processEvents();
}

// A close reaches the platform window first, then its widget; a key the platform window, then
// the widget with the focus. The pump drops the event where it first sees it.
void ProgressPump::passOnStopRequest(QObject *watched, QEvent *event)
{
    if (!m_stop)
        return;
    if (event->type() == QEvent::KeyPress) {
        if (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape)
            m_stop(nullptr);
        return;
    }
    if (event->type() != QEvent::Close)
        return;
    QWidget *closing = nullptr;
    if (auto *widget = qobject_cast<QWidget *>(watched); widget && widget->isWindow())
        closing = widget;
    for (QWidget *topLevel : QApplication::topLevelWidgets()) {
        if (topLevel->windowHandle() && topLevel->windowHandle() == watched)
            closing = topLevel;
    }
    if (closing)
        m_stop(closing);
}

bool ProgressPump::eventFilter(QObject *watched, QEvent *event)
{
    if (isUserRequest(event->type()) && !inLetThroughWindow(watched)) {
        passOnStopRequest(watched, event);
        event->ignore();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace tarnelle::ui
