// Which wide vector steps the processor offers.
#include "engine/cpu_features.h"

#if defined(__x86_64__) && defined(__GLIBC__) && __has_include(<sys/platform/x86.h>)
#include <sys/platform/x86.h>
#define ZENTRASK_GLIBC_CPU_FEATURES 1
#endif

namespace zentrask::engine {

#if defined(__x86_64__)
#if defined(ZENTRASK_GLIBC_CPU_FEATURES)
bool HasAvx2() {
    // The test runs once, at the first call, and C++ makes that initialisation thread-safe; later
    // calls read the stored answer.
    static const bool has = CPU_FEATURE_ACTIVE(AVX2);
    return has;
}
bool HasAvx512() {
    // Both subsets must be active: AVX512F alone brings no byte and word instructions, so a
    // processor with F but without BW yields false.
    static const bool has = CPU_FEATURE_ACTIVE(AVX512F) && CPU_FEATURE_ACTIVE(AVX512BW);
    return has;
}
#else
bool HasAvx2() {
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return has;
}
bool HasAvx512() {
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx512f") != 0 && __builtin_cpu_supports("avx512bw") != 0;
    }();
    return has;
}
#endif
#endif

}  // namespace zentrask::engine
