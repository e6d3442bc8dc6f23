#pragma once

#include "common/largepages.h"
#include "saved/work/splitwork.h"

#include <QString>

#include <array>
#include <bit>
#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

// An exact-match set of texts that live elsewhere (the table's rows): it keeps
// each text's hash, length and data pointer, never a copy, so a look-up seldom
// touches the texts themselves. A text may be added more than once; equal
// texts share one slot and its count, so copies of one phrase make no long
// chain, and the empty text takes no slot at all. Hashes use the process's
// random seed, so no file can be made to collide. The caller keeps the first
// added copy of every text alive and unchanged until it is removed or the set
// is cleared.
class PhraseSet
{
public:
    void clear();
    void reserve(qsizetype count);
    // Becomes a copy of from, with room for count texts; reads only from's
    // slots, never its texts.
    void assign(const PhraseSet& from, qsizetype count);
    void insert(const QString& text) { insert(text, hashOf(text)); }
    // The same with the text's hashOf(), worked out beforehand (on another
    // thread, for many texts at once).
    void insert(const QString& text, quint32 hash);
    // Files count texts as insert() would one after another, text(i) and
    // hash(i) telling of the i-th. A long run is filed by several threads at
    // once, each into a stretch of the slots of its own, so text and hash
    // must only read. Should memory run out, the set may be left cleared.
    template <typename Text, typename Hash>
    void insertAll(qsizetype count, const Text& text, const Hash& hash)
    {
        fileAll(count, text, hash, true, nullptr);
    }
    // The same as insertNew() one text after another: added[i] tells
    // whether the i-th text was added (1) or held already, by the set or by
    // an earlier text of the run (0).
    template <typename Text, typename Hash>
    void insertNewAll(qsizetype count, const Text& text, const Hash& hash, char* added)
    {
        fileAll(count, text, hash, false, added);
    }
    // Adds the text unless the set holds it already, in one walk along its
    // chain: false, changing nothing, when it does.
    bool insertNew(const QString& text, quint32 hash);
    // Takes one copy of the text away. False when the set can no longer
    // answer without this very text (the data the slot points to, while other
    // copies remain): the caller must then clear the set and add its texts again.
    [[nodiscard]] bool remove(const QString& text);
    bool contains(QStringView text) const { return contains(text, hashOf(text)); }
    bool contains(QStringView text, quint32 hash) const;

    // The hash a text is filed under; the same in every set of the process.
    static quint32 hashOf(QStringView text);

    // Asks the processor early for the slot where a look-up or insert of a
    // text of this hash starts, so that filing many texts one after another
    // overlaps their waits for memory.
    void prefetch(quint32 hash) const
    {
        // No branch: GCC 12 drops a prefetch that stands under a condition.
        // An empty set asks for its null data, which costs nothing.
        const size_t size = m_slots.size();
        __builtin_prefetch(m_slots.data() + (hash & (size - (size != 0))));
    }

    // Slots looked at by every insert, look-up and removal so far.
    quint64 probes() const { return m_probes; }

private:
    // Sixteen bytes, four to a cache line: a million texts' slots are read
    // from memory, not from the processor's caches. Copies beyond a text's
    // first are rare and counted apart.
    struct Slot
    {
        const char16_t* data = nullptr; // nullptr: free; kRemoved: free after a removal
        quint32 hash = 0;
        quint32 length = 0; // with kMoreCopies when the text was added again
    };
    static constexpr quint32 kMoreCopies = 0x80000000u;

    using Slots = std::vector<Slot, LargePageAllocator<Slot>>;

    // insertAll() when counted, else insertNewAll() (added may be nullptr).
    template <typename Text, typename Hash>
    void fileAll(qsizetype count, const Text& text, const Hash& hash, bool counted, char* added);
    // What one thread of fileAll() did to its stretch of the slots, for the
    // set's counts once all are done.
    struct Filing
    {
        size_t end = 0; // where the stretch of slots ends
        qsizetype used = 0;
        qsizetype empty = 0;
        quint64 probes = 0;
        std::vector<std::pair<const char16_t*, quint32>> copies; // more copies' keys
        std::vector<qsizetype> deferred; // texts whose chains run past the stretch
    };
    // Files a text whose home slot lies in the filing's stretch, as add()
    // would, touching no slot outside it; Deferred when its chain runs on
    // past the stretch, to be filed once every thread is done.
    enum class Filed
    {
        Added,
        Held,
        Deferred
    };
    Filed addWithin(const QString& text, quint32 hash, bool counted, Filing& filing);
    // The threads' counts and more copies taken into the set's.
    void takeFilings(std::vector<Filing>& filings);

    // A live slot that holds text, whose hash is given.
    static bool holds(const Slot& slot, QStringView text, quint32 hash);
    void grow();
    // Files the text, and whether it was new; a copy of one already here is
    // counted when counted is true, left out otherwise.
    bool add(const QString& text, quint32 hash, bool counted);
    void rebuild(size_t capacity);
    // Fresh slots of the capacity, holding the live slots of from.
    void placeAll(const Slots& from, size_t capacity);
    static size_t capacityFor(qsizetype count);
    qsizetype find(QStringView text, quint32 hash) const;

