#pragma once

#include "testfiles.h"

#include <QDir>
#include <QString>

// Writes a tiny Hunspell dictionary, name.aff and name.dic, into folder and
// returns its path without the ending. Tests check against it, never against
// a dictionary installed on the machine.
inline QString writeTestDictionary(const QString& folder, const QString& name = "en_US")
{
    QDir().mkpath(folder);
    const QString base = QDir(folder).filePath(name);
    writeFile(base + QStringLiteral(".aff"),
              "SET UTF-8\n"
              "TRY esianrtolcdugmphbyfvkwzESIANRTOLCDUGMPHBYFVKWZ'\n");
    writeFile(base + QStringLiteral(".dic"), "7\n"
                                             "hello\n"
                                             "world\n"
                                             "search\n"
                                             "phrase\n"
                                             "free\n"
                                             "shipping\n"
                                             "word\n");
    return base;
}

// A tiny Greek dictionary, written like writeTestDictionary(): its TRY names
// Greek letters only.
inline QString writeGreekTestDictionary(const QString& folder, const QString& name = "el_GR")
{
    QDir().mkpath(folder);
    const QString base = QDir(folder).filePath(name);
    writeFile(base + QStringLiteral(".aff"), "SET UTF-8\n"
                                             "TRY αεοιτνσρηυπκμλωδγχθφβξζψςάέήίόύώ\n");
    writeFile(base + QStringLiteral(".dic"), "2\n"
                                             "καλημέρα\n"
                                             "κόσμος\n");
    return base;
}

// A dictionary whose affix file names no letters at all.
inline QString writeTestDictionaryWithoutLetters(const QString& folder,
                                                 const QString& name = "xx_XX")
{
    QDir().mkpath(folder);
    const QString base = QDir(folder).filePath(name);
    writeFile(base + QStringLiteral(".aff"), "SET UTF-8\n");
    writeFile(base + QStringLiteral(".dic"), "1\n"
                                             "hello\n");
    return base;
}
