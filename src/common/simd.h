#pragma once

// The program's vectorised loops, each beside a plain twin of the same
// contract. The twins are always compiled: the tests compare each loop with
// its twin, and they serve builds for processors without SSE2. Every x86-64
// processor has SSE2, so the loops need no check at run time.

#include <QtGlobal>

#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#define TORVANE_SIMD_SSE2 1
#endif

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#endif

// The first of units[from .. size) that is a, b or c; size when none is.
inline qsizetype FindAnyOf3Plain(const char16_t* units, qsizetype from, qsizetype size, char16_t a,
                                 char16_t b, char16_t c)
{
    for (; from < size; ++from) {
        const char16_t unit = units[from];
        if (unit == a || unit == b || unit == c)
            return from;
    }
    return size;
}

inline qsizetype FindAnyOf3(const char16_t* units, qsizetype from, qsizetype size, char16_t a,
                            char16_t b, char16_t c)
{
#if defined(TORVANE_SIMD_SSE2)
    const __m128i va = _mm_set1_epi16(short(a));
    const __m128i vb = _mm_set1_epi16(short(b));
    const __m128i vc = _mm_set1_epi16(short(c));
    for (; size - from >= 8; from += 8) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + from));
        const __m128i hits =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(block, va), _mm_cmpeq_epi16(block, vb)),
                         _mm_cmpeq_epi16(block, vc));
        if (const int mask = _mm_movemask_epi8(hits))
            return from + std::countr_zero(unsigned(mask)) / 2;
    }
#endif
    return FindAnyOf3Plain(units, from, size, a, b, c);
}

// A field of an imported text from at on: where it ends (at a comma, CR, LF
// or the end), and whether it holds a double quote, a capital A to Z or a
// unit beyond ASCII before that.
struct ImportField
{
    qsizetype end = 0;
    bool quote = false;
    bool upper = false;
    bool wide = false;

    friend bool operator==(const ImportField&, const ImportField&) = default;
};

inline ImportField ScanImportFieldPlain(const char16_t* units, qsizetype at, qsizetype size)
{
    ImportField field;
    for (; at < size; ++at) {
        const char16_t c = units[at];
        if (c == u',' || c == u'\n' || c == u'\r')
            break;
        field.quote = field.quote || c == u'"';
        field.upper = field.upper || (c >= u'A' && c <= u'Z');
        field.wide = field.wide || c >= 0x80;
    }
    field.end = at;
    return field;
}

inline ImportField ScanImportField(const char16_t* units, qsizetype at, qsizetype size)
{
#if defined(TORVANE_SIMD_SSE2)
    unsigned quotes = 0;
    unsigned capitals = 0;
    unsigned wide = 0;
    const auto lanesOf = [](__m128i lanes) { return unsigned(_mm_movemask_epi8(lanes)); };
    const auto is = [](__m128i block, char16_t c) {
        return _mm_cmpeq_epi16(block, _mm_set1_epi16(short(c)));
    };
    for (; at + 8 <= size; at += 8) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + at));
        const unsigned ends = lanesOf(
            _mm_or_si128(_mm_or_si128(is(block, u','), is(block, u'\n')), is(block, u'\r')));
        // Signed comparisons: a unit from 0x8000 on is below 'A' here.
        const __m128i capital = _mm_and_si128(_mm_cmpgt_epi16(block, _mm_set1_epi16('A' - 1)),
                                              _mm_cmplt_epi16(block, _mm_set1_epi16('Z' + 1)));
        const __m128i ascii = _mm_cmpeq_epi16(_mm_and_si128(block, _mm_set1_epi16(short(0xFF80))),
                                              _mm_setzero_si128());
        // The lanes before the field's end, two mask bits a unit.
        const unsigned before = ends ? (1u << std::countr_zero(ends)) - 1 : 0xFFFFu;
        quotes |= lanesOf(is(block, u'"')) & before;
        capitals |= lanesOf(capital) & before;
        wide |= ~lanesOf(ascii) & before;
        if (ends) {
            return {at + std::countr_zero(ends) / 2, quotes != 0, capitals != 0, wide != 0};
        }
    }
    ImportField field = ScanImportFieldPlain(units, at, size);
    field.quote = field.quote || quotes != 0;
    field.upper = field.upper || capitals != 0;
    field.wide = field.wide || wide != 0;
    return field;
#else
    return ScanImportFieldPlain(units, at, size);
#endif
}

// How many of bytes[0 .. size) are a, b and c, added to counts[0 .. 3).
inline void CountBytes3Plain(const char* bytes, qsizetype size, char a, char b, char c,
                             qsizetype* counts)
{
    for (qsizetype at = 0; at < size; ++at) {
        counts[0] += bytes[at] == a;
        counts[1] += bytes[at] == b;
        counts[2] += bytes[at] == c;
    }
}

inline void CountBytes3(const char* bytes, qsizetype size, char a, char b, char c,
                        qsizetype* counts)
{
    qsizetype at = 0;
#if defined(TORVANE_SIMD_SSE2)
    // Each byte lane counts its matches (up to 255), then the lanes are
    // summed. A popcount is a library call on the baseline processor.
    const auto sum = [](__m128i lanes) {
        const __m128i halves = _mm_sad_epu8(lanes, _mm_setzero_si128());
        return qsizetype(_mm_cvtsi128_si32(halves)) +
               qsizetype(_mm_cvtsi128_si32(_mm_srli_si128(halves, 8)));
    };
    while (at + 16 <= size) {
        const qsizetype stop = qMin(size - 15, at + 255 * 16);
        __m128i aLanes = _mm_setzero_si128();
        __m128i bLanes = _mm_setzero_si128();
        __m128i cLanes = _mm_setzero_si128();
        for (; at < stop; at += 16) {
            const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at));
            // A match is all ones, minus one.
            aLanes = _mm_sub_epi8(aLanes, _mm_cmpeq_epi8(block, _mm_set1_epi8(a)));
            bLanes = _mm_sub_epi8(bLanes, _mm_cmpeq_epi8(block, _mm_set1_epi8(b)));
            cLanes = _mm_sub_epi8(cLanes, _mm_cmpeq_epi8(block, _mm_set1_epi8(c)));
        }
        counts[0] += sum(aLanes);
        counts[1] += sum(bLanes);
        counts[2] += sum(cLanes);
    }
