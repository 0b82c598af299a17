// The text of a replacement entry, written so that the file gives back what it was given.
#include "replsets/entry_text.h"

#include <cstddef>

#include "core/byte_notation.h"
#include "core/text_helpers.h"
#include "platform/ini_profile.h"

namespace zentrask::replsets {
namespace {

constexpr std::string_view kBlanks = " \t";

enum class Side { kFind, kReplace };

std::string Code(char byte, bool angle) {
    const std::string digits = core::UpperHex(static_cast<unsigned char>(byte), 2);
    return angle ? "<" + digits + ">" : "%" + digits;
}

// The text with codes for the bytes that the file or the split would change.
std::string Protect(std::string_view text, Side side, bool angle) {
    const size_t size = text.size();
    // [keepFrom, keepTo) survives the trimming: a read trims blanks at the value's ends (the
    // find text's start, the replace text's end), the split trims spaces beside "==>".
    const std::string_view outer = kBlanks;
    const std::string_view inner = " ";
    const size_t first = text.find_first_not_of(side == Side::kFind ? outer : inner);
    const size_t last = text.find_last_not_of(side == Side::kFind ? inner : outer);
    const size_t keepFrom = first == std::string_view::npos ? size : first;
    const size_t keepTo = last == std::string_view::npos ? 0 : last + 1;

    std::string out;
    out.reserve(size + 8);
    for (size_t i = 0; i < size; ++i) {
        const char c = text[i];
        if (angle && c == '\r' && i + 1 < size && text[i + 1] == '\n') {
            out += ' ';  // a CR LF pair separates codes as a space does
            ++i;
        } else if (c == '\r' || c == '\n' || c == '\0') {
            out += Code(c, angle);
        } else if (i < keepFrom || i >= keepTo) {
            out += angle && c == ' ' ? std::string(1, c) : Code(c, angle);
        } else if (side == Side::kFind && c == '=' && i > 0 && text[i - 1] == '=' && i + 1 < size &&
                   text[i + 1] == '>') {
            out += Code(c, angle);
        } else {
            out += c;
        }
    }
    return out;
}

// Bytes in percent codes wherever a byte could mean something to the file, the split or the
// notation: the fallback that decodes to the same bytes in either notation setting.
std::string PercentCoded(std::string_view bytes) {
    std::string out;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        const bool plain = (byte > ' ' && byte < 0x7F && c != '%' && c != '"' && c != '=' &&
                            c != '<' && c != '>') ||
                           byte >= 0x80;
        out += plain ? std::string(1, c) : Code(c, false);
    }
    return out;
}

std::string Join(std::string_view find, std::string replace, bool replaceAngle) {
    // A value that opens and closes with a quote loses the pair when it is read.
    const size_t lastByte = replace.find_last_not_of(kBlanks);
    if (!find.empty() && find.front() == '"' && lastByte != std::string::npos &&
        replace[lastByte] == '"') {
        replace.replace(lastByte, 1, Code('"', replaceAngle));
    }
    std::string entry(find);
    entry += kEntrySeparator;
    entry += replace;
    return entry;
}

}  // namespace

FindReplaceTexts SplitEntry(std::string_view entryText) {
    FindReplaceTexts texts;
    texts.replace = entryText;
    texts.find = core::PopToken(texts.replace, kEntrySeparator);
    return texts;
}

FindReplaceTexts EntryAsRead(std::string_view entryText) {
    return SplitEntry(platform::ProfileValueAsRead(entryText));
}

std::string EncodeEntry(const FindReplaceTexts& texts, bool convertAngleCodes) {
    const std::string findBytes = core::DecodeTypedText(texts.find, convertAngleCodes);
    const std::string replaceBytes = core::DecodeTypedText(texts.replace, convertAngleCodes);
    bool replaceAngle = core::IsAngleText(texts.replace, convertAngleCodes);
    std::string find =
        Protect(texts.find, Side::kFind, core::IsAngleText(texts.find, convertAngleCodes));
    std::string replace = Protect(texts.replace, Side::kReplace, replaceAngle);
    // Percent-coded bytes come back whole whatever stands beside them: a text whose codes
    // did not is written that way, and at the last both are.
    for (int attempt = 0;; ++attempt) {
        std::string entry = Join(find, replace, replaceAngle);
        const FindReplaceTexts back = EntryAsRead(entry);
        const bool findKept = core::DecodeTypedText(back.find, convertAngleCodes) == findBytes;
        const bool replaceKept =
            core::DecodeTypedText(back.replace, convertAngleCodes) == replaceBytes;
        if (findKept && replaceKept)
            return entry;
        if (!findKept || attempt > 0)
            find = PercentCoded(findBytes);
        if (!replaceKept || attempt > 0) {
            replace = PercentCoded(replaceBytes);
            replaceAngle = false;
        }
        if (attempt > 0)
            return Join(find, replace, false);
    }
}

}  // namespace zentrask::replsets
