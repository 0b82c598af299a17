// Tests of what each display mode shows of a page, and of reading a binary-mode page back.
#include "viewer/page_format.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "core/app_state.h"
#include "core/byte_notation.h"
#include "core/text_helpers.h"

namespace zentrask::viewer {
namespace {

using namespace std::string_literals;

// Seven bytes at width 4 give one full row and one short row, and the CR and LF show how control
// bytes appear.
const std::string kHello = "Hello\r\n";

struct FormatCase {
    std::string_view name;
    std::string bytes;
    int64_t start;
    int16_t width;
    int16_t mode;
    HexState hexState;
    std::string expected;
};

TEST(FormatPage, ShowsEveryMode) {
    // A full row ends in a line break even when it is the last; a partial row does not.
    // Binary/Text shows a character centred in a five-character cell, but a space as <20>, since
    // it would be invisible. Blocks are 512 bytes, so the number after the dot changes from 0 to 1
    // between 0x1FE and 0x200. The listing ignores the width of 4 and puts the whole ten-byte
    // record on one row. The s suffix keeps zero bytes that a plain literal would end at.
    const FormatCase cases[] = {
        {"pure binary", kHello, 1, 4, core::kPureBinary, kDecimalOffsets,
         "000001: <48> <65> <6C> <6C> \r\n000005: <6F> <0D> <0A> "},
        {"binary/text", kHello, 1, 4, core::kBinaryText, kDecimalOffsets,
         "000001:   H    e    l    l  \r\n000005:   o  <0D> <0A> "},
        {"space is a code, 127 a character", "\x20\x7F\x21"s, 1, 8, core::kBinaryText,
         kDecimalOffsets, "000001: <20>   \x7F    !  "},
        {"full last row ends in a line break", "abcd", 1, 4, core::kPureBinary, kHexOffsets,
         "000001: <61> <62> <63> <64> \r\n"},
        {"hex offsets advance by the width", "abcde", 0x1FE, 2, core::kPureBinary, kHexBlockOffsets,
         "0001FE.0: <61> <62> \r\n000200.1: <63> <64> \r\n000202.1: <65> "},
        {"metafile listing in state 3", "\x05\0\0\0\x13\x02\x0A\0\x14\0"s, 0x100, 4,
         core::kPureBinary, kMetafileListing,
         "000100 = 05 LINETO    000010    000020    : <05> <00> <00> <00> <13> <02> <0A> <00> "
         "<14> <00> \r\n"},
        {"pure text unchanged", kHello, 1, 4, core::kPureText, kDecimalOffsets, kHello},
        {"full text unchanged", kHello, 1, 4, core::kFullText, kHexOffsets, kHello},
        {"text page with a zero byte unchanged", "ab\0c"s, 1, 4, core::kPureText, kDecimalOffsets,
         "ab\0c"s},
        {"empty page", "", 1, 4, core::kPureBinary, kDecimalOffsets, ""},
        {"width below 1 taken as 1", "ab", 1, 0, core::kPureBinary, kDecimalOffsets,
         "000001: <61> \r\n000002: <62> \r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FormatPage(c.bytes, c.start, c.width, c.mode, c.hexState), c.expected);
    }
}

TEST(OffsetColumn, ByDisplayState) {
    struct Case {
        int64_t position;
        HexState hexState;
        std::string_view expected;
    };
    // Offsets are padded to six digits and grow when they need more. The part after the dot is the
    // position divided by 512, in hexadecimal without padding: 1000 gives 1, and 16777217 gives
    // 32768, shown as 8000. The metafile listing uses plain hexadecimal with no block part.
    const Case cases[] = {
        {1000, kDecimalOffsets, "001000"},
        {1234567, kDecimalOffsets, "1234567"},
        {1000, kHexOffsets, "0003E8"},
        {1000, kHexBlockOffsets, "0003E8.1"},
        {511, kHexBlockOffsets, "0001FF.0"},
        {512, kHexBlockOffsets, "000200.1"},
        {16777217, kHexOffsets, "1000001"},
        {16777217, kHexBlockOffsets, "1000001.8000"},
        {0x100000064, kHexOffsets, "100000064"},
        {1000, kMetafileListing, "0003E8"},
        {3000000000, kDecimalOffsets, "3000000000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.position) + " in state " + std::to_string(c.hexState));
        EXPECT_EQ(OffsetColumn(c.position, c.hexState), c.expected);
    }
}

// Formatting and decoding must be exact inverses for every offset style and both binary modes. The
// full byte range includes the characters that the page uses itself: colon, angle brackets, blank,
// CR and LF.
TEST(DecodePage, GivesBackTheBytesOfEveryByteValue) {
    std::string all;
    // The counter is an int because an unsigned char would wrap to 0 before reaching 256.
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    for (int16_t mode : {core::kPureBinary, core::kBinaryText}) {
        for (HexState state : {kDecimalOffsets, kHexOffsets, kHexBlockOffsets}) {
            // The widths cover one byte a row, a last row left partly filled (256 is 36 rows of 7
            // and 4 over), rows that come out even, and a width larger than the whole page.
            for (int16_t width : {1, 4, 7, 16, 300}) {
                SCOPED_TRACE(std::to_string(mode) + "/" + std::to_string(state) + "/" +
                             std::to_string(width));
                EXPECT_EQ(DecodePage(FormatPage(all, 1, width, mode, state)), all);
            }
        }
    }
}

TEST(DecodePage, ReadsEditedRows) {
    struct Case {
        std::string_view name;
        std::string text;
        std::string expected;
    };
    // Decoding skips to the next colon, then takes the cells up to CR LF; the offsets themselves
    // are not checked. In the fourth case the row <42> <43> has no colon, so the skip runs on to
    // the colon after 000004 and both bytes are lost. One malformed code keeps its whole row as
    // typed, even the valid <41> beside it.
    const Case cases[] = {
        {"brackets shown as characters stay characters",
         FormatPage("<A>", 1, 8, core::kBinaryText, kDecimalOffsets), "<A>"},
        {"a colon shown as a character",
         FormatPage("a:b", 1, 8, core::kBinaryText, kDecimalOffsets), "a:b"},
        {"rows need not stay aligned", "000001: <41> <42> <43>\r\n000003: <44>", "ABCD"},
        {"a row without its offset column and colon is taken as the next row's offset",
         "000001: <41>\r\n<42> <43>\r\n000004: <44>", "AD"},
        {"a last row without its colon is dropped", "000001: <41>\r\n<42>", "A"},
        {"a malformed code leaves its row as typed", "000001: <41> <4g>\r\n000003: <43>",
         "<41> <4g>C"},
        {"empty", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DecodePage(c.text), c.expected);
    }
}

// DecodePage as the row rule reads, cutting the text with PopToken row by row.
std::string DecodeByPopToken(std::string s) {
    // The text was passed by value, so the calls below can use it up without changing the caller's
    // copy.
    std::string out;
    // The loop relies on PopToken removing what it returns from s. The first call drops everything
    // up to the colon, the second takes the cells, so a colon later in the row stays part of them.
    while (!s.empty()) {
        (void)core::PopToken(s, ":");
        const std::string line = core::PopToken(s, core::kCrLf);
        out += core::DecodeAngleCodes(line);
    }
    return out;
}

TEST(DecodePage, AgreesWithCuttingRowByRowOnRandomTexts) {
    // Characters listed more than once are drawn more often, which favours the ones that decide
    // where a row is cut. CR and LF are drawn separately, so lone ones turn up as well as pairs.
    constexpr std::string_view kAlphabet = "0B: :  <<>>4A1fx\r\n\r\n";
    // The fixed seed repeats the same texts on each run with the same standard library; the
    // distributions may draw differently in another.
    std::mt19937 random(20261218);
    // Both bounds are inclusive, hence the size less one.
    std::uniform_int_distribution<size_t> pick(0, kAlphabet.size() - 1);
    std::uniform_int_distribution<int> length(0, 60);
    for (int i = 0; i < 20000; ++i) {
        std::string text;
        for (int n = length(random); n > 0; --n)
            text += kAlphabet[pick(random)];
        // A mismatch ends the test at once and prints its text, instead of repeating the failure
        // for thousands of others.
        ASSERT_EQ(DecodePage(text), DecodeByPopToken(text)) << text;
    }
}

TEST(FindMalformedRow, NamesTheFirstRowWithABadCode) {
    struct Case {
        std::string_view name;
        std::string text;
        std::optional<std::string> expected;
    };
    // Malformed means exactly two characters between brackets that are not both hexadecimal
    // digits, in either case. <4> and <414> have the wrong length and count as typed characters.
    // Byte 31 acts as a bracket, so no two-character code is left there. Its literal is split in
    // two because the escape \x1f would otherwise take in the digit 1 that follows.
    const Case cases[] = {
        {"sound page", FormatPage("a<b>c\r\n", 1, 4, core::kBinaryText, kDecimalOffsets),
         std::nullopt},
        {"lower-case digits", "000001: <41> <42>\r\n000003: <0d> <0A>", "000003"},
        {"not a digit", "0003E8: <4G>", "0003E8"},
        {"short or long codes are typed characters", "000001: <4> <414>", std::nullopt},
        {"first of two", "000001: <zz>\r\n000002: <yy>", "000001"},
        {"byte 31 between brackets splits like a bracket",
         "000001: <\x1f"
         "1>",
         std::nullopt},
        {"a lone CR between brackets is no digit", "000001: <\r1>", "000001"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FindMalformedRow(c.text), c.expected);
        // A one-row page is named exactly when DecodePage takes its cells as typed.
        if (c.text.find("\r\n") == std::string::npos) {
            // The offset column is cut off so that just the cells are compared with the decoded
            // bytes.
            const std::string cells = c.text.substr(c.text.find(": ") + 2);
            EXPECT_EQ(DecodePage(c.text) == cells, c.expected.has_value());
        }
    }
}

TEST(FindRowWithoutColon, NamesTheLineThatDecodingWouldDrop) {
    struct Case {
        std::string_view name;
        std::string text;
        std::optional<std::string> expected;
    };
    // The name returned is the first word of the line: the offset if it is still there, otherwise
    // the first cell, as with <42>. A blank line holds no bytes to lose and is passed over. A
    // colon shown as a character does no harm, since the row has its own colon before it.
    const Case cases[] = {
        {"sound rows", "000001: <41> \r\n000002:   :  ", std::nullopt},
        {"blank line between rows", "000001: <41> \r\n  \r\n000002: <42> ", std::nullopt},
        {"colon deleted", "000001 <41> \r\n000002: <42> ", "000001"},
        {"last row's colon deleted", "000001: <41> \r\n000002 <42> ", "000002"},
        {"row cut by a line break", "000001: <41> \r\n<42> <43> \r\n000004: <44> ", "<42>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FindRowWithoutColon(c.text), c.expected);
    }
}

TEST(FindNonCodeCell, NamesTheRowAndTheCell) {
    struct Case {
        std::string_view name;
        std::string text;
        std::optional<std::string> row;
        std::string cell;
    };
    // This check is stricter than FindMalformedRow, which lets <414> and loose characters through
    // as typed text; here each cell must be a two-digit code. Codes may touch, as <43><44> does.
    // The cell is returned as typed, so that a message can quote it.
    const Case cases[] = {
        {"codes only", "000001: <41> <42>\r\n000003: <43><44> ", std::nullopt, ""},
        {"bracket lost", "000001: <41> \r\n000002: 441> <43> ", "000002", "441>"},
        {"character", "000001: <41> x ", "000001", "x"},
        {"code of three digits", "000001: <414> ", "000001", "<414>"},
        {"empty page", "", std::nullopt, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<RowCell> found = FindNonCodeCell(c.text);
        // Stopping here on a mismatch keeps the comparison below from reading an empty c.row.
        ASSERT_EQ(found.has_value(), c.row.has_value());
        if (found) {
            EXPECT_EQ(found->row, *c.row);
            EXPECT_EQ(found->cell, c.cell);
        }
    }
}

}  // namespace
}  // namespace zentrask::viewer
