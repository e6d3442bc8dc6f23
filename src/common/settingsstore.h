#pragma once

#include <QString>

// Where named settings are kept, by section and key. The program keeps them in
// its settings file (IniFile); whatever only reads or writes a setting takes
// this, and does not need to know the file.
class SettingsStore
{
public:
    virtual ~SettingsStore() = default;

    // The value, or defaultValue when the section or key is missing.
    virtual QString ReadString(const QString& section, const QString& key,
                               const QString& defaultValue) const = 0;
    // Throws FileError when the value cannot be stored.
    virtual void WriteString(const QString& section, const QString& key,
                             const QString& value) const = 0;
};

// The section that holds every setting of the program.
inline constexpr char16_t kSettingsSection[] = u"SETTINGS";
