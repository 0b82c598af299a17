// Substring search over raw bytes.
#include "engine/byte_search.h"

#include <algorithm>
#include <cstring>
#include <tuple>

#include "engine/cpu_features.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace zentrask::engine {
namespace {

[[nodiscard]] bool IsLower(unsigned char c) {
    return c >= 'a' && c <= 'z';
}
[[nodiscard]] bool IsLetter(unsigned char c) {
    return IsLower(c) || (c >= 'A' && c <= 'Z');
}
[[nodiscard]] unsigned char Upper(unsigned char c) {
    return IsLower(c) ? static_cast<unsigned char>(c - 32) : c;
}

// How common a byte is in the files people search (text and binary alike): higher is more
// common. Only the order matters; it picks the byte that memchr stops at least often.
[[nodiscard]] int Commonness(unsigned char c) {
    static constexpr std::string_view kLowerByFrequency = "etaoinsrhldcumfpgwybvkxjqz";
    if (c == ' ')
        return 300;
    if (c == 0 || c == 0xFF)
        return 250;
    if (IsLower(c))
        return 270 - static_cast<int>(kLowerByFrequency.find(static_cast<char>(c)));
    if (IsLetter(c))
        return 200 - static_cast<int>(kLowerByFrequency.find(static_cast<char>(c + 32)));
    if (c == '\n' || c == '\r' || c == '\t')
        return 210;
    if (c >= '0' && c <= '9')
        return 180;
    if (c == '.' || c == ',' || c == '-' || c == '_' || c == '/' || c == ':' || c == '=' ||
        c == '"' || c == '\'' || c == '(' || c == ')' || c == ';')
        return 150;
    if (c < 32)
        return 120;
    if (c < 128)
        return 100;
    return 110;
}

const char* FindFolded(const char* p, const char* end, unsigned char lower) {
#if defined(__SSE2__)
    const __m128i fold = _mm_set1_epi8(0x20);
    const __m128i target = _mm_set1_epi8(static_cast<char>(lower));
    while (end - p >= 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const int mask = _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_or_si128(bytes, fold), target));
        if (mask != 0)
            return p + __builtin_ctz(static_cast<unsigned>(mask));
        p += 16;
    }
#endif
    for (; p < end; ++p) {
        if ((static_cast<unsigned char>(*p) | 0x20) == lower)
            return p;
    }
    return nullptr;
}

#if defined(__x86_64__)
// One bit for each of the 64 bytes at p that, or-ed with fold, is wanted.
__attribute__((target("avx2"), always_inline)) inline uint64_t MatchesOf64(const char* p,
                                                                           __m256i fold,
                                                                           __m256i wanted) {
    const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
    const auto lowBits = static_cast<uint32_t>(
        _mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_or_si256(low, fold), wanted)));
    const auto highBits = static_cast<uint32_t>(
        _mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_or_si256(high, fold), wanted)));
    return lowBits | static_cast<uint64_t>(highBits) << 32;
}

// Twice the width where the processor has it: counting every line end of a large file is
// bound by this loop.
__attribute__((target("avx2"))) size_t CountByteWide(const char*& p, const char* end,
                                                     unsigned char orMask, unsigned char target) {
    size_t count = 0;
    const __m256i fold = _mm256_set1_epi8(static_cast<char>(orMask));
    const __m256i wanted = _mm256_set1_epi8(static_cast<char>(target));
    for (; end - p >= 64; p += 64)
        count += static_cast<size_t>(__builtin_popcountll(MatchesOf64(p, fold, wanted)));
    return count;
}

#endif

// Stores at, in rising order, p + i for each bit i set in mask, and returns how many. Four
// places are written whatever the mask holds: 64 bytes hold one or two occurrences mostly, and
// the places past them are written over next, so that dense occurrences cost no branch each.
// The top bit keeps ctz defined for the places past the bits.
__attribute__((always_inline)) inline size_t SpreadMask(uint64_t mask, const char* p,
                                                        const char** at) {
    static_assert(Needle::kCollectSlack == 4);
    const auto found = static_cast<size_t>(__builtin_popcountll(mask));
    for (size_t i = 0; i < 4; ++i) {
        at[i] = p + __builtin_ctzll(mask | (uint64_t{1} << 63));
        mask &= mask - 1;
    }
    for (size_t i = 4; i < found; ++i) {
        at[i] = p + __builtin_ctzll(mask);
        mask &= mask - 1;
    }
    return found;
}

#if defined(__x86_64__)
// CollectApart's one-byte loop, with the processor's own population count.
__attribute__((target("avx2,popcnt,bmi"))) size_t CollectByteWide(const char*& p, const char* end,
                                                                  unsigned char orMask,
                                                                  unsigned char target,
                                                                  const char** hits) {
    size_t count = 0;
    const __m256i fold = _mm256_set1_epi8(static_cast<char>(orMask));
    const __m256i wanted = _mm256_set1_epi8(static_cast<char>(target));
    for (; end - p >= 64; p += 64)
        count += SpreadMask(MatchesOf64(p, fold, wanted), p, hits + count);
    return count;
}
#endif

