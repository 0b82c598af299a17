// Tests of Goto positions, the target rule and the position readout.
#include "viewer/navigation.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "support/scripted_dialogs.h"
#include "viewer/page_format.h"

namespace zentrask::viewer {
namespace {

using testing::ScriptedDialogs;

TEST(ParsePosition, EvaluatesInItsOwnOrder) {
    struct Case {
        std::string_view text;
        int64_t foundOffset;
        int64_t expected;
    };
    // The text is split at the first plus, then at the first minus, and each right-hand part is
    // evaluated as a whole: 10-2-3 is 10-(2-3) = 11, but 10-2+3 is (10-2)+3 = 11. An empty left
    // side means the found offset and an empty right side the page size, so "5++" is 5+(100+160) =
    // 265. A leading dot counts blocks of 512, so .2 is 1024. A term that cannot be read, such as
    // 1.5, counts as 0, and so does a sum too large for 64 bits.
    const Case cases[] = {
        {"25", 4096, 25},        {"1 000", 4096, 1000},
        {"&H1000&", 4096, 4096}, {"&H200", 4096, 512},
        {"+100", 4096, 4196},    {"-100", 4096, 3996},
        {"+", 4096, 4256},       {"-", 4096, 3936},
        {".2", 4096, 1024},      {"&H200+.1", 4096, 1024},
        {"10-2+3", 4096, 11},    {"10+2-3", 4096, 9},
        {"10-2-3", 4096, 11},    {"1.5", 4096, 0},
        {"2+1.5", 4096, 2},      {"-50", 10, -40},
        {" 7 + 3 ", 4096, 10},   {"5++", 100, 265},
        {"12.6", 4096, 0},       {"abc", 4096, 0},
        {"", 4096, 0},           {"3000000000+1", 1, 3000000001},
        {"9e18+9e18", 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The last argument, 160, is the page size that a lone plus or minus moves by: 4096+160 =
        // 4256 and 4096-160 = 3936.
        EXPECT_EQ(ParsePosition(c.text, c.foundOffset, 160), c.expected);
    }
}

TEST(FindLast, LastOccurrence) {
    // Positions count from 1, so that 0 can mean not found; an empty search text also gives 0. The
    // second CR LF here starts at index 6, hence 7.
    EXPECT_EQ(FindLast("ab\r\ncd\r\nef", "\r\n"), 7);
    EXPECT_EQ(FindLast("abcabc", "abc"), 4);
    EXPECT_EQ(FindLast("abc", "x"), 0);
    EXPECT_EQ(FindLast("abc", ""), 0);
}

// The default offered in the Goto dialog must read back through ParsePosition as the same
// position, in whichever notation it is shown.
TEST(GotoDefaultText, HexadecimalOutsideStateZero) {
    EXPECT_EQ(GotoDefaultText(4096, kDecimalOffsets), "4096");
    EXPECT_EQ(GotoDefaultText(4096, kHexOffsets), "&H1000&");
    EXPECT_EQ(GotoDefaultText(4096, kMetafileListing), "&H1000&");
    // Accepting the default goes to the same place again.
    EXPECT_EQ(ParsePosition(GotoDefaultText(4096, kHexOffsets), 4096, 160), 4096);
    // The reader would take &H80000000& as negative: large positions stay decimal.
    EXPECT_EQ(GotoDefaultText(3000000000, kHexOffsets), "3000000000");
    // With a found offset of 1, a correct result can come only from the text itself.
    EXPECT_EQ(ParsePosition(GotoDefaultText(3000000000, kHexOffsets), 1, 160), 3000000000);
}

TEST(GoToPosition, PutsTheTargetOnTheThirdRow) {
    struct Case {
        int64_t position;
        bool moves;
        int64_t viewStart;
    };
    // The view starts two rows before the target but never before byte 1. With ten bytes a row, 25
    // gives 25-20 = 5, so the rows start at 5, 15 and 25, and the target opens the third. Position
    // 20 would give 0 and is raised to 1. The limit of 500 is itself a valid target; 501, 0 and
    // negative positions are not.
    const Case cases[] = {
        {25, true, 5},    {20, true, 1},  {21, true, 1},    {22, true, 2},    {1, true, 1},
        {500, true, 480}, {0, false, 77}, {-40, false, 77}, {501, false, 77},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.position);
        ViewerState state;
        state.viewWidth = 10;
        state.viewStart = 77;
        state.foundOffset = 10;
        EXPECT_EQ(GoToPosition(state, c.position, 500), c.moves);
        EXPECT_EQ(state.viewStart, c.viewStart);
        // A refused target must leave both fields alone, since later relative input such as +100
        // counts from foundOffset.
        EXPECT_EQ(state.foundOffset, c.moves ? c.position : 10);
    }
}

TEST(AskGoto, AsksForAPositionOrAFind) {
    ViewerState state;
    state.foundOffset = 4096;
    state.viewPageSize = 160;
    const std::string lastFind = "%0D%0A";

    ScriptedDialogs dialogs;
    // The offset is relative to foundOffset: 4096+100 = 4196. The default is offered in
    // hexadecimal because the state passed is kHexOffsets.
    dialogs.QueueInput("+100");
    GotoRequest request = AskGoto(dialogs, state, lastFind, kHexOffsets);
    EXPECT_EQ(request.kind, GotoRequest::Kind::kPosition);
    EXPECT_EQ(request.position, 4196);
    ASSERT_EQ(dialogs.calls().size(), 1u);
    EXPECT_EQ(dialogs.calls()[0].text, "File position to go to (or '=...' for find)?");
    EXPECT_EQ(dialogs.calls()[0].title, "Goto");
    EXPECT_EQ(dialogs.calls()[0].defaultText, "&H1000&");

    ScriptedDialogs again;
    // An equals sign alone asks a second time, now with the last search text as the default. The
    // second answer gives up its leading equals sign and keeps its percent codes undecoded.
    again.QueueInput("=");
    again.QueueInput("=%0D%0A");
    request = AskGoto(again, state, lastFind, kDecimalOffsets);
    EXPECT_EQ(request.kind, GotoRequest::Kind::kFind);
    EXPECT_EQ(request.findText, "%0D%0A");
    ASSERT_EQ(again.calls().size(), 2u);
    EXPECT_EQ(again.calls()[0].defaultText, "4096");
    EXPECT_EQ(again.calls()[1].defaultText, "=%0D%0A");

    ScriptedDialogs cancel;
    // An empty answer means no action. It must not reach ParsePosition, which would turn it into
    // position 0.
    cancel.QueueInput("");
    EXPECT_EQ(AskGoto(cancel, state, lastFind, kDecimalOffsets).kind, GotoRequest::Kind::kNothing);
}

TEST(PositionReadout, PositionOfTheClickedCell) {
    std::string bytes(30, 'x');
    const std::string decimal = FormatPage(bytes, 1, 10, core::kPureBinary, kDecimalOffsets);
    const std::string hex = FormatPage(bytes, 1, 10, core::kPureBinary, kHexOffsets);
    const std::string blocks = FormatPage(bytes, 1, 10, core::kPureBinary, kHexBlockOffsets);
    // Each row: the offset column, ": ", ten five-character cells, CR LF.
    const int64_t thirdCellOfRow2 = 60 + 8 + 2 * 5;
    struct Case {
        std::string_view name;
        // This is a reference, so the three pages above must outlive the table.
        const std::string& text;
        int64_t caret;
        HexState hexState;
        std::string_view expected;
    };
    // A caret anywhere in a cell gives that cell's byte. In the second row's offset column it
    // gives 10, the byte before the row. Block offsets add two characters to each row, such as
    // ".0", so rows are 62 long and cells start at 10; the second cell of row 2 is byte 12, or
    // 0xC.
    const Case cases[] = {
        {"decimal", decimal, thirdCellOfRow2, kDecimalOffsets, "13"},
        {"hexadecimal", hex, thirdCellOfRow2, kHexOffsets, "0xD"},
        {"inside the cell", decimal, thirdCellOfRow2 + 3, kDecimalOffsets, "13"},
        {"first cell of the first row", decimal, 8, kDecimalOffsets, "1"},
        {"last cell of the first row", decimal, 8 + 45, kDecimalOffsets, "10"},
        {"in the offset column", decimal, 62, kDecimalOffsets, "10"},
        {"block offsets", blocks, 62 + 10 + 5, kHexBlockOffsets, "0xC"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PositionReadout(c.text, c.caret, core::kPureBinary, c.hexState, 1), c.expected);
    }
}

TEST(PositionReadout, OffsetColumnsLongerThanNineCharacters) {
    const std::string bytes(30, 'x');
    struct Case {
        std::string_view name;
        int64_t start;
        HexState hexState;
        std::string_view expected;
    };
    // Offset columns have no fixed length: 200000 is shown as 030D40.186, ten characters. A reader
    // that assumed six or eight would pick the wrong cell. The third cell lies two bytes after the
    // row's start, so 0x30D40 becomes 0x30D42.
    const Case cases[] = {
        {"hexadecimal with the block from 128 KiB", 200000, kHexBlockOffsets, "0x30D42"},
        {"decimal from 10^9", 1'000'000'000, kDecimalOffsets, "1000000002"},
        {"hexadecimal above 32 bits", 0x100000060, kHexOffsets, "0x100000062"},
        {"block number above 32 bits", 0x100000060, kHexBlockOffsets, "0x100000062"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string page = FormatPage(bytes, c.start, 10, core::kPureBinary, c.hexState);
        // The third cell of the first row: the row's offset column, ": ", two cells.
        const auto thirdCell = static_cast<int64_t>(page.find(':')) + 2 + 2 * 5;
        EXPECT_EQ(PositionReadout(page, thirdCell, core::kPureBinary, c.hexState, c.start),
                  c.expected);
    }
}

TEST(BytesSpan, CoversTheCellsOrCharactersOfTheBytes) {
    const std::string hello = "Hello\r\n";
    struct Case {
        std::string_view name;
        int64_t start;
        int16_t mode;
        HexState hexState;
        int64_t position;
        int64_t length;
        std::optional<std::string_view> covered;
    };
    // Positions count in the file, not in the page: with a start of 101, position 102 is the
    // second character. A binary cell is five characters wide, and the span leaves out the last
    // one of its final cell, so two cells cover nine characters. A span across rows takes in the
    // line break and the next offset column. Length 0 still gives a span, an empty one, while a
    // position outside the page or a listing gives none.
    const Case cases[] = {
        {"two cells", 1, core::kPureBinary, kDecimalOffsets, 2, 2, "<65> <6C>"},
        {"across a line break", 1, core::kPureBinary, kHexOffsets, 4, 2, "<6C> \r\n000005: <6F>"},
        {"characters in Binary/Text", 1, core::kBinaryText, kDecimalOffsets, 1, 1, "  H "},
        {"long offset column", 200001, core::kPureBinary, kHexBlockOffsets, 200006, 1, "<0D>"},
        {"cut at the page's end", 1, core::kPureBinary, kDecimalOffsets, 6, 5, "<0D> <0A>"},
        {"a caret only", 1, core::kPureBinary, kDecimalOffsets, 5, 0, ""},
        {"text mode", 101, core::kPureText, kDecimalOffsets, 102, 3, "ell"},
        {"text cut at the page's end", 101, core::kPureText, kDecimalOffsets, 105, 9, "o\r\n"},
        {"before the page", 101, core::kPureText, kDecimalOffsets, 100, 1, std::nullopt},
        {"after the page", 1, core::kPureBinary, kDecimalOffsets, 8, 1, std::nullopt},
        {"metafile listing", 1, core::kPureBinary, kMetafileListing, 1, 1, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text = FormatPage(hello, c.start, 4, c.mode, c.hexState);
        const std::optional<TextSpan> span =
            BytesSpan(text, c.start, 4, c.mode, c.hexState, c.position, c.length);
        // This must stop the test on a mismatch, because the comparison below reads c.covered
        // whenever a span was found.
        ASSERT_EQ(span.has_value(), c.covered.has_value());
        if (span) {
            EXPECT_EQ(
                text.substr(static_cast<size_t>(span->index), static_cast<size_t>(span->length)),
                *c.covered);
        }
    }
}

TEST(PositionReadout, ListingAndTextModes) {
    // The first row is 46 characters long with its line break, so caret 50 falls in the offset
    // column of the second.
    const std::string listing =
        "000100 = 03 : <03> <00> <00> <00> <00> <00> \r\n"
        "000106: <41> \r\n";
    // In a listing the row's own offset is read as hexadecimal and shown in decimal: 000106 is
    // 262.
    EXPECT_EQ(PositionReadout(listing, 50, core::kPureBinary, kMetafileListing, 1), "262");
    // In text modes each character is one byte, line breaks included, so the position is 101+5 =
    // 106.
    EXPECT_EQ(PositionReadout("ab\r\ncd", 5, core::kPureText, kDecimalOffsets, 101), "106");
}

}  // namespace
}  // namespace zentrask::viewer
