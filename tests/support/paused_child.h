// Catching a child process at a point of its work: it is paused, looked at, and sent a signal
// while it stands there, so that the signal lands at that point and not a moment later.
#pragma once

#include <sys/types.h>

#include <string>

namespace zentrask::testing {

/// True when the process pid (paused, or its state may change under the look) holds open a new
/// file under folder that already has bytes but no name of its own yet: unnamed (O_TMPFILE) or
/// hidden (beginning with "."). A rewrite is then under way and not yet put in place.
[[nodiscard]] bool WritesNewFile(pid_t pid, const std::string& folder);

/// Pauses the child pid again and again until it is caught writing a new file under folder
/// (WritesNewFile), sends it signal while it is paused there, and lets it go on. False when it
/// ended first (it is left for its reaper to collect) or was not caught within a minute.
bool SignalWhileWritingNewFile(pid_t pid, const std::string& folder, int signal);

}  // namespace zentrask::testing
