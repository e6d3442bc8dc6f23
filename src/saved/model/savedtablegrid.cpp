/*
 * Answers each grid call straight from the table it refers to and keeps no copy, so the table must
 * outlive the grid.
 */
#include "saved/model/savedtablegrid.h"

#include "saved/model/savedtable.h"

SavedTableGrid::SavedTableGrid(const SavedTable& table, Rows rows) : m_table(table), m_rows(rows) {}

int SavedTableGrid::RowCount() const
{
    return (m_rows == Rows::Shown ? m_table.rowCount() : m_table.totalRows()) + 1;
}

QString SavedTableGrid::Cells(int col, int row) const
{
    if (row == 0)
        return SavedTable::columnTitle(col);
    const int index = tableRow(row);
    return m_rows == Rows::Shown ? m_table.text(col, index) : m_table.storedText(col, index);
}
