#pragma once

#include "common/grid.h"

#include <QString>

// Column and duplicate look-ups over a table whose row 0 holds the column titles.

// The first column whose header cell equals ColTitle, both trimmed and with
// A to Z lowered (other letters compare exactly); -1 when none does.
int GetColIndex(const Grid& TheGrid, const QString& ColTitle);

// Kept with the grid routines; the saved-search table answers duplicate
// questions from its own index (SavedTable::hasPhrase), so the program does
// not call these two.
// True when no data row holds exactly compareStr (letter case counts, nothing
// trimmed) in the column titled colName. An unknown title compares every row
// against the empty text, as reading column -1 gives.
bool CheckNoDuplicate(const Grid& TheGrid, const QString& compareStr, const QString& colName);

// The same for the column at colIndex.
bool CheckNoDuplicateIndex(const Grid& TheGrid, const QString& compareStr, int colIndex);
