#include "saved/index/phraseset.h"

#include "saved/work/vectorstate.h"

#include <QHashFunctions>

#include <algorithm>
#include <atomic>
#include <cstring>

namespace {

const char16_t kRemovedMark = 0;
const char16_t* const kRemoved = &kRemovedMark;

const char16_t* dataOf(QStringView text)
{
    return text.utf16();
}

} // namespace

quint32 PhraseSet::hashOf(QStringView text)
{
    // Slots are chosen by the low bits, so spread every bit of Qt's hash into them.
    static const size_t seed = QHashSeed::globalSeed();
    quint64 h = qHash(text, seed);
    clearUpperVectorHalves();
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    return quint32(h);
}

bool PhraseSet::holds(const Slot& slot, QStringView text, quint32 hash)
{
    return slot.hash == hash && qsizetype(slot.length & ~kMoreCopies) == text.size() &&
           std::memcmp(slot.data, text.utf16(), size_t(text.size()) * sizeof(char16_t)) == 0;
}

void PhraseSet::clear()
{
    m_slots.clear();
    m_moreCopies.clear();
    m_used = 0;
    m_removed = 0;
    m_empty = 0;
}

void PhraseSet::rebuild(size_t capacity)
{
    const Slots old = std::move(m_slots);
    placeAll(old, capacity);
}

void PhraseSet::placeAll(const Slots& from, size_t capacity)
{
    m_slots.assign(capacity, Slot{});
    m_removed = 0;
    const size_t mask = capacity - 1;
    for (const Slot& slot : from) {
        if (slot.data == nullptr || slot.data == kRemoved)
            continue;
        size_t at = slot.hash & mask;
        while (m_slots[at].data != nullptr) {
            at = (at + 1) & mask;
            ++m_probes;
        }
        m_slots[at] = slot;
    }
}

size_t PhraseSet::capacityFor(qsizetype count)
{
    size_t capacity = 16;
    while (capacity < size_t(count) * 2)
        capacity *= 2;
    return capacity;
}

void PhraseSet::reserve(qsizetype count)
{
    const size_t capacity = capacityFor(count);
    if (capacity > m_slots.size())
        rebuild(capacity);
}

void PhraseSet::assign(const PhraseSet& from, qsizetype count)
{
    if (&from == this) {
        reserve(count);
        return;
    }
    placeAll(from.m_slots, std::max(capacityFor(count), from.m_slots.size()));
    m_moreCopies = from.m_moreCopies;
    m_used = from.m_used;
    m_empty = from.m_empty;
}

PhraseSet& SharedPhraseSet::change()
{
    if (m_set.use_count() > 1)
        m_set = std::make_shared<PhraseSet>(*m_set);
    else
        // The reader that held it last finished its reads before letting go.
        std::atomic_thread_fence(std::memory_order_acquire);
    return *m_set;
}

void PhraseSet::grow()
{
    // At most half the slots in use, removed ones counted, keeps probes short.
    if (size_t(m_used + m_removed + 1) * 2 <= m_slots.size())
        return;
    if (m_slots.empty())
        rebuild(16);
    else if (size_t(m_used + 1) * 2 > m_slots.size())
        rebuild(m_slots.size() * 2);
    else
        rebuild(m_slots.size()); // mostly removed slots: sweep them out
}

void PhraseSet::insert(QStringView text, quint32 hash)
{
    add(text, hash, true);
}

bool PhraseSet::insertNew(QStringView text, quint32 hash)
{
    return add(text, hash, false);
}

bool PhraseSet::add(QStringView text, quint32 hash, bool counted)
{
    if (text.isEmpty()) {
        if (counted || m_empty == 0) {
            ++m_empty;
            return true;
        }
        return false;
    }
    // A text of two thousand million units or more cannot be told by its
    // slot: it is never filed, so never found.
    if (text.size() >= qsizetype(kMoreCopies))
        return true;
    grow();
    const size_t mask = m_slots.size() - 1;
    // One walk along the chain: a copy of a text already here only counts,
    // a new one takes the first slot a removal freed, or the free slot that
    // ends the chain.
    size_t freed = m_slots.size();
    size_t at = hash & mask;
    for (; m_slots[at].data != nullptr; at = (at + 1) & mask) {
        ++m_probes;
        Slot& slot = m_slots[at];
        if (slot.data == kRemoved) {
            if (freed == m_slots.size())
                freed = at;
            continue;
        }
        if (holds(slot, text, hash)) {
            if (counted) {
                ++m_moreCopies[{slot.data, quint32(text.size())}];
                slot.length |= kMoreCopies;
            }
            return false;
        }
    }
    if (freed != m_slots.size()) {
        at = freed;
        --m_removed;
    }
    m_slots[at] = Slot{dataOf(text), hash, quint32(text.size())};
    ++m_used;
    return true;
}

qsizetype PhraseSet::find(QStringView text, quint32 hash) const
{
    if (m_slots.empty())
        return -1;
    const size_t mask = m_slots.size() - 1;
    for (size_t at = hash & mask; m_slots[at].data != nullptr; at = (at + 1) & mask) {
        ++m_probes;
        if (m_slots[at].data != kRemoved && holds(m_slots[at], text, hash))
            return qsizetype(at);
    }
    return -1;
}

bool PhraseSet::remove(QStringView text)
{
    if (text.isEmpty()) {
        m_empty = qMax<qsizetype>(m_empty - 1, 0);
        return true;
    }
    const qsizetype at = find(text, hashOf(text));
    if (at < 0)
        return true;
    Slot& slot = m_slots[size_t(at)];
    if (slot.length & kMoreCopies) {
        const auto more = m_moreCopies.find({slot.data, quint32(text.size())});
        if (--more->second == 0) {
            m_moreCopies.erase(more);
            slot.length &= ~kMoreCopies;
        }
        return slot.data != dataOf(text);
    }
    slot.data = kRemoved;
    --m_used;
    ++m_removed;
    return true;
}

bool PhraseSet::contains(QStringView text, quint32 hash) const
{
    if (text.isEmpty())
        return m_empty > 0;
    return find(text, hash) >= 0;
}
