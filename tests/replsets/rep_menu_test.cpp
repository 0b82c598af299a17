// Tests of what the items of the Replacements menu do.
#include "replsets/rep_menu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"

namespace zentrask::replsets {
namespace {

using Kind = MenuAction::Kind;

// The window's part between the runs: Cancel, once pressed, stays pressed.
class CancelButton : public core::RunControl {
  public:
    void SetBusy(bool) override {}
    bool KeepGoing() override { return !pressed; }
    bool pressed = false;
};

// Only the first arrow cuts, so "a==>b==>c" has the replace text "b==>c". Without an arrow the
// whole entry is the find text and the replace text is empty.
TEST(SplitEntry, CutsAtTheFirstArrowAndTrims) {
    const struct {
        std::string_view entry;
        FindReplaceTexts texts;
    } cases[] = {
        {"%0D==>%0D%0A", {"%0D", "%0D%0A"}},
        {"no arrow", {"no arrow", ""}},
        {"==>only replace", {"", "only replace"}},
        {"find==>", {"find", ""}},
        {" a ==> b ", {"a", "b"}},
        {"a==>b==>c", {"a", "b==>c"}},
        {"", {"", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        EXPECT_EQ(SplitEntry(c.entry), c.texts);
    }
}

TEST(DecideMenuAction, FollowsTheTagOfTheChosenItem) {
    testing::TempDir dir;
    core::AppState state;
    // A key ends at the first equals sign, so "Leading===>xyz" has the value "==>xyz": an entry
    // with an empty find text.
    state.iniPath = dir.WriteFile("script.ini",
                                  "[Replacements]\r\nNoArrow=abc\r\nLeading===>xyz\r\nEmpty=\r\n");
    testing::ScriptedDialogs dialogs;
    const ReplacementMenu menu = LoadReplacements({state, dialogs}, false);
    // Three entries at 0 to 2, the separator at 3, New at 4 and the two run-all items at 5 and 6;
    // the indexes in the table rest on this.
    ASSERT_EQ(menu.items.size(), 7u);

    const struct {
        std::string_view name;
        int16_t index;
        std::string_view findBox;
        Kind kind;
        RunCommand command = RunCommand::kFindAll;
        std::string recalled = {};
        FindReplaceTexts texts = {};
    } cases[] = {
        {"entry without arrow", 0, "", Kind::kRecall, {}, "NoArrow", {"abc", ""}},
        {"entry beginning with arrow", 1, "typed", Kind::kRecall, {}, "Leading", {"", "xyz"}},
        {"empty value acts as New", 2, "typed", Kind::kNew},
        {"empty value with empty Find box", 2, "", Kind::kFillInFirst},
        {"New", 4, "typed", Kind::kNew},
        {"New with empty Find box", 4, "", Kind::kFillInFirst},
        {"Replace All", 5, "", Kind::kRunAll, RunCommand::kReplace},
        {"Find All", 6, "", Kind::kRunAll, RunCommand::kFindAll},
        {"missing item", 200, "typed", Kind::kNew},
    };
    // The tag decides, not the position: the empty entry at 2 and New at 4 both have an empty tag
    // and act alike. Index 200 lies past the seven items and must also come out as New.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const MenuAction action = DecideMenuAction(menu, c.index, c.findBox);
        EXPECT_EQ(action.kind, c.kind);
        // The command counts only for the run-all items; the other rows leave it at a default that
        // says nothing.
        if (c.kind == Kind::kRunAll) {
            EXPECT_EQ(action.command, c.command);
        }
        EXPECT_EQ(action.name, c.recalled);
        EXPECT_EQ(action.texts, c.texts);
    }
}

// Builds a menu without a file. Each entry finds its own name, so a run can be matched to its
// entry: MenuOf(2, {"E1"}) gives E0 with "E0==>r", E1 with an empty tag, then three items that
// entryCount leaves out.
ReplacementMenu MenuOf(size_t entries, std::vector<std::string> empty = {}) {
    ReplacementMenu menu;
    for (size_t i = 0; i < entries; ++i) {
        const std::string name = "E" + std::to_string(i);
        const bool isEmpty = std::find(empty.begin(), empty.end(), name) != empty.end();
        menu.items.push_back({name, isEmpty ? "" : name + "==>r"});
    }
    menu.entryCount = static_cast<int64_t>(entries);
    menu.items.push_back({"-", ""});
    menu.items.push_back({"&New", ""});
    menu.items.push_back({"Replace &All of the Above", "DoAllReps"});
    return menu;
}

TEST(RunAllEntries, RunsEveryEntryInOrderPassingOverEmptyOnesUntilACancel) {
    const struct {
        std::string_view name;
        ReplacementMenu menu;
        size_t cancelInRun;  // 0: never
        std::vector<std::string> ran;
        std::vector<std::string> passedOver;
    } cases[] = {
        {"three entries", MenuOf(3), 0, {"E0", "E1", "E2"}, {}},
        {"cancel in the second run", MenuOf(3), 2, {"E0", "E1"}, {}},
        {"cancel in the last run", MenuOf(3), 3, {"E0", "E1", "E2"}, {}},
        {"empty values are passed over to the real end",
         MenuOf(5, {"E1", "E3"}),
         0,
         {"E0", "E2", "E4"},
         {"E1", "E3"}},
        {"an empty last entry", MenuOf(2, {"E1"}), 0, {"E0"}, {"E1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        core::AppState state;
        CancelButton cancel;
        std::string current = "user0";
        std::vector<std::string> ran;
        const std::vector<std::string> passedOver =
            RunAllEntries(c.menu, state, current, cancel, [&](const FindReplaceTexts& texts) {
                // Holds only if the current name is set before the run is called, not after it.
                EXPECT_EQ(texts, (FindReplaceTexts{current, "r"}));
                ran.push_back(current);
                // The run has already been added, so the size is at least 1 here and a cancelInRun
                // of 0 never matches. With 2, Cancel is pressed during E1, which still counts as
                // run, and E2 must not start.
                if (ran.size() == c.cancelInRun)
                    cancel.pressed = true;
            });
        EXPECT_EQ(ran, c.ran);
        EXPECT_EQ(passedOver, c.passedOver);
        // An entry passed over must not become the current one: with E1 empty at the end, the name
        // stays E0.
        EXPECT_EQ(current, c.ran.back());
    }
}

// The menu once held items 0 to 100 only, so a run-all stopped after the 101st entry.
TEST(RunAllEntries, RunsPastTheHundredthEntry) {
    testing::TempDir dir;
    std::string file = "[Replacements]\r\n";
    for (int i = 0; i < 300; ++i)
        file += "E" + std::to_string(i) + "=" + std::to_string(i) + "==>r\r\n";
    core::AppState state;
    state.iniPath = dir.WriteFile("many.ini", file);
    testing::ScriptedDialogs dialogs;
    const ReplacementMenu menu = LoadReplacements({state, dialogs}, false);
    // 300 entries, the separator, New and the two run-all items.
    ASSERT_EQ(menu.items.size(), 304u);
    EXPECT_EQ(menu.items[300].caption, "-");
    std::string current;
    std::vector<std::string> finds;
    CancelButton cancel;
    // The result lists the entries passed over; each entry here has a value, so it must be empty.
    EXPECT_TRUE(RunAllEntries(menu, state, current, cancel, [&](const FindReplaceTexts& texts) {
                    finds.push_back(texts.find);
                }).empty());
    ASSERT_EQ(finds.size(), 300u);
    EXPECT_EQ(finds.back(), "299");
    EXPECT_EQ(current, "E299");
}

}  // namespace
}  // namespace zentrask::replsets
