// Substring search over raw bytes, exact or with a-z taken as A-Z. One byte: memchr or its
// folded SIMD twin. Longer texts: a SIMD filter on two of the text's rarest bytes, as far
// apart as the choice allows, then a check of the whole text; where the filter lets too many
// positions through (repetitive data), the two-way algorithm takes over, so no text and no
// data make the search slower than linear. Counting a text of at most 32 bytes compares every
// byte of it 64 positions at a time where candidates are dense, so that frequent hits cost no
// branch.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zentrask::engine {

class Needle {
  public:
    /// find is compared as it is when matchCase, else against the upper-cased bytes (find
    /// must then be upper case already). masks, when not empty, holds one mask for each byte
    /// of find: a byte under a mask other than 0xFF is a wildcard, matched by every byte b
    /// with (b & mask) == find's byte, whatever matchCase says.
    Needle(std::string_view find, bool matchCase, std::string_view masks = {});

    /// The first occurrence that lies wholly within [begin, end), or nullptr.
    [[nodiscard]] const char* Find(const char* begin, const char* end) const;

    /// The number of occurrences, overlapping ones included, that lie wholly within
    /// [begin, end).
    [[nodiscard]] size_t CountOverlapping(const char* begin, const char* end) const;

    /// Appends offset + (p - begin) to starts for every occurrence p, overlapping ones
    /// included, that lies wholly within [begin, end), in rising order.
    void AppendStarts(const char* begin, const char* end, int64_t offset,
                      std::vector<int64_t>& starts) const;

    /// Calls visit(p) for every occurrence p lying wholly within [begin, end), in rising
    /// order, each starting at or after the end of the one before (no overlaps).
    template <typename Visit>
    void ForEachApart(const char* begin, const char* end, Visit&& visit) const {
        const size_t n = m_find.size();
        if (n == 1 && m_masks.empty()) {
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

    /// Stores in hits, in rising order, the occurrences lying wholly within [begin, end), each
    /// starting at or after the end of the one before (those of ForEachApart), and returns how
    /// many. hits has room for (end - begin) + kCollectSlack of them: for a one-byte text,
    /// several places are written at a time, whether they hold an occurrence or not, so that
    /// dense occurrences cost no branch each.
    static constexpr size_t kCollectSlack = 4;
    size_t CollectApart(const char* begin, const char* end, const char** hits) const;

  private:
    /// One byte of the find text that the filter compares at every candidate position.
    struct Probe {
        size_t offset = 0;         // index in m_find
        unsigned char byte = 0;    // the byte, lower case when folded
        unsigned char orMask = 0;  // 0x20 when the byte is a letter compared without case
    };
    /// A byte of a short find text that the count compares beside the two probes, in every
    /// lane of a vector: position p passes when p[offset] & andMask (with 0x20 or-ed in, for a
    /// letter compared without case) equals want.
    struct alignas(64) Lane {
        unsigned char want[64];
        unsigned char andMask[64];
        size_t offset = 0;
    };
    /// The bytes other than the probes of a text of at most 32 bytes, by how they compare.
    struct Lanes {
        std::vector<Lane> exact;
        std::vector<Lane> folded;
        std::vector<Lane> masked;  // wildcards
        bool used = false;
    };
    /// The two-way algorithm's critical factorisation of m_find.
    struct Factorisation {
        ptrdiff_t split = -1;  // the left part is m_find[0, split]
        size_t period = 1;
        bool periodic = false;  // the left part repeats with the period: memory is kept
    };

    [[nodiscard]] bool ByteMatches(char c) const {
        return (static_cast<unsigned char>(c) | (m_rareFolded ? 0x20 : 0)) == m_rareByte;
    }
    /// Bit i set when byte p[i] is the rare byte (in either case when folded).
    [[nodiscard]] uint64_t Mask64(const char* p) const;
    [[nodiscard]] bool MatchesAt(const char* p) const;
    [[nodiscard]] const char* FindRare(const char* begin, const char* end) const;
    /// Runs the two-byte filter over the candidates starting in [begin, end - n], in rising
    /// order, and returns the first occurrence p for which accept(p) says to stop; sets *resume
    /// and returns nullptr when the filter passes too often to be worth it (every occurrence
    /// before *resume has been offered to accept).
    template <typename Accept>
    const char* FilterScan(const char* begin, const char* end, const char** resume,
                           Accept&& accept) const;
    /// Calls visit(p) for every occurrence p, overlapping ones included, in [begin, end).
    template <typename Visit>
    void VisitOverlapping(const char* begin, const char* end, Visit&& visit) const;
    [[nodiscard]] const char* TwoWayFind(const char* begin, const char* end) const;
    void MakeLanes();

    std::string m_find;
    std::string m_masks;  // empty: every byte fixed
    bool m_matchCase;
    bool m_probed = true;  // the filter has a fixed byte to look for
    // The two probes are the whole find text: a candidate that passes them is an occurrence.
    bool m_probesCoverAll = false;
    size_t m_rare = 0;  // index in m_find of the byte searched for first
    unsigned char m_rareByte = 0;
    bool m_rareFolded = false;  // the rare byte is a letter compared without case
    Probe m_first;
    Probe m_second;
    Factorisation m_factorisation;
    Lanes m_lanes;
};

}  // namespace zentrask::engine
