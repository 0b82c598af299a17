// The undo command of zentrask-batch: puts back the old version of every file a replace run
// recorded in its journal.
#pragma once

#include "cli/options.h"

namespace zentrask::cli {

/// Undoes the run of the journal options.inputPath. Returns the exit status.
[[nodiscard]] int RunUndoCommand(const BatchOptions& options);

}  // namespace zentrask::cli
