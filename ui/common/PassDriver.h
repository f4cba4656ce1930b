#pragma once

// moc does not read concepts.
#ifndef Q_MOC_RUN
#include "print/Pass.h"
#endif

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <cstddef>
#include <exception>
#include <functional>

namespace tarnelle::ui {

// Steps a resumable pass over a document in the background: a slice of steps at a time from a
// zero-interval timer, so that the windows answer the user between slices however long the file
// is. The pass stays its owner's; the driver only steps it, and must be stopped or destroyed
// before the pass goes.
class PassDriver : public QObject
{
    Q_OBJECT

public:
    // Milliseconds from any fixed moment.
    using Clock = std::function<qint64()>;

    struct Rules
    {
        // A slice steps until it has taken this long, and at least once.
        qint64 sliceMs = 30;
        std::size_t stepLines = 2048;
        // While this says so, no slice runs: the driver looks again every `heldBackMs`.
        std::function<bool()> holdBack;
        int heldBackMs = 50;
    };

    // What a step that threw does, called with the error once the driver has stopped. It may
    // throw it on to the application's handler. Without one the error goes there.
    using Failure = std::function<void(std::exception_ptr error)>;

    explicit PassDriver(Rules rules, QObject *parent = nullptr);

    // Whether the program's own long work runs (the wait cursor is on): a rule for holdBack.
    static bool longWorkRuns();

    // The time a slice is measured with; tests give one that moves as they say.
    void setClock(Clock clock);
    void onFailure(Failure failure) { m_failure = std::move(failure); }

    // Drives `pass` (begun) from the next turn of the event loop, dropping the pass driven
    // before.
#ifndef Q_MOC_RUN
    template <print::ResumablePass Pass> void start(Pass &pass)
    {
        startSteps([&pass](std::size_t lines) { return pass.step(lines); });
    }
#endif
    // Runs a slice now, not waiting for the event loop; the next follows from the loop.
    void sliceNow();
    // No slice runs any more; the pass is left as far as it came.
    void stop();
    // A pass is driven and is not done yet.
    bool running() const
    {
        return m_running;
    }

signals:
    // After each slice: what the pass knows has changed.
    void progressed();

private:
    void startSteps(std::function<bool(std::size_t)> step);
    void turn();

    Rules m_rules;
    std::function<bool(std::size_t)> m_step;
    bool m_running = false;
    Clock m_clock;
    QElapsedTimer m_sinceMade;
    Failure m_failure;
    QTimer m_timer { this };
};

} // namespace tarnelle::ui
