// Tests of the question asked before an edited page is dropped.
#include "viewer/unsaved_edits.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"
#include "viewer/page_format.h"
#include "viewer/page_save.h"
#include "viewer/page_view.h"

namespace zentrask::viewer {
namespace {

using testing::ReadFileBytes;
using testing::ScriptedDialogs;
using testing::TempDir;

// Runs the save question through a table of cases, each with its own temporary file, viewer state
// and scripted answers. The page is rendered from disk, its text is altered as typing would alter
// it, and that text goes to OfferToSaveEdits with the same hex state that rendered it. The
// returned outcome, the bytes left on disk and the dialogs raised are then compared with the
// table.
TEST(OfferToSaveEdits, AsksYesNoCancelAndSavesOnlyOnYes) {
    const std::string original = "Hello, world";
    struct Case {
        std::string_view name;
        bool edit;
        HexState hexState;
        // Empty means that no question may appear, so no answer is queued and the test expects no
        // dialog calls.
        std::optional<core::Answer> answer;
        bool saveBlocked;
        EditsOutcome outcome;
        std::string_view file;
    };
    const Case cases[] = {
        {"unedited: no question", false, kDecimalOffsets, std::nullopt, false, EditsOutcome::kNone,
         "Hello, world"},
        {"Yes saves", true, kDecimalOffsets, core::Answer::kYes, false, EditsOutcome::kSaved,
         "Jello, world"},
        {"No drops", true, kDecimalOffsets, core::Answer::kNo, false, EditsOutcome::kDropped,
         "Hello, world"},
        {"Cancel stays", true, kDecimalOffsets, core::Answer::kCancel, false, EditsOutcome::kStay,
         "Hello, world"},
        {"Yes during a run stays", true, kDecimalOffsets, core::Answer::kYes, true,
         EditsOutcome::kStay, "Hello, world"},
        {"Yes on a refused save stays", true, kMetafileListing, core::Answer::kYes, false,
         EditsOutcome::kStay, "Hello, world"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        ViewerState state;
        ScriptedDialogs dialogs;
        state.viewPath = dir.WriteFile("page.bin", original);
        state.viewMode = core::kPureBinary;
        state.viewStart = 1;
        state.viewWidth = 4;
        std::string text = ShowPage(state, dialogs, 1845, c.hexState).text;
        if (c.edit) {
            // 48 is the hex code of H, the first byte of the file, and 4A is J, so a save turns
            // Hello into Jello. Both markers have four characters, which keeps the rest of the
            // page text in place.
            const size_t at = text.find("<48>");
            // Ends the test if the marker is absent, because replace throws when given npos as its
            // position.
            ASSERT_NE(at, std::string::npos);
            text.replace(at, 4, "<4A>");
        }
        if (c.answer)
            dialogs.QueueAnswer(*c.answer);
        EXPECT_EQ(
            OfferToSaveEdits(state, dialogs, text, c.hexState, dir.Join("work"), c.saveBlocked),
            c.outcome);
        EXPECT_EQ(ReadFileBytes(state.viewPath), c.file);
        EXPECT_TRUE(dialogs.exhausted());
        if (!c.answer) {
            // ShowPage used the same dialogs object, so a message raised while rendering would
            // fail here too.
            EXPECT_TRUE(dialogs.calls().empty());
            continue;
        }
        ASSERT_FALSE(dialogs.calls().empty());
        // The question is the first call. Both kinds of Yes that end in kStay add a second dialog,
        // while Cancel ends in kStay without one, so the count below tests the answer as well as
        // the outcome.
        const ScriptedDialogs::Call& question = dialogs.calls().front();
        EXPECT_EQ(question.text, "Save changes to " + state.viewPath + "?");
        EXPECT_EQ(question.title, "Save Changes");
        EXPECT_EQ(question.buttons, core::Buttons::kYesNoCancel);
        EXPECT_EQ(question.icon, core::Icon::kQuestion);
        // A save that did not happen says why.
        EXPECT_EQ(dialogs.calls().size(),
                  c.outcome == EditsOutcome::kStay && c.answer == core::Answer::kYes ? 2u : 1u);
    }
}

}  // namespace
}  // namespace zentrask::viewer