#endif
    CountBytes3Plain(bytes + at, size - at, a, b, c, counts);
}

// Writes units[0 .. n) lowered to to[0 .. n), a byte a unit, and returns
// true; returns false when a unit lies beyond ASCII, with to[] undefined.
inline bool LowerAsciiPlain(const char16_t* units, qsizetype n, char* to)
{
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t unit = units[i];
        if (unit >= 0x80)
            return false;
        to[i] = char(unit >= u'A' && unit <= u'Z' ? unit | 0x20 : unit);
    }
    return true;
}

inline bool LowerAscii(const char16_t* units, qsizetype n, char* to)
{
    qsizetype i = 0;
#if defined(TORVANE_SIMD_SSE2)
    const __m128i beyondAscii = _mm_set1_epi16(short(0xFF80));
    const __m128i beforeA = _mm_set1_epi8('A' - 1);
    const __m128i afterZ = _mm_set1_epi8('Z' + 1);
    const __m128i caseBit = _mm_set1_epi8(0x20);
    for (; i + 8 <= n; i += 8) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + i));
        if (_mm_movemask_epi8(
                _mm_cmpeq_epi16(_mm_and_si128(block, beyondAscii), _mm_setzero_si128())) != 0xFFFF)
            return false;
        // Bytes below 0x80 compare alike signed or not.
        const __m128i bytes = _mm_packus_epi16(block, block);
        const __m128i upper =
            _mm_and_si128(_mm_cmpgt_epi8(bytes, beforeA), _mm_cmplt_epi8(bytes, afterZ));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(to + i),
                         _mm_or_si128(bytes, _mm_and_si128(upper, caseBit)));
    }
#endif
    return LowerAsciiPlain(units + i, n - i, to + i);
}

// The places of a substring search over bytes, sixteen at a time: bit i is
// set when text[i] is first and text[i + length - 1] is last, for i up to
// lastPlace and below 16. Reads text[0 .. 16 + length - 1) whatever
// lastPlace is: the caller keeps that many bytes readable.
constexpr qsizetype kEdgePlaces = 16;

inline unsigned MatchEdgesPlain(const char* text, qsizetype length, char first, char last,
                                qsizetype lastPlace)
{
    unsigned hits = 0;
    const qsizetype places = qMin(lastPlace + 1, kEdgePlaces);
    for (qsizetype i = 0; i < places; ++i) {
        if (text[i] == first && text[i + length - 1] == last)
            hits |= 1u << i;
    }
    return hits;
}

inline unsigned MatchEdges(const char* text, qsizetype length, char first, char last,
                           qsizetype lastPlace)
{
#if defined(TORVANE_SIMD_SSE2)
    const __m128i starts = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text));
    const __m128i ends = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + length - 1));
    unsigned hits = unsigned(_mm_movemask_epi8(_mm_and_si128(
        _mm_cmpeq_epi8(starts, _mm_set1_epi8(first)), _mm_cmpeq_epi8(ends, _mm_set1_epi8(last)))));
    if (lastPlace < kEdgePlaces - 1)
        hits &= (2u << lastPlace) - 1;
    return hits;
#else
    return MatchEdgesPlain(text, length, first, last, lastPlace);
#endif
}

// Whether needle[0 .. length) occurs in text[0 .. size); length is at least
// one. kEdgePlaces + length bytes past text's end must be readable.
template <typename Edges>
bool ContainsBytesWith(const char* text, qsizetype size, const char* needle, qsizetype length,
                       const Edges& edges)
{
    const qsizetype last = size - length; // the last place a match can start
    for (qsizetype at = 0; at <= last; at += kEdgePlaces) {
        unsigned hits = edges(text + at, length, needle[0], needle[length - 1], last - at);
        while (hits) {
            const qsizetype start = at + std::countr_zero(hits);
            hits &= hits - 1;
            if (length <= 2 || std::memcmp(text + start + 1, needle + 1, size_t(length - 2)) == 0)
                return true;
        }
    }
    return false;
}

inline bool ContainsBytes(const char* text, qsizetype size, const char* needle, qsizetype length)
{
    return ContainsBytesWith(text, size, needle, length, MatchEdges);
}

// Qt's string hash runs on the processor's 256-bit AVX registers and leaves
// their upper halves in use. On Intel processors every SSE instruction after
// that, in this program's loops and in Qt's own string code, pays for it
// until they are cleared: reading a list ran at half its speed. Clearing them
// costs one instruction.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))

namespace vectorstate {
__attribute__((target("avx"), noinline)) inline void zeroUpper()
{
    _mm256_zeroupper();
}

inline bool hasAvx()
{
    static const bool has = (__builtin_cpu_init(), __builtin_cpu_supports("avx"));
    return has;
}
} // namespace vectorstate

inline void clearUpperVectorHalves()
{
    if (vectorstate::hasAvx())
        vectorstate::zeroUpper();
}

#else

inline void clearUpperVectorHalves() {}

#endif