    Slots m_slots;
    // Copies beyond the first of texts whose slots say so, by their slots'
    // data and length.
    std::map<std::pair<const char16_t*, quint32>, qsizetype> m_moreCopies;
    qsizetype m_used = 0;    // live slots
    qsizetype m_removed = 0; // slots freed by removals, still ending no probe
    qsizetype m_empty = 0;   // copies of the empty text
    mutable quint64 m_probes = 0;
};

template <typename Text, typename Hash>
void PhraseSet::fileAll(qsizetype count, const Text& text, const Hash& hash, bool counted,
                        char* added)
{
    constexpr qsizetype kAhead = 16; // texts whose slots are asked for early
    reserve(m_used + count);
    // A removal's freed slot may stand anywhere in a chain: only a set
    // without any is cut into stretches.
    const int parts = m_removed == 0 ? workParts(count) : 1;
    const auto fileInOrder = [&](qsizetype i) {
        const bool isNew = add(text(i), hash(i), counted);
        if (added)
            added[i] = isNew;
    };
    if (parts < 2) {
        for (qsizetype i = 0; i < count; ++i) {
            if (i + kAhead < count)
                prefetch(hash(i + kAhead));
            fileInOrder(i);
        }
        return;
    }
    // Equal texts have one home, so each thread sees every copy of its texts,
    // in order. A window of the run at a time, every thread first sorts its
    // share of the window by the stretch each text's home lies in, then
    // files those of its own stretch from every share, in order: a thread
    // then reads only its own texts, and asks for their slots well ahead.
    constexpr qsizetype kWindow = qsizetype(1) << 17;
    const size_t slotCount = m_slots.size();
    const int slotBits = std::countr_zero(slotCount);
    // Two sortings of each share, by stretch: one filed from while the
    // next window is sorted into the other.
    using Sorted = std::vector<std::vector<quint32>>;
    std::vector<Filing> filings(static_cast<size_t>(parts));
    std::vector<std::array<Sorted, 2>> sortings(static_cast<size_t>(parts));
    try {
        int team = parts;
        teamWork(parts, [&](int p, int teamParts, const auto& sync) {
            if (p == 0)
                team = teamParts;
            const auto stretchStart = [&](int q) {
                return (slotCount * size_t(q) + size_t(teamParts) - 1) / size_t(teamParts);
            };
            // What (home * parts) >> slotBits gives: the stretches begin
            // where stretchStart() says.
            const auto stretchOf = [&](quint32 h) {
                return int((size_t(h & (slotCount - 1)) * size_t(teamParts)) >> slotBits);
            };
            Filing& filing = filings[size_t(p)];
            filing.end = stretchStart(p + 1);
            for (Sorted& sorted : sortings[size_t(p)])
                sorted.resize(size_t(teamParts));
            int round = 0;
            for (qsizetype from = 0; from < count; from += kWindow, round ^= 1) {
                const qsizetype size = qMin(kWindow, count - from);
                Sorted& mine = sortings[size_t(p)][size_t(round)];
                for (std::vector<quint32>& stretch : mine)
                    stretch.clear();
                for (qsizetype k = size * p / teamParts; k < size * (p + 1) / teamParts; ++k)
                    mine[size_t(stretchOf(hash(from + k)))].push_back(quint32(k));
                if (!sync())
                    return;
                for (int t = 0; t < teamParts; ++t) {
                    const std::vector<quint32>& shares =
                        sortings[size_t(t)][size_t(round)][size_t(p)];
                    const qsizetype held = qsizetype(shares.size());
                    for (qsizetype k = 0; k < held; ++k) {
                        if (k + kAhead < held) {
                            const qsizetype ahead = from + shares[size_t(k + kAhead)];
                            prefetch(hash(ahead));
                            __builtin_prefetch(&text(ahead));
                        }
                        const qsizetype i = from + shares[size_t(k)];
                        const Filed filed = addWithin(text(i), hash(i), counted, filing);
                        if (filed == Filed::Deferred)
                            filing.deferred.push_back(i);
                        else if (added)
                            added[i] = filed == Filed::Added;
                    }
                }
            }
        });
        filings.resize(size_t(team));
        takeFilings(filings);
        for (const Filing& filing : filings) {
            for (qsizetype i : filing.deferred)
                fileInOrder(i);
        }
    } catch (...) {
        clear();
        throw;
    }
}

// The table's PhraseSet, which a growth may read on its worker while the
// table goes on: the table then copies it before any change of its own.
class SharedPhraseSet
{
public:
    const PhraseSet& read() const { return *m_set; }
    PhraseSet& change();
    void reset() { m_set = std::make_shared<PhraseSet>(); }
    void adopt(PhraseSet&& set) { m_set = std::make_shared<PhraseSet>(std::move(set)); }
    // For a reader on another thread, which drops it when done.
    std::shared_ptr<const PhraseSet> share() const { return m_set; }

private:
    std::shared_ptr<PhraseSet> m_set = std::make_shared<PhraseSet>();
};
