#pragma once

#include <QString>
#include <QStringView>

#include <cstring>

// Text routines shared by the search and the saved-search files. Positions are
// 1-based and 0 means "not found", as the callers expect.

// Removes leading and trailing characters whose code is 32 or less (blanks and
// every control character, CR and LF included).
QString Trim(const QString& s);
QStringView trimView(QStringView s);

// The same units in the same order: the plain test for hot loops, where
// Qt's comparison costs a call into the library.
inline bool sameText(QStringView a, QStringView b)
{
    return a.size() == b.size() &&
           std::memcmp(a.data(), b.data(), size_t(a.size()) * sizeof(QChar)) == 0;
}

// Lowers A to Z only, so a position in the result is the same in the original.
QString asciiLower(const QString& s);

// Part of the shared routines; the program itself does not call it.
// Every occurrence of oldPattern replaced by newPattern, letter case ignored.
// Matches never overlap and replaced text is not scanned again.
QString myReplace(const QString& s, const QString& oldPattern, const QString& newPattern);

// Part of the shared routines; the program itself does not call it.
// 1-based position of the last exact occurrence of SubStr in S, or 0.
int LastPos(const QString& SubStr, const QString& S);

// Part of the shared routines; the program itself does not call it.
// s without any occurrence of sub (ASCII case ignored), including occurrences
// that appear when the text closes up around a deleted one.
QString deletesub(const QString& sub, const QString& s);

// The path with its extension set to ftype (given without the dot). Everything
// after the first dot of the file name is replaced.
QString ForceExtension(const QString& fullname, const QString& ftype);

// True when the path's extension is ext (ASCII case ignored); otherwise warns
// the user and returns false.
bool CheckFileExtention(const QString& fname, const QString& ext);

// A count with its noun for the messages after a command ("1 address",
// "1,000 searches"): the program's texts are English, so its digits are
// grouped the English way whatever the system's language.
QString countText(qint64 count, const QString& one, const QString& many);