#if defined(__SSE2__)
// Bit i set for each byte b = p[i] of the 64 at p with (b | fold) == wanted, the two given with
// their byte in every lane.
inline uint64_t MatchMask64(const char* p, __m128i fold, __m128i wanted) {
    uint64_t mask = 0;
    for (int lane = 0; lane < 4; ++lane) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * lane));
        const auto bits = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_or_si128(bytes, fold), wanted)));
        mask |= static_cast<uint64_t>(bits) << (16 * lane);
    }
    return mask;
}
#endif

// Bytes b of [p, end) with (b | orMask) == target.
size_t CountByte(const char* p, const char* end, unsigned char orMask, unsigned char target) {
    size_t count = 0;
#if defined(__x86_64__)
    if (HasAvx2())
        count += CountByteWide(p, end, orMask, target);
#endif
#if defined(__SSE2__)
    const __m128i fold = _mm_set1_epi8(static_cast<char>(orMask));
    const __m128i wanted = _mm_set1_epi8(static_cast<char>(target));
    while (end - p >= 64) {
        count += static_cast<size_t>(__builtin_popcountll(MatchMask64(p, fold, wanted)));
        p += 64;
    }
#endif
    for (; p < end; ++p) {
        if ((static_cast<unsigned char>(*p) | orMask) == target)
            ++count;
    }
    return count;
}

// The two filter bytes of a candidate at p pass: their (byte | orMask) equal the wanted bytes.
struct ProbePair {
    size_t firstOffset;
    unsigned char firstByte;
    unsigned char firstOr;
    size_t secondOffset;
    unsigned char secondByte;
    unsigned char secondOr;
};

// Past this much checking the filter hands over to the two-way search: a check costs about
// the text's length, and the filter is worth it only while checks cost less than the bytes it
// skips.
[[nodiscard]] bool FilterTooCostly(size_t falsePositives, size_t findLength, size_t scanned) {
    return falsePositives * (findLength + 16) > 2 * scanned + (size_t{1} << 16);
}

// Past this many bytes a text is counted by the filter and its checks: comparing every byte of
// it in every group would cost more than the checks save.
constexpr size_t kLaneLimit = 32;

// The first candidate in [p, end - n] that passes both probes and verify; *resume is set (and
// nullptr returned) when FilterTooCostly says to stop. Without AVX2 the caller does the
// remaining candidates, which number under 32 on return.
#if defined(__x86_64__)
struct WideProbes {
    __m256i firstOr, firstByte, secondOr, secondByte;
};

// A byte set to FF for each candidate of the 32 at `at` whose two probes pass.
__attribute__((target("avx2"))) inline __m256i PassingWide(const char* at, const ProbePair& probes,
                                                           const WideProbes& wide) {
    const __m256i first =
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + probes.firstOffset));
    const __m256i second =
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + probes.secondOffset));
    return _mm256_and_si256(
        _mm256_cmpeq_epi8(_mm256_or_si256(first, wide.firstOr), wide.firstByte),
        _mm256_cmpeq_epi8(_mm256_or_si256(second, wide.secondOr), wide.secondByte));
}

__attribute__((target("avx2"))) inline uint32_t PassingMask(__m256i passed) {
    return static_cast<uint32_t>(_mm256_movemask_epi8(passed));
}

__attribute__((target("avx2"))) inline bool NonePassing(__m256i low, __m256i high) {
    const __m256i either = _mm256_or_si256(low, high);
    return _mm256_testz_si256(either, either) != 0;
}

template <typename Verify, typename Accept>
__attribute__((target("avx2"))) const char* FilterWide(const char*& p, const char* end, size_t n,
                                                       const ProbePair& probes, Verify&& verify,
                                                       Accept&& accept, const char** resume) {
    const WideProbes wide{_mm256_set1_epi8(static_cast<char>(probes.firstOr)),
                          _mm256_set1_epi8(static_cast<char>(probes.firstByte)),
                          _mm256_set1_epi8(static_cast<char>(probes.secondOr)),
                          _mm256_set1_epi8(static_cast<char>(probes.secondByte))};
    const char* start = p;
    size_t falsePositives = 0;
    // The candidates of one 32-byte step; false when one of them is accepted as the end.
    const auto check = [&](const char* at, uint32_t mask, const char** found) {
        for (; mask != 0; mask &= mask - 1) {
            const char* candidate = at + __builtin_ctz(mask);
            if (!verify(candidate)) {
                ++falsePositives;
            } else if (accept(candidate)) {
                *found = candidate;
                return false;
            }
        }
        return true;
    };
    // Two steps at a time while no candidate passes: the common case costs one test per 64
    // candidates. All candidates of a step fit wholly, so the loads stay inside [p, end).
    const char* found = nullptr;
    while (static_cast<size_t>(end - p) >= n + 63) {
        const __m256i low = PassingWide(p, probes, wide);
        const __m256i high = PassingWide(p + 32, probes, wide);
        if (!NonePassing(low, high)) {
            if (!check(p, PassingMask(low), &found) || !check(p + 32, PassingMask(high), &found))
                return found;
            if (FilterTooCostly(falsePositives, n, static_cast<size_t>(p + 64 - start))) {
                p += 64;
                *resume = p;
                return nullptr;
            }
        }
        p += 64;
    }
    while (static_cast<size_t>(end - p) >= n + 31) {
        if (!check(p, PassingMask(PassingWide(p, probes, wide)), &found))
            return found;
        p += 32;
    }
    return nullptr;
}

