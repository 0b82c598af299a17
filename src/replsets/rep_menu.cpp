// What choosing an item of the Replacements menu does, decided apart from the window.
#include "replsets/rep_menu.h"

#include <cstddef>

namespace zentrask::replsets {
namespace {

// The run-all loops walk at most the items the menu was once limited to.
constexpr size_t kLastRunIndex = 100;

}  // namespace

MenuAction DecideMenuAction(const ReplacementMenu& menu, int16_t index,
                            std::string_view findBoxText) {
    const bool exists = index >= 0 && static_cast<size_t>(index) < menu.items.size();
    const MenuItem item = exists ? menu.items[static_cast<size_t>(index)] : MenuItem{};
    MenuAction action;
    if (item.tag.empty()) {
        action.kind = findBoxText.empty() ? MenuAction::Kind::kFillInFirst : MenuAction::Kind::kNew;
    } else if (item.tag == kTagReplaceAll || item.tag == kTagFindAll) {
        action.kind = MenuAction::Kind::kRunAll;
        action.command = item.tag == kTagReplaceAll ? kReplaceCommand : kFindAllCommand;
    } else {
        action.kind = MenuAction::Kind::kRecall;
        action.name = item.caption;
        action.texts = SplitEntry(item.tag);
    }
    return action;
}

void RunAllEntries(ReplacementMenu menu, core::AppState& state, std::string& currentEntryName,
                   const std::function<void(const FindReplaceTexts&)>& run) {
    state.cancelRequested = false;
    for (size_t i = 0; i <= kLastRunIndex && i < menu.items.size(); ++i) {
        const MenuItem& item = menu.items[i];
        if (item.tag.empty() || state.cancelRequested)
            return;
        currentEntryName = item.caption;
        run(SplitEntry(item.tag));
    }
}

}  // namespace zentrask::replsets
