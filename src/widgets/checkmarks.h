#pragma once

#include <QString>

class QObject;
class SettingsStore;

// The ticks of a TCheckGroup or TCheckGroupPicker as one text, "1," or "0," per
// item in item order, kept in the settings file under the control's object name.
// Any other object is left alone.

// Writes the ticks of Sender to section SETTINGS of the settings. Nothing is
// written for a control without an object name. Throws FileError when they
// cannot be written.
void SaveCheckmarksToINI(QObject* Sender, const SettingsStore& SoftIniFile);

// Sets the ticks of Sender from a text written by SaveCheckmarksToINI. A token
// other than "1" or "0" leaves its item as it was; what follows the last comma,
// items without a token and tokens without an item are ignored. The picker's
// user-change signal is not raised.
void SetCheckmarksFromString(QObject* Sender, const QString& checks);
