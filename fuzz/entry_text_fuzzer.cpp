// Fuzzes the writing of replacement entries: whatever the find and replace texts, the entry text
// fits on one line of the file and, read back and split, decodes to the bytes the texts decode
// to, in the notation the run would take.
#include <string>

#include "core/byte_notation.h"
#include "fuzz_check.h"
#include "replsets/entry_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using zentrask::fuzz::Check;
    zentrask::fuzz::InputReader reader(data, size);
    const bool angle = (reader.Byte() & 1) != 0;
    const zentrask::replsets::FindReplaceTexts texts{reader.Text(40), reader.Rest()};
    const std::string entry = zentrask::replsets::EncodeEntry(texts, angle);
    Check(entry.find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos,
          "an entry holds no line break and no NUL");
    const zentrask::replsets::FindReplaceTexts back = zentrask::replsets::EntryAsRead(entry);
    using zentrask::core::DecodeTypedText;
    Check(DecodeTypedText(back.find, angle) == DecodeTypedText(texts.find, angle),
          "the find text comes back as the same bytes");
    Check(DecodeTypedText(back.replace, angle) == DecodeTypedText(texts.replace, angle),
          "the replace text comes back as the same bytes");
    return 0;
}
