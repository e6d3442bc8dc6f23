#include "saved/filter/rowfilter.h"

#include "common/text.h"
#include "saved/filter/filterscan.h"
#include "saved/work/splitwork.h"

#include <algorithm>
#include <atomic>
#include <numeric>
#include <vector>

namespace {

PlainPhrases::Source sourceOf(const SavedRow& row)
{
    return PlainPhrases::Source{row.phrase(), row.tagged, row.group};
}

// The rows of count (those of from, or all when from is null) that the
// filter lets through, read through the fast path's lowered copy when plain
// is not null.
FilterResult scanForMatches(const SavedRows& rows, const GroupNames& groups,
                            const CellFilter& filter, const QList<int>& columns,
                            const PlainPhrases* plain, qsizetype count, const qsizetype* from,
                            FilterMemory& memory)
{
    // A group's answer is the same in every row that has the group.
    std::vector<char> groupMatches(size_t(groups.size()), 0);
    if (columns.contains(kGroupColumn)) {
        for (int g = 0; g < groups.size(); ++g) {
            const QString& group = groups.text(g);
            groupMatches[size_t(g)] = filter.matchesCell(group, group.contains(u'<'));
        }
    }
    const bool phrases = columns.contains(kPhraseColumn);
    // Any other column is empty, and a blank cell matches only a pattern of
    // nothing but stars.
    const bool others =
        std::any_of(columns.begin(), columns.end(),
                    [](int c) { return c != kGroupColumn && c != kPhraseColumn; }) &&
        filter.matchesEmpty();
    const auto slowPath = [&](qsizetype i) {
        const SavedRow& row = rows[i];
        const bool match = others || groupMatches[size_t(row.group)] ||
                           (phrases && filter.matchesCell(row.phrase(), row.tagged));
        return match ? groups.countingKey(row.group) : kDropRow;
    };
    QList<qsizetype>& buffer = memory.resultBuffer();
    const int keys = groups.countingKeys();
    if (!plain)
        return scanRows(count, from, keys, slowPath, buffer);
    if (!phrases || from) {
        return scanRows(
            count, from, keys,
            [&](qsizetype i) {
                const PlainPhrases::Row row = plain->row(i);
                if (!row.held)
                    return slowPath(i);
                const bool match = others || groupMatches[size_t(row.group)] ||
                                   (phrases && filter.matchesLowered(row.text, row.size));
                return match ? groups.countingKey(row.group) : kDropRow;
            },
            buffer);
    }
    // Every row's phrase: each span of the lowered copy is searched as one
    // text, then the rows are kept by their marks.
    std::vector<char>& hits = memory.matchMarks();
    hits.resize(size_t(rows.size()));
    splitWork(plain->spans(), plain->spans(), [&](int p, qsizetype, qsizetype) {
        const PlainPhrases::Span span = plain->span(p);
        filter.markRows(span, hits.data() + span.first);
    });
    // Copied into locals: the loop writes indexes, which the compiler would
    // otherwise have to assume alias what it reads.
    std::vector<int> keyOf(size_t(groups.size()));
    for (int g = 0; g < groups.size(); ++g)
        keyOf[size_t(g)] = groups.countingKey(g);
    const char* hit = hits.data();
    const char* groupHit = groupMatches.data();
    const int* key = keyOf.data();
    return scanRows(
        count, from, keys,
        [plain, hit, groupHit, key, others, &slowPath](qsizetype i) {
            const auto [group, held] = plain->groupAndHeld(i);
            if (!held)
                return slowPath(i);
            return others || hit[i] || groupHit[group] ? key[group] : kDropRow;
        },
        buffer);
}

} // namespace

QList<qsizetype> filterRows(const SavedRows& rows, const GroupNames& groups, const QString& typed,
                            const QList<int>& columns, FilterMemory& memory)
{
    if (columns.isEmpty()) {
        QList<qsizetype> all(rows.size());
        std::iota(all.begin(), all.end(), qsizetype(0));
        return all;
    }
    if (const FilterMemory::Answer* same = memory.same(typed, columns))
        return same->result.rows;
    const CellFilter filter(typed);
    const PlainPhrases* plain = filter.isPlain() ? &plainPhrasesOf(rows, memory) : nullptr;
    // Typing on narrows the rows of an earlier answer: only they are looked
    // at, unless they are most rows, which the fast path reads faster as one
    // text.
    const FilterMemory::Answer* base = memory.narrowest(typed, columns);
    if (base && plain && columns.contains(kPhraseColumn) &&
        base->result.rows.size() > rows.size() / 2)
        base = nullptr;
    FilterResult found =
        base ? scanForMatches(rows, groups, filter, columns, plain, base->result.rows.size(),
                              base->result.rows.constData(), memory)
             : scanForMatches(rows, groups, filter, columns, plain, rows.size(), nullptr, memory);
    QList<qsizetype> shown = found.rows;
    memory.remember({typed, columns, std::move(found)});
    return shown;
}

