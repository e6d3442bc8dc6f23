#pragma once

#include "common/grid.h"

class SavedTable;

// The saved-search table as the grid routines see it (the column look-ups,
// the grid file writer, the text export, the window's grid view): row 0 is
// the header row "Group", "Saved Searches", and grid row r is table row r - 1.
// This is the one place that counts the header row.
class SavedTableGrid final : public Grid
{
public:
    enum class Rows
    {
        Shown, // the rows a filter lets through
        All    // every row, hidden ones included, in table order
    };

    explicit SavedTableGrid(const SavedTable& table, Rows rows = Rows::Shown);

    int ColumnCount() const override { return 2; }
    int RowCount() const override;
    QString Cells(int col, int row) const override;

    // The table row that a grid row shows; the header row gives -1.
    static int tableRow(int gridRow) { return gridRow - 1; }

private:
    const SavedTable& m_table;
    Rows m_rows;
};
