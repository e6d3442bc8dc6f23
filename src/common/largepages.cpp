#include "common/largepages.h"

#include <cstdint>
#include <cstdlib>
#include <new>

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
