#pragma once

// Qt's string hash runs on the processor's 256-bit AVX registers and leaves
// their upper halves in use. On Intel processors every SSE instruction after
// that, in this program's loops and in Qt's own string code, pays for it
// until they are cleared: reading a list ran at half its speed. Clearing them
// costs one instruction.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))

#include <immintrin.h>

namespace vectorstate {
__attribute__((target("avx"), noinline)) inline void zeroUpper()
{
    _mm256_zeroupper();
}

inline bool hasAvx()
{
    static const bool has = (__builtin_cpu_init(), __builtin_cpu_supports("avx"));
    return has;
}
} // namespace vectorstate

inline void ClearUpperVectorHalves()
{
    if (vectorstate::hasAvx())
        vectorstate::zeroUpper();
}

#else

inline void ClearUpperVectorHalves() {}

#endif
