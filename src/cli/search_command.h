// The find, replace and run commands of zentrask-batch.
#pragma once

#include "cli/options.h"

namespace zentrask::cli {

/// Lists SPEC, runs the command over it and reports; returns the exit status.
[[nodiscard]] int RunSearchCommand(const BatchOptions& options);

}  // namespace zentrask::cli
