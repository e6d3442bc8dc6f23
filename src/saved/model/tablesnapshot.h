#pragma once

#include "common/grid.h"
#include "saved/index/groupnames.h"
#include "saved/model/savedrow.h"

#include <QList>
#include <QString>

// "Group" and "Saved Searches"; the empty text for any other column.
QString savedColumnTitle(int column);

// The saved list's rows as they were when it was taken, for writing while
// the list goes on changing: every row, hidden ones included, in list order,
// under the header row. Costs a pointer per chunk of rows; a chunk is copied
// only when the list changes it while the snapshot lives.
class TableSnapshot final : public Grid
{
public:
    TableSnapshot() = default;
    TableSnapshot(const SavedRows& rows, const GroupNames& groups, const QList<int>& widths);

    int ColumnCount() const override { return 2; }
    int RowCount() const override { return int(m_rows.size()) + 1; }
    QString Cells(int col, int row) const override;

    const SavedRows& rows() const { return m_rows; }
    const QString& groupText(int group) const { return m_groups[group]; }
    const QList<int>& widths() const { return m_widths; }

private:
    SavedRows m_rows;
    QList<QString> m_groups;
    QList<int> m_widths;
};

// The shown rows of a snapshot, under the header row, as the window shows
// them, for writing on another thread.
class ShownTableSnapshot final : public Grid
{
public:
    ShownTableSnapshot(TableSnapshot all, QList<qsizetype> shown);

    int ColumnCount() const override { return 2; }
    int RowCount() const override { return int(m_shown.size()) + 1; }
    QString Cells(int col, int row) const override;

private:
    TableSnapshot m_all;
    QList<qsizetype> m_shown; // stored rows
};
