// The batch program's words for what became of a file in a pass: the reason in the summary of
// the files left alone and the line on standard error.
#pragma once

#include <string>
#include <string_view>

#include "engine/replace_in_file.h"

namespace zentrask::cli {

struct OutcomeText {
    /// Why the file was not searched or not rewritten; empty: it was, as asked.
    std::string skipReason;
    /// The line for standard error, without the program's name; empty: none.
    std::string message;
    /// The file failed: it could not be opened, read, backed up or rewritten.
    bool failed = false;
};

/// What the batch program says of outcome. shownPath and shownBackup are the file's name and
/// its backup's name as the plain lines show them (shownBackup: kBackupFailed only).
[[nodiscard]] OutcomeText TextOfOutcome(const engine::FileOutcome& outcome,
                                        std::string_view shownPath,
                                        std::string_view shownBackup = {});

}  // namespace zentrask::cli