// The candidates in [p, end) whose two probes pass, counted 32 at a time while all 32 fit,
// for a text of two bytes that the probes cover: dense hits cost no branch each.
__attribute__((target("avx2"))) size_t CountPassingWide(const char*& p, const char* end,
                                                        const ProbePair& probes) {
    const WideProbes wide{_mm256_set1_epi8(static_cast<char>(probes.firstOr)),
                          _mm256_set1_epi8(static_cast<char>(probes.firstByte)),
                          _mm256_set1_epi8(static_cast<char>(probes.secondOr)),
                          _mm256_set1_epi8(static_cast<char>(probes.secondByte))};
    const size_t reach = std::max(probes.firstOffset, probes.secondOffset) + 32;
    size_t count = 0;
    while (static_cast<size_t>(end - p) >= reach) {
        count += static_cast<size_t>(__builtin_popcount(PassingMask(PassingWide(p, probes, wide))));
        p += 32;
    }
    return count;
}

__attribute__((target("avx2"))) inline __m256i Load32(const void* at) {
    return _mm256_loadu_si256(static_cast<const __m256i*>(at));
}

// Clears the bytes of low and high (the 64 candidates at p) that fail one of lanes' bytes.
template <typename Lanes>
__attribute__((target("avx2"))) inline void KeepPassingLanes(const Lanes& lanes, const char* p,
                                                             __m256i& low, __m256i& high) {
    for (const auto& lane : lanes.exact) {
        const __m256i want = Load32(lane.want);
        low = _mm256_and_si256(low, _mm256_cmpeq_epi8(Load32(p + lane.offset), want));
        high = _mm256_and_si256(high, _mm256_cmpeq_epi8(Load32(p + lane.offset + 32), want));
    }
    const __m256i fold = _mm256_set1_epi8(0x20);
    for (const auto& lane : lanes.folded) {
        const __m256i want = Load32(lane.want);
        low = _mm256_and_si256(
            low, _mm256_cmpeq_epi8(_mm256_or_si256(Load32(p + lane.offset), fold), want));
        high = _mm256_and_si256(
            high, _mm256_cmpeq_epi8(_mm256_or_si256(Load32(p + lane.offset + 32), fold), want));
    }
    for (const auto& lane : lanes.masked) {
        const __m256i want = Load32(lane.want);
        const __m256i mask = Load32(lane.andMask);
        low = _mm256_and_si256(
            low, _mm256_cmpeq_epi8(_mm256_and_si256(Load32(p + lane.offset), mask), want));
        high = _mm256_and_si256(
            high, _mm256_cmpeq_epi8(_mm256_and_si256(Load32(p + lane.offset + 32), mask), want));
    }
}

// The groups of 64 positions counted one way before the counts choose again.
constexpr size_t kGroupsPerChoice = 64;

// Whether every byte is to be compared in every group of the next choice, when the probes
// passed somewhere in busy of the last groups, for a text of n bytes: a mispredicted test costs
// about as much as comparing 20 bytes of a group.
constexpr bool CompareEveryGroup(size_t busy, size_t groups, size_t n) {
    return busy * (20 + n) > groups * n;
}

