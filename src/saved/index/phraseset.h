#pragma once

#include <QHash>
#include <QString>
#include <QStringView>

#include <memory>
#include <utility>

// An exact-match multiset of texts that live elsewhere (the table's rows):
// a QHash from a view of each distinct text to the number of its copies, so
// it never copies a text, and copies of one phrase share one entry. A key
// keeps its text's hash, worked out beforehand where many texts are at hand
// (on several threads at once), so a rehash reads no text and a probe reads
// only texts whose hash is equal. Hashes use the process's random seed, so no
// file can be made to collide. The caller keeps the first added copy of every
// text alive and unchanged until it is removed or the set is cleared.
class PhraseSet
{
public:
    void clear() { m_counts.clear(); }
    void reserve(qsizetype count) { m_counts.reserve(count); }
    // Becomes a copy of from, with capacity for count texts; reads only
    // from's keys, never its texts.
    void assign(const PhraseSet& from, qsizetype count);
    void insert(const QString& text) { insert(text, hashOf(text)); }
    // The same with the text's hashOf(), worked out beforehand.
    void insert(const QString& text, quint32 hash) { ++m_counts[Key{text, hash}]; }
    // Files count texts as insert() would one after another, text(i) and
    // hash(i) telling of the i-th.
    template <typename Text, typename Hash>
    void insertAll(qsizetype count, const Text& text, const Hash& hash)
    {
        reserve(m_counts.size() + count);
        for (qsizetype i = 0; i < count; ++i)
            insert(text(i), hash(i));
    }
    // The same as insertNew() one text after another: added[i] tells
    // whether the i-th text was added (1) or held already, by the set or by
    // an earlier text of the run (0).
    template <typename Text, typename Hash>
    void insertNewAll(qsizetype count, const Text& text, const Hash& hash, char* added)
    {
        reserve(m_counts.size() + count);
        for (qsizetype i = 0; i < count; ++i)
            added[i] = insertNew(text(i), hash(i));
    }
    // Adds the text unless the set holds it already, in one look-up: false,
    // changing nothing, when it does.
    bool insertNew(const QString& text, quint32 hash);
    // Takes one copy of the text away. False when the set can no longer
    // answer without this very text (the data its key views, while other
    // copies remain): the caller must then clear the set and add its texts again.
    [[nodiscard]] bool remove(const QString& text);
    bool contains(QStringView text) const { return contains(text, hashOf(text)); }
    bool contains(QStringView text, quint32 hash) const
    {
        return m_counts.contains(Key{text, hash});
    }
    // Distinct texts held, each counted once however many copies it has.
    qsizetype distinct() const { return m_counts.size(); }

    // The hash a text is filed under; the same in every set of the process.
    static quint32 hashOf(QStringView text);

private:
    struct Key
    {
        QStringView text;
        quint32 hash;

        friend bool operator==(const Key& a, const Key& b) noexcept
        {
            return a.hash == b.hash && a.text == b.text;
        }
        friend size_t qHash(const Key& key, size_t) noexcept { return key.hash; }
    };

    QHash<Key, qsizetype> m_counts; // copies of each text
};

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
