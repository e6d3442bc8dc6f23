#pragma once

#include <QString>

class QStatusBar;
class QWidget;

// The short note a window shows when a command has done its work ("8
// addresses copied"), so that a copy or a save that changes nothing on screen
// is still seen to have happened. It goes after a few seconds, or when the
// next note or action replaces it.
inline constexpr int kDoneNoteMs = 5000;

// In the window's status bar.
void showDoneNote(QStatusBar* bar, const QString& text);

// Beside a control, for a window without a status bar: a tooltip at its
// lower edge, which a key press or a click also takes away.
void showDoneNote(QWidget* control, const QString& text);