// The occurrences of a text of n bytes among the positions of [p, end), counted 64 positions
// at a time while a whole group fits. A group in which the probes pass nowhere costs one test;
// where such groups are common, the processor mispredicts that test so often that every byte
// is compared in every group instead, without it. Which way is cheaper is decided anew every
// few thousand positions, as the hits may be dense in one part of a file only.
template <typename Lanes>
__attribute__((target("avx2"))) size_t CountLanesWide(const char*& p, const char* end,
                                                      const ProbePair& probes, const Lanes& lanes,
                                                      size_t n) {
    const WideProbes wide{_mm256_set1_epi8(static_cast<char>(probes.firstOr)),
                          _mm256_set1_epi8(static_cast<char>(probes.firstByte)),
                          _mm256_set1_epi8(static_cast<char>(probes.secondOr)),
                          _mm256_set1_epi8(static_cast<char>(probes.secondByte))};
    // The loads of a group reach n - 1 bytes past its last position.
    const auto groupFits = [&] { return static_cast<size_t>(end - p) >= 63 + n; };
    size_t count = 0;
    bool everyGroup = false;
    while (groupFits()) {
        size_t groups = 0;
        size_t busy = 0;  // groups in which the probes pass somewhere
        if (everyGroup) {
            for (; groups < kGroupsPerChoice && groupFits(); ++groups, p += 64) {
                __m256i low = PassingWide(p, probes, wide);
                __m256i high = PassingWide(p + 32, probes, wide);
                busy += (PassingMask(low) | PassingMask(high)) != 0 ? 1 : 0;
                KeepPassingLanes(lanes, p, low, high);
                count += static_cast<size_t>(__builtin_popcount(PassingMask(low)) +
                                             __builtin_popcount(PassingMask(high)));
            }
        } else {
            for (; groups < kGroupsPerChoice && groupFits(); ++groups, p += 64) {
                __m256i low = PassingWide(p, probes, wide);
                __m256i high = PassingWide(p + 32, probes, wide);
                if (NonePassing(low, high))
                    continue;
                ++busy;
                KeepPassingLanes(lanes, p, low, high);
                count += static_cast<size_t>(__builtin_popcount(PassingMask(low)) +
                                             __builtin_popcount(PassingMask(high)));
            }
        }
        everyGroup = CompareEveryGroup(busy, groups, n);
    }
    return count;
}
// Clears the bits of passing (the 64 candidates at p) that fail one of lanes' bytes.
template <typename Lanes>
__attribute__((target("avx512f,avx512bw"))) inline __mmask64 KeepPassingLanes64(const Lanes& lanes,
                                                                                const char* p,
                                                                                __mmask64 passing) {
    for (const auto& lane : lanes.exact) {
        passing = _mm512_mask_cmpeq_epi8_mask(passing, _mm512_loadu_si512(p + lane.offset),
                                              _mm512_load_si512(lane.want));
    }
    const __m512i fold = _mm512_set1_epi8(0x20);
    for (const auto& lane : lanes.folded) {
        passing = _mm512_mask_cmpeq_epi8_mask(
            passing, _mm512_or_si512(_mm512_loadu_si512(p + lane.offset), fold),
            _mm512_load_si512(lane.want));
    }
    for (const auto& lane : lanes.masked) {
        passing = _mm512_mask_cmpeq_epi8_mask(
            passing,
            _mm512_and_si512(_mm512_loadu_si512(p + lane.offset), _mm512_load_si512(lane.andMask)),
            _mm512_load_si512(lane.want));
    }
    return passing;
}

// KeepPassingLanes64 for the eight groups of 64 candidates at p.
template <typename Lanes>
__attribute__((target("avx512f,avx512bw"))) inline void KeepPassingLanes512(const Lanes& lanes,
                                                                            const char* p,
                                                                            __mmask64* passing) {
    for (const auto& lane : lanes.exact) {
        const __m512i want = _mm512_load_si512(lane.want);
        for (int group = 0; group < 8; ++group)
            passing[group] &=
                _mm512_cmpeq_epi8_mask(_mm512_loadu_si512(p + 64 * group + lane.offset), want);
    }
    const __m512i fold = _mm512_set1_epi8(0x20);
    for (const auto& lane : lanes.folded) {
        const __m512i want = _mm512_load_si512(lane.want);
        for (int group = 0; group < 8; ++group)
            passing[group] &= _mm512_cmpeq_epi8_mask(
                _mm512_or_si512(_mm512_loadu_si512(p + 64 * group + lane.offset), fold), want);
    }
    for (const auto& lane : lanes.masked) {
        const __m512i want = _mm512_load_si512(lane.want);
        const __m512i mask = _mm512_load_si512(lane.andMask);
        for (int group = 0; group < 8; ++group)
            passing[group] &= _mm512_cmpeq_epi8_mask(
                _mm512_and_si512(_mm512_loadu_si512(p + 64 * group + lane.offset), mask), want);
    }
}

struct Probes64 {
    size_t firstOffset, secondOffset;
    __m512i firstOr, firstByte, secondOr, secondByte;
};

// Bit i set for each candidate at + i of the 64 at `at` whose two probes pass.
__attribute__((target("avx512f,avx512bw"))) inline __mmask64 Probe64(const char* at,
                                                                     const Probes64& probes) {
    const __mmask64 first = _mm512_cmpeq_epi8_mask(
        _mm512_or_si512(_mm512_loadu_si512(at + probes.firstOffset), probes.firstOr),
        probes.firstByte);
    return _mm512_mask_cmpeq_epi8_mask(
        first, _mm512_or_si512(_mm512_loadu_si512(at + probes.secondOffset), probes.secondOr),
        probes.secondByte);
}

