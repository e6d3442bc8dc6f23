#pragma once

#include "saved/chunkedlist.h"

#include <QList>
#include <QStringView>
#include <QtGlobal>

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

// The pieces of the table's sort. Rows are sorted as small items side by side
// in memory: first by a number that orders them by the first key's leading
// part, with a radix sort, which takes the same few passes whatever the
// table's size; then runs of equal numbers by every key, reading the rows
// themselves; then the rows are moved into the new order.

// One row to sort: its number and its place in the table.
struct SortItem
{
    quint64 key;
    quint32 index;
};

// The text's first eight units, case-folded, a byte each, in one number that
// orders texts as their folded units do wherever two numbers differ. A unit
// beyond a byte counts as 255 and ends the number (the rest is 0), so a
// difference is never read past it; texts with equal numbers need a full
// comparison.
quint64 leadOf(QStringView text);

// Sorts by key, keeping the order of equal keys; spare is the room each pass
// moves the items into, kept by callers that sort again, since fresh memory
// costs more than the sort.
void radixSort(std::vector<SortItem>& items, std::vector<SortItem>& spare);
inline void radixSort(std::vector<SortItem>& items)
{
    std::vector<SortItem> spare;
    radixSort(items, spare);
}

// Sorts each run of items with equal keys by less, keeping the order of
// items that less finds equal. The items must be sorted by key.
template <typename Less> void settleTies(std::vector<SortItem>& items, Less less)
{
    for (size_t begin = 0; begin < items.size();) {
        size_t end = begin + 1;
        while (end < items.size() && items[end].key == items[begin].key)
            ++end;
        if (end - begin > 1)
            std::stable_sort(items.begin() + qsizetype(begin), items.begin() + qsizetype(end),
                             less);
        begin = end;
    }
}

// Moves rows so that place k holds the row that was at items[k].index: first
// every row into spare in its new order, then back; spare is kept by callers
// that sort again, and is left holding moved-from rows.
template <typename Rows, typename Row>
void gatherIntoOrder(Rows& rows, const std::vector<SortItem>& items, std::vector<Row>& spare)
{
    if (spare.size() < items.size())
        spare.resize(items.size());
    for (size_t k = 0; k < items.size(); ++k)
        spare[k] = std::move(rows[qsizetype(items[k].index)]);
    for (size_t k = 0; k < items.size(); ++k)
        rows[qsizetype(k)] = std::move(spare[k]);
}

// The same for the table's chunked rows, in room the table keeps. Chunks a
// background save still holds are neither copied whole nor changed; ahead
// is as ChunkedList::reorder's. One thread only: what the list keeps of its
// chunks changes.
template <typename Row, typename Ahead>
void gatherIntoOrder(ChunkedList<Row>& rows, const std::vector<SortItem>& items,
                     typename ChunkedList<Row>::Room& room, Ahead ahead)
{
    rows.reorder([&items](qsizetype k) { return qsizetype(items[size_t(k)].index); }, room, ahead);
}
