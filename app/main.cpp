#include "ui/Main.h"
#include "ui/About.h"
#include "ui/Application.h"
#include "ui/CommandLine.h"
#include "ui/Dialogs.h"
#include "ui/FilePaths.h"
#include "ui/GlobalWindows.h"
#include "ui/Icons.h"
#include "ui/Paper.h"
#include "ui/PrintToPrinter.h"
#include "ui/helpscrn.h"

#include <QPrinter>

#include <cstdio>

using namespace tarnelle::ui;

namespace {

// Printing from a script or a cron job, --help, --version and a wrong command line need no
// screen: where there is none, Qt's platform without one is taken instead of failing to start.
void needNoScreenFor(int argc, char **argv)
{
    if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM") || qEnvironmentVariableIsSet("DISPLAY")
        || qEnvironmentVariableIsSet("WAYLAND_DISPLAY"))
        return;
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    bool windowed = false;
    try {
        windowed = parseCommandLine(arguments).action == CommandLine::Action::Run;
    } catch (const CommandLineError &) { }
    if (!windowed)
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

} // namespace

int main(int argc, char **argv)
{
    needNoScreenFor(argc, argv);
    Application app(argc, argv);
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
    case CommandLine::Action::Run:
        break;
    }

    QPrinter printer(QPrinter::HighResolution);
    setStartingPaper(printer);
    QtDialogs dialogs;
    TMainForm mainForm(dialogs, printer, settingsPathFor(QCoreApplication::applicationFilePath()));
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
            [&mainForm, file = commandLine.file] {
                Application::runHandler([&] { mainForm.openFile(file); });
            },
            Qt::QueuedConnection);
    }
    return app.exec();
}
