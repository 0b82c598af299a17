// The percent and angle codes of typed texts, and the display cells bytes are shown in.
#include "core/byte_notation.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "core/text_helpers.h"

namespace zentrask::core {
namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

// Writes one display cell of five characters, the code and a trailing space: 0x0A gives "<0A> ".
void AppendAngleCode(std::string& out, unsigned char byte) {
    out += '<';
    out += kHexDigits[byte >> 4];
    out += kHexDigits[byte & 0x0F];
    out += "> ";
}

}  // namespace

// A percent sign with two hex digits after it gives one byte; with only the first a digit, the
// byte of that digit alone; with neither, the sign stands for itself. "%41%4g" thus gives 0x41,
// 0x04 and "g".
std::string DecodePercentCodes(std::string_view text) {
    // One pass gives the same result as decoding code by code in place: bytes produced are
    // never looked at again, and what follows a code is examined as it stands.
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] != '%') {
            out += text[i++];
            continue;
        }
        // Both characters after the sign must be there to choose a case, so "a%4" keeps its "%4"
        // as typed, although "%4" before other text becomes the byte 0x04.
        if (i + 2 >= text.size()) {
            // Fewer than two characters follow: no later code can be complete either.
            out.append(text.substr(i));
            break;
        }
        const int high = HexDigitValue(text[i + 1]);
        const int low = HexDigitValue(text[i + 2]);
        if (high >= 0 && low >= 0) {
            out += static_cast<char>(high * 16 + low);
            i += 3;
        } else if (high >= 0) {
            out += static_cast<char>(high);
            // The character that was no digit is not consumed, since it may begin a code itself:
            // in "%4%41" the pass goes on at the second percent sign and decodes 0x41.
            i += 2;
        } else if (low >= 0) {
            // Drops what was decoded so far as well: "%41%g1" comes back whole, not as "A%g1".
            return std::string(text);
        } else {
            out += '%';
            i += 1;
        }
    }
    return out;
}

// Cuts the text into tokens at spaces and joins them again without the spaces, turning each token
// of the form "<XX>" into its byte: "<41> <42>x" gives "ABx".
std::string DecodeAngleCodes(std::string_view text) {
    std::string t(text);
    ReplaceAll(t, kCrLf, " ");
    // Spaces around the brackets make a code a token of its own even when it touches text or
    // another code: "a<41>b" is cut as "a", "<41>" and "b".
    ReplaceAll(t, "<", " <");
    ReplaceAll(t, ">", "> ");
    ReplaceAll(t, "  ", " ");
    std::string result;
    result.reserve(t.size());
    while (!t.empty()) {
        const std::string token = PopToken(t, " ");
        if (token.size() == 4 && token.front() == '<' && token.back() == '>') {
            // HexValue reads upper case only, so "<4a>" gives -1 and the whole text is returned as
            // typed, with any codes before it undecoded.
            const int64_t value = HexValue(std::string_view(token).substr(1, 2));
            if (value < 0)
                return std::string(text);
            result += static_cast<char>(value);
        } else {
            result += token;
        }
    }
    return result;
}

bool IsAngleText(std::string_view text, bool convertAngleCodes) {
    // 1-based positions, 0 when absent, as the rule counts them.
    const size_t greater = text.find('>') + 1;
    // An absent bracket is npos, and npos + 1 wraps to 0. Only the first bracket of each kind
    // counts: "<41>" has them at 1 and 4 and passes, while "a<b <41>" has them at 2 and 8 and is
    // read as percent notation.
    const size_t less = text.find('<') + 1;
    return convertAngleCodes && greater == less + 3;
}

std::string DecodeTypedText(std::string_view text, bool convertAngleCodes) {
    // A text is read in one notation only: in "<41>%42" the angle code is decoded and "%42" stays
    // literal.
    return IsAngleText(text, convertAngleCodes) ? DecodeAngleCodes(text) : DecodePercentCodes(text);
}

// The number of bytes ApplyWildcards takes from its matched argument; empty masks mean that every
// byte is fixed, and give 0.
size_t BytePattern::WildcardCount() const {
    size_t count = 0;
    for (const char mask : masks)
        count += static_cast<unsigned char>(mask) != 0xFF ? 1 : 0;
    return count;
}

