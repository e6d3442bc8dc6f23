#pragma once

#include "common/simd.h"
#include "saved/filter/filtermemory.h"
#include "saved/filter/filterpattern.h"
#include "saved/filter/plainphrases.h"
#include "saved/work/splitwork.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>
#include <vector>

// The filter's test of a cell, answering exactly as FilterPattern::matchesCell
// does, with a fast path for what is nearly always typed: plain ASCII without
// "*" or "?". Such a text is looked for in PlainPhrases' lowered bytes,
// sixteen places at a time; every other cell, and every other typed text, is
// looked at the slow path.
class CellFilter
{
public:
    explicit CellFilter(const QString& typed);

    bool matchesCell(QStringView text, bool tagged) const
    {
        return m_pattern.matchesCell(text, tagged);
    }
    bool matchesEmpty() const { return m_pattern.matches({}); }

    // Whether the fast path applies to this typed text.
    bool isPlain() const { return !m_lower.empty(); }
    // The fast path: whether a held phrase, lowered as PlainPhrases holds it,
    // matches. PlainPhrases::kPadding bytes after its end must be readable.
    bool matchesLowered(const char* text, qsizetype size) const;
    // The fast path over a whole span of PlainPhrases at once, for a scan of
    // every row: hit[k] is set for each row k of the span whose held phrase
    // matches, and cleared for the others.
    void markRows(const PlainPhrases::Span& span, char* hit) const;

private:
    // markRows for any typed text: the span's texts read as one.
    void markRowsInText(const PlainPhrases::Span& span, char* hit) const;

    FilterPattern m_pattern;
    std::string m_lower; // the typed text lowered; empty without a fast path
    quint64 m_kinds = 0; // PlainPhrases::kindsOf(m_lower)
};

// In the header, so that the scan's loop has it inline.
inline bool CellFilter::matchesLowered(const char* text, qsizetype size) const
{
    const qsizetype m = qsizetype(m_lower.size());
    const qsizetype last = size - m; // the last place a match can start
    if (last < 0)
        return false;
    return ContainsBytes(text, size, m_lower.data(), m);
}

// What keep answers for a row that is not kept; for a kept row it answers the
// row's group counting key, -1 for a blank group.
constexpr int kDropRow = -2;

// Keeps the rows for which keep(index) is not kDropRow, in order, over count
// rows: the indexes from[0 .. count) or, when from is null, 0 .. count, and
// counts their distinct groups. keep is called from several threads at once
// and must only read. groupKeys is the number of counting keys.
//
// The kept rows are written into buffer when it is count long: fresh memory
// is handed out page by page, each at a cost, so a buffer that was touched
// before is what keeps a long answer quick. A long answer takes the buffer
// with it; a short one is copied out and leaves it. Without such a buffer each
// part keeps its rows in a list of its own, which touches only the pages it
// fills.
template <typename Keep>
FilterResult scanRows(qsizetype count, const qsizetype* from, int groupKeys, const Keep& keep,
                      QList<qsizetype>& buffer)
{
    const bool inBuffer = buffer.size() >= count;
    const int parts = workParts(count);
    std::vector<QList<qsizetype>> lists(static_cast<size_t>(parts));
    std::vector<qsizetype> kept(static_cast<size_t>(parts), 0);
    std::vector<std::vector<char>> seen(static_cast<size_t>(parts));
    qsizetype* bufferData = inBuffer ? buffer.data() : nullptr;
    splitWork(count, parts, [&](int p, qsizetype begin, qsizetype end) {
        std::vector<char>& groups = seen[size_t(p)];
        groups.assign(size_t(groupKeys), 0);
        QList<qsizetype>& list = lists[size_t(p)];
        qsizetype* to = bufferData ? bufferData + begin : nullptr;
        if (!bufferData)
            list.reserve(end - begin);
        for (qsizetype k = begin; k < end; ++k) {
            const qsizetype index = from ? from[k] : k;
            const int key = keep(index);
            if (key == kDropRow)
                continue;
            if (to)
                *to++ = index;
            else
                list.append(index);
            if (key >= 0)
                groups[size_t(key)] = 1;
        }
        kept[size_t(p)] = to ? to - (bufferData + begin) : list.size();
    });

    FilterResult result;
    if (inBuffer) {
        // Each part wrote from its first row's place on: close the gaps.
        qsizetype total = kept[0];
        for (int p = 1; p < parts; ++p) {
            std::memmove(bufferData + total, bufferData + count * p / parts,
                         size_t(kept[size_t(p)]) * sizeof(qsizetype));
            total += kept[size_t(p)];
        }
        if (total < count / 4) {
            result.rows = QList<qsizetype>(buffer.cbegin(), buffer.cbegin() + total);
        } else {
            buffer.resize(total);
            result.rows = std::move(buffer);
            buffer = QList<qsizetype>();
        }
    } else {
        result.rows = std::move(lists[0]);
        for (size_t p = 1; p < lists.size(); ++p)
            result.rows.append(lists[p]);
        if (result.rows.size() < count / 4)
            result.rows.squeeze();
    }
    std::vector<char> any(size_t(groupKeys), 0);
    for (const std::vector<char>& groups : seen)
        std::transform(any.begin(), any.end(), groups.begin(), any.begin(),
                       [](char a, char b) { return char(a | b); });
    result.groups = int(std::count(any.begin(), any.end(), 1));
    return result;
}
