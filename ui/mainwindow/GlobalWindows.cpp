/*
 * Defines the shared window pointers, null until start-up assigns them.
 */
#include "ui/mainwindow/GlobalWindows.h"

namespace tarnelle::ui {

TMainForm *MainForm = nullptr;
TAboutBox *AboutBox = nullptr;
THelp *Help = nullptr;

} // namespace tarnelle::ui
