/*
 * Sorts the saved rows by one or more keys without moving them, and tells where the shown rows
 * land. orderRows() gives each place a number made from the first key, has PlaceOrder sort the
 * numbers, and settles ties by comparing whole rows. shownAfterSort() then reads the finished
 * order, so it must run after the sort.
 */
#include "saved/sort/rowsort.h"

#include "common/casefold.h"
#include "saved/work/splitwork.h"

#include <algorithm>
#include <numeric>
#include <vector>

void orderRows(const SavedRows& rows, const GroupNames& groups, const QList<RowSortKey>& keys,
               PlaceOrder& order)
{
    // Groups are few: rank them once, letter case ignored.
    std::vector<int> groupRank;
    // Ranks are made only if some key is the group column; only that column's branches index
    // groupRank, so the empty vector is never read.
    if (std::any_of(keys.begin(), keys.end(),
                    [](const RowSortKey& key) { return key.first == kGroupColumn; }))
        groupRank = groups.ranks();
    // One key of two rows: whether it orders them (*decided) and how.
    const auto compareKey = [&](const SavedRow& a, const SavedRow& b, int column,
                                Qt::SortOrder direction, bool* decided) {
        bool emptyA = true;
        bool emptyB = true;
        int cmp = 0;
        if (column == kGroupColumn) {
            emptyA = a.group == 0;
            emptyB = b.group == 0;
            cmp = groupRank[size_t(a.group)] - groupRank[size_t(b.group)];
        } else if (column == kPhraseColumn) {
            emptyA = !a.hasPhrase();
            emptyB = !b.hasPhrase();
            cmp = a.lead != b.lead ? (a.lead < b.lead ? -1 : 1)
                                   : compareFolded(a.phrase(), b.phrase());
        }
        *decided = true;
        // Settled before the direction is looked at, so a filled cell comes before an empty one in
        // descending order too.
        if (emptyA != emptyB)
            return emptyB;
        if (cmp != 0)
            return direction == Qt::AscendingOrder ? cmp < 0 : cmp > 0;
        *decided = false;
        return false;
    };

    // Places numbered by the first key's leading part, then ties settled by every key.
    const int leadColumn = keys.first().first;
    // Descending order complements the number: leads 2 and 5 become 2^64 - 3 and 2^64 - 6, so 5
    // comes first.
    const bool ascending = keys.first().second == Qt::AscendingOrder;
    quint64* numbers = order.numbersFor(size_t(rows.size()));
    // Each call writes only its own slots, begin to end - 1, so the parts need no lock.
    splitWork(rows.size(), workParts(rows.size()), [&](int, qsizetype begin, qsizetype end) {
        for (qsizetype i = begin; i < end; ++i) {
            const SavedRow& row = rows[i];
            bool empty = true;
            quint64 lead = 0;
            if (leadColumn == kGroupColumn) {
                empty = row.group == 0;
                lead = quint64(groupRank[size_t(row.group)]);
            } else if (leadColumn == kPhraseColumn) {
                empty = !row.hasPhrase();
                lead = row.lead;
            }
            // Empty cells last either way; a row whose number meets theirs is
            // put in its place among the ties below.
            numbers[i] = empty ? ~quint64(0) : (ascending ? lead : ~lead);
        }
    });
    order.sort();
    // The first key is compared again too, since equal numbers prove only equal leading parts.
    order.settleTies([&](quint32 a, quint32 b) {
        for (const auto& [column, direction] : keys) {
            bool decided = false;
            const bool result = compareKey(rows[a], rows[b], column, direction, &decided);
            if (decided)
                return result;
        }
        // No key decides: the rows count as equal and keep their stored order.
        return false;
    });
}

QList<qsizetype> shownAfterSort(const PlaceOrder& order, const QList<qsizetype>& shown,
                                FilterMemory& memory)
{
    const qsizetype rows = qsizetype(order.size());
    // Asked for before forget() drops the answers.
    const int groups = memory.groupsOf(shown);
    memory.forget();
    QList<qsizetype> after = std::move(memory.resultBuffer());
    after.resize(rows);
    if (shown.size() == rows) {
        // Every row is shown, each once: so is every place.
        std::iota(after.begin(), after.end(), qsizetype(0));
    } else {
        // Marks go by old place, the walk by new place, so the result ascends. With order 2, 0, 1
        // and rows 0 and 2 shown, new places 0 and 1 are kept.
        std::vector<char>& marks = memory.matchMarks();
        marks.assign(size_t(rows), 0);
        for (qsizetype index : shown)
            marks[size_t(index)] = 1;
        qsizetype kept = 0;
        for (size_t to = 0; to < order.size(); ++to) {
            if (marks[order.place(to)])
                after[kept++] = qsizetype(to);
        }
        after.resize(kept);
    }
    if (groups >= 0)
        memory.rememberGroups(after, groups);
    return after;
}
