#pragma once

#include <QString>

// Creates the program's four windows in their fixed order (main window,
// update notice, About, saved searches), each finished before the next is
// made, and wires them together. The main window sets the application-wide
// values that the later windows read.
void CreateWindows(const QString& programDir, const QString& dataDir);

// Shows the main window and runs its first-show steps.
void ShowMainWindow();

void DestroyWindows();
