#pragma once

#include <QApplication>
#include <QString>

namespace tarnelle::ui {

// Where the application's default error display sends an error's text. The real one is a
// message box; tests install a recorder.
class ErrorDisplay
{
public:
    virtual ~ErrorDisplay() = default;
    virtual void showError(const QString &message) = 0;
};

// The application object. An exception escaping any handler run from the event loop ends that
// handler only: its text goes to the error display and the loop goes on. This is the one place
// in the program that catches errors to show them. The preview alone catches one kind itself:
// a read of its file that fails because the file changed on disk, which it answers by taking
// the change in (and showing an error only when the file cannot be opened again).
class Application : public QApplication
{
    Q_OBJECT

public:
    Application(int &argc, char **argv);
    ~Application() override;

    bool notify(QObject *receiver, QEvent *event) override;

    // Runs a handler. An error it raises ends the handler and goes to the error display, before
    // it could unwind through Qt's own frames, which are not written for exceptions.
    template <typename Handler> static void runHandler(Handler &&handler) noexcept
    {
        try {
            handler();
        } catch (...) {
            showCurrentError();
        }
    }

    // Shows the text the way an uncaught error is shown. For callers that must go on after an
    // error (a close that saves settings, a document reloaded after a change on disk).
    static void showError(const QString &message);

    // Replaces the message box (nullptr restores it). The display is not owned.
    static void setErrorDisplay(ErrorDisplay *display);

private:
    // Shows the error being handled; call only from a catch block.
    static void showCurrentError() noexcept;
};

// Shows the wait pointer over the whole application for its lifetime, on every exit path.
class WaitCursor
{
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

} // namespace tarnelle::ui
