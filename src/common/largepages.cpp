#include "common/largepages.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <new>
#include <vector>

#if __has_include(<sys/mman.h>)
#include <sys/mman.h>
#endif

namespace {

constexpr std::size_t kLargePage = std::size_t(2) << 20;
// Below this a block would mostly be rounding.
constexpr std::size_t kLargeFrom = std::size_t(4) << 20;

std::size_t roundedUp(std::size_t bytes)
{
    return (bytes + kLargePage - 1) / kLargePage * kLargePage;
}

// Blocks smaller than this are many to a small page's worth of heap anyway;
// larger ones would leave much of a 2 MB page unused.
constexpr std::size_t kFewestBlockBytes = std::size_t(64) << 10;
constexpr std::size_t kMostBlockBytes = std::size_t(512) << 10;
// Wholly free pages kept for the next blocks of their size.
constexpr std::size_t kFreePagesKept = 16;

// The address and thread checkers see every heap block on its own; they keep
// to the heap.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define CHECKED_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define CHECKED_HEAP 1
#endif
#endif
#if defined(MADV_HUGEPAGE) && !defined(CHECKED_HEAP)
constexpr bool kBlocksInLargePages = true;
#else
constexpr bool kBlocksInLargePages = false;
#endif

// A 2 MB page of the system's, aligned to its size so that the system can
// back it with one large page.
char* mapLargePage()
{
#ifdef MADV_HUGEPAGE
    // Twice the size is mapped so that an aligned page lies within; the rest
    // goes back at once.
    void* mapped =
        mmap(nullptr, 2 * kLargePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        throw std::bad_alloc();
    char* begin = static_cast<char*>(mapped);
    const auto at = reinterpret_cast<std::uintptr_t>(begin);
    char* page = begin + ((kLargePage - at % kLargePage) % kLargePage);
    if (page > begin)
        munmap(begin, std::size_t(page - begin));
    char* end = begin + 2 * kLargePage;
    if (page + kLargePage < end)
        munmap(page + kLargePage, std::size_t(end - (page + kLargePage)));
    AdviseLargePages(page, kLargePage);
    return page;
#else
    throw std::bad_alloc();
#endif
}

void unmapLargePage(char* page) noexcept
{
#ifdef MADV_HUGEPAGE
    munmap(page, kLargePage);
#else
    (void)page;
#endif
}

// The blocks of one size: each page's free blocks as the set bits of a mask.
class BlockPool
{
public:
    explicit BlockPool(std::size_t bytes)
        : m_bytes(bytes), m_allFree(quint32((quint64(1) << (kLargePage / bytes)) - 1))
    {}

    std::size_t bytes() const { return m_bytes; }

    void* take()
    {
        auto page =
            std::find_if(m_pages.begin(), m_pages.end(), [](const Page& p) { return p.free != 0; });
        if (page == m_pages.end()) {
            m_pages.push_back({mapLargePage(), m_allFree});
            page = m_pages.end() - 1;
        } else if (page->free == m_allFree) {
            --m_freePages;
        }
        const int block = std::countr_zero(page->free);
        page->free &= ~(quint32(1) << block);
        return page->at + std::size_t(block) * m_bytes;
    }

    void give(void* data) noexcept
    {
        char* block = static_cast<char*>(data);
        const auto at = reinterpret_cast<std::uintptr_t>(block);
        char* pageAt = block - at % kLargePage;
        auto page = std::find_if(m_pages.begin(), m_pages.end(),
                                 [pageAt](const Page& p) { return p.at == pageAt; });
        page->free |= quint32(1) << (std::size_t(block - pageAt) / m_bytes);
        if (page->free != m_allFree)
            return;
        // A list that drops its chunks often makes others soon, and on a
        // virtual machine a 2 MB page given back to the system costs
        // milliseconds to have again: some wholly free pages stay, as a heap
        // keeps some of what it is given back.
        if (++m_freePages > kFreePagesKept) {
            unmapLargePage(page->at);
            *page = m_pages.back();
            m_pages.pop_back();
            --m_freePages;
        }
    }

    // Pages that hold a block.
    std::size_t pagesInUse() const { return m_pages.size() - m_freePages; }

private:
    struct Page
    {
        char* at;
        quint32 free;
    };

    std::size_t m_bytes;
    quint32 m_allFree; // a bit for each block that fits in a page
    std::vector<Page> m_pages;
    std::size_t m_freePages = 0; // pages with no block taken
};

// Never destroyed: a list may give its blocks back while the program ends.
struct BlockPools
{
    std::mutex mutex;
    std::vector<BlockPool> pools;

    BlockPool& of(std::size_t bytes)
    {
        for (BlockPool& pool : pools) {
            if (pool.bytes() == bytes)
                return pool;
        }
        return pools.emplace_back(bytes);
    }
};

BlockPools& blockPools()
{
    static BlockPools* pools = new BlockPools;
    return *pools;
}

bool pooled(std::size_t bytes)
{
    return kBlocksInLargePages && bytes >= kFewestBlockBytes && bytes <= kMostBlockBytes;
}

} // namespace

void AdviseLargePages(void* data, std::size_t bytes)
{
#ifdef MADV_HUGEPAGE
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t first = (begin + kLargePage - 1) / kLargePage * kLargePage;
    const std::uintptr_t last = (begin + bytes) / kLargePage * kLargePage;
    if (first < last)
        madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
    (void)data;
    (void)bytes;
#endif
}

void* AllocateLarge(std::size_t bytes)
{
    if (bytes < kLargeFrom)
        return ::operator new(bytes);
    void* data = std::aligned_alloc(kLargePage, roundedUp(bytes));
    if (!data)
        throw std::bad_alloc();
    AdviseLargePages(data, roundedUp(bytes));
    return data;
}

void FreeLarge(void* data, std::size_t bytes) noexcept
{
    if (bytes < kLargeFrom)
        ::operator delete(data);
    else
        std::free(data);
}

void* TakeLargePageBlock(std::size_t bytes)
{
    if (!pooled(bytes))
        return ::operator new(bytes);
    BlockPools& pools = blockPools();
    const std::lock_guard lock(pools.mutex);
    return pools.of(bytes).take();
}

void GiveLargePageBlock(void* block, std::size_t bytes) noexcept
{
    if (!pooled(bytes)) {
        ::operator delete(block);
        return;
    }
    BlockPools& pools = blockPools();
    const std::lock_guard lock(pools.mutex);
    pools.of(bytes).give(block);
}

std::size_t LargePageBlocksHeld()
{
    BlockPools& pools = blockPools();
    const std::lock_guard lock(pools.mutex);
    std::size_t pages = 0;
    for (const BlockPool& pool : pools.pools)
        pages += pool.pagesInUse();
    return pages * kLargePage;
}
