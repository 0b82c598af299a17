// The main window's words for what became of a file in a run, apart from Qt so that the
// engine's tests can show a run's messages as the window does.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/replace_in_file.h"

namespace zentrask::window_wording {

/// The message box the window shows for the file named shownPath (the directory caption and
/// its name): "Error opening " and "Error reading " with the system's text, "Cannot replace!
/// ERROR in file lengths for ", or the system's text, " copying ", the new file and " to " when
/// the new bytes could not be put in place; the last two say when the new file was written in
/// the work folder. nullopt for the outcomes the window tells nothing of.
[[nodiscard]] std::optional<std::string> FileMessage(std::string_view shownPath,
                                                     const engine::FileOutcome& outcome);

}  // namespace zentrask::window_wording
