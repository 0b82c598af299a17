// Tests of what the items of the Replacements menu do.
#include "replsets/rep_menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"

namespace zentrask::replsets {
namespace {

using Kind = MenuAction::Kind;

class NoResultsList : public ResultsList {
  public:
    void Clear() override {}
};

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
    state.iniPath = dir.WriteFile("script.ini",
                                  "[Replacements]\r\nNoArrow=abc\r\nLeading===>xyz\r\nEmpty=\r\n");
    testing::ScriptedDialogs dialogs;
    NoResultsList results;
    const ReplacementMenu menu = LoadReplacements({state, dialogs, results}, false);
    ASSERT_EQ(menu.items.size(), 7u);

    const struct {
        std::string_view name;
        int16_t index;
        std::string_view findBox;
        Kind kind;
        RunCommand command = kFindAllCommand;
        std::string recalled = {};
        FindReplaceTexts texts = {};
    } cases[] = {
        {"entry without arrow", 0, "", Kind::kRecall, {}, "NoArrow", {"abc", ""}},
        {"entry beginning with arrow", 1, "typed", Kind::kRecall, {}, "Leading", {"", "xyz"}},
        {"empty value acts as New", 2, "typed", Kind::kNew},
        {"empty value with empty Find box", 2, "", Kind::kFillInFirst},
        {"New", 4, "typed", Kind::kNew},
        {"New with empty Find box", 4, "", Kind::kFillInFirst},
        {"Replace All", 5, "", Kind::kRunAll, kReplaceCommand},
        {"Find All", 6, "", Kind::kRunAll, kFindAllCommand},
        {"missing item", 200, "typed", Kind::kNew},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const MenuAction action = DecideMenuAction(menu, c.index, c.findBox);
        EXPECT_EQ(action.kind, c.kind);
        if (c.kind == Kind::kRunAll) {
            EXPECT_EQ(action.command, c.command);
        }
        EXPECT_EQ(action.name, c.recalled);
        EXPECT_EQ(action.texts, c.texts);
    }
}

ReplacementMenu MenuOf(size_t entries, std::string_view emptyAt = {}) {
    ReplacementMenu menu;
    for (size_t i = 0; i < entries; ++i) {
        const std::string name = "E" + std::to_string(i);
        menu.items.push_back({name, name == emptyAt ? "" : name + "==>r"});
    }
    menu.items.push_back({"-", ""});
    menu.items.push_back({"&New", ""});
    menu.items.push_back({"Replace &All of the Above", "DoAllReps"});
    return menu;
}

TEST(RunAllEntries, RunsEntriesInOrderUntilTheSeparatorOrACancel) {
    const struct {
        std::string_view name;
        ReplacementMenu menu;
        size_t cancelInRun;  // 0: never
        size_t runs;
    } cases[] = {
        {"three entries", MenuOf(3), 0, 3},
        {"cancel in the second run", MenuOf(3), 2, 2},
        {"cancel in the last run", MenuOf(3), 3, 3},
        {"an empty value ends the walk", MenuOf(4, "E2"), 0, 2},
        {"at most items 0 to 100", MenuOf(150), 0, 101},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        core::AppState state;
        state.cancelRequested = true;
        std::string current = "user0";
        std::vector<std::string> seen;
        RunAllEntries(c.menu, state, current, [&](const FindReplaceTexts& texts) {
            seen.push_back(current + ":" + texts.find + ":" + texts.replace);
            if (seen.size() == c.cancelInRun)
                state.cancelRequested = true;
        });
        ASSERT_EQ(seen.size(), c.runs);
        EXPECT_EQ(seen.front(), "E0:E0:r");
        EXPECT_EQ(current, "E" + std::to_string(c.runs - 1));
    }
}

}  // namespace
}  // namespace zentrask::replsets
