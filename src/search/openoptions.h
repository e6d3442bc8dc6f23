#pragma once

#include "common/settingsstore.h"

#include <QString>

// How the addresses of a search are written and opened, and whether searches are kept,
// as set in the Options window and kept in a section of the settings file of
// their own. The command line reads the same values and may override them.
struct OpenOptions
{
    enum class Browser
    {
        Default,   // the desktop's default browser, through the opener
        Installed, // a desktop entry of an installed browser
        Command    // a command line of the user's, split by the Exec rules
    };

    Browser browser = Browser::Default;
    QString desktopId; // Installed: the entry's id, such as "firefox.desktop"
    QString command;   // Command: "%u" or "%U" may mark where the addresses go
    bool privateWindow = false;
    QString profile;
    int pauseMs = 0;   // between two launches or two addresses
    int askAbove = 20; // ask before opening more addresses than this; 0 never asks
    bool keepHistory = true;
    QString addressRules = QStringLiteral("classic"); // the address form's name

    bool operator==(const OpenOptions&) const = default;
};

inline constexpr char16_t kOptionsSection[] = u"Options";

// The largest values the Options window takes; the smallest is 0.
inline constexpr int kMaxPauseMs = 60000;
inline constexpr int kMaxAskAbove = 10000;

// Missing or unreadable values keep their defaults, and so do numbers outside
// the range the Options window takes.
OpenOptions readOpenOptions(const SettingsStore& store);

// Writes every value into the options section; no other line of the store
// changes. Throws FileError.
void writeOpenOptions(const SettingsStore& store, const OpenOptions& options);
