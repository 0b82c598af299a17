// What the locale says about the character set of typed and shown text, and typed text
// converted to and from that character set.
#include "platform/locale_encoding.h"

#include <iconv.h>
#include <langinfo.h>

#include <cerrno>

namespace zentrask::platform {
namespace {

constexpr std::string_view kUtf8 = "UTF-8";

/// bytes converted from one encoding to another; nothing at the first byte that is not valid
/// in from or has no counterpart in to (no transliteration, no replacement character).
std::optional<std::string> Convert(const std::string& from, const std::string& to,
                                   std::string_view bytes) {
    iconv_t converter = iconv_open(to.c_str(), from.c_str());
    if (converter == reinterpret_cast<iconv_t>(-1)) {
        return std::nullopt;
    }
    std::string out;
    std::string input(bytes);
    char* in = input.data();
    size_t inLeft = input.size();
    char buffer[256];
    bool failed = false;
    while (inLeft > 0) {
        char* outPointer = buffer;
        size_t outLeft = sizeof buffer;
        const size_t converted = iconv(converter, &in, &inLeft, &outPointer, &outLeft);
        out.append(buffer, sizeof buffer - outLeft);
        if (converted == static_cast<size_t>(-1) && errno != E2BIG) {
            // EILSEQ: a byte or character without a place; EINVAL: a sequence cut short.
            failed = true;
            break;
        }
    }
    iconv_close(converter);
    if (failed) {
        return std::nullopt;
    }
    return out;
}

}  // namespace

bool LocaleIsUtf8() {
    const char* codeset = nl_langinfo(CODESET);
    if (codeset == nullptr)
        return false;
    const std::string_view name(codeset);
    return name == "UTF-8" || name == "ANSI_X3.4-1968";
}

std::string LocaleEncodingName() {
    return LocaleIsUtf8() ? std::string(kUtf8) : std::string(nl_langinfo(CODESET));
}

std::optional<std::string> Utf8ToLocale(std::string_view utf8) {
    return Convert(std::string(kUtf8), LocaleEncodingName(), utf8);
}

std::optional<std::string> LocaleToUtf8(std::string_view bytes) {
    return Convert(LocaleEncodingName(), std::string(kUtf8), bytes);
}

}  // namespace zentrask::platform
