/*
 * Runs a pass in timed slices chained through one single-shot timer: starting arms it, its timeout
 * either waits again or runs a slice, and a slice rearms it while steps remain.
 */
#include "ui/common/PassDriver.h"

#include "ui/common/Application.h"

#include <QGuiApplication>

namespace tarnelle::ui {

PassDriver::PassDriver(Rules rules, QObject *parent)
    : QObject(parent)
    , m_rules(std::move(rules))
{
    m_sinceMade.start();
    m_clock = [this] { return m_sinceMade.elapsed(); };
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &PassDriver::turn);
}

bool PassDriver::longWorkRuns()
{
    return QGuiApplication::overrideCursor() != nullptr;
}

void PassDriver::setClock(Clock clock)
{
    m_clock = clock ? std::move(clock) : Clock([this] { return m_sinceMade.elapsed(); });
}

void PassDriver::startSteps(std::function<bool(std::size_t)> step)
{
    m_timer.stop();
    m_step = std::move(step);
    m_running = true;
    m_timer.start(0);
}

void PassDriver::stop()
{
    m_timer.stop();
    m_running = false;
}

void PassDriver::sliceNow()
{
    if (!m_running)
        return;
    m_timer.stop();
    try {
        const qint64 begun = m_clock();
        bool done = false;
        // The time is checked only between steps, so a slice can overrun: with a limit of 30 and
        // steps of 12 ms it ends after the third, at 36.
        do
            done = m_step(m_rules.stepLines);
        while (!done && m_clock() - begun < m_rules.sliceMs);
        m_running = !done;
    } catch (...) {
        // Stopping comes before the handler, so a pass the handler starts stays running and is
        // armed below.
        stop();
        if (!m_failure)
            throw;
        m_failure(std::current_exception());
    }
    if (m_running)
        m_timer.start(0);
    emit progressed();
}

void PassDriver::turn()
{
    if (m_rules.holdBack && m_rules.holdBack()) {
        // The timer fires once per start, so without this a held-back pass would never resume.
        m_timer.start(m_rules.heldBackMs);
        return;
    }
    Application::runHandler([this] { sliceNow(); });
}

} // namespace tarnelle::ui
