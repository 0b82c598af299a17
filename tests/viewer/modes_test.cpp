// Tests of choosing the display mode, the row width and the display state.
#include "viewer/modes.h"

#include <gtest/gtest.h>

#include <string>

#include "core/app_state.h"
#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"
#include "viewer/page_format.h"

namespace zentrask::viewer {
namespace {

using testing::ScriptedDialogs;
using testing::TempDir;

// Each row writes one file and asks both functions about it, so their answers have to agree: a
// zero found early means Binary/Text, anything else, the empty file included, means Pure Text.
TEST(LooksBinary, ZeroByteAmongTheFirstThousand) {
    struct Case {
        std::string_view name;
        std::string bytes;
        bool expected;
    };
    // The two strings sit on either side of the limit. Index 999 is the 1000th byte and still
    // counts, while index 1000 is the 1001st and makes the file pass as text.
    std::string zeroAt1000(1000, 'a');
    zeroAt1000[999] = '\0';
    std::string zeroAt1001(1001, 'a');
    zeroAt1001[1000] = '\0';
    const Case cases[] = {
        {"zero at byte 1000", zeroAt1000, true},
        {"zero at byte 1001", zeroAt1001, false},
        {"short file with a zero", std::string("ab\0", 3), true},
        {"text", "Hello\r\n", false},
        {"empty", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        ScriptedDialogs dialogs;
        // This call has to come first, because its argument writes the file that the next check
        // opens by name.
        EXPECT_EQ(LooksBinary(dir.WriteFile("f", c.bytes), dialogs), c.expected);
        EXPECT_EQ(ResolveAutoDetect(dir.Join("f"), dialogs),
                  c.expected ? core::kBinaryText : core::kPureText);
        EXPECT_TRUE(dialogs.calls().empty());
    }
}

// A directory stands in for the unreadable file: the path exists, but reading it as a file fails.
// The caller gets a plain false, so the single message is the only sign that the answer does not
// come from file contents.
TEST(LooksBinary, FileThatCannotBeOpenedIsReportedAndNotBinary) {
    TempDir dir;
    ScriptedDialogs dialogs;
    EXPECT_FALSE(LooksBinary(dir.path(), dialogs));
    EXPECT_EQ(dialogs.messages(),
              std::vector<std::string>{"Error opening " + dir.path() + ":\r\nIs a directory"});
}

// File() uses one fixed name, so each loop pass below works on the same path with new contents.
// The dialogs are shared by a whole test.
class ChooseModeTest : public ::testing::Test {
  protected:
    std::string File(std::string bytes) { return m_dir.WriteFile("file", bytes); }

    TempDir m_dir;
    ScriptedDialogs m_dialogs;
};

TEST_F(ChooseModeTest, KeepsEditedBytesAcrossBinaryModes) {
    const std::string path = File("ABC");
    std::string text = FormatPage("ABC", 1, 8, core::kPureBinary, kDecimalOffsets);
    // 0x42 is B and 0x41 is A, so this edits the second byte. The new code is as long as the old
    // one, which keeps the row's columns in place. The file still holds ABC, so AAC below can only
    // come from the page text.
    text.replace(text.find("<42>"), 4, "<41>");
    const ModeChoice choice =
        ChooseMode(core::kPureBinary, core::kBinaryText, text, kDecimalOffsets, path, m_dialogs);
    EXPECT_FALSE(choice.reload);
    EXPECT_EQ(choice.viewMode, core::kBinaryText);
    EXPECT_EQ(choice.bytes, "AAC");
    EXPECT_EQ(FormatPage(choice.bytes, 1, 8, choice.viewMode, kDecimalOffsets),
              "000001:   A    A    C  ");
}

// With four bytes a row, the page has the rows 000001 (ABCD) and 000005 (a space, then EFG). Each
// case damages one spot, and the refusal has to name the row where it lies.
TEST_F(ChooseModeTest, RefusesToRenderABinaryPageThatWouldLoseBytes) {
    const std::string path = File("ABCD EFG");
    struct Case {
        std::string_view name;
        std::string find;
        std::string with;
        int16_t oldMode;
        std::string named;
    };
    const Case cases[] = {
        {"colon deleted", "000005:", "000005", core::kPureBinary, "the row \"000005\" has no"},
        {"Pure Binary cell that is no code", "<41>", "441>", core::kPureBinary,
         "the row \"000001\" holds \"441>\""},
        {"malformed code in Binary/Text", "<20>", "<4G>", core::kBinaryText,
         "the row \"000005\" holds an angle code"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = FormatPage("ABCD EFG", 1, 4, c.oldMode, kDecimalOffsets);
        text.replace(text.find(c.find), c.find.size(), c.with);
        // The list includes the mode the page is already in, so a damaged page is refused even
        // when the chosen mode equals the old one.
        for (const int16_t newIndex : {core::kBinaryText, core::kPureText, core::kPureBinary}) {
            const ModeChoice choice =
                ChooseMode(c.oldMode, newIndex, text, kDecimalOffsets, path, m_dialogs);
            EXPECT_FALSE(choice.reload);
            EXPECT_EQ(choice.viewMode, c.oldMode);
            // rfind with position 0 matches only at the very start, so this checks a prefix rather
            // than searching the message.
            EXPECT_EQ(choice.refusal.rfind("The display mode was not changed: ", 0), 0u);
            EXPECT_NE(choice.refusal.find(c.named), std::string::npos) << choice.refusal;
        }
    }
    // A letter typed in Binary/Text is a byte of its own there.
    std::string text = FormatPage("ABCD EFG", 1, 4, core::kBinaryText, kDecimalOffsets);
    // Five characters replace five, so the cell keeps its width and the page still decodes. The
    // empty refusal shows that the change of mode is accepted.
    text.replace(text.find("  A  "), 5, "  Z  ");
    EXPECT_EQ(
        ChooseMode(core::kBinaryText, core::kPureBinary, text, kDecimalOffsets, path, m_dialogs)
            .refusal,
        "");
}

// Rows that reload carry no bytes, since the page is then taken from the file. The others return
// the page's own bytes: "Hel" is shorter than the file's "Hello", so a result of "Hel" proves that
// the file was not read instead.
TEST_F(ChooseModeTest, WhenThePageIsReadAgain) {
    const std::string path = File("Hello");
    const std::string binaryText = FormatPage("Hello", 1, 8, core::kPureBinary, kDecimalOffsets);
    // Same bytes and mode as above, but in the listing state, whose text is not decoded back into
    // bytes. Leaving a binary mode from it therefore needs a reload.
    const std::string listing = FormatPage("Hello", 1, 8, core::kPureBinary, kMetafileListing);
    struct Case {
        std::string_view name;
        int16_t oldMode;
        int16_t newIndex;
        std::string text;
        HexState hexState;
        bool reload;
        std::string bytes;
    };
    const Case cases[] = {
        {"into full text", core::kPureText, core::kFullText, "Hello", kDecimalOffsets, true, ""},
        {"out of full text", core::kFullText, core::kPureText, "Hello", kDecimalOffsets, true, ""},
        {"pure text to binary keeps the text", core::kPureText, core::kPureBinary, "Hel",
         kDecimalOffsets, false, "Hel"},
        {"binary to pure text decodes", core::kPureBinary, core::kPureText, binaryText,
         kDecimalOffsets, false, "Hello"},
        {"nothing in the text box", core::kPureBinary, core::kBinaryText, "", kDecimalOffsets, true,
         ""},
        {"a listing gives no bytes back", core::kPureBinary, core::kBinaryText, listing,
         kMetafileListing, true, ""},
        {"state 3 does not matter in text modes", core::kPureText, core::kBinaryText, "Hel",
         kMetafileListing, false, "Hel"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ModeChoice choice =
            ChooseMode(c.oldMode, c.newIndex, c.text, c.hexState, path, m_dialogs);
        EXPECT_EQ(choice.reload, c.reload);
        // The new mode is taken in every row, whether or not the page is read again.
        EXPECT_EQ(choice.viewMode, c.newIndex);
        EXPECT_EQ(choice.bytes, c.bytes);
    }
}

TEST_F(ChooseModeTest, FullTextForAFileTooLongForItIsPureTextKeepingThePage) {
    const struct {
        std::string_view name;
        int64_t length;
        int16_t viewMode;
        bool reload;
        bool refused;
    } cases[] = {
        {"at the limit", kFullTextLimit, core::kFullText, true, false},
        {"one byte more", kFullTextLimit + 1, core::kPureText, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The file is really written at the tested length, because ChooseMode is given only a path
        // and no size.
        const std::string path = File(std::string(static_cast<size_t>(c.length), 'a'));
        const ModeChoice choice = ChooseMode(core::kPureText, core::kFullText, "edited",
                                             kDecimalOffsets, path, m_dialogs);
        EXPECT_EQ(choice.viewMode, c.viewMode);
        EXPECT_EQ(choice.reload, c.reload);
        EXPECT_EQ(choice.bytes, c.reload ? "" : "edited");
        // The refusal is dereferenced only in the row that expects one, as the conditional
        // evaluates just the chosen branch.
        EXPECT_EQ(choice.fullTextRefused, c.refused ? *FullTextRefusal(path, c.length) : "");
        // Falling back to Pure Text is reported in fullTextRefused alone. The refusal field stays
        // empty, as the page itself could be converted.
        EXPECT_TRUE(choice.refusal.empty());
    }
}

// The limit matters only to Full Text: a file one byte over it leaves Binary/Text as it was and
// yields no message.
TEST_F(ChooseModeTest, OnlyFullTextIsLeftForAFileTooLongForIt) {
    const struct {
        std::string_view name;
        int64_t length;
        int16_t mode;
        int16_t modeAfter;
        bool refused;
    } cases[] = {
        {"Full Text at the limit", kFullTextLimit, core::kFullText, core::kFullText, false},
        {"Full Text one byte more", kFullTextLimit + 1, core::kFullText, core::kPureText, true},
        {"Binary/Text one byte more", kFullTextLimit + 1, core::kBinaryText, core::kBinaryText,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = File(std::string(static_cast<size_t>(c.length), 'a'));
        // A copy is needed because the row is const and the function changes the mode through its
        // argument.
        int16_t mode = c.mode;
        const std::optional<std::string> refusal = LeaveFullTextIfTooLong(mode, path);
        EXPECT_EQ(mode, c.modeAfter);
        EXPECT_EQ(refusal, c.refused ? FullTextRefusal(path, c.length) : std::nullopt);
    }
}

// The file decides the mode and the page supplies the bytes: the binary file gives Binary/Text,
// yet the result still holds "edited". Above 10000 bytes of text the mode stays AutoDetect and is
// left to be settled by the reload.
TEST_F(ChooseModeTest, AutoDetect) {
    struct Case {
        std::string_view name;
        std::string file;
        bool reload;
        int16_t viewMode;
    };
    const Case cases[] = {
        {"binary file", std::string("ab\0cd", 5), false, core::kBinaryText},
        {"text of 10000 bytes keeps the page", std::string(10000, 'a'), false, core::kPureText},
        {"text of 10001 bytes is read again", std::string(10001, 'a'), true, core::kAutoDetect},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = File(c.file);
        const ModeChoice choice = ChooseMode(core::kPureText, core::kAutoDetect, "edited",
                                             kDecimalOffsets, path, m_dialogs);
        EXPECT_EQ(choice.reload, c.reload);
        EXPECT_EQ(choice.viewMode, c.viewMode);
        EXPECT_EQ(choice.bytes, c.reload ? "" : "edited");
    }
}

// The minimum applies before rounding: 3.6 would round to 4 but is rejected, while 12.6 becomes
// 13. Spaces inside a number are skipped, &H marks hexadecimal, and 40000 is rejected because it
// does not fit in int16_t, which ends at 32767.
TEST(ParseWidth, AtLeastFourRounded) {
    struct Case {
        std::string_view text;
        std::optional<int16_t> expected;
    };
    const Case cases[] = {
        {"3", std::nullopt},     {"4", 4},           {"12.6", 13}, {"3.6", std::nullopt},
        {"wide", std::nullopt},  {"", std::nullopt}, {"1 6", 16},  {"&H10", 16},
        {"40000", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseWidth(c.text), c.expected);
    }
}

TEST(DisplayStateToggles, CycleAsTheMenusSay) {
    EXPECT_EQ(NextHexState(kDecimalOffsets), kHexOffsets);
    EXPECT_EQ(NextHexState(kHexOffsets), kHexBlockOffsets);
    EXPECT_EQ(NextHexState(kHexBlockOffsets), kDecimalOffsets);
    // The listing is not part of the cycle of three; stepping on from it enters the cycle at hex
    // offsets.
    EXPECT_EQ(NextHexState(kMetafileListing), kHexOffsets);
    EXPECT_EQ(ToggleMeta(kDecimalOffsets), kMetafileListing);
    // Leaving the listing leads to hex offsets and not to the earlier state, so two toggles from
    // decimal offsets do not return there.
    EXPECT_EQ(ToggleMeta(kMetafileListing), kHexOffsets);
    EXPECT_EQ(ToggleMeta(kHexBlockOffsets), kMetafileListing);
    // The two binary modes swap with each other. From the other modes, Full Text goes to Pure
    // Binary, while Pure Text and AutoDetect go to Binary/Text.
    EXPECT_EQ(CtrlBIndex(core::kPureBinary), core::kBinaryText);
    EXPECT_EQ(CtrlBIndex(core::kBinaryText), core::kPureBinary);
    EXPECT_EQ(CtrlBIndex(core::kPureText), core::kBinaryText);
    EXPECT_EQ(CtrlBIndex(core::kFullText), core::kPureBinary);
    EXPECT_EQ(CtrlBIndex(core::kAutoDetect), core::kBinaryText);
}

}  // namespace
}  // namespace zentrask::viewer
