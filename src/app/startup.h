#pragma once

#include <QString>

class TAboutForm;
class TDataForm;
class THistoryForm;
class TOptionsForm;
class TMainForm;
class TVersionForm;

// The program's four windows, made by createWindows and gone after
// destroyWindows. Nothing but start-up and its tests reaches them by these names.
extern TMainForm* MainForm;
extern TVersionForm* VersionForm;
extern TAboutForm* AboutForm;
extern TDataForm* DataForm;
// Made the first time they are asked for; null until then.
extern THistoryForm* HistoryForm;
extern TOptionsForm* OptionsForm;

// Creates the program's four windows in their fixed order (main window,
// update notice, About, saved searches), each finished before the next is
// made, and wires their signals together. The application-wide values must
// be set (initAppGlobals) before.
void createWindows();

// Shows the main window and runs its first-show steps.
void showMainWindow();

// Shows the main window above the others, restored if it was minimised.
void bringMainWindowForward();

void destroyWindows();
