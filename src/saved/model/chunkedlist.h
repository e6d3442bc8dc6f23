#pragma once

#include <QtGlobal>

#include <algorithm>
#include <atomic>
#include <memory>
#include <utility>
#include <vector>

// A list kept in chunks of a fixed size that copies share until one of them
// changes a chunk, as QList shares its whole array. A copy costs one pointer
// per chunk, so a background save can hold the list as it was while the
// window goes on changing it: appending then copies the last chunk at most.
//
// Chunks are only ever copied and shared on the thread that owns the list;
// another thread may hold a copy and read it, or change that copy as its own
// (copying a chunk still shared first), and drop it whenever it is done.
template <typename T> class ChunkedList
{
public:
    static constexpr qsizetype kChunkSize = 4096;
    // A list's first chunk starts small and is grown straight to a whole
    // chunk once full; every later chunk is reserved whole at once.
    static constexpr qsizetype kFirstRoom = 64;
    using Chunk = std::vector<T>;

    qsizetype size() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }

    const T& operator[](qsizetype i) const
    {
        return (*m_chunks[size_t(i / kChunkSize)])[size_t(i % kChunkSize)];
    }
    // The item for changing, in a chunk no copy shares (a shared one is
    // copied first). Not an operator: reading must never copy a chunk.
    T& modify(qsizetype i) { return own(size_t(i / kChunkSize))[size_t(i % kChunkSize)]; }
    const T& back() const { return (*this)[m_size - 1]; }

    void append(T item)
    {
        if (m_size % kChunkSize == 0) {
            m_chunks.push_back(std::make_shared<Chunk>());
            // Most lists hold a few rows (the empty table's placeholder among
            // them, made at start).
            m_chunks.back()->reserve(size_t(m_chunks.size() == 1 ? kFirstRoom : kChunkSize));
            m_editions.push_back(0);
        }
        Chunk& chunk = own(m_chunks.size() - 1);
        if (chunk.size() == chunk.capacity())
            chunk.reserve(size_t(kChunkSize));
        chunk.push_back(std::move(item));
        ++m_size;
    }

    // Hands every item in order to take(item), moved out of a chunk no copy
    // shares, and lets each chunk go once its items are handed: a list poured
    // into another then needs no memory for both at once. Leaves the list empty.
    template <typename Take> void drain(Take take)
    {
        for (auto& chunk : m_chunks) {
            const bool mine = chunk.use_count() == 1;
            if (mine)
                lastUser();
            for (T& item : *chunk)
                take(mine ? std::move(item) : T(item));
            chunk.reset();
        }
        clear();
    }

    // Buffer that reorder() gathers the items in, kept by callers that reorder
    // again: fresh memory, handed out page by page, costs more than moving
    // the items.
    class Buffer
    {
        friend class ChunkedList;
        std::vector<Chunk> m_chunks; // empty where a list took one
    };

    // Puts the items in a new order: place k gets the item that was at
    // from(k), each place from 0 to size() - 1 named once. An item is moved
    // out of a chunk this list alone holds and copied out of a shared one,
    // so a copy keeps its items while the list copies no whole chunk. The
    // reads jump about the list but none waits for another, so they overlap,
    // the more so as items a few places ahead are asked for early;
    // ahead(item) asks early for what copying the item reads beyond it.
    template <typename From, typename Ahead> void reorder(From from, Buffer& buffer, Ahead ahead)
    {
        constexpr qsizetype kAhead = 16;
        const size_t chunks = m_chunks.size();
        if (buffer.m_chunks.size() < chunks)
            buffer.m_chunks.resize(chunks);
        for (size_t c = 0; c < chunks; ++c) {
            Chunk& into = buffer.m_chunks[c];
            into.reserve(size_t(kChunkSize));
            into.resize(m_chunks[c]->size());
            const qsizetype first = qsizetype(c) * kChunkSize;
            for (size_t j = 0; j < into.size(); ++j) {
                const qsizetype k = first + qsizetype(j);
                if (k + kAhead < m_size)
                    __builtin_prefetch(&(*this)[from(k + kAhead)]);
                if (k + kAhead / 2 < m_size) {
                    const qsizetype soon = from(k + kAhead / 2);
                    if (m_chunks[size_t(soon / kChunkSize)].use_count() != 1)
                        ahead((*this)[soon]);
                }
                const qsizetype i = from(k);
                const auto& chunk = m_chunks[size_t(i / kChunkSize)];
                T& item = (*chunk)[size_t(i % kChunkSize)];
                if (chunk.use_count() == 1)
                    into[j] = std::move(item);
                else
                    into[j] = item;
            }
        }
        // A chunk of its own keeps its identity and swaps its items with the
        // buffer's; a shared one is left to its copy, which frees it on its own
        // thread when done, and the list takes the buffer's items in a new
        // chunk, whose identity no reader has seen.
        for (size_t c = 0; c < chunks; ++c) {
            auto& mine = m_chunks[c];
            auto& spare = buffer.m_chunks[c];
            if (mine.use_count() == 1) {
                mine->swap(spare);
            } else {
                mine = std::make_shared<Chunk>(std::move(spare));
                spare = {};
            }
            ++m_editions[c];
        }
    }

    void clear()
    {
        m_chunks.clear();
        m_editions.clear();
        m_size = 0;
    }

    void reserve(qsizetype count)
    {
        m_chunks.reserve(size_t((count + kChunkSize - 1) / kChunkSize));
        m_editions.reserve(m_chunks.capacity());
    }

    // The chunks in order, every one full but the last: for readers that
    // take a whole chunk at a time.
    qsizetype chunkCount() const { return qsizetype(m_chunks.size()); }
    const Chunk& chunk(qsizetype k) const { return *m_chunks[size_t(k)]; }
    // The chunk itself, which never changes while it is shared: a reader may
    // keep its work on a chunk by a weak pointer to it (a strong one would
    // make the list copy the chunk at its next change).
    std::shared_ptr<const Chunk> sharedChunk(qsizetype k) const { return m_chunks[size_t(k)]; }
    // A chunk no copy shares is changed where it lies and keeps its identity,
    // so identity alone does not tell a reader that its items are the same:
    // this number grows whenever the list hands the chunk out for changing.
    // The same chunk at the same edition holds the same items.
    quint64 chunkEdition(qsizetype k) const { return m_editions[size_t(k)]; }

private:
    // A chunk found with no other user may have been let go just now by a
    // list on another thread (a growth on a worker, the table it came from):
    // what that thread did with it comes before what this one does next.
    static void lastUser() { std::atomic_thread_fence(std::memory_order_acquire); }

    Chunk& own(size_t k)
    {
        ++m_editions[k];
        auto& chunk = m_chunks[k];
        if (chunk.use_count() != 1) {
            auto copy = std::make_shared<Chunk>();
            copy->reserve(chunk->capacity());
            copy->insert(copy->end(), chunk->begin(), chunk->end());
            chunk = std::move(copy);
        } else {
            lastUser();
        }
        return *chunk;
    }

    std::vector<std::shared_ptr<Chunk>> m_chunks;
    std::vector<quint64> m_editions; // by chunk
    qsizetype m_size = 0;
};
