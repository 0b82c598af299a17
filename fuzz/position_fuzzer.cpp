// Fuzzes the Goto text reader: any text, any current position and page size give a value
// without undefined behaviour, and the Goto box's default always leads back to its position.
#include <cstring>
#include <string>

#include "fuzz_check.h"
#include "viewer/navigation.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using zentrask::fuzz::Check;
    using zentrask::viewer::GotoDefaultText;
    using zentrask::viewer::ParsePosition;
    zentrask::fuzz::InputReader reader(data, size);

    // Positions as large as a file can be, page sizes as large as the viewer takes.
    int64_t found = 0;
    for (int i = 0; i < 5; ++i)
        found = found << 8 | reader.Byte();
    const int64_t pageSize = (reader.Byte() << 8 | reader.Byte()) & 0x7FFF;
    const auto hexState = static_cast<zentrask::viewer::HexState>(reader.Byte() % 4);
    const std::string text = reader.Rest();

    (void)ParsePosition(text, found, pageSize);
    if (found >= 1) {
        Check(ParsePosition(GotoDefaultText(found, hexState), found, pageSize) == found,
              "the Goto default leads back to the current position");
    }
    return 0;
}
