#pragma once

#include "saved/model/savedtable.h"
#include "widgets/gridview.h"

// The saved-search table as the window's grid view needs it: sortable by
// header clicks, and with the columns the filter searches drawn in the
// program's light green, header included.
class TSavedGrid : public SavedTable, public SortableGrid
{
    Q_OBJECT

public:
    explicit TSavedGrid(QObject* parent = nullptr);

    void sortBy(const QList<SortKey>& keys) override;

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
};