// CountLanesWide with one vector of 64 positions for each compare.
template <typename Lanes>
__attribute__((target("avx512f,avx512bw"))) size_t CountLanes64(const char*& from, const char* end,
                                                                const ProbePair& pair,
                                                                const Lanes& lanes, size_t n) {
    const Probes64 probes{pair.firstOffset,
                          pair.secondOffset,
                          _mm512_set1_epi8(static_cast<char>(pair.firstOr)),
                          _mm512_set1_epi8(static_cast<char>(pair.firstByte)),
                          _mm512_set1_epi8(static_cast<char>(pair.secondOr)),
                          _mm512_set1_epi8(static_cast<char>(pair.secondByte))};
    constexpr size_t kChoiceBytes = 64 * kGroupsPerChoice;
    const char* p = from;
    size_t count = 0;
    bool everyGroup = false;
    // The loads of a group of 64 positions reach n - 1 bytes past its last position.
    while (static_cast<size_t>(end - p) >= 63 + n) {
        const size_t room = static_cast<size_t>(end - p) - (n - 1);
        const char* stop = p + std::min(kChoiceBytes, room / 64 * 64);
        const auto groups = static_cast<size_t>(stop - p) / 64;
        size_t busy = 0;  // groups in which the probes pass somewhere
        if (everyGroup) {
            // Eight groups at a time, each lane loaded once for all eight: eight compares in
            // flight, and the loop over the lanes run once for 512 positions.
            for (; stop - p >= 512; p += 512) {
                __mmask64 passing[8];
                for (int group = 0; group < 8; ++group) {
                    passing[group] = Probe64(p + 64 * group, probes);
                    busy += passing[group] != 0 ? 1 : 0;
                }
                KeepPassingLanes512(lanes, p, passing);
                for (const __mmask64 bits : passing)
                    count += static_cast<size_t>(__builtin_popcountll(bits));
            }
            for (; p != stop; p += 64) {
                const __mmask64 both = Probe64(p, probes);
                busy += both != 0 ? 1 : 0;
                count +=
                    static_cast<size_t>(__builtin_popcountll(KeepPassingLanes64(lanes, p, both)));
            }
        } else {
            // Four groups to a test where the probes rarely pass: one branch for 256 positions.
            for (; stop - p >= 256; p += 256) {
                const __mmask64 groupBits[4] = {Probe64(p, probes), Probe64(p + 64, probes),
                                                Probe64(p + 128, probes), Probe64(p + 192, probes)};
                if ((groupBits[0] | groupBits[1] | groupBits[2] | groupBits[3]) == 0)
                    continue;
                for (int group = 0; group < 4; ++group) {
                    if (groupBits[group] == 0)
                        continue;
                    ++busy;
                    count += static_cast<size_t>(__builtin_popcountll(
                        KeepPassingLanes64(lanes, p + 64 * group, groupBits[group])));
                }
            }
            for (; p != stop; p += 64) {
                const __mmask64 both = Probe64(p, probes);
                if (both == 0)
                    continue;
                ++busy;
                count +=
                    static_cast<size_t>(__builtin_popcountll(KeepPassingLanes64(lanes, p, both)));
            }
        }
        everyGroup = CompareEveryGroup(busy, groups, n);
    }
    from = p;
    return count;
}
#endif

#if defined(__SSE2__)
template <typename Verify, typename Accept>
const char* FilterNarrow(const char*& p, const char* end, size_t n, const ProbePair& probes,
                         Verify&& verify, Accept&& accept, const char** resume) {
    const __m128i firstOr = _mm_set1_epi8(static_cast<char>(probes.firstOr));
    const __m128i firstByte = _mm_set1_epi8(static_cast<char>(probes.firstByte));
    const __m128i secondOr = _mm_set1_epi8(static_cast<char>(probes.secondOr));
    const __m128i secondByte = _mm_set1_epi8(static_cast<char>(probes.secondByte));
    const char* start = p;
    size_t falsePositives = 0;
    while (static_cast<size_t>(end - p) >= n + 15) {
        const __m128i first =
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + probes.firstOffset));
        const __m128i second =
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + probes.secondOffset));
        const __m128i both =
            _mm_and_si128(_mm_cmpeq_epi8(_mm_or_si128(first, firstOr), firstByte),
                          _mm_cmpeq_epi8(_mm_or_si128(second, secondOr), secondByte));
        for (auto mask = static_cast<unsigned>(_mm_movemask_epi8(both)); mask != 0;
             mask &= mask - 1) {
            const char* candidate = p + __builtin_ctz(mask);
            if (!verify(candidate))
                ++falsePositives;
            else if (accept(candidate))
                return candidate;
        }
        p += 16;
        if (falsePositives > 0 &&
            FilterTooCostly(falsePositives, n, static_cast<size_t>(p - start))) {
            *resume = p;
            return nullptr;
        }
    }
    return nullptr;
}
#endif

// The filter's verdict for a find: the first occurrence ends the search.
constexpr auto StopAtFirst = [](const char*) { return true; };

struct MaximalSuffix {
    ptrdiff_t start;  // the suffix begins at start + 1
    size_t period;
};

