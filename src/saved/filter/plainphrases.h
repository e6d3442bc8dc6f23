#pragma once

#include "saved/work/splitwork.h"

#include <QStringView>
#include <QtGlobal>

#include <new>
#include <string>
#include <utility>
#include <vector>

// The phrases as the filter's fast path reads them: each row's phrase
// trimmed, lowered and one byte per character, side by side in memory with
// the row's group beside it, so that a scan of every row reads a third of
// what the rows themselves take and no text of its own. A phrase with tags or
// with a character beyond ASCII is not held; the filter reads that row from
// the table.
class PlainPhrases
{
public:
    // A row as the index holds it.
    struct Row
    {
        const char* text; // at least kPadding readable bytes follow its end
        qsizetype size;
        int group;
        bool held; // false: the phrase has tags or a character beyond ASCII
    };

    // What the table tells of a row when the index is built.
    struct Source
    {
        QStringView phrase;
        bool tagged;
        int group;
    };

    static constexpr int kPadding = 16;

    bool isBuilt() const { return m_built; }
    qsizetype size() const { return m_rows; }
    void clear();

    // Built from count rows, row(i) telling of row i; long tables are read
    // by several threads at once, so row must only read. An exception leaves
    // the copy cleared.
    template <typename Read> void build(qsizetype count, const Read& row);

    // Adds count rows after the last as build() would have read them, row(i)
    // telling of row size() + i. Should memory run out, the copy is left
    // cleared, to be built again when the filter needs it.
    template <typename Read> void append(qsizetype count, const Read& row);

    // The kinds of character a lowered text holds, a bit each: the letters,
    // the digits and the blank have a bit of their own, every other
    // character shares one with some others. A text can only hold a text
    // whose kinds it has all.
    static quint64 kindsOf(const char* text, qsizetype size);
    // Whether a character's kind is its alone, so that holding the kind is
    // holding the character.
    static bool kindIsOwn(char c);

    // One part of the copy: rows first .. first + rows, their texts side by
    // side from text, row k's from starts[k] to starts[k + 1], with
    // kPadding readable bytes after the last; held[k] and kinds[k] as in Row.
    struct Span
    {
        qsizetype first;
        qsizetype rows;
        const char* text;
        const quint32* starts;
        const char* held;
        const quint64* kinds;
    };
    int spans() const { return int(m_parts.size()); }
    Span span(int p) const
    {
        const Part& part = m_parts[size_t(p)];
        return {part.first,       qsizetype(part.groups.size()),
                part.text.data(), part.starts.data(),
                part.held.data(), part.kinds.data()};
    }

    // A row's group, and whether its phrase is held.
    std::pair<int, bool> groupAndHeld(qsizetype index) const
    {
        size_t p = m_parts.size() - 1;
        while (m_parts[p].first > index)
            --p;
        const Part& part = m_parts[p];
        const size_t k = size_t(index - part.first);
        return {part.groups[k], part.held[k] != 0};
    }

    Row row(qsizetype index) const
    {
        size_t p = m_parts.size() - 1;
        while (m_parts[p].first > index)
            --p;
        const Part& part = m_parts[p];
        const size_t k = size_t(index - part.first);
        return {part.text.data() + part.starts[k], qsizetype(part.starts[k + 1] - part.starts[k]),
                part.groups[k], part.held[k] != 0};
    }

private:
    struct Part
    {
        qsizetype first = 0; // the first row's index
        std::string text;
        std::vector<quint32> starts; // each row's start in text, and the end
        std::vector<int> groups;
        std::vector<char> held;
        std::vector<quint64> kinds; // kindsOf each held row's text

        void add(const Source& source);
        void clear();
    };

    std::vector<Part> m_parts; // kept when cleared, for their capacity
    qsizetype m_rows = 0;
    bool m_built = false;
};

template <typename Read> void PlainPhrases::build(qsizetype count, const Read& row)
{
    // Built in the buffer of the last copy: fresh memory costs more than the
    // copy.
    const int parts = workParts(count);
    m_parts.resize(static_cast<size_t>(parts));
    m_rows = 0;
    m_built = false;
    splitWork(count, parts, [&](int p, qsizetype begin, qsizetype end) {
        Part& part = m_parts[size_t(p)];
        part.clear();
        part.first = begin;
        // The last part has capacity to spare for the rows Adds append: else the
        // first Add after a build would copy all of it into fresh memory.
        const size_t rows = size_t(end - begin);
        const size_t capacity = rows + (p == parts - 1 ? rows / 16 : 0);
        part.starts.reserve(capacity + 1);
        part.groups.reserve(capacity);
        part.held.reserve(capacity);
        part.kinds.reserve(capacity);
        for (qsizetype i = begin; i < end; ++i)
            part.add(row(i));
        part.starts.push_back(quint32(part.text.size()));
        if (p == parts - 1)
            part.text.reserve(part.text.size() + part.text.size() / 16);
        part.text.append(size_t(kPadding), '\0');
    });
    m_rows = count;
    m_built = true;
}

template <typename Read> void PlainPhrases::append(qsizetype count, const Read& row)
{
    if (!m_built || m_parts.empty()) {
        clear();
        return;
    }
    try {
        // The last part grows: its end and padding move behind the new rows.
        Part& part = m_parts.back();
        part.text.resize(part.text.size() - size_t(kPadding));
        part.starts.pop_back();
        for (qsizetype i = 0; i < count; ++i)
            part.add(row(i));
        part.starts.push_back(quint32(part.text.size()));
        part.text.append(size_t(kPadding), '\0');
        m_rows += count;
    } catch (const std::bad_alloc&) {
        clear();
    }
}
