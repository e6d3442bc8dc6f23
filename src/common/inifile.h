#pragma once

#include "common/settingsstore.h"

#include <QString>

// The settings file: an INI text file (UTF-8) read and written one key at a
// time. Each access opens the file and releases it again; nothing is cached.
//
// - Section and key names match without regard to letter case.
// - A value reads back trimmed, without enclosing quotes, cut to 2047 characters.
// - A missing file, section or key gives the default; a key with an empty value
//   gives the empty text.
// - A write changes only the key's line (adding the section or the key when
//   missing) and leaves every other byte of the file as it was. The new file
//   replaces the old one atomically.
// - A key or value holding CR, LF or NUL is not written: it would become lines
//   of their own. The old value stays, and no error is raised (a folder whose
//   name holds a line break is simply not remembered).
class IniFile final : public SettingsStore
{
public:
    explicit IniFile(QString path);

    QString ReadString(const QString& section, const QString& key,
                       const QString& defaultValue) const override;

    // Throws FileError "Unable to write to <path>" when the file cannot be written.
    void WriteString(const QString& section, const QString& key,
                     const QString& value) const override;

    const QString& path() const { return m_path; }

private:
    QString m_path;
};

// The same rules on the bytes of a settings file already in memory.
QString readIniValue(const QByteArray& content, const QString& section, const QString& key,
                     const QString& defaultValue);
QByteArray writeIniValue(const QByteArray& content, const QString& section, const QString& key,
                         const QString& value);
