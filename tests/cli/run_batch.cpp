// Running zentrask-batch as a child process.
#include "run_batch.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <sstream>
#include <stdexcept>

#include "support/temp_dir.h"

namespace zentrask::testing {
namespace {

// Starts the batch program with fork and execv and turns its wait status into one number. RunBatch
// has CommandLine build the call and Spawn redirect the streams, waits, and then reads the
// captured output back. StartBatch returns at once and leaves the pid to WaitBatch or PollBatch.
// Output goes to files rather than pipes, so a talkative child cannot block on a full pipe while
// the test waits for it.
constexpr const char* kSetpriv = "/usr/bin/setpriv";

std::vector<std::string> CommandLine(const BatchCall& call) {
    std::vector<std::string> command;
    // Root passes over file permissions by these two capabilities. Taken out of the bounding set,
    // they are not given back when setpriv executes the program. Other users need no wrapper.
    if (call.withoutOverride && ::geteuid() == 0) {
        command = {kSetpriv, "--bounding-set", "-dac_override,-dac_read_search", "--"};
    }
    command.push_back(BatchProgram());
    command.insert(command.end(), call.args.begin(), call.args.end());
    return command;
}

int Spawn(const std::vector<std::string>& command, const std::string& workingDirectory,
          const std::string& outPath, const std::string& errPath, bool outputReaderGone = false,
          const std::string& inPath = "/dev/null") {
    int pipeEnds[2] = {-1, -1};
    // The read end is closed before the fork, so the child inherits no reader and finds the pipe
    // broken at its first write.
    if (outputReaderGone) {
        if (::pipe(pipeEnds) != 0) {
            throw std::runtime_error("pipe failed");
        }
        ::close(pipeEnds[0]);
    }
    const pid_t pid = ::fork();
    if (pid < 0) {
        throw std::runtime_error("fork failed");
    }
    // The child leaves through _exit, which skips the exit handlers and buffered output copied
    // from the test. As in a shell, 126 means that the setup failed and 127 that the program could
    // not be executed.
    if (pid == 0) {
        const int in = ::open(inPath.c_str(), O_RDONLY);
        const int out = outputReaderGone
                            ? pipeEnds[1]
                            : ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (in < 0 || out < 0 || err < 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 ||
            ::dup2(err, 2) < 0) {
            ::_exit(126);
        }
        // The stream files are already open, so relative paths to them still start from the test's
        // folder. A relative program path would be looked up in the new one.
        if (!workingDirectory.empty() && ::chdir(workingDirectory.c_str()) != 0) {
            ::_exit(126);
        }
        std::vector<char*> argv;
        for (const std::string& arg : command) {
            argv.push_back(const_cast<char*>(arg.c_str()));
        }
        // execv finds the end of the arguments by this null pointer.
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    if (outputReaderGone) {
        ::close(pipeEnds[1]);
    }
    return pid;
}

}  // namespace

std::string BatchProgram() {
    return ZENTRASK_BATCH_PROGRAM;
}

namespace {

int StatusOf(int status) {
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
}

}  // namespace

int WaitBatch(int pid) {
    int status = 0;
    // A signal may interrupt the wait while the child is still running, so EINTR just waits again.
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            throw std::runtime_error("waitpid failed");
        }
    }
    return StatusOf(status);
}

std::optional<int> PollBatch(int pid) {
    int status = 0;
    const pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done < 0 && errno != EINTR) {
        throw std::runtime_error("waitpid failed");
    }
    // waitpid gives 0 while the child runs and -1 when interrupted; both mean no status yet. Once
    // a status has been returned the child is reaped, and the pid must not be polled again.
    return done == pid ? std::optional<int>(StatusOf(status)) : std::nullopt;
}

int StartBatch(const std::vector<std::string>& args, const std::string& outPath,
               const std::string& errPath) {
    return Spawn(CommandLine(BatchCall{args, {}, false}), {}, outPath, errPath);
}

BatchRun RunBatch(const BatchCall& call) {
    TempDir capture;
    const std::string outPath = capture.Join("out");
    const std::string errPath = capture.Join("err");
    std::string inPath = "/dev/null";
    if (call.input) {
        inPath = capture.WriteFile("in", *call.input);
    }
    BatchRun run;
    run.status = WaitBatch(Spawn(CommandLine(call), call.workingDirectory, outPath, errPath,
                                 call.outputReaderGone, inPath));
    // The files are read after the wait, when the program has finished writing.
    run.out = ReadFileBytes(outPath);
    run.err = ReadFileBytes(errPath);
    return run;
}

BatchRun RunBatch(std::vector<std::string> args) {
    return RunBatch(BatchCall{std::move(args), {}, false});
}

bool CanRunWithoutOverride() {
    return ::geteuid() != 0 || ::access(kSetpriv, X_OK) == 0;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    // A final line end adds no empty line: "a\nb\n" gives two lines. A carriage return stays on
    // its line.
    for (std::string line; std::getline(stream, line);) {
        lines.push_back(line);
    }
    return lines;
}

}  // namespace zentrask::testing
