#include "saved/phrasesort.h"

#include "saved/casefold.h"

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

} // namespace

void PlaceOrder::sort()
{
    const size_t count = m_words.size();
    m_placeBits = std::bit_width(count > 1 ? count - 1 : 1);
    m_placeMask = (quint64(1) << m_placeBits) - 1;
    quint64 differ = 0;
    for (const quint64 number : m_words)
        differ |= number ^ m_words[0];
    // The bits above the highest in which numbers differ are alike in all and
    // give way to the place: from that bit down, as many as fit.
    const int alike = differ == 0 ? 64 : std::countl_zero(differ);
    const auto wordOf = [this, alike](quint64 number, size_t place) {
        const quint64 held = alike == 64 ? 0 : (number << alike) >> m_placeBits;
        return (held << m_placeBits) | quint64(place);
    };
    if (count < 2 || alike == 64) {
        for (size_t i = 0; i < count; ++i)
            m_words[i] = wordOf(m_words[i], i);
        return;
    }

    // Few places: sorting the words themselves is quicker than counting
    // digits. No two words are equal, as no two places are: any order by the
    // whole word keeps equal numbers in the order of their places.
    if (count < kFewPlaces) {
        for (size_t i = 0; i < count; ++i)
            m_words[i] = wordOf(m_words[i], i);
        std::sort(m_words.begin(), m_words.end());
        return;
    }
    // Four passes of digits, lowest first, over every bit of the number the
    // words hold: then no run is left to put in order afterwards, and places
    // keep their order wherever the numbers are equal.
    constexpr int kPasses = 4;
    const int bits = std::min(16, (64 - m_placeBits + kPasses - 1) / kPasses);
    const int lowest = 64 - bits * kPasses; // may name a place's bits: they are in order
    const size_t digits = size_t(1) << bits;
    const auto digit = [lowest, bits, digits](quint64 word, int pass) {
        return size_t((word >> (lowest + bits * pass)) & (digits - 1));
    };
    std::vector<quint32> counts(digits * kPasses);
    for (size_t i = 0; i < count; ++i) {
        const quint64 word = wordOf(m_words[i], i);
        m_words[i] = word;
        for (int pass = 0; pass < kPasses; ++pass)
            ++counts[size_t(pass) * digits + digit(word, pass)];
    }
    m_spare.resize(std::max(m_spare.size(), count));
    std::vector<quint32> next(digits);
    for (int pass = 0; pass < kPasses; ++pass) {
        const quint32* countOf = counts.data() + size_t(pass) * digits;
        // A digit that every word has alike moves nothing.
        if (countOf[digit(m_words[0], pass)] == count)
            continue;
        quint32 at = 0;
        for (size_t d = 0; d < digits; ++d) {
            next[d] = at;
            at += countOf[d];
        }
        for (size_t i = 0; i < count; ++i) {
            const quint64 word = m_words[i];
            m_spare[next[digit(word, pass)]++] = word;
        }
        // The spare room may be longer than the words: only they are moved.
        m_words.swap(m_spare);
        m_words.resize(count);
    }
}
