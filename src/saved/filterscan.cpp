#include "saved/filterscan.h"

#include "common/text.h"

#include <bit>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

bool isAsciiLetter(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// Below this many rows a second thread costs more than it saves.
constexpr qsizetype kRowsPerThread = 50000;
constexpr int kMostThreads = 4;

} // namespace

CellFilter::CellFilter(const QString& typed) : m_pattern(typed)
{
    const bool plain = std::all_of(typed.begin(), typed.end(), [](QChar c) {
        return c.unicode() < 0x80 && c != u'*' && c != u'?';
    });
    if (!plain || typed.isEmpty())
        return;
    for (QChar c : typed) {
        const char16_t unit = c.unicode();
        const bool letter = isAsciiLetter(unit);
        m_lower += letter ? char16_t(unit | 0x20) : unit;
        m_caseBits += letter ? char16_t(0x20) : char16_t(0);
    }
}

bool CellFilter::matchesCell(QStringView text, bool tagged) const
{
    if (m_lower.empty() || tagged)
        return m_pattern.matchesCell(text, tagged);
    const QStringView trimmed = TrimView(text);
    bool plain = true;
    if (findPlain(trimmed, &plain))
        return true;
    return !plain && m_pattern.matches(trimmed);
}

bool CellFilter::plainAt(const char16_t* at) const
{
    const size_t m = m_lower.size();
    for (size_t k = 0; k < m; ++k) {
        if (char16_t(at[k] | m_caseBits[k]) != m_lower[k])
            return false;
    }
    return true;
}

bool CellFilter::findPlain(QStringView text, bool* plain) const
{
    const char16_t* h = text.utf16();
    const qsizetype n = text.size();
    const qsizetype m = qsizetype(m_lower.size());
    *plain = true;
    // Folding keeps the length: a shorter text never matches.
    if (m > n)
        return false;
    const qsizetype last = n - m; // the last place a match can start
    char16_t units = 0;           // every unit looked at, or-ed
    qsizetype at = 0;
#if defined(__SSE2__)
    if (n >= 8) {
        const __m128i first = _mm_set1_epi16(short(m_lower[0]));
        const __m128i caseBit = _mm_set1_epi16(short(m_caseBits[0]));
        __m128i seen = _mm_setzero_si128();
        // Eight places at a time; the last eight units are read again from
        // n - 8, with the places already looked at left out.
        for (;;) {
            const qsizetype from = qMin(at, n - 8);
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(h + from));
            seen = _mm_or_si128(seen, v);
            unsigned hits = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_or_si128(v, caseBit), first)));
            hits &= ~0u << (2 * (at - from));
            while (hits) {
                const qsizetype start = from + std::countr_zero(hits) / 2;
                hits &= hits - 1; // both bytes of the unit
                hits &= hits - 1;
                if (start <= last && plainAt(h + start))
                    return true;
            }
            at = from + 8;
            if (at >= n)
                break;
        }
        alignas(16) char16_t lanes[8];
        _mm_store_si128(reinterpret_cast<__m128i*>(lanes), seen);
        for (char16_t lane : lanes)
            units |= lane;
    }
#endif
    for (; at < n; ++at) {
        units |= h[at];
        if (at <= last && plainAt(h + at))
            return true;
    }
    *plain = units < 0x80;
    return false;
}

int scanThreads(qsizetype count)
{
    const int cores = int(std::thread::hardware_concurrency());
    return int(qBound(qsizetype(1), qMin(count / kRowsPerThread, qsizetype(qMax(cores, 1))),
                      qsizetype(kMostThreads)));
}
