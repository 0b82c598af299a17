// Fuzzes the viewer's page texts: a binary page of any bytes reads back as those bytes (the
// save path depends on it) and is never reported malformed; any edited text decodes without
// undefined behaviour to no more bytes than it has characters.
#include <string>

#include "fuzz_check.h"
#include "viewer/page_format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using zentrask::fuzz::Check;
    using namespace zentrask::viewer;
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::string decoded = DecodePage(input);
    Check(decoded.size() <= input.size(), "a page text decodes to no more bytes than it holds");
    (void)FindMalformedRow(input);

    zentrask::fuzz::InputReader reader(data, size);
    const int16_t width = static_cast<int16_t>(reader.Byte() % 40) - 2;  // below 1 too
    const int16_t mode = reader.Byte() % 2;
    const auto hexState = static_cast<zentrask::viewer::HexState>(reader.Byte() % 3);
    int64_t start = 1;
    for (int i = 0; i < 5; ++i)
        start = start << 8 | reader.Byte();
    const std::string bytes = reader.Rest();
    const std::string page = FormatPage(bytes, start, width, mode, hexState);
    Check(DecodePage(page) == bytes, "a binary page reads back as the bytes it shows");
    Check(!FindMalformedRow(page).has_value(), "a page the viewer wrote holds no malformed row");
    return 0;
}
