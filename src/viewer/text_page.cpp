// A text-mode page as lines of characters, and back.
#include "viewer/text_page.h"

namespace zentrask::viewer {
namespace {

constexpr unsigned char kTab = 0x09;
constexpr unsigned char kLf = 0x0A;
constexpr unsigned char kCr = 0x0D;
constexpr unsigned char kDel = 0x7F;
constexpr size_t kLongestSequence = 4;

bool IsContinuation(unsigned char byte) {
    return byte >= 0x80 && byte <= 0xBF;
}

// A UTF-8 lead byte: the length of its sequence and the range its second byte must lie in
// (which rules out overlong forms, surrogates and values beyond U+10FFFF); length 0 for a byte
// that starts no sequence.
struct Lead {
    size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
};

Lead LeadOf(unsigned char byte) {
    if (byte < 0x80)
        return {1};
    if (byte >= 0xC2 && byte <= 0xDF)
        return {2};
    if (byte == 0xE0)
        return {3, 0xA0};
    if (byte == 0xED)
        return {3, 0x80, 0x9F};
    if (byte >= 0xE1 && byte <= 0xEF)
        return {3};
    if (byte == 0xF0)
        return {4, 0x90};
    if (byte >= 0xF1 && byte <= 0xF3)
        return {4};
    if (byte == 0xF4)
        return {4, 0x80, 0x8F};
    return {};
}

// How many bytes from at form a valid start of the sequence led there (at most its length).
size_t ValidPrefix(std::string_view bytes, size_t at, const Lead& lead) {
    size_t n = 1;
    while (n < lead.length && at + n < bytes.size()) {
        const auto byte = static_cast<unsigned char>(bytes[at + n]);
        const unsigned char low = n == 1 ? lead.low : 0x80;
        const unsigned char high = n == 1 ? lead.high : 0xBF;
        if (byte < low || byte > high)
            break;
        ++n;
    }
    return n;
}

// The length of the whole valid sequence at at, 0 when none is there.
size_t SequenceAt(std::string_view bytes, size_t at) {
    const Lead lead = LeadOf(static_cast<unsigned char>(bytes[at]));
    if (lead.length == 0)
        return 0;
    return ValidPrefix(bytes, at, lead) == lead.length ? lead.length : 0;
}

char32_t CodePoint(std::string_view sequence) {
    const auto first = static_cast<unsigned char>(sequence[0]);
    if (sequence.size() == 1)
        return first;
    char32_t value = first & (0x7F >> sequence.size());
    for (size_t i = 1; i < sequence.size(); ++i)
        value = (value << 6) | (static_cast<unsigned char>(sequence[i]) & 0x3F);
    return value;
}

// Leading continuation bytes: the rest of a sequence that began before the page.
size_t CutStart(std::string_view bytes) {
    size_t n = 0;
    while (n < bytes.size() && n < kLongestSequence - 1 &&
           IsContinuation(static_cast<unsigned char>(bytes[n]))) {
        ++n;
    }
    return n;
}

bool IsValidUtf8From(std::string_view bytes, size_t at) {
    while (at < bytes.size()) {
        const size_t length = SequenceAt(bytes, at);
        if (length == 0)
            return false;
        at += length;
    }
    return true;
}

// Control characters draw as missing-glyph boxes, and a CR would end the box's line.
bool IsControl(char32_t c) {
    return (c < 0x20 && c != kTab) || c == kDel || (c >= 0x80 && c <= 0x9F);
}

// Characters the box would turn into a line break or take for an embedded object.
bool BoxCannotHold(char32_t c) {
    return c == 0x2028 || c == 0x2029 || c == 0xFDD0 || c == 0xFDD1 || c == 0xFFFC;
}

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace

std::string_view LineEndBytes(LineEnd end) {
    switch (end) {
        case LineEnd::kLf:
            return "\n";
        case LineEnd::kCrLf:
            return "\r\n";
        case LineEnd::kNone:
            break;
    }
    return {};
}

TextPage DecodeTextPage(std::string_view bytes, bool utf8) {
    TextPage page;
    const size_t cut = utf8 ? CutStart(bytes) : 0;
    if (utf8 && IsValidUtf8From(bytes, cut))
        page.encoding = TextEncoding::kUtf8;
    const bool asUtf8 = page.encoding == TextEncoding::kUtf8;
    page.lines.emplace_back();
    size_t at = 0;
    while (at < bytes.size()) {
        const auto byte = static_cast<unsigned char>(bytes[at]);
        std::u32string& text = page.lines.back().text;
        if (byte == kLf || (byte == kCr && at + 1 < bytes.size() && bytes[at + 1] == '\n')) {
            page.lines.back().end = byte == kLf ? LineEnd::kLf : LineEnd::kCrLf;
            page.lines.emplace_back();
            at += byte == kLf ? 1 : 2;
            continue;
        }
        if (!asUtf8 || at < cut) {
            // The rest of a sequence cut by the page's start is no character of its own.
            const bool standIn = at < cut || IsControl(byte);
            text += standIn ? StandInFor(byte) : char32_t{byte};
            ++at;
            continue;
        }
        const size_t length = SequenceAt(bytes, at);
        const char32_t c = CodePoint(bytes.substr(at, length));
        if (IsControl(c) || BoxCannotHold(c)) {
            for (size_t i = 0; i < length; ++i)
                text += StandInFor(static_cast<unsigned char>(bytes[at + i]));
        } else {
            text += c;
        }
        at += length;
    }
    if (page.lines.size() > 1)
        page.newLineEnd = page.lines.front().end;
    return page;
}

std::string EncodeTextPage(const TextPage& page) {
    std::string bytes;
    for (size_t i = 0; i < page.lines.size(); ++i) {
        const TextLine& line = page.lines[i];
        for (const char32_t c : line.text) {
            if (IsStandIn(c)) {
                bytes += static_cast<char>(StandInByte(c));
            } else if (page.encoding == TextEncoding::kUtf8) {
                AppendUtf8(bytes, c);
            } else {
                bytes += c <= 0xFF ? static_cast<char>(c) : '?';
            }
        }
        if (i + 1 < page.lines.size())
            bytes += LineEndBytes(line.end == LineEnd::kNone ? page.newLineEnd : line.end);
    }
    return bytes;
}

size_t EncodedLength(char32_t c, TextEncoding encoding) {
    if (IsStandIn(c) || encoding == TextEncoding::kLatin1 || c < 0x80)
        return 1;
    if (c < 0x800)
        return 2;
    return c < 0x10000 ? 3 : 4;
}

size_t MissingUtf8Tail(std::string_view bytes) {
    for (size_t back = 1; back <= bytes.size() && back < kLongestSequence; ++back) {
        const size_t at = bytes.size() - back;
        const auto byte = static_cast<unsigned char>(bytes[at]);
        if (IsContinuation(byte))
            continue;
        const Lead lead = LeadOf(byte);
        if (lead.length <= back || ValidPrefix(bytes, at, lead) != back)
            return 0;
        return lead.length - back;
    }
    return 0;
}

size_t Utf8SequenceRest(std::string_view page, std::string_view following) {
    const size_t missing = MissingUtf8Tail(page);
    if (missing == 0 || following.size() < missing)
        return 0;
    size_t lead = page.size();
    while (IsContinuation(static_cast<unsigned char>(page[lead - 1])))
        --lead;
    --lead;
    const std::string sequence =
        std::string(page.substr(lead)) + std::string(following.substr(0, missing));
    return SequenceAt(sequence, 0) == sequence.size() ? missing : 0;
}

}  // namespace zentrask::viewer
