#include "saved/phrasesort.h"

#include "saved/casefold.h"

#include <algorithm>
#include <array>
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

    // Digits of the words' top 33 bits, lowest first: three passes over the
    // table, whatever its size. Runs that those bits leave equal are short
    // and are then put in order by the whole word.
    constexpr int kBits = 11;
    constexpr int kPasses = 3;
    constexpr int kLowest = 64 - kBits * kPasses;
    constexpr size_t kDigits = size_t(1) << kBits;
    const auto digit = [](quint64 word, int pass) {
        return size_t((word >> (kLowest + kBits * pass)) & (kDigits - 1));
    };
    std::array<std::array<quint32, kDigits>, kPasses> counts{};
    for (size_t i = 0; i < count; ++i) {
        const quint64 word = wordOf(m_words[i], i);
        m_words[i] = word;
        for (int pass = 0; pass < kPasses; ++pass)
            ++counts[size_t(pass)][digit(word, pass)];
    }
    m_spare.resize(std::max(m_spare.size(), count));
    for (int pass = 0; pass < kPasses; ++pass) {
        const auto& countOf = counts[size_t(pass)];
        // A digit that every word has alike moves nothing.
        if (countOf[digit(m_words[0], pass)] == count)
            continue;
        std::array<quint32, kDigits> next;
        quint32 at = 0;
        for (size_t d = 0; d < kDigits; ++d) {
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
    // No two words are equal, as no two places are: any order by the whole
    // word keeps equal numbers in the order of their places.
    for (size_t begin = 0; begin < count;) {
        const quint64 sorted = m_words[begin] >> kLowest;
        size_t end = begin + 1;
        while (end < count && m_words[end] >> kLowest == sorted)
            ++end;
        if (end - begin > 16) {
            std::sort(m_words.begin() + qsizetype(begin), m_words.begin() + qsizetype(end));
        } else {
            for (size_t i = begin + 1; i < end; ++i) {
                const quint64 word = m_words[i];
                size_t j = i;
                for (; j > begin && word < m_words[j - 1]; --j)
                    m_words[j] = m_words[j - 1];
                m_words[j] = word;
            }
        }
        begin = end;
    }
}
