// Substring search over raw bytes, exact or with a-z taken as A-Z: memchr (or its folded
// SIMD twin) on the find text's rarest byte, then a check of the whole text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zentrask::engine {

class Needle {
  public:
    /// find is compared as it is when matchCase, else against the upper-cased bytes (find
    /// must then be upper case already).
    Needle(std::string_view find, bool matchCase);

    /// The first occurrence that lies wholly within [begin, end), or nullptr.
    [[nodiscard]] const char* Find(const char* begin, const char* end) const;

    /// The number of occurrences, overlapping ones included, that lie wholly within
    /// [begin, end).
    [[nodiscard]] size_t CountOverlapping(const char* begin, const char* end) const;

    /// Calls visit(p) for every occurrence p lying wholly within [begin, end), in rising
    /// order, each starting at or after the end of the one before (no overlaps).
    template <typename Visit>
    void ForEachApart(const char* begin, const char* end, Visit&& visit) const {
        const size_t n = m_find.size();
        if (n == 1) {
            // One byte: whole 64-byte stretches at a time, no call per occurrence.
            const char* p = begin;
            for (; end - p >= 64; p += 64) {
                for (uint64_t mask = Mask64(p); mask != 0; mask &= mask - 1)
                    visit(p + __builtin_ctzll(mask));
            }
            for (; p < end; ++p) {
                if (ByteMatches(*p))
                    visit(p);
            }
            return;
        }
        for (const char* p = begin; (p = Find(p, end)) != nullptr; p += n)
            visit(p);
    }

  private:
    [[nodiscard]] bool ByteMatches(char c) const {
        return (static_cast<unsigned char>(c) | (m_rareFolded ? 0x20 : 0)) == m_rareByte;
    }
    /// Bit i set when byte p[i] is the rare byte (in either case when folded).
    [[nodiscard]] uint64_t Mask64(const char* p) const;
    [[nodiscard]] bool MatchesAt(const char* p) const;
    [[nodiscard]] const char* FindRare(const char* begin, const char* end) const;

    std::string m_find;
    bool m_matchCase;
    size_t m_rare = 0;  // index in m_find of the byte searched for first
    unsigned char m_rareByte = 0;
    bool m_rareFolded = false;  // the rare byte is a letter compared without case
};

}  // namespace zentrask::engine
