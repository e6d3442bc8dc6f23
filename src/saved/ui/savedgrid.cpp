/*
 * Answers the two colour roles itself, green for a filtered column and an empty QVariant elsewhere
 * so that the view's own colours apply, and leaves other roles and the sorting of rows to
 * SavedTable.
 */
#include "saved/ui/savedgrid.h"

#include "settings/appglobals.h"
#include "widgets/contrast.h"

#include <QColor>

TSavedGrid::TSavedGrid(QObject* parent) : SavedTable(parent) {}

void TSavedGrid::sortBy(const QList<SortKey>& keys)
{
    QList<std::pair<int, Qt::SortOrder>> order;
    // The keys keep the order they came in, and sortRows gets them in one call, so a sort by
    // several columns is one pass.
    for (const SortKey& key : keys)
        order.append({key.column, key.order});
    sortRows(order);
}

namespace {

// The green stays whatever the desktop's colours: its text must stand out
// on it, not on the palette's base.
QVariant filteredLook(int role)
{
    const QColor green = QColor::fromRgba(myLightGreen);
    return role == Qt::BackgroundRole ? QVariant(green) : QVariant(readableTextOn(green));
}

} // namespace

QVariant TSavedGrid::data(const QModelIndex& index, int role) const
{
    if (role == Qt::BackgroundRole || role == Qt::ForegroundRole)
        return index.isValid() && isFiltered(index.column()) ? filteredLook(role) : QVariant();
    return SavedTable::data(index, role);
}

QVariant TSavedGrid::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role == Qt::BackgroundRole || role == Qt::ForegroundRole)
        return orientation == Qt::Horizontal && isFiltered(section) ? filteredLook(role)
                                                                    : QVariant();
    return SavedTable::headerData(section, orientation, role);
}