// The maximal suffix of x under the byte order, or under its reverse (Crochemore and Perrin).
[[nodiscard]] MaximalSuffix FindMaximalSuffix(std::string_view x, bool reversed) {
    const auto m = static_cast<ptrdiff_t>(x.size());
    ptrdiff_t start = -1;
    ptrdiff_t j = 0;
    ptrdiff_t k = 1;
    ptrdiff_t period = 1;
    while (j + k < m) {
        const auto a = static_cast<unsigned char>(x[static_cast<size_t>(j + k)]);
        const auto b = static_cast<unsigned char>(x[static_cast<size_t>(start + k)]);
        if (reversed ? a > b : a < b) {
            j += k;
            k = 1;
            period = j - start;
        } else if (a == b) {
            if (k != period) {
                ++k;
            } else {
                j += period;
                k = 1;
            }
        } else {
            start = j;
            j = start + 1;
            k = period = 1;
        }
    }
    return {start, static_cast<size_t>(period)};
}

template <bool kFold>
[[nodiscard]] unsigned char TextByte(const char* p, ptrdiff_t i) {
    const auto c = static_cast<unsigned char>(p[i]);
    return kFold ? Upper(c) : c;
}

// Two-way search of x in [y, end): linear in the text whatever its bytes and the find
// text's. x is compared against the text's bytes, upper-cased when kFold.
template <bool kFold>
const char* TwoWay(std::string_view x, ptrdiff_t split, size_t period, bool periodic, const char* y,
                   const char* end) {
    const auto m = static_cast<ptrdiff_t>(x.size());
    const auto last = (end - y) - m;
    const auto at = [&](ptrdiff_t i) { return static_cast<unsigned char>(x[i]); };
    const auto per = static_cast<ptrdiff_t>(period);
    ptrdiff_t j = 0;
    if (periodic) {
        ptrdiff_t memory = -1;
        while (j <= last) {
            ptrdiff_t i = std::max(split, memory) + 1;
            while (i < m && at(i) == TextByte<kFold>(y + j, i))
                ++i;
            if (i < m) {
                j += i - split;
                memory = -1;
                continue;
            }
            i = split;
            while (i > memory && at(i) == TextByte<kFold>(y + j, i))
                --i;
            if (i <= memory)
                return y + j;
            j += per;
            memory = m - per - 1;
        }
        return nullptr;
    }
    while (j <= last) {
        ptrdiff_t i = split + 1;
        while (i < m && at(i) == TextByte<kFold>(y + j, i))
            ++i;
        if (i < m) {
            j += i - split;
            continue;
        }
        i = split;
        while (i >= 0 && at(i) == TextByte<kFold>(y + j, i))
            --i;
        if (i < 0)
            return y + j;
        j += per;
    }
    return nullptr;
}

}  // namespace

Needle::Needle(std::string_view find, bool matchCase, std::string_view masks)
    : m_find(find), m_masks(masks), m_matchCase(matchCase) {
    // Only a fixed byte can be looked for: a wildcard passes too many bytes.
    const auto fixed = [&](size_t i) {
        return m_masks.empty() || static_cast<unsigned char>(m_masks[i]) == 0xFF;
    };
    int best = 1 << 30;
    m_probed = false;
    for (size_t i = 0; i < m_find.size(); ++i) {
        if (!fixed(i))
            continue;
        m_probed = true;
        const auto c = static_cast<unsigned char>(m_find[i]);
        // Without case a letter stops the search in both its forms.
        const int commonness = Commonness(c) + (!matchCase && IsLetter(c) ? 100 : 0);
        if (commonness < best) {
            best = commonness;
            m_rare = i;
        }
    }
    if (!m_find.empty()) {
        m_rareByte = static_cast<unsigned char>(m_find[m_rare]);
        m_rareFolded = !matchCase && IsLetter(m_rareByte);
        if (m_rareFolded)
            m_rareByte |= 0x20;
    }
    const auto probeFor = [&](size_t offset) {
        Probe probe;
        probe.offset = offset;
        probe.byte = static_cast<unsigned char>(m_find[offset]);
        if (!matchCase && IsLetter(probe.byte)) {
            probe.byte |= 0x20;
            probe.orMask = 0x20;
        }
        return probe;
    };
    if (m_find.size() < 2 || !m_probed)
        return;
    // The second probe: the rarest of the other bytes, a byte value unlike the first where
    // there is one (two equal bytes pass together in runs of that byte), the farthest from the
    // first among equals.
    const auto rareOffset = m_rare;
    size_t second = rareOffset == 0 ? m_find.size() - 1 : 0;
    const auto score = [&](size_t i) {
        const auto c = static_cast<unsigned char>(m_find[i]);
        const bool same = Upper(c) == Upper(static_cast<unsigned char>(m_find[rareOffset]));
        const int commonness = Commonness(c) + (!matchCase && IsLetter(c) ? 100 : 0);
        const auto distance = static_cast<int>(i > rareOffset ? i - rareOffset : rareOffset - i);
        return std::tuple(same, commonness, -distance);
    };
    if (!fixed(second))
        second = rareOffset;
    for (size_t i = 0; i < m_find.size(); ++i) {
        if (i != rareOffset && fixed(i) && (second == rareOffset || score(i) < score(second)))
            second = i;
    }
    m_first = probeFor(std::min(rareOffset, second));
    m_second = probeFor(std::max(rareOffset, second));
    m_probesCoverAll = m_find.size() == 2 && m_first.offset != m_second.offset;
    MakeLanes();
    // The two-way search compares whole bytes: a text with wildcards stays with the filter.
    if (!m_masks.empty())
        return;

    const auto forward = FindMaximalSuffix(m_find, false);
    const auto backward = FindMaximalSuffix(m_find, true);
    const auto chosen = forward.start > backward.start ? forward : backward;
    m_factorisation.split = chosen.start;
    const auto leftLength = static_cast<size_t>(chosen.start + 1);
    m_factorisation.periodic =
        std::memcmp(m_find.data(), m_find.data() + chosen.period, leftLength) == 0;
    m_factorisation.period = m_factorisation.periodic
                                 ? chosen.period
                                 : std::max(leftLength, m_find.size() - leftLength) + 1;
}

