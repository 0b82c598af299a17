// Runs the built zentrask-batch as a process and collects what it put out.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace zentrask::testing {

struct BatchRun {
    int status = -1;  ///< exit status; 128 + N when ended by signal N
    std::string out;
    std::string err;
};

struct BatchCall {
    std::vector<std::string> args;
    std::string workingDirectory;  ///< empty: the test's own
    /// Run without the rights that let root read and write any file, so that a file without
    /// permissions is unreadable for the program whoever runs the tests.
    bool withoutOverride = false;
    /// Standard output is a pipe whose reader has gone, as a pipe into head that has had
    /// enough: every write to it fails (EPIPE).
    bool outputReaderGone = false;
    /// Standard input's bytes; unset: /dev/null.
    std::optional<std::string> input = std::nullopt;
};

/// The lines of a program's output, without their line ends.
[[nodiscard]] std::vector<std::string> Lines(const std::string& text);

/// The path of the program under test.
[[nodiscard]] std::string BatchProgram();

/// Runs the program to its end.
[[nodiscard]] BatchRun RunBatch(const BatchCall& call);
[[nodiscard]] BatchRun RunBatch(std::vector<std::string> args);

/// True when RunBatch with withoutOverride can take the rights away (or there are none).
[[nodiscard]] bool CanRunWithoutOverride();

/// Starts the program without waiting; out and err go to the files given. Returns the pid.
int StartBatch(const std::vector<std::string>& args, const std::string& outPath,
               const std::string& errPath);
/// Waits for pid and returns its exit status as RunBatch does.
int WaitBatch(int pid);
/// The exit status of pid when it has ended, else nothing (it goes on running).
[[nodiscard]] std::optional<int> PollBatch(int pid);

}  // namespace zentrask::testing
