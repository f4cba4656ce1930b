#include "ui/mainwindow/Main.h"
#include "ui/commandline/CommandLine.h"
#include "ui/common/Application.h"
#include "ui/common/FilePaths.h"
#include "ui/common/Icons.h"
#include "ui/dialogs/About.h"
#include "ui/dialogs/Dialogs.h"
#include "ui/dialogs/helpscrn.h"
#include "ui/mainwindow/GlobalWindows.h"
#include "ui/printing/Paper.h"

#include <QDebug>
#include <QPrinter>

#include <cstdio>
#include <cstdlib>
#include <utility>

using namespace tarnelle::ui;

namespace {

constexpr char kNoDisplay[] = "tarnelle: no display; use --print FILE to print without one\n";

// What the command line asks for, read before the application exists (parseCommandLine needs
// no application object); a line that cannot be followed reads as a run without a window.
bool wantsWindow(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    try {
        return parseCommandLine(arguments).action == CommandLine::Action::Run;
    } catch (const CommandLineError &) {
        return false;
    }
}

bool hasDisplay()
{
    return qEnvironmentVariableIsSet("DISPLAY") || qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
}

// Qt's own diagnostics ("XDG_RUNTIME_DIR not set" under cron, "OpenType support missing" for
// each script of a many-script file) are for whoever builds the program. A run without a window
// is a tool in a script, whose standard error stream carries the program's own messages and
// nothing else; the window's runs keep Qt's warnings for a terminal.
bool g_quiet = false;
// While the window's application starts: a display that cannot be reached is the user's
// problem, said in the program's words rather than as Qt's abort.
bool g_startingWindow = false;
QStringList g_heldMessages;
QtMessageHandler g_qtHandler = nullptr;

void filterQtMessages(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (g_startingWindow) {
        if (type == QtFatalMsg) {
            std::fputs(kNoDisplay, stderr);
            std::_Exit(1);
        }
        g_heldMessages << message;
        return;
    }
    if (g_quiet && type != QtCriticalMsg && type != QtFatalMsg)
        return;
    g_qtHandler(type, context, message);
}

// Printing from a script or a cron job, --help, --version and a wrong command line need no
// screen: where there is none, Qt's platform without one is taken instead of failing to start.
void needNoScreen()
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM") && !hasDisplay())
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

} // namespace

int main(int argc, char **argv)
{
    const bool windowed = wantsWindow(argc, argv);
    g_qtHandler = qInstallMessageHandler(filterQtMessages);
    if (windowed) {
        if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM") && !hasDisplay()) {
            std::fputs(kNoDisplay, stderr);
            return 1;
        }
        g_startingWindow = true;
    } else {
        g_quiet = true;
        needNoScreen();
    }
    Application app(argc, argv);
    if (g_startingWindow) {
        g_startingWindow = false;
        for (const QString &message : std::as_const(g_heldMessages))
            qWarning().noquote() << message;
        g_heldMessages.clear();
    }
    app.setApplicationName(QStringLiteral("Tarnelle"));
    app.setApplicationVersion(QStringLiteral(TARNELLE_VERSION));
    app.setWindowIcon(programIcon());

    CommandLine commandLine;
    try {
        commandLine = parseCommandLine(QCoreApplication::arguments());
    } catch (const CommandLineError &error) {
        std::fprintf(
            stderr, "tarnelle: %s\nTry 'tarnelle --help' for more information.\n", error.what());
        return 2;
    }
    switch (commandLine.action) {
    case CommandLine::Action::Help:
        std::fputs(commandLineHelp().toLocal8Bit().constData(), stdout);
        return 0;
    case CommandLine::Action::Version:
        std::printf("Tarnelle %s\n", TARNELLE_VERSION);
        return 0;
    case CommandLine::Action::Print:
        return printFromCommandLine(
            commandLine, settingsPathFor(QCoreApplication::applicationFilePath()));
    case CommandLine::Action::ToText:
        return exportFromCommandLine(
            commandLine, settingsPathFor(QCoreApplication::applicationFilePath()));
    case CommandLine::Action::Run:
        break;
    }

    QPrinter printer(QPrinter::HighResolution);
    setStartingPaper(printer);
    QtDialogs dialogs;
    TMainForm mainForm(dialogs, printer, settingsPathFor(QCoreApplication::applicationFilePath()));
    mainForm.overridePrintOptions(commandLine.print);
    MainForm = &mainForm;
    TAboutBox aboutBox(&mainForm);
    AboutBox = &aboutBox;
    THelp help(&mainForm);
    Help = &help;

    mainForm.show();
    // Where no window manager hands out the focus (a bare virtual display), take it.
    mainForm.activateWindow();
    if (!commandLine.file.isEmpty()) {
        // Once the window is up, so that an error box has it to stand over.
        QMetaObject::invokeMethod(
            &mainForm,
            [&mainForm, file = commandLine.file, format = commandLine.format] {
                Application::runHandler([&] { mainForm.openFile(file, format); });
            },
            Qt::QueuedConnection);
    }
    return app.exec();
}
