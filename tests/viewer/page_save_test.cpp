// Tests of writing an edited page back into the viewed file, in every mode.
#include "viewer/page_save.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <functional>
#include <string>

#include "core/byte_notation.h"
#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"
#include "viewer/page_format.h"
#include "viewer/page_view.h"

namespace zentrask::viewer {
namespace {

using testing::ReadFileBytes;
using testing::ScriptedDialogs;
using testing::TempDir;

// The three parts make a 36-byte file of 10, 16 and 10 bytes. Positions count from 1, so a page at
// 11 covers exactly the middle part, and a save that loses or repeats a neighbouring byte shows up
// in the comparison.
const std::string kBefore = "0123456789";
const std::string kPage = "Hello\r\nworld 123";
const std::string kAfter = "abcdefghij";

// Heights that give 16-byte pages with rows of 4 bytes (binary) and in the text modes.
constexpr double kBinaryHeight = 160;
// A text page holds half the height in bytes, so 32 gives the same 16 bytes that 160 gives in
// binary with rows of 4.
constexpr double kTextHeight = 32;

// Replaces the first occurrence of find. A missing text fails the test, but ASSERT cannot be used
// in a function that returns a value, so the text is then handed back unchanged.
std::string Replaced(std::string text, const std::string& find, const std::string& with) {
    const size_t at = text.find(find);
    EXPECT_NE(at, std::string::npos) << find;
    if (at != std::string::npos)
        text.replace(at, find.size(), with);
    return text;
}

// A file renamed into place brings its own inode number, so an equal number before and after Save
// shows that the file was not swapped for a new one. The struct is zeroed, so a failed stat gives
// 0.
ino_t Inode(const std::string& path) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st.st_ino;
}

// Show writes a fresh file and loads its page, the test edits the returned text, and Save hands
// that text back with the same m_state. SavePage relies on what ShowPage left there, such as
// viewStamp, so a page has to be shown before it is saved.
class SavePageTest : public ::testing::Test {
  protected:
    /// Shows the page at position 11 of the file (the whole file in Full Text) and returns its
    /// text.
    std::string Show(int16_t mode, HexState hexState = kDecimalOffsets) {
        // Writing the file again on each call lets a loop over modes or cases start from the same
        // 36 bytes, whatever an earlier pass saved.
        m_path = m_dir.WriteFile("file.bin", kBefore + kPage + kAfter);
        m_state.viewPath = m_path;
        m_state.viewMode = mode;
        m_state.viewStart = 11;
        m_state.viewWidth = 4;
        m_hexState = hexState;
        const bool binary = mode < core::kPureText;
        return ShowPage(m_state, m_dialogs, binary ? kBinaryHeight : kTextHeight, hexState).text;
    }

    /// The cells or characters that stand for bytes in the page text of the current mode.
    [[nodiscard]] std::string Shown(const std::string& bytes) const {
        // The text modes show these bytes as themselves. In the binary modes a byte becomes a
        // five-character cell, for e "<65> " in Pure Binary and "  e  " in Binary/Text, so an edit
        // written once as bytes serves all modes.
        if (m_state.viewMode >= core::kPureText)
            return bytes;
        return core::BytesToDisplay(bytes, 0, m_state.viewMode == core::kBinaryText);
    }

    // With ask false a changed page is written without the save question. The hex state is the one
    // given to the last Show, so the text is read back under the same setting it was shown with.
    SaveResult Save(const std::string& text, bool ask = false) {
        return SavePage(m_state, m_dialogs, text, m_hexState, ask, m_dir.Join("work"));
    }

