#pragma once

#include "saved/model/chunkedlist.h"

#include <QList>
#include <QStringView>
#include <QtGlobal>

#include <memory>

// The saved list's two columns, as the table, the filter and the sort number them.
constexpr int kGroupColumn = 0;
constexpr int kPhraseColumn = 1;

// One saved search as the list keeps it. The phrase's text lies in the text
// blocks of the SavedRows that holds the row, and lives as long as they do.
struct SavedRow
{
    const char16_t* text = nullptr;
    quint64 lead = 0; // the phrase's first letters for sorting, letter case ignored
    int group = 0;    // in the list's GroupNames
    quint32 size : 31 = 0;
    bool tagged : 1 = false; // the phrase holds "<", so HTML may need stripping

    QStringView phrase() const { return {text, qsizetype(size)}; }
    bool hasPhrase() const { return size != 0; }
};
static_assert(sizeof(SavedRow) == 24, "a million rows take 24 MB");

// Every saved search in list order, hidden ones included ("stored rows"),
// numbered from 0, with the texts of their phrases.
//
// The texts lie side by side in large blocks that copies of the list share,
// as they share its chunks of rows: one allocation for thousands of phrases,
// rather than one each. A block never moves and its texts never change, so a
// copy on another thread reads its rows' texts while this list appends new
// texts after them. Only the list that made a block writes into it, and only
// past every text a copy can know of; a copy itself writes into blocks of
// its own.
class SavedRows : public ChunkedList<SavedRow>
{
public:
    SavedRows() = default;
    SavedRows(const SavedRows& other);
    SavedRows& operator=(const SavedRows& other);
    SavedRows(SavedRows&& other) noexcept;
    SavedRows& operator=(SavedRows&& other) noexcept;
    ~SavedRows() = default;

    // Appends a row for the phrase, its text copied into the list's blocks;
    // lead and tagged are worked out from it.
    void append(QStringView phrase, int group);
    // The same with lead and tagged worked out beforehand (on another
    // thread, for many phrases at once).
    void append(QStringView phrase, int group, quint64 lead, bool tagged);

    // Appends the rows of from, in order, for which take(index, row) is true,
    // row as take leaves it (it may give the row another group); the texts
    // stay where they lie, their blocks now this list's too. Leaves from
    // empty.
    template <typename Take> void takeRows(SavedRows&& from, const Take& take)
    {
        m_blocks.append(from.m_blocks);
        m_textSize += from.m_textSize;
        m_unusedText += from.m_unusedText;
        qsizetype index = 0;
        from.drain([&](SavedRow&& row) {
            if (take(index++, row))
                ChunkedList::append(row);
            else
                m_unusedText += row.size;
        });
        from.clear();
    }

    // Takes out the rows for which remove(index, row) is true, keeping the
    // order of the others. The texts of the rows taken out stay where they
    // lie until most of what the blocks hold is of no row: the texts left
    // are then copied into fresh blocks, and true tells that every row's text
    // moved (an index of them must be made again).
    template <typename Remove> bool removeRows(const Remove& remove)
    {
        ChunkedList<SavedRow> kept;
        kept.reserve(size());
        qsizetype index = 0;
        drain([&](SavedRow&& row) {
            if (remove(index++, std::as_const(row)))
                m_unusedText += row.size;
            else
                kept.append(row);
        });
        ChunkedList::operator=(std::move(kept));
        return compactIfMostlyUnused();
    }

    void clear();

    // Text units the blocks hold in all, and those of no row.
    qsizetype textSize() const { return m_textSize; }
    qsizetype unusedText() const { return m_unusedText; }

private:
    using Block = std::shared_ptr<char16_t[]>;

    // Where the next text of size units goes, in a block of the list's own.
    char16_t* placeFor(qsizetype size);
    bool compactIfMostlyUnused();

    QList<Block> m_blocks;
    // The end of the last block this list made, which no copy writes into.
    char16_t* m_free = nullptr;
    qsizetype m_freeSize = 0;
    qsizetype m_textSize = 0;
    qsizetype m_unusedText = 0;
};
