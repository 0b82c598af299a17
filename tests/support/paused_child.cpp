// Catching a child process at a point of its work.
#include "support/paused_child.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <string_view>
#include <thread>

namespace zentrask::testing {
namespace {

// Stops the child and waits until it stands still; false when it has ended (not reaped).
bool Pause(pid_t pid) {
    if (::kill(pid, SIGSTOP) != 0)
        return false;
    siginfo_t info{};
    if (::waitid(P_PID, static_cast<id_t>(pid), &info, WSTOPPED | WEXITED | WNOWAIT) != 0 ||
        info.si_code != CLD_STOPPED)
        return false;
    // Taken, so that the next pause is not answered by this one.
    (void)::waitid(P_PID, static_cast<id_t>(pid), &info, WSTOPPED);
    return true;
}

// A descriptor's file is new: it has no name yet (a link "/folder/#inode (deleted)" with no
// links left) or only a hidden one.
bool IsNewFile(const std::filesystem::path& target, const struct stat& st) {
    const std::string name = target.filename().string();
    return (st.st_nlink == 0 && name.rfind('#', 0) == 0) || name.rfind('.', 0) == 0;
}

}  // namespace

bool WritesNewFile(pid_t pid, const std::string& folder) {
    namespace fs = std::filesystem;
    const std::string prefix = folder + "/";
    std::error_code ignored;
    // Every thread's table: a worker may hold descriptors of its own.
    for (const auto& task :
         fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", ignored)) {
        for (const auto& fd : fs::directory_iterator(task.path() / "fd", ignored)) {
            const fs::path target = fs::read_symlink(fd.path(), ignored);
            if (target.string().rfind(prefix, 0) != 0)
                continue;
            struct stat st {};
            if (::stat(fd.path().c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size == 0)
                continue;
            if (IsNewFile(target, st))
                return true;
        }
    }
    return false;
}

bool SignalWhileWritingNewFile(pid_t pid, const std::string& folder, int signal) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (std::chrono::steady_clock::now() < deadline) {
        if (!Pause(pid))
            return false;
        const bool caught = WritesNewFile(pid, folder);
        if (caught)
            (void)::kill(pid, signal);
        (void)::kill(pid, SIGCONT);
        if (caught)
            return true;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return false;
}

}  // namespace zentrask::testing
