// The lenient reader of every number a user types or the program reads back from a line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zentrask::core {

/// Reads the number at the start of text. Spaces, tabs and line feeds are ignored wherever
/// they stand ("1 000" is 1000). Then either an optional sign, digits, an optional fraction
/// and an optional exponent, or "&H" and hexadecimal digits with an optional type mark "&".
/// Reading stops at the first character that does not fit; no leading number gives 0.
/// Up to four hexadecimal digits without the "&" are a signed 16-bit value (&HFFFF is -1);
/// with the "&" or with five to eight digits, a signed 32-bit value.
[[nodiscard]] double ReadNumber(std::string_view text);

/// Rounds to the nearest whole number, halves to the even neighbour (2.5 gives 2).
[[nodiscard]] double RoundHalfEven(double value);

/// The rounded value when it fits the type, else nothing (the caller ends its operation).
[[nodiscard]] std::optional<int16_t> RoundToInt16(double value);
[[nodiscard]] std::optional<int64_t> RoundToInt64(double value);

/// Takes the number at the start of s (ReadNumber, rounded half to even) off a list: s loses
/// everything before the first delimiter and one character more, the delimiter's first (all
/// of s when there is none).
/// Nothing, and s unchanged, when the number does not fit 16 bits, which ends the caller's
/// operation.
[[nodiscard]] std::optional<int16_t> TakeLeadingInteger(std::string& s, std::string_view delimiter);

}  // namespace zentrask::core
