// Fuzzes PopToken and ReplaceAll: a popped token and the rest are the trimmed parts around the
// first delimiter; ReplaceAll ends, leaves no occurrence behind, and agrees with a plain model.
#include <string>

#include "core/text_helpers.h"
#include "fuzz_check.h"

namespace {

using zentrask::core::ReplaceAll;
using zentrask::core::TrimSpaces;
using zentrask::fuzz::Check;

void CheckPopToken(const std::string& source, const std::string& delimiter) {
    std::string rest = source;
    const std::string token = zentrask::core::PopToken(rest, delimiter);
    const size_t p = delimiter.empty() ? 0 : source.find(delimiter);
    if (!delimiter.empty() && p == std::string::npos) {
        Check(token == source && rest.empty(), "without a delimiter the whole source is the token");
        return;
    }
    Check(token == TrimSpaces(source.substr(0, p)), "the token is the trimmed text before");
    Check(rest == TrimSpaces(source.substr(p + delimiter.size())),
          "the rest is the trimmed text after");
}

// Replace the first occurrence, search again from the start, until none is left.
std::string Restarting(std::string text, const std::string& find, const std::string& replacement) {
    for (size_t p = text.find(find); p != std::string::npos; p = text.find(find))
        text.replace(p, find.size(), replacement);
    return text;
}

void CheckReplaceAll(const std::string& text, const std::string& find,
                     const std::string& replacement) {
    std::string result = text;
    ReplaceAll(result, find, replacement);
    if (replacement.find(find) == std::string::npos) {
        Check(result.find(find) == std::string::npos, "no occurrence is left");
        Check(result == Restarting(text, find, replacement), "agrees with the restarting model");
    } else {
        const std::string placeholder(1, '\x1f');
        Check(result == Restarting(Restarting(text, find, placeholder), placeholder, replacement),
              "a replacement holding the find text goes through the placeholder");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zentrask::fuzz::InputReader reader(data, size);
    const std::string delimiter = reader.Text(4);
    const std::string replacement = reader.Text(4);
    const std::string text = reader.Rest();
    CheckPopToken(text, delimiter);

    // ReplaceAll's contract: a non-empty find text, no byte 31 in either argument. A
    // replacement longer than what it replaces can grow the text without bound (every pair
    // the program passes is fixed and safe), so the fuzzed pairs never lengthen it.
    const std::string find = delimiter;
    if (find.empty() || find.find('\x1f') != std::string::npos ||
        replacement.find('\x1f') != std::string::npos)
        return 0;
    if (replacement.size() <= find.size() || replacement.find(find) != std::string::npos)
        CheckReplaceAll(text, find, replacement);

    // The fixed pairs the program itself passes.
    for (const auto& [f, r] : {std::pair<const char*, const char*>{"\r\n", " "},
                               {"<", " <"},
                               {">", "> "},
                               {"  ", " "},
                               {"//", "/"},
                               {" ", "%20"},
                               {"=", "-"}})
        CheckReplaceAll(text, f, r);
    return 0;
}