FilterResult everyRowOf(const SavedRows& rows, const PlainPhrases& plain, const GroupNames& groups,
                        bool* blankPhrase)
{
    std::atomic<bool> blankSeen = false;
    const auto note = [&](bool isBlank, int group) {
        if (isBlank)
            blankSeen.store(true, std::memory_order_relaxed);
        return groups.countingKey(group);
    };
    const int keys = groups.countingKeys();
    // The list of every row is kept for good: it is not made in the filter's buffer.
    QList<qsizetype> buffer;
    FilterResult all;
    if (plain.isBuilt()) {
        all = scanRows(
            rows.size(), nullptr, keys,
            [&](qsizetype i) {
                const PlainPhrases::Row row = plain.row(i);
                return row.held ? note(row.size == 0, row.group)
                                : note(trimView(rows[i].phrase()).isEmpty(), row.group);
            },
            buffer);
    } else {
        all = scanRows(
            rows.size(), nullptr, keys,
            [&](qsizetype i) {
                const SavedRow& row = rows[i];
                return note(trimView(row.phrase()).isEmpty(), row.group);
            },
            buffer);
    }
    *blankPhrase = blankSeen;
    return all;
}

int countGroups(const SavedRows& rows, const GroupNames& groups, const QList<qsizetype>& shown,
                FilterMemory& memory)
{
    const int remembered = memory.groupsOf(shown);
    if (remembered >= 0)
        return remembered;
    std::vector<char> seen(size_t(groups.countingKeys()), 0);
    int count = 0;
    for (qsizetype index : shown) {
        const int key = groups.countingKey(rows[index].group);
        if (key >= 0 && !seen[size_t(key)]) {
            seen[size_t(key)] = 1;
            ++count;
        }
    }
    memory.rememberGroups(shown, count);
    return count;
}

const PlainPhrases& plainPhrasesOf(const SavedRows& rows, FilterMemory& memory)
{
    PlainPhrases& plain = memory.plainPhrases();
    if (!plain.isBuilt())
        plain.build(rows.size(), [&](qsizetype i) { return sourceOf(rows[i]); });
    return plain;
}

void extendFilterMemory(const SavedRows& rows, const GroupNames& groups, qsizetype first,
                        int keysBefore, FilterResult all, const QList<qsizetype>* shown,
                        FilterMemory& memory)
{
    PlainPhrases& plain = memory.plainPhrases();
    if (plain.isBuilt() && plain.size() == first)
        plain.append(rows.size() - first, [&](qsizetype i) { return sourceOf(rows[first + i]); });
    else
        plain.clear();

    // The list of every row holds while no phrase is blank, since the
    // filter's removal would take such a row away.
    if (all.groups < 0 || (!shown && all.rows.size() != first))
        return;
    int counted = all.groups;
    std::vector<char> seen(size_t(groups.countingKeys()), 0);
    std::vector<int> knownKeys; // counted before: an earlier row may have them
    for (qsizetype i = first; i < rows.size(); ++i) {
        if (trimView(rows[i].phrase()).isEmpty())
            return;
        const int key = groups.countingKey(rows[i].group);
        if (key < 0 || seen[size_t(key)])
            continue;
        seen[size_t(key)] = 1;
        if (key >= keysBefore)
            ++counted;
        else
            knownKeys.push_back(key);
    }
    // A group's rows may all have been deleted since its name came: the
    // earlier rows are read, the latest first, until each key is found.
    qsizetype missing = qsizetype(knownKeys.size());
    for (qsizetype i = first - 1; i >= 0 && missing > 0; --i) {
        const int key = groups.countingKey(rows[i].group);
        if (key >= 0 && seen[size_t(key)] == 1) {
            seen[size_t(key)] = 2;
            --missing;
        }
    }
    all.groups = counted + int(missing);
    if (shown) {
        all.rows = *shown;
    } else {
        for (qsizetype i = first; i < rows.size(); ++i)
            all.rows.append(i);
    }
    memory.rememberEveryRow(std::move(all));
}
