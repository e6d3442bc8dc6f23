#include "saved/filter/filterscan.h"

#include <bit>
#include <cstring>

CellFilter::CellFilter(const QString& typed) : m_pattern(typed)
{
    const bool plain = std::all_of(typed.begin(), typed.end(), [](QChar c) {
        return c.unicode() < 0x80 && c != u'*' && c != u'?';
    });
    if (!plain)
        return;
    for (QChar c : typed) {
        const char16_t unit = c.unicode();
        m_lower += char(unit >= u'A' && unit <= u'Z' ? unit | 0x20 : unit);
    }
    m_kinds = PlainPhrases::kindsOf(m_lower.data(), qsizetype(m_lower.size()));
}

void CellFilter::markRows(const PlainPhrases::Span& span, char* hit) const
{
    // One typed character whose kind is its own is found by the kinds alone.
    if (m_lower.size() == 1 && PlainPhrases::kindIsOwn(m_lower[0])) {
        const quint64 need = m_kinds;
        for (qsizetype k = 0; k < span.rows; ++k)
            hit[k] = (span.kinds[k] & need) == need;
        return;
    }
    std::memset(hit, 0, size_t(span.rows));
    markRowsInText(span, hit);
}

void CellFilter::markRowsInText(const PlainPhrases::Span& span, char* hit) const
{
    const qsizetype m = qsizetype(m_lower.size());
    const char* text = span.text;
    const quint32* starts = span.starts;
    const qsizetype end = starts[span.rows];
    const char* needle = m_lower.data();
    // The texts are read as one: sixteen places at a time, each a hit when
    // the typed text's first and last characters are where they would be.
    // A hit is counted for the row it starts in if it ends there too, and
    // the search goes on from the next row.
    qsizetype row = 0;
    qsizetype at = 0;
    while (at + m <= end) {
        const qsizetype last = end - m - at; // the last place, counted from at
        unsigned hits = MatchEdges(text + at, m, needle[0], needle[m - 1], last);
        qsizetype next = at + kEdgePlaces;
        while (hits) {
            const qsizetype start = at + std::countr_zero(hits);
            hits &= hits - 1;
            while (starts[row + 1] <= start)
                ++row;
            // The first and last characters are known to match.
            if (start + m > qsizetype(starts[row + 1]) ||
                (m > 2 && std::memcmp(text + start + 1, needle + 1, size_t(m - 2)) != 0))
                continue;
            hit[row] = 1;
            next = starts[row + 1];
            break;
        }
        at = next;
    }
}
