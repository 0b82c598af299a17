// The exit statuses of zentrask-batch, for scripts that test them.
#pragma once

namespace zentrask::cli {

inline constexpr int kExitHits = 0;       ///< at least one hit (dump, wmf: done)
inline constexpr int kExitNoHits = 1;     ///< no hit, and no error
inline constexpr int kExitError = 2;      ///< any file could not be opened, read or rewritten
inline constexpr int kExitStopped = 130;  ///< stopped by a signal (128 + SIGINT, as shells do)

}  // namespace zentrask::cli
