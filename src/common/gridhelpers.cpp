/*
 * Finds a column by its title and tells whether a text already stands in a column, reading the
 * cells afresh on each call. CheckNoDuplicate only resolves the title; CheckNoDuplicateIndex does
 * the scan.
 */
#include "common/gridhelpers.h"

#include "common/text.h"

int GetColIndex(const Grid& TheGrid, const QString& ColTitle)
{
    const QString title = asciiLower(Trim(ColTitle));
    for (int col = 0; col < TheGrid.ColumnCount(); ++col) {
        if (Trim(asciiLower(TheGrid.Cells(col, 0))) == title)
            return col;
    }
    return -1;
}

bool CheckNoDuplicate(const Grid& TheGrid, const QString& compareStr, const QString& colName)
{
    if (TheGrid.RowCount() <= 1)
        return true;
    // The column is looked up once, not per row: the header row cannot change meanwhile.
    return CheckNoDuplicateIndex(TheGrid, compareStr, GetColIndex(TheGrid, colName));
}

bool CheckNoDuplicateIndex(const Grid& TheGrid, const QString& compareStr, int colIndex)
{
    const int rows = TheGrid.RowCount();
    // Starts at 1 so that a column title never counts as a duplicate.
    for (int row = 1; row < rows; ++row) {
        if (TheGrid.Cells(colIndex, row) == compareStr)
            return false;
    }
    return true;
}
