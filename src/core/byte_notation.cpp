// The percent and angle codes of typed texts, and the display cells bytes are shown in.
#include "core/byte_notation.h"

#include <algorithm>

#include "core/text_helpers.h"

namespace zentrask::core {
namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

void AppendAngleCode(std::string& out, unsigned char byte) {
    out += '<';
    out += kHexDigits[byte >> 4];
    out += kHexDigits[byte & 0x0F];
    out += "> ";
}

}  // namespace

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
            i += 2;
        } else if (low >= 0) {
            return std::string(text);
        } else {
            out += '%';
            i += 1;
        }
    }
    return out;
}

std::string DecodeAngleCodes(std::string_view text) {
    std::string t(text);
    ReplaceAll(t, kCrLf, " ");
    ReplaceAll(t, "<", " <");
    ReplaceAll(t, ">", "> ");
    ReplaceAll(t, "  ", " ");
    std::string result;
    result.reserve(t.size());
    while (!t.empty()) {
        const std::string token = PopToken(t, " ");
        if (token.size() == 4 && token.front() == '<' && token.back() == '>') {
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
    const size_t less = text.find('<') + 1;
    return convertAngleCodes && greater == less + 3;
}

std::string DecodeTypedText(std::string_view text, bool convertAngleCodes) {
    return IsAngleText(text, convertAngleCodes) ? DecodeAngleCodes(text) : DecodePercentCodes(text);
}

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
    do {
        digits += kHexDigits[value & 0x0F];
        value >>= 4;
    } while (value != 0);
    if (static_cast<int>(digits.size()) < minDigits)
        digits.append(static_cast<size_t>(minDigits) - digits.size(), '0');
    return std::string(digits.rbegin(), digits.rend());
}

std::string LastUpperHexDigits(uint64_t value, int count) {
    std::string digits(static_cast<size_t>(std::max(count, 0)), '0');
    for (auto it = digits.rbegin(); it != digits.rend(); ++it, value >>= 4)
        *it = kHexDigits[value & 0x0F];
    return digits;
}

std::string BytesToDisplay(std::string_view bytes, int width, bool showPrintable) {
    std::string out;
    out.reserve(bytes.size() * 5 + (width > 0 ? bytes.size() / width * 2 : 0));
    size_t index = 0;
    for (char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (showPrintable && byte >= 33 && byte <= 127) {
            out += "  ";
            out += c;
            out += "  ";
        } else {
            AppendAngleCode(out, byte);
        }
        ++index;
        if (width > 0 && index % static_cast<size_t>(width) == 0)
            out += kCrLf;
    }
    return out;
}

}  // namespace zentrask::core
