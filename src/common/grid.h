#pragma once

#include <QString>

// What the column and duplicate look-ups need of a table: cells addressed by
// column and row, row 0 being the header row with the column titles. Reading a
// cell outside the table gives the empty text.
class Grid
{
public:
    virtual ~Grid() = default;
    virtual int ColumnCount() const = 0;
    virtual int RowCount() const = 0;
    virtual QString Cells(int col, int row) const = 0;
};
