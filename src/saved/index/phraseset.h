#pragma once

#include <QStringView>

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
//
// Open addressing of our own rather than Qt's or the standard library's hash
// tables: QHash inserts under noexcept (Qt 6.4), so running out of memory
// while filing a large import would end the program instead of failing the
// import, and std::unordered_map's node per text held more than the memory
// goal allows at a million phrases (docs/performance.md).
class PhraseSet
{
public:
    void clear();
    void reserve(qsizetype count);
    // Becomes a copy of from, with capacity for count texts; reads only from's
    // slots, never its texts.
    void assign(const PhraseSet& from, qsizetype count);
    void insert(QStringView text) { insert(text, hashOf(text)); }
    // The same with the text's hashOf(), worked out beforehand (on another
    // thread, for many texts at once).
    void insert(QStringView text, quint32 hash);
    // Files count texts as insert() would one after another, text(i) and
    // hash(i) telling of the i-th, asking for the slots of texts a few
    // places ahead early. Should memory run out, the set may be left cleared.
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
    bool insertNew(QStringView text, quint32 hash);
    // Takes one copy of the text away. False when the set can no longer
    // answer without this very text (the data the slot points to, while other
    // copies remain): the caller must then clear the set and add its texts again.
    [[nodiscard]] bool remove(QStringView text);
    bool contains(QStringView text) const { return contains(text, hashOf(text)); }
    bool contains(QStringView text, quint32 hash) const;

    // The hash a text is filed under; the same in every set of the process.
    static quint32 hashOf(QStringView text);

    // Asks the processor early for the slot where a look-up or insert of a
    // text of this hash starts, so that filing many texts one after another
    // overlaps their waits for memory.
    void prefetch(quint32 hash) const
    {
        // Without a branch: the compiler may drop a prefetch that stands
        // under a condition.
        // An empty set asks for its null data, which costs nothing.
        const size_t size = m_slots.size();
        __builtin_prefetch(m_slots.data() + (hash & (size - (size != 0))));
    }

    // Slots looked at by every insert, look-up and removal so far.
    quint64 probes() const { return m_probes; }
    // Distinct texts held, each counted once however many copies it has.
    qsizetype distinct() const { return m_used + (m_empty > 0); }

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

    using Slots = std::vector<Slot>;

    // insertAll() when counted, else insertNewAll() (added may be nullptr).
    template <typename Text, typename Hash>
    void fileAll(qsizetype count, const Text& text, const Hash& hash, bool counted, char* added);

    // A live slot that holds text, whose hash is given.
    static bool holds(const Slot& slot, QStringView text, quint32 hash);
    void grow();
    // Files the text, and whether it was new; a copy of one already here is
    // counted when counted is true, left out otherwise.
    bool add(QStringView text, quint32 hash, bool counted);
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
    try {
        reserve(m_used + count);
        for (qsizetype i = 0; i < count; ++i) {
            if (i + kAhead < count)
                prefetch(hash(i + kAhead));
            const bool isNew = add(text(i), hash(i), counted);
            if (added)
                added[i] = isNew;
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
