// What choosing an item of the Replacements menu does, decided apart from the window.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/app_state.h"
#include "core/run_control.h"
#include "replsets/replacement_store.h"

namespace zentrask::replsets {

inline constexpr std::string_view kFillInFirstMessage =
    "First fill in the 'Find' and 'Replace' boxes";

/// The run command a run-all item drives.
enum class RunCommand { kFindAll, kReplace };

struct MenuAction {
    enum class Kind {
        kFillInFirst,  ///< New with an empty Find box: show kFillInFirstMessage, store nothing
        kNew,          ///< SaveReplacement(currentEntryName) with the boxes
        kRunAll,       ///< RunAllEntries with command
        kRecall,       ///< currentEntryName = name, the boxes = texts; nothing runs
    };
    Kind kind = Kind::kNew;
    RunCommand command = RunCommand::kFindAll;  ///< for kRunAll
    std::string name;                           ///< for kRecall
    FindReplaceTexts texts;                     ///< for kRecall
    bool wildcards = false;                     ///< for kRecall: AppState::byteWildcards to set
};

/// Decides what item index of menu does. An index outside the menu reads as an empty tag.
[[nodiscard]] MenuAction DecideMenuAction(const ReplacementMenu& menu, int64_t index,
                                          std::string_view findBoxText);

/// Replace or Find All of the Above: for every entry of the menu in order, sets
/// currentEntryName to the caption and state.byteWildcards to the entry's, and calls run with the
/// entry's texts (the window puts them into the boxes and calls cmd_Click). An entry with an empty
/// text is passed over, and the walk goes on to the last entry. Asks control.KeepGoing() before
/// each entry and stops on a false answer (a run cancelled stops the whole walk); it enters no
/// busy state of its own, each run does. The menu is taken as it was when the command was
/// chosen. Returns the names of the entries passed over.
[[nodiscard]] std::vector<std::string> RunAllEntries(
    ReplacementMenu menu, core::AppState& state, std::string& currentEntryName,
    core::RunControl& control, const std::function<void(const FindReplaceTexts&)>& run);

/// The words that tell which entries a run-all passed over: "entries with an empty value
/// skipped: A, B" (the first ten names, then how many more).
[[nodiscard]] std::string PassedOverNote(const std::vector<std::string>& names);

}  // namespace zentrask::replsets