void Needle::MakeLanes() {
    const size_t n = m_find.size();
    if (n > kLaneLimit || m_probesCoverAll)
        return;
    const auto fixed = [&](size_t i) {
        return m_masks.empty() || static_cast<unsigned char>(m_masks[i]) == 0xFF;
    };
    // Upper-cased bytes never equal a lower-case find byte, which the probes would let pass.
    for (size_t i = 0; i < n; ++i) {
        if (!m_matchCase && fixed(i) && IsLower(static_cast<unsigned char>(m_find[i])))
            return;
    }
    for (size_t i = 0; i < n; ++i) {
        if (i == m_first.offset || i == m_second.offset)
            continue;
        Lane lane;
        lane.offset = i;
        auto want = static_cast<unsigned char>(m_find[i]);
        std::vector<Lane>* kind = &m_lanes.exact;
        if (!fixed(i)) {
            std::memset(lane.andMask, m_masks[i], sizeof lane.andMask);
            kind = &m_lanes.masked;
        } else if (!m_matchCase && IsLetter(want)) {
            want |= 0x20;
            kind = &m_lanes.folded;
        }
        std::memset(lane.want, want, sizeof lane.want);
        kind->push_back(lane);
    }
    m_lanes.used = true;
}

uint64_t Needle::Mask64(const char* p) const {
#if defined(__SSE2__)
    const __m128i fold = _mm_set1_epi8(static_cast<char>(m_rareFolded ? 0x20 : 0));
    const __m128i wanted = _mm_set1_epi8(static_cast<char>(m_rareByte));
    return MatchMask64(p, fold, wanted);
#else
    uint64_t mask = 0;
    for (int i = 0; i < 64; ++i) {
        if (ByteMatches(p[i]))
            mask |= uint64_t{1} << i;
    }
    return mask;
#endif
}

bool Needle::MatchesAt(const char* p) const {
    if (!m_masks.empty()) {
        for (size_t i = 0; i < m_find.size(); ++i) {
            const auto c = static_cast<unsigned char>(p[i]);
            const auto mask = static_cast<unsigned char>(m_masks[i]);
            const auto wanted = static_cast<unsigned char>(m_find[i]);
            if (mask != 0xFF ? (c & mask) != wanted : (m_matchCase ? c : Upper(c)) != wanted)
                return false;
        }
        return true;
    }
    if (m_matchCase)
        return std::memcmp(p, m_find.data(), m_find.size()) == 0;
    for (size_t i = 0; i < m_find.size(); ++i) {
        if (Upper(static_cast<unsigned char>(p[i])) != static_cast<unsigned char>(m_find[i]))
            return false;
    }
    return true;
}

const char* Needle::FindRare(const char* begin, const char* end) const {
    if (m_rareFolded)
        return FindFolded(begin, end, m_rareByte);
    return static_cast<const char*>(
        std::memchr(begin, m_rareByte, static_cast<size_t>(end - begin)));
}

template <typename Accept>
const char* Needle::FilterScan(const char* begin, const char* end, const char** resume,
                               Accept&& accept) const {
    const size_t n = m_find.size();
    const ProbePair probes{m_first.offset,  m_first.byte,  m_first.orMask,
                           m_second.offset, m_second.byte, m_second.orMask};
    // A text without wildcards is checked in line: a call from the filter's loop costs the
    // saving and restoring of its vector registers at every candidate.
    const char* find = m_find.data();
    const bool plain = m_masks.empty();
    const bool exact = m_matchCase;
    const auto verify = [&](const char* candidate) {
        if (m_probesCoverAll)
            return true;
        if (!plain)
            return MatchesAt(candidate);
        for (size_t i = 0; i < n; ++i) {
            auto c = static_cast<unsigned char>(candidate[i]);
            if (!exact && c >= 'a' && c <= 'z')
                c = static_cast<unsigned char>(c - 32);
            if (c != static_cast<unsigned char>(find[i]))
                return false;
        }
        return true;
    };
    const char* p = begin;
    *resume = nullptr;
#if defined(__x86_64__)
    if (HasAvx2()) {
        if (const char* hit = FilterWide(p, end, n, probes, verify, accept, resume))
            return hit;
        if (*resume != nullptr)
            return nullptr;
    }
#endif
#if defined(__SSE2__)
    if (const char* hit = FilterNarrow(p, end, n, probes, verify, accept, resume))
        return hit;
    if (*resume != nullptr)
        return nullptr;
#endif
    const auto passes = [](const char* at, const Probe& probe) {
        return (static_cast<unsigned char>(at[probe.offset]) | probe.orMask) == probe.byte;
    };
    for (const char* last = end - n; p <= last; ++p) {
        if (passes(p, m_first) && passes(p, m_second) && verify(p) && accept(p))
            return p;
    }
    return nullptr;
}