    TempDir m_dir;
    ViewerState m_state;
    ScriptedDialogs m_dialogs;
    std::string m_path;
    HexState m_hexState = kDecimalOffsets;
};

TEST_F(SavePageTest, ChangesShortensAndLengthensThePageInEveryMode) {
    struct Edit {
        std::string_view name;
        std::string find;
        std::string with;
    };
    // The edits take the 16-byte page to 16, 15 and 19 bytes. The last one adds the brackets that
    // also enclose hex codes, so in Binary/Text they must come back as bytes of their own. In Full
    // Text the trailing part holds an e too, but the one in Hello comes first.
    const Edit edits[] = {
        {"change", "e", "X"},
        {"shorten", "e", ""},
        {"lengthen", "H", "H!<>"},
    };
    for (int16_t mode : {core::kPureBinary, core::kBinaryText, core::kPureText, core::kFullText}) {
        for (const Edit& edit : edits) {
            SCOPED_TRACE(std::to_string(mode) + " " + std::string(edit.name));
            const std::string text = Show(mode);
            // Full Text loads the whole file, 10 + 16 + 10 = 36 bytes, so there the surrounding
            // parts belong to the edited text.
            ASSERT_EQ(m_state.viewLength, mode == core::kFullText ? 36 : 16);
            const std::string edited = Replaced(text, Shown(edit.find), Shown(edit.with));
            EXPECT_EQ(Save(edited), SaveResult::kSaved);
            const std::string page = Replaced(kPage, edit.find, edit.with);
            EXPECT_EQ(ReadFileBytes(m_path), kBefore + page + kAfter);
            EXPECT_TRUE(m_dialogs.calls().empty());
        }
    }
}

// The second save starts from the text left by the first, without a new Show, so the first save
// has to bring m_state up to date. The page grows from 16 to 22 bytes; with the old length, its
// last 6 bytes would be taken for following bytes and written twice.
TEST_F(SavePageTest, SecondSaveOfThePageWritesTheBytesAroundItOnce) {
    for (int16_t mode : {core::kPureBinary, core::kBinaryText, core::kPureText, core::kFullText}) {
        SCOPED_TRACE(mode);
        std::string text = Show(mode);
        // The 4-byte rows are Hell, o CR LF w, orld and space 123. Both searched texts lie inside
        // one row, so their cells are adjacent and can be found in the binary modes. The first row
        // then holds ten cells, and Save accepts that.
        text = Replaced(text, Shown("ell"), Shown("ell, hell"));
        ASSERT_EQ(Save(text), SaveResult::kSaved);
        std::string page = Replaced(kPage, "ell", "ell, hell");
        EXPECT_EQ(ReadFileBytes(m_path), kBefore + page + kAfter);

        text = Replaced(text, Shown("orld"), "");
        ASSERT_EQ(Save(text), SaveResult::kSaved);
        page = Replaced(page, "orld", "");
        EXPECT_EQ(ReadFileBytes(m_path), kBefore + page + kAfter);

        // The saved bytes are now the page's baseline: saving again changes nothing.
        const ino_t inode = Inode(m_path);
        EXPECT_EQ(Save(text, true), SaveResult::kNothingToSave);
        EXPECT_EQ(Inode(m_path), inode);
    }
}

TEST_F(SavePageTest, TheSevenByteHelloFileInPureBinary) {
    m_path = m_dir.WriteFile("hello.bin", "Hello\r\n");
    m_state.viewPath = m_path;
    m_state.viewMode = core::kPureBinary;
    m_state.viewStart = 1;
    m_state.viewWidth = 4;
    const std::string text = ShowPage(m_state, m_dialogs, kBinaryHeight, kDecimalOffsets).text;
    struct Case {
        std::string_view name;
        std::string find;
        std::string with;
        std::string expected;
    };
    // The first <6C> is the third byte, so the change gives HeLlo and not HelLo. Deleting or
    // adding a cell leaves the row labels as they were: the bytes come from the cells, and a row
    // may hold more or fewer than the view's width.
    const Case cases[] = {
        {"6C of the first row to 4C", "<6C>", "<4C>", "HeLlo\r\n"},
        {"a cell deleted", "<65> ", "", "Hllo\r\n"},
        {"a cell added inside a row", "<65> ", "<65> <65> ", "Heello\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case saved into this file, so it is written and shown again. The page must
        // then equal the first text, or the edits below would start from another baseline.
        m_dir.WriteFile("hello.bin", "Hello\r\n");
        ASSERT_EQ(ShowPage(m_state, m_dialogs, kBinaryHeight, kDecimalOffsets).text, text);
        EXPECT_EQ(Save(Replaced(text, c.find, c.with)), SaveResult::kSaved);
        EXPECT_EQ(ReadFileBytes(m_path), c.expected);
    }
}

TEST_F(SavePageTest, NothingToSave) {
    for (int16_t mode : {core::kPureBinary, core::kPureText}) {
        SCOPED_TRACE(mode);
        const std::string text = Show(mode);
        const ino_t inode = Inode(m_path);
        // Asking is switched on, yet no dialog may appear: the text is compared with the loaded
        // page before the question is put.
        EXPECT_EQ(Save(text, true), SaveResult::kNothingToSave);
        // An emptied text counts as nothing to save, not as a wish to delete the page's 16 bytes.
        EXPECT_EQ(Save("", true), SaveResult::kNothingToSave);
        if (mode == core::kPureBinary) {  // rows without cells give no bytes
            EXPECT_EQ(Save("000011: \r\n000015: ", true), SaveResult::kNothingToSave);
        }
        EXPECT_EQ(Inode(m_path), inode);
        EXPECT_EQ(ReadFileBytes(m_path), kBefore + kPage + kAfter);
        EXPECT_TRUE(m_dialogs.calls().empty());
    }
}

// Declining leaves both the file and the page's baseline alone, so the same text can be offered
// again: the second Save still finds a difference, asks anew and writes it.
TEST_F(SavePageTest, AsksBeforeSavingWhenAskedTo) {
    const std::string edited = Replaced(Show(core::kPureText), "world", "WORLD");
    m_dialogs.QueueAnswer(core::Answer::kNo);
    EXPECT_EQ(Save(edited, true), SaveResult::kDeclined);
    EXPECT_EQ(ReadFileBytes(m_path), kBefore + kPage + kAfter);
    ASSERT_EQ(m_dialogs.calls().size(), 1u);
    const ScriptedDialogs::Call& question = m_dialogs.calls()[0];
    EXPECT_EQ(question.text, "Save changes to " + m_path + "?");
    EXPECT_EQ(question.title, "Save Changes");
    EXPECT_EQ(question.buttons, core::Buttons::kYesNo);
    EXPECT_EQ(question.icon, core::Icon::kQuestion);

    m_dialogs.QueueAnswer(core::Answer::kYes);
    EXPECT_EQ(Save(edited, true), SaveResult::kSaved);
    EXPECT_EQ(ReadFileBytes(m_path), kBefore + "Hello\r\nWORLD 123" + kAfter);
}

// An unchanged listing ends as nothing to save, without a message, because the comparison comes
// before the refusal. Once a cell differs the save is refused, although <4A> is itself a
// well-formed code.
TEST_F(SavePageTest, RefusesTheMetafileListing) {
    const std::string listing = Show(core::kPureBinary, kMetafileListing);
    EXPECT_EQ(Save(listing), SaveResult::kNothingToSave);
    EXPECT_TRUE(m_dialogs.calls().empty());

    EXPECT_EQ(Save(Replaced(listing, "<48>", "<4A>")), SaveResult::kRefused);
    ASSERT_EQ(m_dialogs.messages().size(), 1u);
    EXPECT_NE(m_dialogs.messages()[0].find("metafile listing cannot be saved"), std::string::npos);
    EXPECT_EQ(ReadFileBytes(m_path), kBefore + kPage + kAfter);
}

TEST_F(SavePageTest, RefusesAMalformedAngleCodeNamingItsRow) {
    const std::string text = Show(core::kPureBinary);
    // The hex digits of a code must be capitals. The first <6F> is the byte at position 15, the
    // start of the second row, which is why the message names 000015 and not the row of orld.
    EXPECT_EQ(Save(Replaced(text, "<6F>", "<6f>")), SaveResult::kRefused);
    ASSERT_EQ(m_dialogs.messages().size(), 1u);
    EXPECT_NE(m_dialogs.messages()[0].find("the row \"000015\""), std::string::npos);
    EXPECT_EQ(ReadFileBytes(m_path), kBefore + kPage + kAfter);
}

// After each of these edits, reading the rows would lose or misread a byte. The whole save is
// refused rather than writing the part that could be read.
TEST_F(SavePageTest, RefusesRowsThatWouldDropOrMangleBytesNamingTheRow) {
    struct Case {
        std::string_view name;
        int16_t mode;
        std::string find;
        std::string with;
        std::string named;  // in the message
    };
    // Rows of 4 from position 11 are labelled 000011, 000015, 000019 and 000023. A break typed
    // between <0D> and <0A> leaves a row without a label, so the message names it by its first
    // text, <0A>.
    const Case cases[] = {
        {"colon of a row deleted", core::kPureBinary, "000015:", "000015", "the row \"000015\""},
        {"colon deleted in Binary/Text", core::kBinaryText, "000015:", "000015",
         "the row \"000015\""},
        {"colon of the last row deleted", core::kBinaryText, "000023:", "000023 ",
         "the row \"000023\""},
        {"line break typed inside a row", core::kPureBinary, "<0D> <0A>", "<0D>\r\n<0A>",
         "the row \"<0A>\""},
        {"code typed without its bracket", core::kPureBinary, "<48>", "448>",
         "the row \"000011\" holds \"448>\""},
        {"letter typed as a cell", core::kPureBinary, "<77>", "W",
         "the row \"000015\" holds \"W\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh object drops the messages of the previous case, so the count of one below
        // belongs to this case alone.
        m_dialogs = ScriptedDialogs();
        const std::string text = Show(c.mode);
        EXPECT_EQ(Save(Replaced(text, c.find, c.with)), SaveResult::kRefused);
        ASSERT_EQ(m_dialogs.messages().size(), 1u);
        EXPECT_NE(m_dialogs.messages()[0].find(c.named), std::string::npos)
            << m_dialogs.messages()[0];
        EXPECT_EQ(ReadFileBytes(m_path), kBefore + kPage + kAfter);
    }
    // In Binary/Text a typed character is a byte of its own.
    const std::string text = Show(core::kBinaryText);
    // The two blanks on each side belong to the five-character cell of w; replacing the cell as a
    // whole keeps the row's form.
    EXPECT_EQ(Save(Replaced(text, "  w  ", "  W  ")), SaveResult::kSaved);
    EXPECT_EQ(ReadFileBytes(m_path), kBefore + Replaced(kPage, "w", "W") + kAfter);
}

TEST_F(SavePageTest, FailuresLeaveTheFileAsItWas) {
    std::string edited = Replaced(Show(core::kPureText), "world", "WORLD");
    const std::string path = m_path;
    ::unlink(path.c_str());
    // The file vanishes between reading and saving. That gives kFailed, distinct from kRefused,
    // and the message joins the path with the system's text for the error.
    EXPECT_EQ(Save(edited), SaveResult::kFailed);
    EXPECT_EQ(m_dialogs.messages(),
              std::vector<std::string>{"Error opening " + path + ":\r\nNo such file or directory"});
}

TEST_F(SavePageTest, RefusesThePageOfAFileThatChangedSinceItWasRead) {
    struct Case {
        std::string_view name;
        std::function<void(const std::string& path)> change;
        std::string reason;
    };
    // This content is 10 + 16 + 10 = 36 bytes like the original, so the length cannot give away
    // the first two changes.
    const std::string newer = kBefore + "Newer bytes here" + kAfter;
    const Case cases[] = {
        {"written in place, same length",
         [&](const std::string& path) {
             // Length and file identity stay the same here, which leaves the modification time to
             // reveal the change. The first of the two times, the access time, is left as it is.
             m_dir.WriteFile("file.bin", newer);
             // Set apart from the read's time, which a coarse file-system clock could equal.
             const struct timespec times[2] = {{0, UTIME_OMIT}, {1'000'000'000, 0}};
             ::utimensat(AT_FDCWD, path.c_str(), times, 0);
         },
         "it has been written to"},
        {"replaced by another file, as a replace run does",
         [&](const std::string& path) {
             // The renamed file has the same length but another inode, so the reason reported is
             // the replacement and not a write.
             const std::string other = m_dir.WriteFile("other.bin", newer);
             ::rename(other.c_str(), path.c_str());
         },
         "it has been replaced by another file"},
        {"shortened", [&](const std::string&) { m_dir.WriteFile("file.bin", "0123"); },
         "its length changed from 36 to 4 bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both answers leave the newer bytes in place and differ in the result: No refuses the
        // save, Yes reports that a reload was chosen.
        for (const core::Answer answer : {core::Answer::kNo, core::Answer::kYes}) {
            m_dialogs = ScriptedDialogs();
            const std::string edited = Replaced(Show(core::kPureText), "world", "WORLD");
            c.change(m_path);
            const std::string changed = ReadFileBytes(m_path);
            m_dialogs.QueueAnswer(answer);
            // Save is called with ask false, so this question does not depend on that setting.
            EXPECT_EQ(Save(edited), answer == core::Answer::kYes ? SaveResult::kReloadChosen
                                                                 : SaveResult::kRefused);
            EXPECT_EQ(ReadFileBytes(m_path), changed);
            ASSERT_EQ(m_dialogs.calls().size(), 1u);
            const auto& call = m_dialogs.calls()[0];
            EXPECT_EQ(call.text, "Not saved: " + m_path + " has changed since the page was read (" +
                                     c.reason +
                                     "), so the page would be written over newer bytes.\r\n\r\n"
                                     "Read the page again from the file? Its edits are then "
                                     "lost; No keeps them in the page.");
            EXPECT_EQ(call.buttons, core::Buttons::kYesNo);
            EXPECT_EQ(call.title, "Save Changes");
        }
    }
    // A page that could not be read is never saved.
    m_dialogs = ScriptedDialogs();
    const std::string edited = Replaced(Show(core::kPureText), "world", "WORLD");
    // Without a stamp there is nothing to compare the file with, so the save is refused even
    // though the file still holds the bytes shown.
    m_state.viewStamp.reset();
    m_dialogs.QueueAnswer(core::Answer::kNo);
    EXPECT_EQ(Save(edited), SaveResult::kRefused);
    EXPECT_NE(m_dialogs.messages()[0].find("(the page could not be read from it)"),
              std::string::npos);
    EXPECT_EQ(ReadFileBytes(m_path), kBefore + kPage + kAfter);
}

TEST(CopyBytes, CopiesUpToTheSourcesEnd) {
    TempDir dir;
    const std::string source = dir.WriteFile("source", std::string(70000, 'a') + "tail");
    const std::string target = dir.WriteFile("target", "");
    Result<platform::File> file = platform::File::Open(source, platform::File::Access::kRead);
    ASSERT_TRUE(file);
    Result<platform::FileReplacement> replacement = platform::FileReplacement::Begin(target);
    ASSERT_TRUE(replacement);
    // This offset counts from 0 and CopyBytes moves it on by what it copied. Four bytes from 69998
    // are "aata", which leaves 70002. A request for 1000 more finds "il" and returns 2: a short
    // count marks the source's end and is no error.
    int64_t offset = 69998;
    Result<int64_t> copied = CopyBytes(*file, offset, *replacement, 4);
    ASSERT_TRUE(copied);
    EXPECT_EQ(*copied, 4);
    EXPECT_EQ(offset, 70002);
    copied = CopyBytes(*file, offset, *replacement, 1000);
    ASSERT_TRUE(copied);
    EXPECT_EQ(*copied, 2);
    EXPECT_EQ(offset, 70004);
    // Going back to the start shows that the output follows the order of the calls, not the order
    // of the source: "aata", "il", then 69998 letters a.
    offset = 0;
    copied = CopyBytes(*file, offset, *replacement, 69998);
    ASSERT_TRUE(copied);
    EXPECT_EQ(*copied, 69998);
    // The copies went into the replacement; Commit puts it under the target's name, so the target
    // is compared after it.
    ASSERT_TRUE(replacement->Commit());
    EXPECT_EQ(ReadFileBytes(target), "aatail" + std::string(69998, 'a'));
}

}  // namespace
}  // namespace zentrask::viewer
