// The main window's words for Undo Last Replace: its question, and what it says after.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "journal/undo.h"

namespace zentrask::window_wording {

/// "Undo the last replace run? The old version of N file(s) will be restored.", and on a line
/// of its own how many files changed since will be left alone, when any.
[[nodiscard]] std::string UndoQuestion(size_t toRestore, size_t leftAlone);

/// What the window says when no file of the last run can be restored: every one holds its old
/// version, or the rest were changed since (named one to a line with the reason).
[[nodiscard]] std::string NothingToUndo(const std::vector<journal::FileUndone>& leftAlone);

/// The status after an undo: "Undo: N file(s) restored".
[[nodiscard]] std::string UndoStatus(size_t restored);

/// The message after an undo that left files alone, each named with the reason.
[[nodiscard]] std::string UndoLeftAlone(size_t restored,
                                        const std::vector<journal::FileUndone>& leftAlone);

}  // namespace zentrask::window_wording
