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

// The radix passes, with the words cut into parts, a part a thread, each
// counting and scattering its own words in order: a digit's words land part
// after part, so equal digits keep their order as on one thread. After the
// first pass a part's words are others than before, so where there are
// several parts later passes count them again.
void PlaceOrder::radixSort(int wanted)
{
    const size_t count = m_words.size();
    const Digits digit(m_placeBits);
    // Everything that may fail is made before the team starts.
    m_spare.resize(std::max(m_spare.size(), count));
    std::vector<quint64> differs(size_t(wanted), 0);
    std::vector<quint32> counts(size_t(wanted) * kPasses * digit.count);
    // Each part's next place for every digit, and the words of each digit in
    // each pass.
    const size_t scratchEach = (1 + kPasses) * digit.count;
    std::vector<quint32> scratch(size_t(wanted) * scratchEach);
    int moved = 0; // passes that moved the words, which every part agrees on
    teamWork(wanted, [&](int part, int parts, const auto& sync) {
        const size_t begin = count * size_t(part) / size_t(parts);
        const size_t end = count * size_t(part + 1) / size_t(parts);
        quint64* words = m_words.data();
        quint64* spare = m_spare.data();
        const quint64 first = words[0];
        quint64 differ = 0;
        for (size_t i = begin; i < end; ++i)
            differ |= words[i] ^ first;
        differs[size_t(part)] = differ;
        if (!sync())
            return;
        for (int p = 0; p < parts; ++p)
            differ |= differs[size_t(p)];
        const int alike = differ == 0 ? 64 : std::countl_zero(differ);
        const auto countsOf = [&](int p, int pass) {
            return counts.data() + (size_t(p) * kPasses + size_t(pass)) * digit.count;
        };
        quint32* const own = countsOf(part, 0); // this part's counts, pass after pass
        for (size_t i = begin; i < end; ++i) {
            const quint64 word = wordOf(words[i], i, alike);
            words[i] = word;
            for (int pass = 0; pass < kPasses; ++pass)
                ++own[size_t(pass) * digit.count + digit.of(word, pass)];
        }
        if (alike == 64 || !sync())
            return;
        quint32* next = scratch.data() + size_t(part) * scratchEach;
        quint32* totals = next + digit.count;
        // How many words have each digit, whichever part holds them: read
        // before any part counts its words again.
        for (int pass = 0; pass < kPasses; ++pass) {
            quint32* total = totals + size_t(pass) * digit.count;
            for (int p = 0; p < parts; ++p) {
                const quint32* of = countsOf(p, pass);
                for (size_t d = 0; d < digit.count; ++d)
                    total[d] += of[d];
            }
        }
        if (!sync())
            return;
        int passesMoved = 0;
        for (int pass = 0; pass < kPasses; ++pass) {
            const quint32* total = totals + size_t(pass) * digit.count;
            // A digit that every word has alike moves nothing.
            if (std::find(total, total + digit.count, quint32(count)) != total + digit.count)
                continue;
            if (passesMoved > 0 && parts > 1) {
                quint32* mine = countsOf(part, pass);
                std::fill(mine, mine + digit.count, 0);
                for (size_t i = begin; i < end; ++i)
                    ++mine[digit.of(words[i], pass)];
                if (!sync())
                    return;
            }
            quint32 at = 0;
            for (size_t d = 0; d < digit.count; ++d) {
                quint32 before = 0;
                for (int p = 0; p < part; ++p)
                    before += countsOf(p, pass)[d];
                next[d] = at + before;
                at += total[d];
            }
            for (size_t i = begin; i < end; ++i) {
                const quint64 word = words[i];
                spare[next[digit.of(word, pass)]++] = word;
            }
            std::swap(words, spare);
            ++passesMoved;
            if (!sync())
                return;
        }
        if (part == 0)
            moved = passesMoved;
    });
    if (moved % 2 == 1) {
        // The spare room may be longer than the words: only they were moved.
        m_words.swap(m_spare);
        m_words.resize(count);
    }
}
