#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

// Application-wide values, set once by initAppGlobals() at start, before any
// window is made. Only WorkingDir (the saved-search file commands) and
// SOFTCHECKEDVERSION (the version check) change afterwards.

extern QString SOFTVERSION;      // "2.0.0.7"
extern QString CurDir;           // the program's folder, ending in "/"
extern QString SoftwareName;     // "torvane"
extern QString SoftIniFile;      // the settings file, torvane.ini
extern QString SearchesDataFile; // the automatic data file, searchesdata.tvnd
extern QString UserWordsFile;    // the words the user added to spell checking
extern QString WorkingDir;       // last folder of a saved-search file, ending in "/"
extern QString ResourcesURL;
extern QString HelpURL;
extern QString DownloadURL;
extern QString VersionURL;
extern QString AddressRulesURL;    // the address rules the maker publishes
extern QString NorvaltURL;         // the maker's home page
extern QString SOFTCHECKEDVERSION; // the version the server announced; empty until then
extern quint32 myLightGreen;       // 0xAARRGGBB: filtered columns of the saved-search table

// The automatic data file's name, in the folder of the settings file.
inline constexpr char16_t kSearchesDataFileName[] = u"searchesdata.tvnd";

// The built-in default list of saved searches: "group|phrase" entries sorted
// by the user's locale collation. Built at its first use, since loading the
// collation costs megabytes and milliseconds that a start with a data file
// does without.
const QStringList& defaultSaved();

// Sets every value above but the default list. programDir is the folder of
// the executable; the files live in settingsFolder(programDir, dataDir).
// WorkingDir is then read from the settings file when it exists.
void initAppGlobals(const QString& programDir, const QString& dataDir);

// The folder in which torvane.ini and searchesdata.tvnd live: programDir when
// the user may write there and it is the user's own (owned by the user or
// root, writable by no one else); otherwise dataDir, made for the user alone
// (0700), into which the files found beside the program are copied when it
// lacks them. The files themselves are made the user's alone (0600).
QString settingsFolder(const QString& programDir, const QString& dataDir);

// The settings file settingsFolder() would give, found without making,
// copying or changing anything: for tools that only read the settings. It
// may not exist.
QString settingsFileToRead(const QString& programDir, const QString& dataDir);

// Writes WorkingDir to the settings file. Throws FileError when it cannot.
void SaveWorkingDir();

// Opens the last working folder: the stored one, or WorkingDir without one.
void OpenWorkingDir();
