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

void radixSort(std::vector<SortItem>& items, std::vector<SortItem>& spare)
{
    if (items.size() < 2)
        return;
    // Only the 32 bits from the highest bit in which keys differ down are
    // sorted by digits: three passes instead of eight over a table's worth of
    // items. Runs that those bits leave equal are short and are then put in
    // order by the whole key.
    quint64 differ = 0;
    for (const SortItem& item : items)
        differ |= item.key ^ items[0].key;
    if (differ == 0)
        return;
    const int highest = 63 - std::countl_zero(differ);
    const int shift = qMax(0, highest - 31);

    constexpr int kBits = 11;
    constexpr size_t kDigits = size_t(1) << kBits;
    const auto digit = [shift](quint64 key, int pass) {
        return size_t((key >> (shift + kBits * pass)) & (kDigits - 1));
    };
    std::array<std::array<quint32, kDigits>, 3> counts{};
    for (const SortItem& item : items) {
        for (int pass = 0; pass < 3; ++pass)
            ++counts[size_t(pass)][digit(item.key, pass)];
    }
    std::vector<SortItem>& moved = spare;
    moved.resize(items.size());
    for (int pass = 0; pass < 3; ++pass) {
        const auto& count = counts[size_t(pass)];
        // A digit that every key has alike moves nothing.
        if (count[digit(items[0].key, pass)] == items.size())
            continue;
        std::array<quint32, kDigits> next;
        quint32 at = 0;
        for (size_t d = 0; d < kDigits; ++d) {
            next[d] = at;
            at += count[d];
        }
        for (const SortItem& item : items)
            moved[next[digit(item.key, pass)]++] = item;
        items.swap(moved);
    }
    if (shift == 0)
        return;
    const auto less = [](const SortItem& a, const SortItem& b) { return a.key < b.key; };
    for (size_t begin = 0; begin < items.size();) {
        const quint64 sorted = items[begin].key >> shift;
        size_t end = begin + 1;
        while (end < items.size() && items[end].key >> shift == sorted)
            ++end;
        if (end - begin > 16) {
            std::stable_sort(items.begin() + qsizetype(begin), items.begin() + qsizetype(end),
                             less);
        } else {
            // Insertion, which keeps equal keys in their order.
            for (size_t i = begin + 1; i < end; ++i) {
                const SortItem item = items[i];
                size_t j = i;
                for (; j > begin && item.key < items[j - 1].key; --j)
                    items[j] = items[j - 1];
                items[j] = item;
            }
        }
        begin = end;
    }
}
