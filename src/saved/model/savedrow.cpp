#include "saved/model/savedrow.h"

#include "saved/sort/phrasesort.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

namespace {

// A block takes a quarter of the text held so far, within these bounds:
// a short list holds a few kilobytes, a long one a few hundred blocks.
constexpr qsizetype kSmallestBlock = 1024;
constexpr qsizetype kLargestBlock = qsizetype(1) << 18;
// Texts of removed rows are let go once they are most of what the blocks
// hold, and at least this many units.
constexpr qsizetype kUnusedToCompact = qsizetype(1) << 20;

} // namespace

SavedRows::SavedRows(const SavedRows& other)
    : ChunkedList(other), m_blocks(other.m_blocks), m_textSize(other.m_textSize),
      m_unusedText(other.m_unusedText)
{}

SavedRows& SavedRows::operator=(const SavedRows& other)
{
    if (this != &other) {
        ChunkedList::operator=(other);
        m_blocks = other.m_blocks;
        m_free = nullptr;
        m_freeSize = 0;
        m_textSize = other.m_textSize;
        m_unusedText = other.m_unusedText;
    }
    return *this;
}

SavedRows::SavedRows(SavedRows&& other) noexcept
    : ChunkedList(std::move(other)), m_blocks(std::move(other.m_blocks)),
      m_free(std::exchange(other.m_free, nullptr)), m_freeSize(std::exchange(other.m_freeSize, 0)),
      m_textSize(other.m_textSize), m_unusedText(other.m_unusedText)
{
    other.clear();
}

SavedRows& SavedRows::operator=(SavedRows&& other) noexcept
{
    if (this != &other) {
        ChunkedList::operator=(std::move(other));
        m_blocks = std::move(other.m_blocks);
        m_free = std::exchange(other.m_free, nullptr);
        m_freeSize = std::exchange(other.m_freeSize, 0);
        m_textSize = other.m_textSize;
        m_unusedText = other.m_unusedText;
        other.clear();
    }
    return *this;
}

void SavedRows::append(QStringView phrase, int group)
{
    append(phrase, group, leadOf(phrase), phrase.contains(u'<'));
}

void SavedRows::append(QStringView phrase, int group, quint64 lead, bool tagged)
{
    // A row tells a phrase's size in 31 bits; a longer one could not be
    // held in memory beside the rest anyway.
    if (phrase.size() >= qsizetype(1) << 31)
        throw std::bad_alloc();
    SavedRow row;
    if (!phrase.isEmpty()) {
        char16_t* text = placeFor(phrase.size());
        std::memcpy(text, phrase.utf16(), size_t(phrase.size()) * sizeof(char16_t));
        row.text = text;
    }
    row.lead = lead;
    row.group = group;
    row.size = quint32(phrase.size());
    row.tagged = tagged;
    try {
        ChunkedList::append(row);
    } catch (...) {
        // The text's place is given back: nothing else was written after it.
        m_free -= phrase.size();
        m_freeSize += phrase.size();
        m_textSize -= phrase.size();
        throw;
    }
}

char16_t* SavedRows::placeFor(qsizetype size)
{
    if (size > m_freeSize) {
        const qsizetype blockSize =
            std::max(size, std::clamp(m_textSize / 4, kSmallestBlock, kLargestBlock));
        Block block = std::make_shared_for_overwrite<char16_t[]>(size_t(blockSize));
        m_blocks.append(block);
        m_free = block.get();
        m_freeSize = blockSize;
    }
    char16_t* place = m_free;
    m_free += size;
    m_freeSize -= size;
    m_textSize += size;
    return place;
}

bool SavedRows::compactIfMostlyUnused()
{
    if (m_unusedText < kUnusedToCompact || m_unusedText < m_textSize - m_unusedText)
        return false;
    try {
        SavedRows fresh;
        fresh.reserve(size());
        for (qsizetype i = 0; i < size(); ++i) {
            const SavedRow& row = (*this)[i];
            fresh.append(row.phrase(), row.group, row.lead, row.tagged);
        }
        *this = std::move(fresh);
        return true;
    } catch (const std::bad_alloc&) {
        // The texts stay where they lie, to be let go at the next removal.
        return false;
    }
}

void SavedRows::clear()
{
    ChunkedList::clear();
    m_blocks.clear();
    m_free = nullptr;
    m_freeSize = 0;
    m_textSize = 0;
    m_unusedText = 0;
}
