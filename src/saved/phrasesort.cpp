#include "saved/phrasesort.h"

#include "saved/casefold.h"

#include <array>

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

void radixSort(std::vector<SortItem>& items, std::vector<SortItem>& spare)
{
    if (items.size() < 2)
        return;
    // One pass per byte of the key, leaving out the bytes that every key has alike.
    std::array<std::array<quint32, 256>, 8> counts{};
    for (const SortItem& item : items) {
        for (int d = 0; d < 8; ++d)
            ++counts[size_t(d)][(item.key >> (8 * d)) & 0xFF];
    }
    std::vector<SortItem>& moved = spare;
    moved.resize(items.size());
    for (int d = 0; d < 8; ++d) {
        const auto& count = counts[size_t(d)];
        if (count[(items[0].key >> (8 * d)) & 0xFF] == items.size())
            continue;
        std::array<quint32, 256> next;
        quint32 at = 0;
        for (size_t digit = 0; digit < 256; ++digit) {
            next[digit] = at;
            at += count[digit];
        }
        for (const SortItem& item : items)
            moved[next[(item.key >> (8 * d)) & 0xFF]++] = item;
        items.swap(moved);
    }
}
