#include "ui/common/Application.h"

#include <QGuiApplication>
#include <QMessageBox>

#include <cstdio>
#include <exception>

namespace tarnelle::ui {

namespace {

class MessageBoxDisplay : public ErrorDisplay
{
public:
    void showError(const QString &message) override
    {
        QMessageBox::critical(
            QApplication::activeWindow(), QApplication::applicationDisplayName(), message);
    }
};

MessageBoxDisplay g_messageBox;
ErrorDisplay *g_display = &g_messageBox;

} // namespace

Application::Application(int &argc, char **argv)
    : QApplication(argc, argv)
{ }

Application::~Application() = default;

bool Application::notify(QObject *receiver, QEvent *event)
{
    // The backstop for errors raised outside a command handler (a paint, a timer). Such an
    // error has already unwound through Qt's frames on its way here, which Qt is not built for;
    // commands run guarded (runHandler) so that theirs never do.
    bool handled = false;
    runHandler([&] { handled = QApplication::notify(receiver, event); });
    return handled;
}

void Application::showCurrentError() noexcept
{
    try {
        throw;
    } catch (const std::exception &error) {
        showError(QString::fromUtf8(error.what()));
    } catch (...) {
        showError(QStringLiteral("Unknown error."));
    }
}

void Application::showError(const QString &message)
{
    // Also on the standard error stream, for whoever started the program from a terminal or a
    // script, named as the command-line errors are.
    std::fprintf(stderr, "tarnelle: %s\n", message.toLocal8Bit().constData());
    std::fflush(stderr);
    // An error box may come up while a wait pointer is on; the user must see an arrow on it.
    const bool waiting = QGuiApplication::overrideCursor() != nullptr;
    if (waiting)
        QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
    g_display->showError(message);
    if (waiting)
        QGuiApplication::restoreOverrideCursor();
}

void Application::setErrorDisplay(ErrorDisplay *display)
{
    g_display = display ? display : &g_messageBox;
}

WaitCursor::WaitCursor()
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

WaitCursor::~WaitCursor()
{
    QGuiApplication::restoreOverrideCursor();
}

} // namespace tarnelle::ui
