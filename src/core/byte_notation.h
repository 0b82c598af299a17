// The notations in which typed texts name bytes (percent and angle codes) and in which
// the program shows bytes back (five-character display cells).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zentrask::core {

/// Replaces "%XY" by the byte 0xXY and "%X" followed by a non-digit by the byte 0x0X.
/// Returns the text exactly as given when a "%" is followed by a non-digit and then a digit
/// ("a%G1b%41" stays as it is). A byte produced is never examined again: "%2541" gives "%41".
[[nodiscard]] std::string DecodePercentCodes(std::string_view text);

/// Turns the space-separated tokens "<XY>" (upper-case hexadecimal) into their bytes and drops
/// the separating spaces: "<48> <69>" and "<48><69>" both give "Hi". A CR LF pair separates
/// tokens like a space. Returns the text unchanged when an angle code has a bad digit.
[[nodiscard]] std::string DecodeAngleCodes(std::string_view text);

/// True when text is taken as angle notation: convertAngleCodes is on and the first ">"
/// stands three bytes after the first "<" (a text without "<" whose third byte is its first
/// ">" counts too).
[[nodiscard]] bool IsAngleText(std::string_view text, bool convertAngleCodes);

/// The bytes a typed find or replace text stands for: DecodeAngleCodes for an angle text
/// (IsAngleText), DecodePercentCodes otherwise.
[[nodiscard]] std::string DecodeTypedText(std::string_view text, bool convertAngleCodes);

/// A typed text decoded with byte wildcards on: bytes[i] counts under masks[i], 0xFF for a
/// fixed byte, 0xF0 or 0x0F for a byte of which one half is fixed ("%4?", "%?F"), 0x00 for any
/// byte ("%??"); the bits outside the mask are 0 in bytes.
struct BytePattern {
    std::string bytes;
    std::string masks;  ///< empty when no byte is a wildcard
    /// True when a code other than a wildcard was decoded: the search is then exact.
    bool codesDecoded = false;

    [[nodiscard]] bool HasWildcards() const { return !masks.empty(); }
    /// The number of wildcard bytes, in order of position.
    [[nodiscard]] size_t WildcardCount() const;
};

/// DecodeTypedText with byte wildcards: in a percent text "%??", "%X?" and "%?X" (X a
/// hexadecimal digit of either case), in an angle text "<??>", "<X?>" and "<?X>" (upper-case
/// digits) stand for wildcards; every other form keeps its meaning of DecodeTypedText, and a
/// byte produced by a code is never examined again ("%25??" is "%??" as text).
[[nodiscard]] BytePattern DecodeTypedPattern(std::string_view text, bool convertAngleCodes);

/// The bytes that the replace pattern writes for a hit whose wildcard bytes matched (in
/// order): its k-th wildcard takes the k-th matched byte, with the half that the replace
/// pattern fixes set to its own value. matched must hold at least WildcardCount() bytes.
[[nodiscard]] std::string ApplyWildcards(const BytePattern& replace, std::string_view matched);

/// BytesToDisplay for a pattern: a wildcard shows as the cell "<??> ", "<4?> " or "<?F> ".
[[nodiscard]] std::string PatternToDisplay(const BytePattern& pattern, int width,
                                           bool showPrintable);

/// The pattern's bytes as raw text, each wildcard written as its code ("<??>", "<4?>",
/// "<?F>"): how the replace question names the find text.
[[nodiscard]] std::string PatternToText(const BytePattern& pattern);

/// Value of up to eight upper-case hexadecimal digits (0 for an empty text), or -1 when one
/// of the first eight characters is not 0-9 or A-F.
[[nodiscard]] int64_t HexValue(std::string_view text);

/// The value of one hexadecimal digit of either case (0-9, A-F, a-f), or -1 for any other
/// character: the digits of percent codes and of typed "&H" numbers.
[[nodiscard]] int HexDigitValue(char c);

/// value in upper-case hexadecimal, zero-padded to at least minDigits ("3E8" or "0003E8").
[[nodiscard]] std::string UpperHex(uint64_t value, int minDigits = 1);

/// One five-character cell per byte: "  A  " for bytes 33..127 when showPrintable is set,
/// else "<41> "; CR LF after every width-th cell.
[[nodiscard]] std::string BytesToDisplay(std::string_view bytes, int width, bool showPrintable);

}  // namespace zentrask::core