namespace {

// The byte and mask of a wildcard written as the two characters high, low, where digit reads
// one digit of the notation (-1 for a non-digit); nullopt when the two are no wildcard.
template <typename Digit>
std::optional<std::pair<char, char>> Wildcard(char high, char low, Digit digit) {
    const int highValue = digit(high);
    const int lowValue = digit(low);
    if (high == '?' && low == '?')
        return std::pair<char, char>{'\0', '\0'};
    // Mask bits are 1 where the pattern fixes the bit, and the free bits of the byte are left 0:
    // "4?" gives byte 0x40 with mask 0xF0, "?4" gives 0x04 with mask 0x0F.
    if (highValue >= 0 && low == '?')
        return std::pair<char, char>{static_cast<char>(highValue << 4), '\xF0'};
    if (high == '?' && lowValue >= 0)
        return std::pair<char, char>{static_cast<char>(lowValue), '\x0F'};
    return std::nullopt;
}

// The digits of angle codes: upper case only, as HexValue reads them.
int UpperHexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Appends a fixed byte to pattern, keeping masks (when begun) as long as bytes.
void AddFixed(BytePattern& pattern, char byte) {
    pattern.bytes += byte;
    if (!pattern.masks.empty())
        pattern.masks += '\xFF';
}

void AddWildcard(BytePattern& pattern, std::pair<char, char> wildcard) {
    // Masks begin at the first wildcard, so the fixed bytes before it get theirs now: "ab%4?" ends
    // with the masks FF FF F0.
    if (pattern.masks.empty())
        pattern.masks.assign(pattern.bytes.size(), '\xFF');
    pattern.bytes += wildcard.first;
    pattern.masks += wildcard.second;
}

// DecodePercentCodes with wildcards: the same single pass, a wildcard examined before a code.
BytePattern DecodePercentPattern(std::string_view text) {
    BytePattern pattern;
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] != '%') {
            AddFixed(pattern, text[i++]);
            continue;
        }
        if (i + 2 >= text.size()) {
            for (; i < text.size(); ++i)
                AddFixed(pattern, text[i]);
            break;
        }
        // This must come before the codes. Read as a code, "%4?" would be the byte 0x04 and a "?",
        // and "%?4" would send the whole text back as typed.
        if (auto wildcard = Wildcard(text[i + 1], text[i + 2], HexDigitValue)) {
            AddWildcard(pattern, *wildcard);
            i += 3;
            continue;
        }
        const int high = HexDigitValue(text[i + 1]);
        const int low = HexDigitValue(text[i + 2]);
        if (high >= 0 && low >= 0) {
            AddFixed(pattern, static_cast<char>(high * 16 + low));
            pattern.codesDecoded = true;
            i += 3;
        } else if (high >= 0) {
            AddFixed(pattern, static_cast<char>(high));
            pattern.codesDecoded = true;
            i += 2;
        } else if (low >= 0) {
            // As without wildcards: the whole text stands as typed.
            return BytePattern{std::string(text), {}, false};
        } else {
            AddFixed(pattern, '%');
            i += 1;
        }
    }
    return pattern;
}

// DecodeAngleCodes with wildcards: tokens "<?\?>", "<X?>" and "<?X>" are wildcards.
BytePattern DecodeAnglePattern(std::string_view text) {
    std::string t(text);
    ReplaceAll(t, kCrLf, " ");
    ReplaceAll(t, "<", " <");
    ReplaceAll(t, ">", "> ");
    ReplaceAll(t, "  ", " ");
    BytePattern pattern;
    pattern.codesDecoded = false;
    while (!t.empty()) {
        const std::string token = PopToken(t, " ");
        if (token.size() == 4 && token.front() == '<' && token.back() == '>') {
            // Tested before HexValue, which gives -1 for a "?" and would end the decoding.
            if (auto wildcard = Wildcard(token[1], token[2], UpperHexDigit)) {
                AddWildcard(pattern, *wildcard);
                continue;
            }
            const int64_t value = HexValue(std::string_view(token).substr(1, 2));
            // The masks are dropped with the bytes, so wildcards already read become plain text
            // again.
            if (value < 0)
                return BytePattern{std::string(text), {}, false};
            AddFixed(pattern, static_cast<char>(value));
            pattern.codesDecoded = true;
        } else {
            for (const char c : token)
                AddFixed(pattern, c);
        }
    }
    return pattern;
}

}  // namespace

BytePattern DecodeTypedPattern(std::string_view text, bool convertAngleCodes) {
    return IsAngleText(text, convertAngleCodes) ? DecodeAnglePattern(text)
                                                : DecodePercentPattern(text);
}

