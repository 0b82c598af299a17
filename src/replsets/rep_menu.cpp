// What choosing an item of the Replacements menu does, decided apart from the window.
#include "replsets/rep_menu.h"

#include <algorithm>
#include <cstddef>

namespace zentrask::replsets {
// Decides what a chosen menu item means and walks the entries for the run-all items, leaving boxes
// and windows to the caller. The tag alone selects the action: empty means New, the two run-all
// tags a command, other text an entry to recall. The walk takes its own copy of the menu and hands
// each entry's texts to a callback, and the names it skips can then be worded as a note.
MenuAction DecideMenuAction(const ReplacementMenu& menu, int64_t index,
                            std::string_view findBoxText) {
    const bool exists = index >= 0 && static_cast<size_t>(index) < menu.items.size();
    const MenuItem item = exists ? menu.items[static_cast<size_t>(index)] : MenuItem{};
    MenuAction action;
    if (item.tag.empty()) {
        action.kind = findBoxText.empty() ? MenuAction::Kind::kFillInFirst : MenuAction::Kind::kNew;
    } else if (item.tag == kTagReplaceAll || item.tag == kTagFindAll) {
        action.kind = MenuAction::Kind::kRunAll;
        action.command = item.tag == kTagReplaceAll ? RunCommand::kReplace : RunCommand::kFindAll;
    } else {
        action.kind = MenuAction::Kind::kRecall;
        action.name = item.caption;
        action.texts = SplitEntry(item.tag);
        action.wildcards = item.wildcards;
    }
    return action;
}

std::vector<std::string> RunAllEntries(ReplacementMenu menu, core::AppState& state,
                                       std::string& currentEntryName, core::RunControl& control,
                                       const std::function<void(const FindReplaceTexts&)>& run) {
    std::vector<std::string> passedOver;
    const auto entries = static_cast<size_t>(std::max<int64_t>(menu.entryCount, 0));
    // Both bounds are needed, as entryCount is a separate field that may disagree with items.
    // KeepGoing stands last, so it is asked only when an entry is left.
    for (size_t i = 0; i < entries && i < menu.items.size() && control.KeepGoing(); ++i) {
        const MenuItem& item = menu.items[i];
        if (item.tag.empty()) {
            passedOver.push_back(item.caption);
            continue;
        }
        // Name and wildcard setting are in place before run is called, since run receives only the
        // texts.
        currentEntryName = item.caption;
        state.byteWildcards = item.wildcards;
        run(SplitEntry(item.tag));
    }
    return passedOver;
}

std::string PassedOverNote(const std::vector<std::string>& names) {
    // Twelve names give the first ten followed by " and 2 more"; exactly ten give no tail.
    constexpr size_t kNamed = 10;
    std::string note = names.size() == 1 ? "entry with an empty value skipped: "
                                         : "entries with an empty value skipped: ";
    for (size_t i = 0; i < names.size() && i < kNamed; ++i) {
        note += (i > 0 ? ", " : "") + names[i];
    }
    if (names.size() > kNamed)
        note += " and " + std::to_string(names.size() - kNamed) + " more";
    return note;
}

}  // namespace zentrask::replsets
