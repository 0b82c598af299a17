// Fuzzes DecodeAngleCodes: it never lengthens a text, a changed result holds no space, and the
// viewer's display of any bytes (with or without printable cells) reads back as those bytes.
#include <string>

#include "core/byte_notation.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using zentrask::core::BytesToDisplay;
    using zentrask::core::DecodeAngleCodes;
    using zentrask::fuzz::Check;

    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::string decoded = DecodeAngleCodes(input);
    Check(decoded.size() <= input.size(), "decoding never lengthens a text");
    if (decoded != input)
        Check(decoded.find(' ') == std::string::npos,
              "a decoded text keeps none of the separating spaces");

    zentrask::fuzz::InputReader reader(data, size);
    const int width = 1 + reader.Byte() % 64;
    const std::string bytes = reader.Rest();
    const std::string display = BytesToDisplay(bytes, width, false);
    Check(display.size() == bytes.size() * 5 + bytes.size() / width * 2,
          "five characters per byte and a line break per full row");
    Check(DecodeAngleCodes(display) == bytes, "the angle display reads back as its bytes");
    Check(DecodeAngleCodes(BytesToDisplay(bytes, width, true)) == bytes,
          "the display with printable cells reads back as its bytes");
    return 0;
}
