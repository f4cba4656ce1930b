#pragma once

namespace tarnelle::ui {

class TMainForm;
class TAboutBox;
class THelp;

// The application's three windows, created once at start-up and alive until the program ends.
extern TMainForm *MainForm;
extern TAboutBox *AboutBox;
extern THelp *Help;

} // namespace tarnelle::ui
