#pragma once

#include <QByteArray>
#include <QString>

// The 8-bit code page used for text files without a byte-order mark and for
// the bytes of the search filter. Linux has no system 8-bit code page, so this
// is Windows-1252, the common Western default of the files users bring along.

// Characters that Windows-1252 cannot hold become "?".
QByteArray toAnsi(const QString& text);
QString fromAnsi(const QByteArray& bytes);
