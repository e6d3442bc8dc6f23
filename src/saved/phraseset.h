#pragma once

#include <QString>

#include <cstdint>
#include <vector>

// An exact-match set of texts that live elsewhere (the table's rows): it keeps
// each text's hash, length and data pointer, never a copy, so a look-up seldom
// touches the texts themselves. A text may be added more than once and is
// removed once per removal. The caller keeps every added text alive and
// unchanged until it is removed or the set is cleared.
class PhraseSet
{
public:
    void clear();
    void reserve(qsizetype count);
    void insert(const QString& text);
    // Removes the entry added for this very text (the same data), or else
    // one equal to it.
    void remove(const QString& text);
    bool contains(QStringView text) const;

private:
    struct Slot
    {
        const char16_t* data = nullptr; // nullptr: free; kRemoved: free after a removal
        quint32 hash = 0;
        quint32 length = 0;
    };

    static quint32 hashOf(QStringView text);
    void grow();
    void rebuild(size_t capacity);
    qsizetype find(QStringView text, quint32 hash, const char16_t* same) const;

    std::vector<Slot> m_slots;
    qsizetype m_used = 0;    // live entries
    qsizetype m_removed = 0; // slots freed by removals, still ending no probe
};
