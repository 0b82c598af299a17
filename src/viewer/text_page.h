// A text-mode page as lines of characters, and back: which bytes show as characters, which end
// lines, and which need a stand-in because the page box cannot show or hold them as text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zentrask::viewer {

/// A byte shown by a stand-in has this value plus the byte in a line's text: above every
/// Unicode character, so no character of the file or typed by the user is ever taken for one.
inline constexpr char32_t kStandInBase = 0x110000;

[[nodiscard]] constexpr bool IsStandIn(char32_t c) {
    return c >= kStandInBase && c < kStandInBase + 256;
}
[[nodiscard]] constexpr char32_t StandInFor(unsigned char byte) {
    return kStandInBase + byte;
}
[[nodiscard]] constexpr unsigned char StandInByte(char32_t c) {
    return static_cast<unsigned char>(c - kStandInBase);
}

/// How a page's characters are written as bytes: one byte per character, or UTF-8.
enum class TextEncoding : uint8_t { kLatin1, kUtf8 };

/// The bytes that end a line; the page's last line has none.
enum class LineEnd : uint8_t { kNone, kLf, kCrLf };

[[nodiscard]] std::string_view LineEndBytes(LineEnd end);

struct TextLine {
    std::u32string text;  ///< characters and stand-ins, never a line break
    LineEnd end = LineEnd::kNone;
};

struct TextPage {
    TextEncoding encoding = TextEncoding::kLatin1;
    std::vector<TextLine> lines;  ///< at least one
    /// The end a line the user adds gets: that of the page's first line, CR LF when the page
    /// has no line end.
    LineEnd newLineEnd = LineEnd::kCrLf;
};

/// The lines of a text page. CR LF and LF end lines. With utf8 (the locale's encoding is
/// UTF-8) a page that is valid UTF-8 shows its characters; up to three continuation bytes at
/// its start (a sequence cut by the page's start) are stand-ins. Any other page shows one
/// character per byte. Stand-ins: control bytes other than TAB (a zero byte, a lone CR, DEL,
/// and 80h to 9Fh in one-byte pages), and the bytes of the characters that the box would take
/// for a line break or an object (U+0080 to U+009F, U+2028, U+2029, U+FDD0, U+FDD1, U+FFFC).
[[nodiscard]] TextPage DecodeTextPage(std::string_view bytes, bool utf8);

/// The bytes of the lines: each line's characters in the page's encoding (a stand-in as its
/// byte; in a one-byte page a character beyond U+00FF as "?"), each followed by its end. A line
/// other than the last that has no end gets newLineEnd: its break was typed.
[[nodiscard]] std::string EncodeTextPage(const TextPage& page);

/// The number of bytes a character (or stand-in) of a page in encoding is written as.
[[nodiscard]] size_t EncodedLength(char32_t c, TextEncoding encoding);

/// How many bytes the UTF-8 sequence at the end of bytes lacks: 0 when the last sequence is
/// whole or is no valid start of one.
[[nodiscard]] size_t MissingUtf8Tail(std::string_view bytes);

/// How many of the bytes that follow a page complete the UTF-8 sequence cut by the page's
/// end: 0 when the page cuts none or they do not complete it.
[[nodiscard]] size_t Utf8SequenceRest(std::string_view page, std::string_view following);

}  // namespace zentrask::viewer
