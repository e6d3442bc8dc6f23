/*
 * Answers the background role itself, so filtered columns get the same tint in cells and header,
 * and leaves the other roles to SavedTable. Sorting is handed on to sortRows() as column and
 * direction pairs.
 */
#include "saved/ui/savedgrid.h"

#include "settings/appglobals.h"

#include <QColor>

TSavedGrid::TSavedGrid(QObject* parent) : SavedTable(parent) {}

void TSavedGrid::sortBy(const QList<SortKey>& keys)
{
    // Keeps the order of the keys, so the first key given stays first.
    QList<std::pair<int, Qt::SortOrder>> order;
    for (const SortKey& key : keys)
        order.append({key.column, key.order});
    sortRows(order);
}

QVariant TSavedGrid::data(const QModelIndex& index, int role) const
{
    if (role == Qt::BackgroundRole)
        return index.isValid() && isFiltered(index.column()) ? QColor::fromRgba(myLightGreen)
                                                             : QVariant();
    return SavedTable::data(index, role);
}

QVariant TSavedGrid::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role == Qt::BackgroundRole)
        return orientation == Qt::Horizontal && isFiltered(section)
                   ? QVariant(QColor::fromRgba(myLightGreen))
                   : QVariant();
    return SavedTable::headerData(section, orientation, role);
}
