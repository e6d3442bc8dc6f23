#pragma once

#include "saved/filter/filtermemory.h"
#include "saved/index/groupnames.h"
#include "saved/model/savedrow.h"
#include "saved/sort/phrasesort.h"

#include <QList>
#include <Qt>

#include <utility>

// The buffers a sort works in, made at the first sort and kept for the next:
// fresh memory, handed out page by page, costs about as much as the sort.
struct SortBuffers
{
    PlaceOrder order;
    SavedRows::Buffer rows;
};

// A sort key: a column and its direction.
using RowSortKey = std::pair<int, Qt::SortOrder>;

// Puts the stored rows' places in order by the keys, the first key first:
// letter case ignored, empty cells last in either order, equal rows keeping
// their order. keys must not be empty.
void orderRows(const SavedRows& rows, const GroupNames& groups, const QList<RowSortKey>& keys,
               PlaceOrder& order);

// The shown rows, stored rows in order, once the rows are moved into order:
// the same rows, at their new places. Made in the filter's buffers, which
// were touched before; memory forgets its answers but the count of the shown
// rows' groups, which stays true.
QList<qsizetype> shownAfterSort(const PlaceOrder& order, const QList<qsizetype>& shown,
                                FilterMemory& memory);
