/*
 * Builds new bytes by copying each run of old bytes and then the replace bytes, in fixed-size
 * steps that may write past what is needed; the output pointer moves on by the true length only,
 * so the next copy overwrites the surplus. One inlined loop serves both the plain and the AVX2
 * build, chosen at run time. The replace text must first go through PaddedReplace, since whole
 * steps are read from it.
 */
#include "engine/new_bytes.h"

#include <algorithm>
#include <cstring>

#include "engine/cpu_features.h"

namespace zentrask::engine {
namespace {

// 32 bytes at any address, moved as one where the processor can (within BuildRunsWide).
typedef char Bytes32 __attribute__((vector_size(32), aligned(1), may_alias));

// Copies at least length bytes of from to to, in whole steps of Step bytes.
template <size_t Step>
__attribute__((always_inline)) inline void CopyInSteps(char* to, const char* from, size_t length) {
    // The vector loop moves 32 bytes a turn, so a larger Step that is no multiple of 32 would be
    // overrun.
    static_assert(Step % sizeof(Bytes32) == 0 || Step < sizeof(Bytes32));
    size_t done = 0;
    // One step is copied even for length 0, as between adjacent hits, so both sides need room for
    // it.
    do {
        if constexpr (Step < sizeof(Bytes32)) {
            std::memcpy(to + done, from + done, Step);
        } else {
            for (size_t i = 0; i < Step; i += sizeof(Bytes32))
                *reinterpret_cast<Bytes32*>(to + done + i) =
                    *reinterpret_cast<const Bytes32*>(from + done + i);
        }
        done += Step;
    } while (done < length);
}

__attribute__((always_inline)) inline void BuildRunsInline(Building& building,
                                                           const char* const* hits, size_t count,
                                                           size_t findLength, const char* replace,
                                                           size_t replaceLength,
                                                           const char* wideUpTo) {
    // Kept in locals, since writes through a char pointer might alias the fields of building.
    char* out = building.out;
    const char* from = building.from;
    size_t i = building.built;
    for (; i < count; ++i) {
        const char* hit = hits[i];
        const auto run = static_cast<size_t>(hit - from);
        // Hit i is left unbuilt, and building.built then names it for the caller to handle.
        if (run >= kKeepFrom || hit > wideUpTo)
            break;
        // A run of 130 bytes copies 256, yet out moves by 130.
        CopyInSteps<kWideCopy>(out, from, run);
        out += run;
        if (replaceLength <= kReplaceCopy)
            std::memcpy(out, replace, kReplaceCopy);
        else
            CopyInSteps<kReplaceCopy>(out, replace, replaceLength);
        out += replaceLength;
        from = hit + findLength;
    }
    building = Building{out, from, i};
}

#if defined(__x86_64__)
// The copy steps twice as wide, where the processor has them.
__attribute__((target("avx2"))) void BuildRunsWide(Building& building, const char* const* hits,
                                                   size_t count, size_t findLength,
                                                   const char* replace, size_t replaceLength,
                                                   const char* wideUpTo) {
    BuildRunsInline(building, hits, count, findLength, replace, replaceLength, wideUpTo);
}

#endif

}  // namespace

std::string PaddedReplace(std::string_view replace) {
    // 20 bytes take 2 steps, padded to 32; an empty text still gets one step of 16, because
    // BuildRuns reads one regardless.
    const size_t steps = (replace.size() + kReplaceCopy - 1) / kReplaceCopy;
    std::string padded(replace);
    padded.resize(std::max<size_t>(steps, 1) * kReplaceCopy);
    return padded;
}

void BuildRuns(Building& building, const char* const* hits, size_t count, size_t findLength,
               const char* paddedReplace, size_t replaceLength, const char* wideUpTo) {
#if defined(__x86_64__)
    // AVX2 instructions would fault on a processor without them.
    if (HasAvx2())
        return BuildRunsWide(building, hits, count, findLength, paddedReplace, replaceLength,
                             wideUpTo);
#endif
    BuildRunsInline(building, hits, count, findLength, paddedReplace, replaceLength, wideUpTo);
}

}  // namespace zentrask::engine
