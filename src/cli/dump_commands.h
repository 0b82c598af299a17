// The dump and wmf commands of zentrask-batch: the viewer's format dumps of one file.
#pragma once

#include "cli/options.h"

namespace zentrask::cli {

/// The integer table of options.inputPath into options.outputPath, or standard output when
/// that is empty. Returns the exit status.
[[nodiscard]] int RunDumpCommand(const BatchOptions& options);

/// The metafile record listing of the whole of options.inputPath on standard output, with
/// LF line ends. Returns the exit status.
[[nodiscard]] int RunWmfCommand(const BatchOptions& options);

}  // namespace zentrask::cli
