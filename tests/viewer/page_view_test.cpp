// Tests of one render of the viewer: page size, scroll bar, labels and the page shown.
#include "viewer/page_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"
#include "viewer/page_format.h"

namespace zentrask::viewer {
namespace {

using namespace std::string_literals;
using testing::ScriptedDialogs;
using testing::TempDir;

// The result is an int16_t, so great heights are capped. A text page stops at 32767; a binary page
// with rows of 10 stops at 32760, which is four steps of 8190 bytes, each of 819 whole rows.
TEST(PageSize, FromTheTextBoxHeight) {
    struct Case {
        std::string_view name;
        double height;
        int16_t width;
        int16_t mode;
        int16_t expected;
    };
    // A binary page is four steps of whole rows. At width 10, 160 is four steps of 40 bytes, and
    // at width 4, 176 is four steps of 44. A row of 50 does not fit a step at this height, so the
    // result is 0. For text the height is rounded first and then halved, dropping the fraction:
    // 32.5 becomes 32 and 16, 33.5 becomes 34 and 17, 31.4 becomes 31 and 15.
    const Case cases[] = {
        {"binary: whole rows per step", 1845, 10, core::kPureBinary, 160},
        {"binary/text the same", 1845, 4, core::kBinaryText, 176},
        {"height rounded half to even, down", 32.5, 10, core::kPureText, 16},
        {"height rounded half to even, up", 33.5, 10, core::kPureText, 17},
        {"row wider than a step", 1845, 50, core::kPureBinary, 0},
        {"text modes: half the height", 1845, 10, core::kPureText, 922},
        {"full text", 31.4, 10, core::kFullText, 15},
        {"text page at most 16 bits", 100000, 10, core::kPureText, 32767},
        {"binary page at most 16 bits, still whole rows", 400000, 10, core::kPureBinary, 32760},
        {"negative height", -50, 10, core::kPureText, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PageSize(c.height, c.width, c.mode), c.expected);
    }
}

TEST(ScrollBar, CountsStepsOfAQuarterPage) {
    // The step is 160 / 4 = 40 bytes. Byte 1000 lies in step 999 / 40 = 24 and the page start 121
    // in step 120 / 40 = 3. Going back, a step times 40 plus 1 is a position, so 3 gives 121.
    const ScrollBarSetting bar = ScrollBarFor(1000, 121, 160);
    EXPECT_EQ(bar.step, 40);
    EXPECT_EQ(bar.maximum, 24);
    EXPECT_EQ(bar.value, 3);
    EXPECT_EQ(bar.stepsPerUnit, 1);
    EXPECT_EQ(ScrollBarTarget(bar, 3), 121);
    EXPECT_EQ(StepKeyTarget(bar, 3, 121, +1), 161);
    EXPECT_EQ(StepKeyTarget(bar, 3, 121, -1), 81);
    // Position 961 = 24 * 40 + 1 starts the last step and position 1 the first. Beyond either
    // there is no target, so the result is empty and not a position held at the edge.
    EXPECT_EQ(StepKeyTarget(bar, 24, 961, +1), std::nullopt);
    EXPECT_EQ(StepKeyTarget(bar, 0, 1, -1), std::nullopt);
    // The 256-byte page the loader falls back to has steps of 64 bytes.
    EXPECT_EQ(ScrollBarFor(1000, 1, kFallbackPageSize).step, 64);
    // A page too small for a quarter still moves.
    EXPECT_EQ(ScrollBarFor(10, 5, 2).step, 1);
}

// The maximum is the step that holds the last byte, (length - 1) / 40 for a file with bytes. A
// length of 1000 gives 24, and 1001 is the first to need 25. An empty file gives 0, not a negative
// step.
TEST(ScrollBar, EndsAtThePageOfTheLastByte) {
    struct Case {
        int64_t length;
        int16_t maximum;
    };
    // Steps of 40 bytes.
    const Case cases[] = {{1000, 24}, {1001, 25}, {999, 24}, {40, 0}, {41, 1}, {1, 0}, {0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        const ScrollBarSetting bar = ScrollBarFor(c.length, 1, 160);
        EXPECT_EQ(bar.maximum, c.maximum);
        const int64_t lastPage = ScrollBarTarget(bar, bar.maximum);
        // The last page must start inside the file but within its final 40 bytes: for 1000 it
        // starts at 961, and 961 + 40 is past the end. An empty file still has position 1.
        EXPECT_LE(lastPage, std::max<int64_t>(c.length, 1));
        EXPECT_GT(lastPage + 40, c.length);
    }
}

TEST(ScrollBar, ReachesEveryPageOfAFileOverTwoGigabytes) {
    // This length makes 125,000,000 steps of 40 bytes, far more than an int16_t can count, so one
    // unit of the bar stands for several steps.
    const int64_t length = 5'000'000'000;
    const int16_t pageSize = 160;
    const ScrollBarSetting start = ScrollBarFor(length, 1, pageSize);
    EXPECT_GT(start.stepsPerUnit, 1);
    EXPECT_LE(start.lastStep / start.stepsPerUnit, 32767);
    // The bar's far end lands within one unit of the file's end.
    const int64_t farEnd = ScrollBarTarget(start, start.maximum);
    // The maximum is a whole number of units, so the bar's far end may stop short of the last
    // step, but by less than one unit.
    EXPECT_LE(farEnd, length);
    EXPECT_GT(farEnd, length - start.step * start.stepsPerUnit);
    // Keys move one step (a quarter page) from the page shown, up to the last step.
    const int64_t viewStart = 4'321'000'001;
    const ScrollBarSetting bar = ScrollBarFor(length, viewStart, pageSize);
    EXPECT_EQ(bar.value, viewStart / 40 / bar.stepsPerUnit);
    // One unit covers many steps, so the key's target is worked out from the position shown. Taken
    // from the bar's value, a single key press could jump a whole unit.
    EXPECT_EQ(StepKeyTarget(bar, bar.value, viewStart, +1), viewStart + 40);
    EXPECT_EQ(StepKeyTarget(bar, bar.value, viewStart, -1), viewStart - 40);
    // The last step is 4999999999 / 40 = 124999999, so the last page starts at 4999999961. The bar
    // is already at its maximum one step earlier, yet the key still moves: the position decides
    // where the end is, not the bar.
    const int64_t lastPage = bar.lastStep * 40 + 1;
    EXPECT_EQ(StepKeyTarget(bar, bar.maximum, lastPage - 40, +1), lastPage);
    EXPECT_EQ(StepKeyTarget(bar, bar.maximum, lastPage, +1), std::nullopt);
}

// The arguments are start and length, and the label ends at start + length - 1, so no bytes from 1
// end at 0. Hex numbers are padded to eight digits and grow to nine where needed.
TEST(Labels, CaptionAndRange) {
    EXPECT_EQ(RangeLabel(1, 160), "0x00000001-0x000000A0 (1-160)");
    EXPECT_EQ(RangeLabel(1, 0), "0x00000001-0x00000000 (1-0)");
    EXPECT_EQ(RangeLabel(0x123456789, 16), "0x123456789-0x123456798 (4886718345-4886718360)");
    EXPECT_EQ(RangeLabel(4294967380, 1), "0x100000054-0x100000054 (4294967380-4294967380)");
    EXPECT_EQ(CaptionText("/d/a.bin", 0), "/d/a.bin (0 bytes)");
    EXPECT_EQ(CaptionText("/d/a.bin", 1234), "/d/a.bin (1234 bytes)");
    // Without a length the size is left out of the caption, unlike 0, which is the known size of
    // an empty file.
    EXPECT_EQ(CaptionText("/d/a.bin", std::nullopt), "/d/a.bin");
}

// Open writes the file and fills in the request in m_state. ShowPage then reads the page and puts
// its bytes, length and page size back into the same state, so the tests check that state beside
// the returned view.
class ShowPageTest : public ::testing::Test {
  protected:
    void Open(const std::string& bytes, int16_t mode, int64_t start = 1, int16_t width = 4) {
        m_state.viewPath = m_dir.WriteFile("file.bin", bytes);
        m_state.viewMode = mode;
        m_state.viewStart = start;
        m_state.viewWidth = width;
    }

    TempDir m_dir;
    ViewerState m_state;
    ScriptedDialogs m_dialogs;
};

TEST_F(ShowPageTest, RendersTheHelloPage) {
    Open("Hello\r\n", core::kBinaryText);
    const PageView view = ShowPage(m_state, m_dialogs, 1845, kDecimalOffsets);
    // Each cell is five characters wide, with a letter in the middle or a code and a blank. The
    // second row has three cells of four and ends without CR LF.
    EXPECT_EQ(view.text, "000001:   H    e    l    l  \r\n000005:   o  <0D> <0A> ");
    EXPECT_EQ(m_state.viewLoaded, "Hello\r\n");
    // The length is what the file could give, 7 bytes, while the page size is the room for 176.
    EXPECT_EQ(m_state.viewLength, 7);
    EXPECT_EQ(m_state.viewPageSize, 176);
    EXPECT_TRUE(view.legendVisible);
    EXPECT_EQ(view.legend, "<20>=space <0D>=CR <0A>=LF <09>=TAB");
    EXPECT_TRUE(view.scrollBarVisible);
    EXPECT_EQ(view.caption, m_state.viewPath + " (7 bytes)");
    EXPECT_EQ(view.rangeLabel, "0x00000001-0x00000007 (1-7)");
    EXPECT_TRUE(m_dialogs.calls().empty());
}

TEST_F(ShowPageTest, PagesAFileAndFallsBackTo256Bytes) {
    std::string bytes;
    for (int i = 0; i < 1000; ++i)
        bytes += static_cast<char>('a' + i % 26);
    Open(bytes, core::kPureBinary, 121, 10);
    PageView view = ShowPage(m_state, m_dialogs, 1845, kHexOffsets);
    EXPECT_EQ(m_state.viewLength, 160);
    // Positions count from 1, so the page at 121 begins at index 120. Its 160 bytes end at 280,
    // which is 0x118, and the first row's label is 121 in hex, 79.
    EXPECT_EQ(m_state.viewLoaded, bytes.substr(120, 160));
    EXPECT_EQ(view.scrollBar.maximum, 24);  // the step of byte 1000
    EXPECT_EQ(view.scrollBar.value, 3);
    EXPECT_EQ(view.rangeLabel, "0x00000079-0x00000118 (121-280)");
    EXPECT_EQ(view.text.substr(0, 8), "000079: ");

    m_state.viewWidth = 50;  // wider than a step: the page size works out as 0
    view = ShowPage(m_state, m_dialogs, 1845, kHexOffsets);
    EXPECT_EQ(m_state.viewPageSize, 256);
    // From position 121 the file still has 880 bytes, enough to fill the fallback page; its
    // quarter gives the step of 64.
    EXPECT_EQ(m_state.viewLength, 256);
    EXPECT_EQ(view.scrollBar.step, 64);
}

// A height of 20 gives pages of 10 bytes. In the first case the tenth byte is the CR, so the page
// takes the LF too and is 11 bytes long, while viewPageSize stays 10. A CR that ends the file has
// nothing to take.
TEST_F(ShowPageTest, PureTextNeverSplitsACrLfPair) {
    struct Case {
        std::string_view name;
        std::string bytes;
        std::string page;
    };
    const Case cases[] = {
        {"CR at the page's end takes the next byte", "abcdefghi\r\nxyz", "abcdefghi\r\n"},
        {"CR at the file's end", "abcdefghi\r", "abcdefghi\r"},
        {"no CR", "abcdefghijklm", "abcdefghij"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Open(c.bytes, core::kPureText);
        const PageView view = ShowPage(m_state, m_dialogs, 20, kDecimalOffsets);
        EXPECT_EQ(m_state.viewPageSize, 10);
        EXPECT_EQ(view.text, c.page);
        EXPECT_EQ(m_state.viewLength, static_cast<int64_t>(c.page.size()));
        EXPECT_FALSE(view.legendVisible);
    }
}

TEST_F(ShowPageTest, FullTextShowsTheWholeFileFromItsStart) {
    const std::string bytes(5000, 'x');
    Open(bytes, core::kFullText, 777);
    const PageView view = ShowPage(m_state, m_dialogs, 20, kDecimalOffsets);
    // The requested start of 777 is overwritten in the state, so that it agrees with the page
    // shown. The height does not limit the page either.
    EXPECT_EQ(m_state.viewStart, 1);
    EXPECT_EQ(view.text, bytes);
    EXPECT_EQ(m_state.viewLength, 5000);
    EXPECT_FALSE(view.scrollBarVisible);
}

TEST_F(ShowPageTest, TextPageWithAZeroByteShowsEveryByte) {
    // The s suffix keeps the literal's full length of five. As a plain literal it would end at the
    // zero byte, and the file would hold just "ab".
    Open("ab\0cd"s, core::kPureText);
    const PageView view = ShowPage(m_state, m_dialogs, 200, kDecimalOffsets);
    EXPECT_EQ(view.text, "ab\0cd"s);
    EXPECT_EQ(m_state.viewLoaded, "ab\0cd"s);
    EXPECT_EQ(m_state.viewLength, 5);
}

TEST_F(ShowPageTest, PureTextPageTakesTheRestOfACutCharacter) {
    struct Case {
        std::string_view name;
        std::string bytes;
        int64_t length;  // of the 3-byte page from position 1
    };
    // A height of 6 gives 3 bytes. The page a E2 82 lacks one byte and grows to 4; a F0 9F lacks
    // two and grows to 5. If the next byte cannot continue the character, or the file ends, the
    // length stays 3. The literals are split before "cd" because c and d are hex digits and would
    // join the escape.
    const Case cases[] = {
        {"two-byte character",
         "ab\xC3\xA9"
         "cd",
         4},
        {"three-byte character",
         "a\xE2\x82\xAC"
         "cd",
         4},
        {"four-byte character cut after its second byte", "a\xF0\x9F\x98\x80", 5},
        {"what follows does not complete it", "ab\xC3x", 3},
        {"cut by the file's end", "ab\xC3", 3},
        {"whole characters",
         "a\xC3\xA9"
         "cd",
         3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Open(c.bytes, core::kPureText);
        const PageView view = ShowPage(m_state, m_dialogs, 6, kDecimalOffsets);
        EXPECT_EQ(m_state.viewLength, c.length);
        EXPECT_EQ(view.text, c.bytes.substr(0, static_cast<size_t>(c.length)));
    }
    // Binary pages are bytes, whatever they hold.
    Open("ab\xC3\xA9", core::kBinaryText);
    const PageView view = ShowPage(m_state, m_dialogs, 160, kDecimalOffsets);
    EXPECT_EQ(m_state.viewLength, 4);
}

// An empty file is a page like others, with no bytes: the caption gives its size as 0, the range
// ends one before its start, and the bar has a single position.
TEST_F(ShowPageTest, EmptyFile) {
    Open("", core::kPureBinary);
    const PageView view = ShowPage(m_state, m_dialogs, 1845, kDecimalOffsets);
    EXPECT_EQ(view.text, "");
    EXPECT_EQ(view.rangeLabel, "0x00000001-0x00000000 (1-0)");
    EXPECT_EQ(view.caption, m_state.viewPath + " (0 bytes)");
    EXPECT_EQ(view.scrollBar.maximum, 0);
}

TEST_F(ShowPageTest, MissingFileIsReportedAndShowsAnEmptyPage) {
    m_state.viewPath = m_dir.Join("gone.bin");
    m_state.viewMode = core::kPureBinary;
    m_state.viewStart = 11;
    m_state.viewWidth = 4;
    // These leftovers of an earlier page show what a failed read clears: viewLoaded is emptied,
    // viewLength keeps its 40. The range label counts no bytes all the same, so it ends at 11 + 0
    // - 1 = 10.
    m_state.viewLength = 40;
    m_state.viewLoaded = "old";
    const PageView view = ShowPage(m_state, m_dialogs, 1845, kDecimalOffsets);
    EXPECT_FALSE(view.loaded);
    EXPECT_EQ(view.text, "");
    EXPECT_EQ(m_state.viewLoaded, "");
    EXPECT_EQ(m_state.viewLength, 40);
    EXPECT_EQ(view.rangeLabel, "0x0000000B-0x0000000A (11-10)");
    EXPECT_EQ(view.caption, m_state.viewPath);
    EXPECT_EQ(m_dialogs.messages(), std::vector<std::string>{"Error opening " + m_state.viewPath +
                                                             ":\r\nNo such file or directory"});
    EXPECT_EQ(m_dialogs.calls()[0].title, "");
}

TEST_F(ShowPageTest, PageOfAFileOverFourGigabytes) {
    // A sparse file: only its last bytes are written.
    const int64_t length = 5'000'000'000;
    m_state.viewPath = m_dir.WriteSparseFile("big.bin", length, "Hello");
    m_state.viewMode = core::kPureBinary;
    m_state.viewWidth = 4;
    // Starting 7 before the last position shows the last 8 bytes: three unwritten ones, which read
    // as zero, and then Hello.
    m_state.viewStart = length - 7;
    const PageView view = ShowPage(m_state, m_dialogs, 1845, kDecimalOffsets);
    // Row labels grow past six digits as needed. Both rows are full, so the last one ends with CR
    // LF too.
    EXPECT_EQ(view.text,
              "4999999993: <00> <00> <00> <48> \r\n4999999997: <65> <6C> <6C> <6F> \r\n");
    EXPECT_EQ(view.rangeLabel, "0x12A05F1F9-0x12A05F200 (4999999993-5000000000)");
    EXPECT_EQ(view.caption, m_state.viewPath + " (5000000000 bytes)");
    EXPECT_GT(view.scrollBar.stepsPerUnit, 1);
    EXPECT_EQ(view.scrollBar.value, view.scrollBar.maximum);
}

}  // namespace
}  // namespace zentrask::viewer
