// Substring search over raw bytes.
#include "engine/byte_search.h"

#include <cstring>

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
// Twice the width where the processor has it: counting every line end of a large file is
// bound by this loop.
__attribute__((target("avx2"))) size_t CountByteWide(const char*& p, const char* end,
                                                     unsigned char orMask, unsigned char target) {
    size_t count = 0;
    const __m256i fold = _mm256_set1_epi8(static_cast<char>(orMask));
    const __m256i wanted = _mm256_set1_epi8(static_cast<char>(target));
    while (end - p >= 64) {
        const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
        const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
        const auto lowBits = static_cast<uint32_t>(
            _mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_or_si256(low, fold), wanted)));
        const auto highBits = static_cast<uint32_t>(
            _mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_or_si256(high, fold), wanted)));
        count += static_cast<size_t>(__builtin_popcount(lowBits) + __builtin_popcount(highBits));
        p += 64;
    }
    return count;
}

bool HasAvx2() {
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return has;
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

}  // namespace

Needle::Needle(std::string_view find, bool matchCase) : m_find(find), m_matchCase(matchCase) {
    int best = 1 << 30;
    for (size_t i = 0; i < m_find.size(); ++i) {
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

const char* Needle::Find(const char* begin, const char* end) const {
    const size_t n = m_find.size();
    if (n == 0 || end - begin < static_cast<std::ptrdiff_t>(n))
        return nullptr;
    // The rare byte of a candidate that still fits stands in [begin + rare, end - n + rare].
    const char* p = begin + m_rare;
    const char* stop = end - n + m_rare + 1;
    while (p < stop) {
        const char* hit = FindRare(p, stop);
        if (hit == nullptr)
            return nullptr;
        const char* candidate = hit - m_rare;
        // A single byte found is the whole find text: memchr and the folded search stop only
        // at bytes that match it.
        if (n == 1 || MatchesAt(candidate))
            return candidate;
        p = hit + 1;
    }
    return nullptr;
}

size_t Needle::CountOverlapping(const char* begin, const char* end) const {
    const size_t n = m_find.size();
    if (n == 0 || end - begin < static_cast<std::ptrdiff_t>(n))
        return 0;
    if (n == 1) {
        return m_rareFolded ? CountByte(begin, end, 0x20, m_rareByte)
                            : CountByte(begin, end, 0, m_rareByte);
    }
    size_t count = 0;
    for (const char* p = begin; (p = Find(p, end)) != nullptr; ++p)
        ++count;
    return count;
}

}  // namespace zentrask::engine
