#pragma once

#include "saved/model/savedtable.h"
#include "saved/savedsearch.h"

#include <QList>
#include <QStringList>

// Saved searches written as "group|phrase" in tests: the text before the first
// "|" is the group; without a "|" the row has no group.

inline QList<SavedSearch> rowsOf(const QStringList& texts)
{
    QList<SavedSearch> rows;
    for (const QString& text : texts) {
        const qsizetype bar = text.indexOf(u'|');
        rows.append({bar < 0 ? QString() : text.left(bar), text.mid(bar + 1)});
    }
    return rows;
}

// The shown rows of a table, each as "group|phrase".
inline QStringList shownRows(const SavedTable& table)
{
    QStringList out;
    for (int row = 0; row < table.rowCount(); ++row)
        out << table.text(SavedTable::GroupColumn, row) + u'|' +
                   table.text(SavedTable::PhraseColumn, row);
    return out;
}

// Every row of a table, hidden ones included, each as "group|phrase".
inline QStringList allRows(const SavedTable& table)
{
    QStringList out;
    for (int index = 0; index < table.totalRows(); ++index)
        out << table.storedText(SavedTable::GroupColumn, index) + u'|' +
                   table.storedText(SavedTable::PhraseColumn, index);
    return out;
}
