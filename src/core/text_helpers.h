// String primitives that the rest of the program cuts and rewrites its texts with.
#pragma once

#include <string>
#include <string_view>

namespace zentrask::core {

/// The line break the program writes everywhere: CR LF.
inline constexpr std::string_view kCrLf = "\r\n";

/// Returns the token before the first delimiter, trimmed of spaces, and leaves in source the
/// text after it, trimmed of spaces. Without a delimiter, returns the whole source untrimmed
/// and empties it. Only spaces are trimmed, never tabs.
std::string PopToken(std::string& source, std::string_view delimiter);

/// Replaces find by replacement until find no longer occurs anywhere in text, so occurrences
/// that arise where a replacement meets its neighbours are replaced too ("aab", "ab" -> "b"
/// gives "b"). An empty find leaves text as it is. Neither text may contain byte 31.
void ReplaceAll(std::string& text, std::string_view find, std::string_view replacement);

/// Removes spaces (not tabs) at both ends.
[[nodiscard]] std::string TrimSpaces(std::string_view text);

/// TrimSpaces without a copy: the part of text between its leading and trailing spaces.
[[nodiscard]] std::string_view TrimSpacesView(std::string_view text);

/// ASCII a-z to A-Z; every other byte unchanged.
[[nodiscard]] std::string UpperCaseAscii(std::string_view text);

/// ASCII A-Z to a-z; every other byte unchanged.
[[nodiscard]] std::string LowerCaseAscii(std::string_view text);

/// Decimal digits of value, zero-padded on the left to at least minDigits.
[[nodiscard]] std::string ZeroPadded(long long value, int minDigits);

/// count in decimal, a space, and one when count is 1, else many: "1 file", "0 files".
[[nodiscard]] std::string Counted(long long count, std::string_view one, std::string_view many);

/// How many bytes at the start of a file HeadLooksBinary needs.
inline constexpr size_t kBinarySniffBytes = 1000;

/// True when a zero byte stands among the first kBinarySniffBytes bytes of head (the start of
/// a file, or all of a shorter one): the file is taken for binary, not text.
[[nodiscard]] bool HeadLooksBinary(std::string_view head);

}  // namespace zentrask::core
