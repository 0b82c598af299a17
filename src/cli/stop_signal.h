// Ctrl+C, a hang-up and a termination request ask the batch program to stop cleanly.
#pragma once

namespace zentrask::cli {

/// Installs the handlers: SIGINT, SIGTERM and SIGHUP set the stop request (a second one ends
/// the program at once); SIGPIPE is ignored, so that a closed output is a write error that
/// stops the run instead of killing it half-way through a file.
void InstallStopHandlers();

/// True once a stop has been asked for, by a signal or by RequestStop.
[[nodiscard]] bool StopRequested();

/// Asks every worker to stop at its next hit or window, as a signal does.
void RequestStop();

/// True when the stop came from a signal rather than from RequestStop.
[[nodiscard]] bool StoppedBySignal();

}  // namespace zentrask::cli
