// Fuzzes the metafile record listing on any bytes: every row starts with its six-digit offset
// (or is the empty line after a full row) and ends with CR LF, and the listing stays within a fixed
// multiple of the bytes listed.
#include <string>

#include "dumps/metafile_listing.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using zentrask::fuzz::Check;
    zentrask::fuzz::InputReader reader(data, size);
    const bool showPrintable = reader.Byte() & 1;
    int64_t start = 1;
    for (int i = 0; i < 4; ++i)
        start = start << 8 | reader.Byte();
    const std::string bytes = reader.Rest();

    const std::string listing = zentrask::dumps::ListMetafileRecords(bytes, start, showPrintable);
    // Five characters per byte, and per row an offset, a record header with two coordinates
    // and a line break.
    Check(listing.size() <= bytes.size() * 5 + (bytes.size() + 1) * 96,
          "the listing is bounded by the bytes it lists");
    size_t at = 0;
    while (at < listing.size()) {
        const size_t end = listing.find("\r\n", at);
        Check(end != std::string::npos, "every row ends with CR LF");
        // A full row of plain cells is followed by an empty line (its last cell ends one).
        Check(end == at ||
                  (end - at >= 6 && listing.find_first_not_of("0123456789ABCDEF", at) >= at + 6),
              "every row begins with a six-digit hexadecimal offset");
        at = end + 2;
    }
    return 0;
}
