// Tests of the percent and angle codes, hex values and display cells.
#include "core/byte_notation.h"

#include <gtest/gtest.h>

#include <string>

namespace zentrask::core {
namespace {

using namespace std::string_literals;

struct DecodeCase {
    std::string_view name;
    std::string input;
    std::string expected;
};

TEST(DecodePercentCodes, DecodesCodesAndKeepsMalformedTexts) {
    const DecodeCase cases[] = {
        {"crlf", "%0D%0A", "\r\n"},
        {"lower case digits", "%0d%0a", "\r\n"},
        {"percent at end", "100%", "100%"},
        {"one digit at end", "5%A", "5%A"},
        {"one digit then space", "%A ", "\n "},
        {"no digits", "%GG", "%GG"},
        {"non-digit then digit spoils all", "a%G1b%41", "a%G1b%41"},
        {"literal percent", "%25", "%"},
        {"produced byte not examined again", "%2541", "%41"},
        {"double percent then digits", "%%41", "%%41"},
        {"one-digit code followed by a code", "%A%41", "\nA"},
        {"text around codes", "x%20y", "x y"},
        {"high byte", "%ff%00", "\xff\0"s},
        {"empty", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DecodePercentCodes(c.input), c.expected);
    }
}

TEST(DecodeAngleCodes, DecodesTokensAndDropsSeparators) {
    const DecodeCase cases[] = {
        {"crlf codes", "<0D> <0A>", "\r\n"},
        {"codes against text", "x<41>y", "xAy"},
        {"lower case digit returns input", "<0d> x y", "<0d> x y"},
        {"short token", "<4>", "<4>"},
        {"long token", "<041>", "<041>"},
        {"lone angle", "a < b", "a<b"},
        {"spaces only separate", "a b", "ab"},
        {"adjacent codes", "<48><69>", "Hi"},
        {"crlf separates", "<48>\r\n<69>", "Hi"},
        {"lone cr stays in token", "a\rb", "a\rb"},
        {"byte 31 becomes angle", "\x1f", "<"},
        {"space code", "<20>", " "},
        {"empty", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DecodeAngleCodes(c.input), c.expected);
    }
}

TEST(DecodeAngleCodes, ReadsBackEveryByteOfAnAngleDisplay) {
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    for (int width : {1, 7, 100}) {
        SCOPED_TRACE(width);
        EXPECT_EQ(DecodeAngleCodes(BytesToDisplay(all, width, false)), all);
    }
}

TEST(HexValue, ReadsUpperCaseDigitsOnly) {
    const struct {
        std::string_view input;
        int64_t expected;
    } cases[] = {
        {"", 0},          {"0D", 13},
        {"FF", 255},      {"FFFFFFFF", 4294967295},
        {"ff", -1},       {"1G", -1},
        {"7", 7},         {"123456789", 0x12345678},
        {"1234567G", -1}, {"12345678G", 0x12345678},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(HexValue(c.input), c.expected);
    }
}

TEST(HexDigits, ReadAndWriteUpperCaseHexadecimal) {
    EXPECT_EQ(HexDigitValue('0'), 0);
    EXPECT_EQ(HexDigitValue('9'), 9);
    EXPECT_EQ(HexDigitValue('A'), 10);
    EXPECT_EQ(HexDigitValue('f'), 15);
    EXPECT_EQ(HexDigitValue('G'), -1);
    EXPECT_EQ(HexDigitValue('&'), -1);
    const struct {
        uint64_t value;
        int digits;
        std::string padded;
        std::string last;
    } cases[] = {
        {1000, 6, "0003E8", "0003E8"},
        {0, 1, "0", "0"},
        {0x1000001, 6, "1000001", "000001"},
        {0xFFFFFFFFFFFFFFFF, 8, "FFFFFFFFFFFFFFFF", "FFFFFFFF"},
        {0xAB, 0, "AB", ""},
        {0xAB, -2, "AB", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.padded);
        EXPECT_EQ(UpperHex(c.value, c.digits), c.padded);
        EXPECT_EQ(LastUpperHexDigits(c.value, c.digits), c.last);
    }
}

TEST(BytesToDisplay, WritesFiveCharacterCells) {
    const struct {
        std::string_view name;
        std::string bytes;
        int width;
        bool printable;
        std::string expected;
    } cases[] = {
        {"printable", "A\r", 100, true, "  A  <0D> "},
        {"codes only", "A\r", 100, false, "<41> <0D> "},
        {"space is always a code", " ", 100, true, "<20> "},
        {"byte 127 is printable", "\x7f", 100, true, "  \x7f  "},
        {"byte 128 is a code", "\x80", 100, true, "<80> "},
        {"line break after width", "abc", 2, false, "<61> <62> \r\n<63> "},
        {"ends with break at multiple", "ab", 2, true, "  a    b  \r\n"},
        {"zero byte", "\0"s, 100, true, "<00> "},
        {"width 0 breaks no line", "ab", 0, false, "<61> <62> "},
        {"negative width breaks no line", "ab", -3, false, "<61> <62> "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(BytesToDisplay(c.bytes, c.width, c.printable), c.expected);
    }
}

TEST(DecodeTypedText, ChoosesTheNotationByTheFirstAngleBrackets) {
    struct Case {
        std::string_view typed;
        bool convertAngleCodes;
        std::string decoded;
    } cases[] = {
        {"%0D%0A", true, "\r\n"},
        {"<0D> <0A>", true, "\r\n"},
        {"<0D> <0A>", false, "<0D> <0A>"},
        {"<41>%42", true, "A%42"},  // angle notation: no percent decoding
        {"a<41>", true, "aA"},
        {"<<41>", true, "<<41>"},  // first ">" is not three after the
                                   // first "<"
        {"%3C41>", true, "<41>"},  // no "<": the third character is no ">"
        {"ab>", true, "ab>"},      // no "<", third character ">": angle notation
        {"x<4>%41", true, "x<4>A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(DecodeTypedText(c.typed, c.convertAngleCodes), c.decoded);
    }
}

}  // namespace
}  // namespace zentrask::core
