#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace tarnelle::ui {

// Long work runs on the user-interface thread. Once it has taken half a second, the pump shows
// its progress now and then and lets the windows repaint, while user input and requests to
// close a window are dropped until the work is done: the user cannot start a second job, or
// close the window, in the middle of one. The one exception is a window the work names, such as
// its own progress window with a Cancel button. Work the user need not wait for lets all input
// through instead (see letInputThrough()).
class ProgressPump : public QObject
{
    Q_OBJECT

public:
    using Show = std::function<void(qint64 done, qint64 total)>;
    using Finish = std::function<void()>;
    // Milliseconds since the work began.
    using Clock = std::function<qint64()>;

    // `finish` takes the progress off the screen again; it runs when the pump goes, and only if
    // `show` ran, also when the work ended in an error. `clock` tells how long the work has run
    // (the time since the pump was made when not given, or what useClock() set).
    explicit ProgressPump(Show show, Finish finish = {}, Clock clock = {});
    ~ProgressPump() override;

    void step(qint64 done, qint64 total);

    // Input to `window` (a progress window with a Cancel button) still gets through.
    void letThrough(QWidget *window) { m_window = window; }

    // Work the user need not wait for (the window measuring lines for the status bar): every
    // key, click and close reaches the program at once, between steps, from the first step on.
    // What the user does may start work anew or close the window: the work asks after each
    // step whether it is still wanted.
    void letInputThrough() { m_inputFlows = true; }

    // Work that can stop takes Esc, in any of the program's windows, and a request to close one
    // as a request to stop: `stop` runs instead, with the window that asked to close (null for
    // Esc), which the work may close once it has stopped.
    using Stop = std::function<void(QWidget *closing)>;
    void onStopRequest(Stop stop) { m_stop = std::move(stop); }

    // Every pump made from now on that is given no clock of its own reads `clock`, made anew for
    // each pump; none goes back to the time since the pump was made. Lets the tests of long work
    // say when its progress shows, whatever the speed of the machine it runs on.
    using ClockMaker = std::function<Clock()>;
    static void useClock(ClockMaker maker);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool inLetThroughWindow(QObject *object) const;
    void passOnStopRequest(QObject *watched, QEvent *event);

    Show m_show;
    Finish m_finish;
    Clock m_clock;
    qint64 m_lastPump = 0;
    bool m_filtering = false;
    bool m_shown = false;
    bool m_inputFlows = false;
    QPointer<QWidget> m_window;
    Stop m_stop;
};

} // namespace tarnelle::ui