template <typename Visit>
void Needle::VisitOverlapping(const char* begin, const char* end, Visit&& visit) const {
    const size_t n = m_find.size();
    if (n == 0 || end - begin < static_cast<std::ptrdiff_t>(n))
        return;
    if (n == 1 && m_masks.empty()) {
        ForEachApart(begin, end, visit);
        return;
    }
    const char* p = begin;
    if (n >= 2 && m_probed) {
        // One pass of the filter over the whole range: no call and no setup for each hit,
        // which counts where hits are dense.
        const char* resume = nullptr;
        FilterScan(begin, end, &resume, [&](const char* hit) {
            visit(hit);
            return false;
        });
        if (resume == nullptr)
            return;
        p = resume;
    }
    for (; (p = Find(p, end)) != nullptr; ++p)
        visit(p);
}

const char* Needle::TwoWayFind(const char* begin, const char* end) const {
    const auto& f = m_factorisation;
    return m_matchCase ? TwoWay<false>(m_find, f.split, f.period, f.periodic, begin, end)
                       : TwoWay<true>(m_find, f.split, f.period, f.periodic, begin, end);
}

const char* Needle::Find(const char* begin, const char* end) const {
    const size_t n = m_find.size();
    if (n == 0 || end - begin < static_cast<std::ptrdiff_t>(n))
        return nullptr;
    if (!m_masks.empty()) {
        if (!m_probed || n == 1) {
            // Nothing fixed to look for, or one byte: every position is checked.
            for (const char *p = begin, *last = end - n; p <= last; ++p) {
                if (MatchesAt(p))
                    return p;
            }
            return nullptr;
        }
        // The filter's checks may cost more than it saves on repetitive data, but there is
        // no linear search to hand over to: it goes on from where it stopped.
        const char* resume = begin;
        while (resume != nullptr) {
            if (const char* hit = FilterScan(resume, end, &resume, StopAtFirst))
                return hit;
        }
        return nullptr;
    }
    if (n == 1) {
        // memchr and the folded search stop only at bytes that match the whole text.
        return FindRare(begin, end);
    }
    const char* resume = nullptr;
    if (const char* hit = FilterScan(begin, end, &resume, StopAtFirst))
        return hit;
    return resume != nullptr ? TwoWayFind(resume, end) : nullptr;
}

size_t Needle::CountOverlapping(const char* begin, const char* end) const {
    if (m_find.size() == 1 && m_masks.empty() && end > begin) {
        return m_rareFolded ? CountByte(begin, end, 0x20, m_rareByte)
                            : CountByte(begin, end, 0, m_rareByte);
    }
    size_t count = 0;
    const char* p = begin;
#if defined(__x86_64__)
    if ((m_probesCoverAll || m_lanes.used) && HasAvx2()) {
        const ProbePair probes{m_first.offset,  m_first.byte,  m_first.orMask,
                               m_second.offset, m_second.byte, m_second.orMask};
        if (m_probesCoverAll)
            count += CountPassingWide(p, end, probes);
        else
            count += HasAvx512() ? CountLanes64(p, end, probes, m_lanes, m_find.size())
                                 : CountLanesWide(p, end, probes, m_lanes, m_find.size());
    }
#endif
    VisitOverlapping(p, end, [&](const char*) { ++count; });
    return count;
}

void Needle::AppendStarts(const char* begin, const char* end, int64_t offset,
                          std::vector<int64_t>& starts) const {
    VisitOverlapping(begin, end, [&](const char* p) { starts.push_back(offset + (p - begin)); });
}

size_t Needle::CollectApart(const char* begin, const char* end, const char** hits) const {
    size_t count = 0;
    const char* p = begin;
    if (m_find.size() == 1 && m_masks.empty()) {
#if defined(__x86_64__)
        if (HasAvx2())
            count = CollectByteWide(p, end, m_rareFolded ? 0x20 : 0, m_rareByte, hits);
#endif
        for (; end - p >= 64; p += 64)
            count += SpreadMask(Mask64(p), p, hits + count);
    }
    ForEachApart(p, end, [&](const char* hit) { hits[count++] = hit; });
    return count;
}

}  // namespace zentrask::engine
