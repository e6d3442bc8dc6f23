#pragma once

#include <QList>

#include <cstddef>
#include <utility>

// Fresh memory is handed out a page at a time, and where each 4 KB page costs
// microseconds (as on a virtual machine) a million rows' tables cost more to
// touch than to fill. The system's 2 MB pages cost one such step for 512 of
// them, but Linux gives them to a process only where it asks.

// Asks for 2 MB pages in the whole 2 MB pages inside [data, data + bytes)
// that are not touched yet; harmless, and useless, anywhere else.
void AdviseLargePages(void* data, std::size_t bytes);

// Memory of at least a few megabytes in 2 MB pages, smaller memory as usual.
void* AllocateLarge(std::size_t bytes);
void FreeLarge(void* data, std::size_t bytes) noexcept;

// For a std::vector that may hold a million items.
template <typename T> struct LargePageAllocator
{
    using value_type = T;

    LargePageAllocator() = default;
    template <typename U> LargePageAllocator(const LargePageAllocator<U>&) noexcept {}

    T* allocate(std::size_t count) { return static_cast<T*>(AllocateLarge(count * sizeof(T))); }
    void deallocate(T* data, std::size_t count) noexcept { FreeLarge(data, count * sizeof(T)); }

    template <typename U> bool operator==(const LargePageAllocator<U>&) const noexcept
    {
        return true;
    }
};

// Equal blocks of some hundred kilobytes (the chunks of a list of a million
// rows) carved out of 2 MB pages: each taken on its own would be made of
// small pages, and a heap hands such blocks back to the system when they are
// freed, so the next list pays for them again. Any thread may take and give
// back; a 2 MB page goes back to the system once all its blocks are given
// back, but for a few kept for the next blocks. Blocks outside that range of
// sizes come from the heap.
void* TakeLargePageBlock(std::size_t bytes);
void GiveLargePageBlock(void* block, std::size_t bytes) noexcept;
// The memory of the 2 MB pages that hold blocks now, for measuring.
std::size_t LargePageBlocksHeld();

// For vectors of a fixed capacity reserved at once, many of them.
template <typename T> struct LargePageBlockAllocator
{
    using value_type = T;

    LargePageBlockAllocator() = default;
    template <typename U> LargePageBlockAllocator(const LargePageBlockAllocator<U>&) noexcept {}

    T* allocate(std::size_t count)
    {
        return static_cast<T*>(TakeLargePageBlock(count * sizeof(T)));
    }
    void deallocate(T* data, std::size_t count) noexcept
    {
        GiveLargePageBlock(data, count * sizeof(T));
    }

    template <typename U> bool operator==(const LargePageBlockAllocator<U>&) const noexcept
    {
        return true;
    }
};

// Room for count items in the list, where what it adds will take 2 MB pages
// if the room is large.
template <typename T> void ReserveLarge(QList<T>& list, qsizetype count)
{
    if (list.isEmpty() || (list.isDetached() && count <= list.capacity())) {
        list.reserve(count);
        AdviseLargePages(list.data() + list.size(),
                         std::size_t(list.capacity() - list.size()) * sizeof(T));
        return;
    }
    // The items there are copied into the new room only once it is advised,
    // so that they take 2 MB pages too: a million of them copied into small
    // pages would cost more than the copy.
    QList<T> room;
    room.reserve(qMax(count, list.size()));
    AdviseLargePages(room.data(), std::size_t(room.capacity()) * sizeof(T));
    room.append(std::as_const(list));
    list = std::move(room);
}
