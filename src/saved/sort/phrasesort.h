#pragma once

#include "saved/model/chunkedlist.h"

#include <QStringView>
#include <QtGlobal>

#include <algorithm>
#include <vector>

// The pieces of the table's sort. Rows are sorted as small items side by side
// in memory: first by a number that orders them by the first key's leading
// part, with a radix sort, which takes the same few passes whatever the
// table's size; then runs of equal numbers by every key, reading the rows
// themselves; then the rows are moved into the new order.

// The text's first eight units, case-folded, a byte each, in one number that
// orders texts as their folded units do wherever two numbers differ. A unit
// beyond a byte counts as 255 and ends the number (the rest is 0), so a
// difference is never read past it; texts with equal numbers need a full
// comparison.
quint64 leadOf(QStringView text);

// The places 0 to count - 1 of a table, put in order of a number each. Each
// place is one word: as many of its number's bits as fit above the place,
// then the place. Eight bytes a place, where the number and the place side by
// side took sixteen, halve what every pass of the sort moves. The words are
// kept for the next sort: fresh memory, handed out page by page, costs more
// than the sort.
class PlaceOrder
{
public:
    // Makes space for count places and returns where their numbers go, place
    // i's at i.
    quint64* numbersFor(size_t count)
    {
        m_words.resize(count);
        return m_words.data();
    }

    // Puts the places in order of their numbers, keeping the order of equal
    // numbers. A quarter of a million places or more are sorted on every
    // core, up to eight.
    void sort();

    // Sorts each run of places whose words hold equal numbers by less(a, b),
    // which compares two places and must agree with their numbers; places
    // less finds equal keep their order.
    template <typename Less> void settleTies(Less less)
    {
        const auto byPlace = [this, &less](quint64 a, quint64 b) {
            return less(placeIn(a), placeIn(b));
        };
        // Ties are rare: the scan looks for two neighbours whose numbers agree.
        const size_t count = m_words.size();
        const int placeBits = m_placeBits;
        const auto tie = [placeBits](quint64 a, quint64 b) { return (a ^ b) >> placeBits == 0; };
        for (size_t begin = 0; begin + 1 < count;) {
            if (!tie(m_words[begin], m_words[begin + 1])) {
                ++begin;
                continue;
            }
            size_t end = begin + 2;
            while (end < count && tie(m_words[end], m_words[begin]))
                ++end;
            std::stable_sort(m_words.begin() + qsizetype(begin), m_words.begin() + qsizetype(end),
                             byPlace);
            begin = end;
        }
    }

    size_t size() const { return m_words.size(); }
    // The place that the sort put k-th.
    quint32 place(size_t k) const { return placeIn(m_words[k]); }
    // What the words hold of the number of the place put k-th: places whose
    // numbers are equal hold equal parts, and those whose parts are equal
    // may still need comparing.
    quint64 heldNumber(size_t k) const { return numberIn(m_words[k]); }

private:
    quint64 wordOf(quint64 number, size_t place, int alike) const;
    void radixSort(int wanted);

    quint32 placeIn(quint64 word) const { return quint32(word & m_placeMask); }
    quint64 numberIn(quint64 word) const { return word >> m_placeBits; }

    using Words = std::vector<quint64>;
    Words m_words;
    Words m_spare; // what each pass moves the words into
    int m_placeBits = 0;
    quint64 m_placeMask = 0;
};

// Moves rows so that place k holds the row that the order put k-th, in a buffer
// the table keeps. Chunks a background save still holds are neither copied whole nor changed; ahead
// is as ChunkedList::reorder's. One thread only: what the list keeps of its
// chunks changes.
template <typename Row, typename Ahead>
void gatherIntoOrder(ChunkedList<Row>& rows, const PlaceOrder& order,
                     typename ChunkedList<Row>::Buffer& buffer, Ahead ahead)
{
    rows.reorder([&order](qsizetype k) { return qsizetype(order.place(size_t(k))); }, buffer,
                 ahead);
}
