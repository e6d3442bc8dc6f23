#pragma once

#include "saved/files/gridfile.h"
#include "saved/model/savedtable.h"
#include "saved/model/savedtablegrid.h"
#include "saved/savedsearch.h"

#include <QList>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>

// The saved searches the benchmarks measure: n phrases of 10 to 40
// characters with spaces, in groups named by 8 to 16 letters (500 groups at
// 100,000 rows, 5,000 at 1,000,000), from a fixed seed.
inline QList<SavedSearch> BenchRows(int n)
{
    QRandomGenerator random(4);
    const auto randomWord = [&random](int length) {
        static const char letters[] = "abcdefghijklmnopqrstuvwxyz";
        QString word;
        for (int i = 0; i < length; ++i)
            word += QChar(letters[random.bounded(26)]);
        return word;
    };
    QStringList groups;
    const int groupCount = n >= 1000000 ? 5000 : 500;
    for (int g = 0; g < groupCount; ++g)
        groups << randomWord(8 + int(random.bounded(9)));
    QList<SavedSearch> rows;
    rows.reserve(n);
    for (int i = 0; i < n; ++i) {
        const int length = 10 + int(random.bounded(31));
        QString phrase = randomWord(length);
        for (int at = 4 + int(random.bounded(6)); at < length - 1; at += 3 + int(random.bounded(7)))
            phrase[at] = u' ';
        rows.append({groups[random.bounded(groupCount)], phrase});
    }
    return rows;
}

// Writes rows as the program's data file.
inline void WriteBenchDataFile(const QString& path, const QList<SavedSearch>& rows)
{
    SavedTable table;
    table.setRows(rows, {});
    writeGridFile(path, SavedTableGrid(table, SavedTableGrid::Rows::All), table.columnWidths());
}