// Fills the wildcards of replace from matched, which holds one byte for each wildcard in order,
// not one for each position, and must have at least WildcardCount() of them.
std::string ApplyWildcards(const BytePattern& replace, std::string_view matched) {
    if (!replace.HasWildcards())
        return replace.bytes;
    std::string out = replace.bytes;
    size_t k = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        const auto mask = static_cast<unsigned char>(replace.masks[i]);
        if (mask == 0xFF)
            continue;
        const auto taken = static_cast<unsigned char>(matched[k++]);
        // Fixed bits come from the replace byte, free bits from the matched one: 0x40 under mask
        // 0xF0 with 0x7A taken gives 0x40 | 0x0A = 0x4A.
        out[i] =
            static_cast<char>((static_cast<unsigned char>(out[i]) & mask) | (taken & ~mask & 0xFF));
    }
    return out;
}

namespace {

// The code of a wildcard byte under mask (not 0xFF), without a trailing space.
std::string WildcardCode(unsigned char byte, unsigned char mask) {
    if (mask == 0xF0)
        return "<" + UpperHex(byte >> 4) + "?>";
    if (mask == 0x0F)
        return "<?" + UpperHex(byte & 0x0F) + ">";
    return "<?"
           "?>";
}

unsigned char MaskAt(const BytePattern& pattern, size_t i) {
    return pattern.masks.empty() ? 0xFF : static_cast<unsigned char>(pattern.masks[i]);
}

}  // namespace

std::string PatternToDisplay(const BytePattern& pattern, int width, bool showPrintable) {
    if (!pattern.HasWildcards())
        return BytesToDisplay(pattern.bytes, width, showPrintable);
    std::string out;
    for (size_t i = 0; i < pattern.bytes.size(); ++i) {
        const unsigned char mask = MaskAt(pattern, i);
        // Width 0 leaves the line breaks to this loop; passing width on would break twice after
        // each fixed byte when it is 1.
        if (mask == 0xFF)
            out += BytesToDisplay(pattern.bytes.substr(i, 1), 0, showPrintable);
        else
            out += WildcardCode(static_cast<unsigned char>(pattern.bytes[i]), mask) + " ";
        if (width > 0 && (i + 1) % static_cast<size_t>(width) == 0)
            out += kCrLf;
    }
    return out;
}

std::string PatternToText(const BytePattern& pattern) {
    std::string out;
    for (size_t i = 0; i < pattern.bytes.size(); ++i) {
        const unsigned char mask = MaskAt(pattern, i);
        if (mask == 0xFF)
            out += pattern.bytes[i];
        else
            out += WildcardCode(static_cast<unsigned char>(pattern.bytes[i]), mask);
    }
    return out;
}

// Reads at most the first eight characters, so the value fits easily, and ignores the rest. Empty
// text gives 0; a character other than 0-9 or A-F among those eight gives -1. "1F" is 1 * 16 + 15
// = 31.
int64_t HexValue(std::string_view text) {
    int64_t value = 0;
    for (char c : text.substr(0, 8)) {
        if (c >= '0' && c <= '9') {
            value = value * 16 + (c - '0');
        } else if (c >= 'A' && c <= 'F') {
            value = value * 16 + (c - 'A' + 10);
        } else {
            return -1;
        }
    }
    return value;
}

// Takes both cases, unlike HexValue, so "%4a" is a code where "<4a>" is not.
int HexDigitValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

std::string UpperHex(uint64_t value, int minDigits) {
    std::string digits;
    // The loop runs at least once, so that 0 gives "0" and not an empty string.
    do {
        digits += kHexDigits[value & 0x0F];
        value >>= 4;
    } while (value != 0);
    if (static_cast<int>(digits.size()) < minDigits)
        digits.append(static_cast<size_t>(minDigits) - digits.size(), '0');
    return std::string(digits.rbegin(), digits.rend());
}

std::string BytesToDisplay(std::string_view bytes, int width, bool showPrintable) {
    std::string out;
    // Either form of a cell takes five characters, and each full line adds a line end.
    out.reserve(bytes.size() * 5 + (width > 0 ? bytes.size() / width * 2 : 0));
    size_t index = 0;
    for (char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        // A space (32) is below the range and appears as "<20>", so it cannot be mistaken for the
        // padding around a printable character.
        if (showPrintable && byte >= 33 && byte <= 127) {
            out += "  ";
            out += c;
            out += "  ";
        } else {
            AppendAngleCode(out, byte);
        }
        ++index;
        // The width counts bytes, not characters. A full last line gets its break too: 8 bytes at
        // width 4 end with a line end. A width of 0 or less gives one unbroken line and never
        // reaches the division.
        if (width > 0 && index % static_cast<size_t>(width) == 0)
            out += kCrLf;
    }
    return out;
}

}  // namespace zentrask::core
