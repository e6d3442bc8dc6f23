#include "saved/sort/phrasesort.h"

#include "common/casefold.h"
#include "saved/work/splitwork.h"

#include <algorithm>
#include <bit>

int compareFolded(QStringView a, QStringView b)
{
    const qsizetype n = qMin(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t x = foldUnit(a[i].unicode());
        const char16_t y = foldUnit(b[i].unicode());
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

quint64 leadOf(QStringView text)
{
    quint64 lead = 0;
    bool ended = false;
    for (qsizetype k = 0; k < 8; ++k) {
        quint64 unit = 0;
        if (!ended && k < text.size()) {
            unit = foldUnit(text[k].unicode());
            if (unit >= 0xFF) {
                unit = 0xFF;
                ended = true;
            }
        }
        lead = (lead << 8) | unit;
    }
    return lead;
}

namespace {

constexpr size_t kFewPlaces = 1 << 14;
// From here a sort's passes run on every core, up to eight: a million
// places' words are 8 MB, and a pass that scatters them waits on memory,
// the more so from one core alone. Below it the words fit the caches.
constexpr size_t kPartedPlaces = 1 << 18;

// Four passes of digits, lowest first, over every bit of the number the
// words hold: then no run is left to put in order afterwards, and places
// keep their order wherever the numbers are equal.
constexpr int kPasses = 4;

// How the words of a sort of count places are cut into the passes' digits.
struct Digits
{
    explicit Digits(int placeBits)
        : bits(std::min(16, (64 - placeBits + kPasses - 1) / kPasses)),
          lowest(64 - bits * kPasses), // may name a place's bits: they are in order
          count(size_t(1) << bits)
    {}

    size_t of(quint64 word, int pass) const
    {
        return size_t((word >> (lowest + bits * pass)) & (count - 1));
    }

    int bits;
    int lowest;
    size_t count;
};

} // namespace

quint64 PlaceOrder::wordOf(quint64 number, size_t place, int alike) const
{
    // The bits above the highest in which numbers differ are alike in all and
    // give way to the place: from that bit down, as many as fit.
    const quint64 held = alike == 64 ? 0 : (number << alike) >> m_placeBits;
    return (held << m_placeBits) | quint64(place);
}

void PlaceOrder::sort()
{
    const size_t count = m_words.size();
    m_placeBits = std::bit_width(count > 1 ? count - 1 : 1);
    m_placeMask = (quint64(1) << m_placeBits) - 1;
    if (count >= kFewPlaces) {
        radixSort(count >= kPartedPlaces ? workParts(qsizetype(count)) : 1);
        return;
    }
    quint64 differ = 0;
    for (const quint64 number : m_words)
        differ |= number ^ m_words[0];
    const int alike = differ == 0 ? 64 : std::countl_zero(differ);
    for (size_t i = 0; i < count; ++i)
        m_words[i] = wordOf(m_words[i], i, alike);
    // Few places: sorting the words themselves is quicker than counting
    // digits. No two words are equal, as no two places are: any order by the
    // whole word keeps equal numbers in the order of their places.
    if (count >= 2 && alike != 64)
        std::sort(m_words.begin(), m_words.end());
}

// The radix passes, with the words cut into parts, each counting and
// scattering its own words in order: a digit's words land part after part,
// so equal digits keep their order as on one thread. After the first pass a
// part's words are others than before, so where there are several parts
// later passes count them again. Each step is a pass over the parts on the
// pool, and the next begins once every part has ended.
void PlaceOrder::radixSort(int parts)
{
    const size_t count = m_words.size();
    const qsizetype n = qsizetype(count);
    const Digits digit(m_placeBits);
    const size_t digits = digit.count;
    // Everything that may fail is made before the words change.
    m_spare.resize(std::max(m_spare.size(), count));
    std::vector<quint64> differs(size_t(parts), 0);
    std::vector<quint32> counts(size_t(parts) * kPasses * digits);
    std::vector<quint32> totals(kPasses * digits, 0);
    std::vector<quint32> next(size_t(parts) * digits);
    const auto countsOf = [&](int p, int pass) {
        return counts.data() + (size_t(p) * kPasses + size_t(pass)) * digits;
    };
    quint64* words = m_words.data();
    quint64* spare = m_spare.data();

    // The bits in which any two numbers differ: only they are sorted on.
    splitWork(n, parts, [&](int part, qsizetype begin, qsizetype end) {
        const quint64 first = words[0];
        quint64 differ = 0;
        for (qsizetype i = begin; i < end; ++i)
            differ |= words[i] ^ first;
        differs[size_t(part)] = differ;
    });
    quint64 differ = 0;
    for (const quint64 bits : differs)
        differ |= bits;
    const int alike = differ == 0 ? 64 : std::countl_zero(differ);
    splitWork(n, parts, [&](int part, qsizetype begin, qsizetype end) {
        quint32* const own = countsOf(part, 0); // this part's counts, pass after pass
        for (qsizetype i = begin; i < end; ++i) {
            const quint64 word = wordOf(words[i], size_t(i), alike);
            words[i] = word;
            for (int pass = 0; pass < kPasses; ++pass)
                ++own[size_t(pass) * digits + digit.of(word, pass)];
        }
    });
    if (alike == 64)
        return;
    // How many words have each digit, whichever part holds them.
    for (int pass = 0; pass < kPasses; ++pass) {
        quint32* total = totals.data() + size_t(pass) * digits;
        for (int p = 0; p < parts; ++p) {
            const quint32* of = countsOf(p, pass);
            for (size_t d = 0; d < digits; ++d)
                total[d] += of[d];
        }
    }
    int moved = 0; // passes that moved the words
    for (int pass = 0; pass < kPasses; ++pass) {
        const quint32* total = totals.data() + size_t(pass) * digits;
        // A digit that every word has alike moves nothing.
        if (std::find(total, total + digits, quint32(count)) != total + digits)
            continue;
        if (moved > 0 && parts > 1) {
            splitWork(n, parts, [&](int part, qsizetype begin, qsizetype end) {
                quint32* mine = countsOf(part, pass);
                std::fill(mine, mine + digits, 0);
                for (qsizetype i = begin; i < end; ++i)
                    ++mine[digit.of(words[i], pass)];
            });
        }
        // Each part's first place for a digit: after every word of a smaller
        // digit, and after the earlier parts' words of this one.
        quint32 at = 0;
        for (size_t d = 0; d < digits; ++d) {
            for (int p = 0; p < parts; ++p) {
                next[size_t(p) * digits + d] = at;
                at += countsOf(p, pass)[d];
            }
        }
        splitWork(n, parts, [&](int part, qsizetype begin, qsizetype end) {
            quint32* place = next.data() + size_t(part) * digits;
            for (qsizetype i = begin; i < end; ++i) {
                const quint64 word = words[i];
                spare[place[digit.of(word, pass)]++] = word;
            }
        });
        std::swap(words, spare);
        ++moved;
    }
    if (moved % 2 == 1) {
        // The spare buffer may be longer than the words: only they were moved.
        m_words.swap(m_spare);
        m_words.resize(count);
    }
}
