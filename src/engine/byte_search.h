// Substring search over raw bytes, exact or with a-z taken as A-Z: memchr (or its folded
// SIMD twin) on the find text's rarest byte, then a check of the whole text.
#pragma once

#include <cstddef>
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

  private:
    [[nodiscard]] bool MatchesAt(const char* p) const;
    [[nodiscard]] const char* FindRare(const char* begin, const char* end) const;

    std::string m_find;
    bool m_matchCase;
    size_t m_rare = 0;  // index in m_find of the byte searched for first
    unsigned char m_rareByte = 0;
    bool m_rareFolded = false;  // the rare byte is a letter compared without case
};

}  // namespace zentrask::engine
