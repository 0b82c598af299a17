// Fuzzes the number reader: blanks never change a value, whole numbers and hexadecimal numbers
// written out read back exactly, and the checked roundings stay within half a unit.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/number_reader.h"
#include "fuzz_check.h"

namespace {

// NaN compares unequal even to itself, so two NaN results are matched explicitly.
bool SameValue(double a, double b) {
    return (std::isnan(a) && std::isnan(b)) || a == b;
}

// An empty result passes, as there is no rounded value to compare. A value returned for NaN fails,
// because the comparison with 0.5 is then false.
template <typename Rounded>
void CheckRounding(const Rounded& rounded, double value) {
    if (rounded)
        zentrask::fuzz::Check(std::fabs(static_cast<double>(*rounded) - value) <= 0.5,
                              "a checked rounding moves a value by half a unit at most");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using zentrask::core::ReadNumber;
    using zentrask::fuzz::Check;
    const std::string input(reinterpret_cast<const char*>(data), size);

    const double value = ReadNumber(input);
    std::string withoutBlanks;
    std::string withMoreBlanks;
    for (size_t i = 0; i < input.size(); ++i) {
        const char c = input[i];
        if (c != ' ' && c != '\t' && c != '\n')
            withoutBlanks += c;
        withMoreBlanks += c;
        // One blank follows each byte, cycling through space, tab and LF, so "12" becomes "1",
        // space, "2", tab.
        withMoreBlanks += " \t\n"[i % 3];
    }
    Check(SameValue(ReadNumber(withoutBlanks), value), "removing blanks keeps the value");
    Check(SameValue(ReadNumber(withMoreBlanks), value), "adding blanks keeps the value");
    CheckRounding(zentrask::core::RoundToInt16(value), value);
    CheckRounding(zentrask::core::RoundToInt64(value), value);

    if (size >= 8) {
        int64_t whole = 0;
        std::memcpy(&whole, data, sizeof whole);
        // Both sides are doubles: beyond 2^53 the reader must round as the cast does, so
        // 9007199254740993 has to read as 9007199254740992.
        Check(ReadNumber(std::to_string(whole)) == static_cast<double>(whole),
              "a whole number written in decimal reads back");
        const auto bits = static_cast<uint32_t>(whole);
        char hex[16];
        std::snprintf(hex, sizeof hex, "&H%X&", static_cast<unsigned>(bits));
        // The top bit is the sign: FFFFFFFF must read as -1, while FFFF with the closing mark
        // stays 65535.
        Check(ReadNumber(hex) == static_cast<int32_t>(bits), "&H...& reads as 32 bits");
        // Without the closing mark the same FFFF must read as -1, so only the low 16 bits are
        // written here.
        std::snprintf(hex, sizeof hex, "&H%X", static_cast<unsigned>(bits & 0xFFFF));
        Check(ReadNumber(hex) == static_cast<int16_t>(bits & 0xFFFF),
              "up to four digits without the mark read as 16 bits");
    }
    return 0;
}
