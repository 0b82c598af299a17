// Fuzzes DecodePercentCodes against a step-by-step model of the decoding rules, and checks that
// every byte string written as percent codes decodes back to itself.
#include <string>

#include "core/byte_notation.h"
#include "fuzz_check.h"

namespace {

int Digit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// The rules as a user reads them: edit the text in place, code by code, searching for the next
// "%" from one past the current one in the text as it now stands.
std::string Model(const std::string& given) {
    std::string text = given;
    size_t p = text.find('%');
    while (p != std::string::npos && p + 2 < text.size()) {
        const int c1 = Digit(text[p + 1]);
        const int c2 = Digit(text[p + 2]);
        if (c1 >= 0 && c2 >= 0) {
            text.replace(p, 3, 1, static_cast<char>(c1 * 16 + c2));
        } else if (c1 >= 0) {
            text.replace(p, 2, 1, static_cast<char>(c1));
        } else if (c2 >= 0) {
            return given;
        }
        p = text.find('%', p + 1);
    }
    return text;
}

std::string Encode(const std::string& bytes, bool lowerCase) {
    const char* digits = lowerCase ? "0123456789abcdef" : "0123456789ABCDEF";
    std::string text;
    for (unsigned char b : bytes) {
        text += '%';
        text += digits[b >> 4];
        text += digits[b & 15];
    }
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using zentrask::fuzz::Check;
    const std::string input(reinterpret_cast<const char*>(data), size);

    const std::string decoded = zentrask::core::DecodePercentCodes(input);
    Check(decoded.size() <= input.size(), "decoding never lengthens a text");
    Check(decoded == Model(input), "decoding agrees with the code-by-code rules");
    if (input.find('%') == std::string::npos)
        Check(decoded == input, "a text without a percent sign is unchanged");

    const bool lowerCase = size > 0 && (data[0] & 1);
    Check(zentrask::core::DecodePercentCodes(Encode(input, lowerCase)) == input,
          "every byte string survives percent encoding and decoding");
    return 0;
}
