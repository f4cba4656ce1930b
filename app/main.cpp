#include "ui/Main.h"
#include "ui/About.h"
#include "ui/Application.h"
#include "ui/Dialogs.h"
#include "ui/GlobalWindows.h"
#include "ui/Icons.h"
#include "ui/PrintToPrinter.h"
#include "ui/helpscrn.h"

#include <QPrinter>

using namespace tarnelle::ui;

int main(int argc, char **argv)
{
    Application app(argc, argv);
    app.setApplicationName(QStringLiteral("Tarnelle"));
    app.setWindowIcon(programIcon());

    QPrinter printer(QPrinter::HighResolution);
    adoptPrinterDefaultPageSize(printer);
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
    return app.exec();
}
