#pragma once

#include <QChar>
#include <QStringView>

// Letter case ignored the way the table's sort and filter ignore it: each
// UTF-16 unit case-folded on its own.

// One unit, case-folded, with a fast path for ASCII, which is nearly every
// character of a saved phrase.
inline char16_t foldUnit(char16_t c)
{
    if (c < 128)
        return c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c;
    return QChar::toCaseFolded(c);
}

// Compares the texts unit by unit after folding: below 0 when a comes first.
int compareFolded(QStringView a, QStringView b);
