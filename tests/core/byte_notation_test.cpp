// Tests of the percent and angle codes, hex values and display cells.
#include "core/byte_notation.h"

#include <gtest/gtest.h>

#include <string>

namespace zentrask::core {
namespace {

using namespace std::string_literals;

// Pins the text forms of bytes with tables of inputs and exact results. The percent and angle
// decoders are checked alone, then DecodeTypedText, which chooses between them, and
// DecodeTypedPattern, which adds wildcards. A pattern has bytes and, if it has wildcards, one mask
// per byte whose set bits are the fixed ones: FF for a plain byte, 00 for a free one.
// ApplyWildcards and the display functions go the other way, from patterns and bytes to output.
struct DecodeCase {
    std::string_view name;
    std::string input;
    std::string expected;
};

// A percent sign followed by a non-digit and then a digit keeps the whole text as typed: a%G1b%41
// stays, although %41 alone gives A. %%41 is the same case, the second percent sign being the
// non-digit. %GG has no digit at all and is plain text, and a single digit is enough for a code,
// so %A gives byte 0A.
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

// Spaces and CR LF separate tokens and are dropped, so a real space has to be written <20>. A code
// needs exactly two digits: <4> and <041> stay text. A lower-case digit in a code returns the
// whole input untouched, its spaces included.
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
    // The widths put line breaks after every cell, after some, or after every hundredth. Since the
    // breaks read back as separators, the result must be the same. Printable characters are off,
    // so every byte is written as a code.
    for (int width : {1, 7, 100}) {
        SCOPED_TRACE(width);
        EXPECT_EQ(DecodeAngleCodes(BytesToDisplay(all, width, false)), all);
    }
}

// Only the first eight characters count: 123456789 reads as 12345678 hex, and the G in 12345678G
// is past the end, while in 1234567G it is the eighth and gives -1. The signed 64-bit result keeps
// FFFFFFFF, 4294967295, apart from that -1.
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

// HexDigitValue takes lower-case digits too, unlike HexValue. For UpperHex the digit count is a
// minimum: 1000 with 6 is padded to 0003E8, 1000001 hex keeps its seven digits, and a count of
// zero or less pads nothing.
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
    } cases[] = {
        {1000, 6, "0003E8"},       {0, 1, "0"},
        {0x1000001, 6, "1000001"}, {0xFFFFFFFFFFFFFFFF, 8, "FFFFFFFFFFFFFFFF"},
        {0xAB, 0, "AB"},           {0xAB, -2, "AB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.padded);
        EXPECT_EQ(UpperHex(c.value, c.digits), c.padded);
    }
}

// Every cell is five characters wide, "<41> " or a character with two spaces on both sides, so
// columns line up when the two are mixed. The break comes after each full row, so two bytes at
// width 2 already end with one.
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

// The distance between the first "<" and the first ">" decides. In a<41> it is three, so angle
// codes are read; in x<4>%41 it is two, so percent codes are read and %41 gives A. With
// convertAngleCodes off, the text is read as percent codes whatever brackets it has.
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

// A wildcard half is zero in the bytes and in the mask: %4? gives byte 40 with mask F0, %?4 gives
// 04 with 0F. Text that forms no whole wildcard, such as %?G or a final %?, stays as typed.
TEST(DecodeTypedPattern, ReadsWildcardsAndKeepsEveryOtherForm) {
    struct Case {
        std::string_view typed;
        std::string bytes;
        std::string masks;  // empty: no wildcard
        bool codesDecoded;
    } cases[] = {
        {"%??", std::string(1, '\0'), std::string(1, '\0'), false},
        {"a%4?b",
         std::string("a\x40"
                     "b"),
         "\xFF\xF0\xFF", false},
        {"%?f%41",
         std::string("\x0F"
                     "A"),
         "\x0F\xFF", true},
        {"%4?", std::string("\x40"), "\xF0", false},  // today's bytes 04 3F
        {"%?4", std::string("\x04"), "\x0F", false},  // today the whole text as typed
        {"%?G", "%?G", "", false},                    // no wildcard: as today
        {"ab%?", "ab%?", "", false},                  // "%?" at the end: as today
        {"%25??", "%??", "", true},                   // a decoded byte is never read again
        {"%G1%??", "%G1%??", "", false},              // the malformed code wins, as today
        {"<?\?> <4?>", std::string("\0\x40", 2), std::string("\0\xF0", 2), false},
        {"<?A><41>",
         std::string("\x0A"
                     "A"),
         "\x0F\xFF", true},
        {"<?a><41>", "<?a><41>", "", false},  // angle codes take upper-case digits only
        {"x <?\?>", std::string("x\0", 2), std::string("\xFF\0", 2), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const BytePattern pattern = DecodeTypedPattern(c.typed, true);
        EXPECT_EQ(pattern.bytes, c.bytes);
        EXPECT_EQ(pattern.masks, c.masks);
        EXPECT_EQ(pattern.codesDecoded, c.codesDecoded);
    }
}

// Ties the two decoders together for texts with percent codes, angle codes, a malformed code, a
// code that yields a percent sign, and no code at all. A change to one of them has to keep the
// other in step.
TEST(DecodeTypedPattern, WithoutWildcardsGivesWhatDecodeTypedTextGives) {
    for (const std::string_view typed : {"%0D%0A", "<41> <42>", "a%G1b%41", "%2541", "plain"}) {
        SCOPED_TRACE(typed);
        const BytePattern pattern = DecodeTypedPattern(typed, true);
        EXPECT_FALSE(pattern.HasWildcards());
        EXPECT_EQ(pattern.bytes, DecodeTypedText(typed, true));
    }
}

// The written byte is the fixed bits of the replace text joined with the matched byte's bits where
// the mask is clear. For %4? and 1B that is 40 with 0B, so 4B; for %?0 it is 00 with 10, so 10.
// Matched bytes are used up one per wildcard, and those left over are ignored.
TEST(ApplyWildcards, WritesTheMatchedBytesWithTheFixedHalves) {
    struct Case {
        std::string_view replace;
        std::string matched;
        std::string written;
    } cases[] = {
        {"x%??y", "\x7F", "x\x7Fy"},
        {"%4?", "\x1B", "\x4B"},  // low half kept, high half set
        {"%?0", "\x1B", "\x10"},  // high half kept, low half set
        {"%??%??", "ab", "ab"},
        {"%??", "ab", "a"},  // fewer wildcards than the find text: in order
        {"plain", "ab", "plain"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.replace);
        EXPECT_EQ(ApplyWildcards(DecodeTypedPattern(c.replace, true), c.matched), c.written);
    }
}

TEST(PatternToDisplay, ShowsWildcardsAsTheirCodes) {
    const BytePattern pattern = DecodeTypedPattern("A%??%4?%?F", true);
    EXPECT_EQ(PatternToDisplay(pattern, 2, true), "  A  <?\?> \r\n<4?> <?F> \r\n");
    // The text form has no padding and no breaks, so its length does not depend on a width.
    EXPECT_EQ(PatternToText(pattern), "A<?\?><4?><?F>");
    const BytePattern plain = DecodeTypedPattern("AB", true);
    // A pattern without wildcards must look exactly like its plain bytes.
    EXPECT_EQ(PatternToDisplay(plain, 16, false), BytesToDisplay("AB", 16, false));
}

}  // namespace
}  // namespace zentrask::core
