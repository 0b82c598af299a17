// String primitives that the rest of the program cuts and rewrites its texts with.
#include "core/text_helpers.h"

#include <cstring>

namespace zentrask::core {
namespace {

constexpr char kPlaceholder = 31;

bool EndsWith(const std::string& text, std::string_view suffix) {
    return text.size() >= suffix.size() && std::memcmp(text.data() + text.size() - suffix.size(),
                                                       suffix.data(), suffix.size()) == 0;
}

// Same-length case: overwrite in place. After a replacement at p nothing before p can hold an
// occurrence (p was the first), so the search may resume where an occurrence could overlap p.
void ReplaceSameLength(std::string& text, std::string_view find, std::string_view replacement) {
    size_t from = 0;
    for (;;) {
        const size_t p = text.find(find, from);
        if (p == std::string::npos)
            return;
        text.replace(p, find.size(), replacement);
        from = p >= find.size() - 1 ? p - (find.size() - 1) : 0;
    }
}

// Length-changing case in linear time: characters move from the input to the output one by one;
// whenever the output ends with the find text, that occurrence is the first one of the whole
// text (the output never holds a complete occurrence), so it is dropped and the replacement
// goes back to the front of the input to be examined again, just as a restart would.
void ReplaceChangingLength(std::string& text, std::string_view find, std::string_view replacement) {
    std::string pending(text.rbegin(), text.rend());  // the input, last character first
    std::string out;
    out.reserve(text.size());
    while (!pending.empty()) {
        out += pending.back();
        pending.pop_back();
        if (out.back() == find.back() && EndsWith(out, find)) {
            out.resize(out.size() - find.size());
            pending.append(replacement.rbegin(), replacement.rend());
        }
    }
    text = std::move(out);
}

}  // namespace

std::string_view TrimSpacesView(std::string_view text) {
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::string TrimSpaces(std::string_view text) {
    return std::string(TrimSpacesView(text));
}

std::string PopToken(std::string& source, std::string_view delimiter) {
    const size_t p = source.find(delimiter);
    if (p == std::string::npos) {
        std::string token = std::move(source);
        source.clear();
        return token;
    }
    std::string token = TrimSpaces(std::string_view(source).substr(0, p));
    source = TrimSpaces(std::string_view(source).substr(p + delimiter.size()));
    return token;
}

void ReplaceAll(std::string& text, std::string_view find, std::string_view replacement) {
    // An empty find text occurs everywhere and would be replaced for ever.
    if (find.empty())
        return;
    if (replacement.find(find) != std::string_view::npos) {
        // A replacement holding the find text would be found again for ever: go through a
        // placeholder byte that neither contains.
        const std::string_view placeholder(&kPlaceholder, 1);
        ReplaceAll(text, find, placeholder);
        ReplaceAll(text, placeholder, replacement);
        return;
    }
    if (find.size() == replacement.size()) {
        ReplaceSameLength(text, find, replacement);
    } else {
        ReplaceChangingLength(text, find, replacement);
    }
}

std::string UpperCaseAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
}

std::string LowerCaseAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

// Called for every hit line a batch run prints: two digits at a time into a local buffer,
// padded there, and one string made of it, without the temporaries of to_string and insert.
std::string ZeroPadded(long long value, int minDigits) {
    static constexpr char kPairs[] =
        "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
        "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
        "8081828384858687888990919293949596979899";
    const bool negative = value < 0;
    unsigned long long magnitude = negative ? 0ULL - static_cast<unsigned long long>(value)
                                            : static_cast<unsigned long long>(value);
    char buffer[32];
    char* const end = buffer + sizeof buffer;
    char* first = end;
    while (magnitude >= 100) {
        first -= 2;
        std::memcpy(first, kPairs + 2 * (magnitude % 100), 2);
        magnitude /= 100;
    }
    if (magnitude >= 10) {
        first -= 2;
        std::memcpy(first, kPairs + 2 * magnitude, 2);
    } else {
        *--first = static_cast<char>('0' + magnitude);
    }
    const auto count = static_cast<int>(end - first);
    const int padding = minDigits > count ? minDigits - count : 0;
    if (padding > first - buffer - 1) {
        // Wider than the buffer: rare enough to build the slow way.
        std::string text(negative ? "-" : "");
        text.append(static_cast<size_t>(padding), '0');
        text.append(first, end);
        return text;
    }
    first -= padding;
    std::memset(first, '0', static_cast<size_t>(padding));
    if (negative) {
        *--first = '-';
    }
    return std::string(first, end);
}

std::string Counted(long long count, std::string_view one, std::string_view many) {
    std::string text = std::to_string(count);
    text += ' ';
    text += count == 1 ? one : many;
    return text;
}

bool HeadLooksBinary(std::string_view head) {
    return head.substr(0, kBinarySniffBytes).find('\0') != std::string_view::npos;
}

}  // namespace zentrask::core
