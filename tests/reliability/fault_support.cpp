// Real processes and real file trees for the fault tests.
#include "fault_support.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <sched.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>

#include "support/temp_dir.h"

// Runs the programs under test as real child processes, builds the file trees they rewrite, and
// judges afterwards what the files hold. RunToEnd and Start both go through Fork and ExecChild,
// which apply the user, limits and mounts of ChildOptions between fork and exec; a pid from Start
// must then be collected with Reap or KillAndReap. MakeTree keeps the old and the expected new
// bytes in memory, so that ResetTree can restore a tree between rounds and CheckTree can compare
// it. The two mount classes share one private mount namespace and record why a mount failed
// instead of throwing.
extern char** environ;

namespace zentrask::reliability {
namespace {

// The subfolders a nested tree spreads its files over.
constexpr int kNestedFolders = 4;

// The argument and environment arrays, built before the fork: the child may only make
// async-signal-safe calls (another thread of the test may hold the allocator's lock).
struct ExecArrays {
    std::vector<std::string> environmentStrings;
    std::vector<char*> argv;
    std::vector<char*> envp;

    // argv points into the caller's args and envp into environmentStrings, so args must outlive
    // this object until the exec.
    ExecArrays(const std::vector<std::string>& args, const ChildOptions& options) {
        for (char** entry = environ; *entry != nullptr; ++entry)
            environmentStrings.emplace_back(*entry);
        for (const auto& entry : options.environment) {
            // The name keeps its '=': "ZENTRASK_WORKDIR=/w" removes an inherited
            // "ZENTRASK_WORKDIR=..." but not a longer name that merely starts the same. Entries
            // must therefore hold an '='.
            const std::string name = entry.substr(0, entry.find('=') + 1);
            std::erase_if(environmentStrings,
                          [&](const std::string& e) { return e.rfind(name, 0) == 0; });
            environmentStrings.push_back(entry);
        }
        for (const auto& arg : args)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        // Pointers are taken only once the vector is complete: growing it would move the strings,
        // and short ones keep their characters inside the object.
        for (auto& entry : environmentStrings)
            envp.push_back(entry.data());
        envp.push_back(nullptr);
    }
};

// Runs in the child only. The exit status tells which step failed: 120 file size limit, 121 group,
// 122 user, 123 hiding /proc, 127 the exec itself. Steps that need root's rights come before the
// change of user.
[[noreturn]] void ExecChild(const ExecArrays& arrays, const ChildOptions& options, int programFd,
                            int outFd, int errFd) {
    if (outFd >= 0)
        ::dup2(outFd, STDOUT_FILENO);
    if (errFd >= 0)
        ::dup2(errFd, STDERR_FILENO);
    const int devNull = ::open("/dev/null", O_RDONLY);
    if (devNull >= 0)
        ::dup2(devNull, STDIN_FILENO);
    // Comes after the dup2 calls, which would otherwise open descriptor 1 again.
    if (options.closeStandardOutput)
        ::close(STDOUT_FILENO);
    ::signal(SIGXFSZ, SIG_DFL);
    // The child's mounts are made private first, so that the empty tmpfs hides /proc from this
    // child and not from the whole machine.
    if (options.withoutProc && (::unshare(CLONE_NEWNS) != 0 ||
                                ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                                ::mount("none", "/proc", "tmpfs", 0, nullptr) != 0))
        ::_exit(123);
    if (options.fileSizeLimit) {
        // Soft and hard limit are equal, so a program without privileges cannot raise its limit
        // again.
        const rlimit limit{*options.fileSizeLimit, *options.fileSizeLimit};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
            ::_exit(120);
    }
    // Groups change before the user, because an ordinary user may no longer change them. The
    // supplementary groups are emptied too: those inherited from root could still open files that
    // the test means to refuse.
    if (options.group && (::setgroups(0, nullptr) != 0 || ::setgid(*options.group) != 0))
        ::_exit(121);
    if (options.user && ::setuid(*options.user) != 0)
        ::_exit(122);
    // The program was opened before the user changed: a build folder inside a private home
    // (a clone in /root) is out of another user's reach by path, not by the open file.
    if (programFd >= 0)
        ::fexecve(programFd, arrays.argv.data(), arrays.envp.data());
    ::execve(arrays.argv[0], arrays.argv.data(), arrays.envp.data());
    ::_exit(127);
}

pid_t Fork(const std::vector<std::string>& argv, const ChildOptions& options, int outFd,
           int errFd) {
    // Both the arrays and the program's descriptor are made before the fork. If the open fails,
    // programFd is -1 and the child executes argv[0] by path, without a search of PATH.
    const ExecArrays arrays(argv, options);
    const int programFd = ::open(arrays.argv[0], O_RDONLY | O_CLOEXEC);
    const pid_t pid = ::fork();
    if (pid < 0) {
        if (programFd >= 0)
            ::close(programFd);
        throw std::runtime_error("fork failed");
    }
    if (pid == 0)
        ExecChild(arrays, options, programFd, outFd, errFd);
    if (programFd >= 0)
        ::close(programFd);
    return pid;
}

// The child wrote through a duplicate of this descriptor and so moved the shared file offset;
// reading must go back to the start first.
std::string ReadAll(int fd) {
    std::string bytes;
    char buffer[4096];
    ::lseek(fd, 0, SEEK_SET);
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
        bytes.append(buffer, static_cast<size_t>(n));
    return bytes;
}

// Gives the exit status, or -1 if a signal ended the process or the wait failed. Only the signal
// case writes to *signal, so callers set it beforehand; a null pointer is accepted.
int WaitFor(pid_t pid, int* signal) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    if (WIFSIGNALED(status)) {
        if (signal != nullptr)
            *signal = WTERMSIG(status);
        return -1;
    }
    return WEXITSTATUS(status);
}

// Creates the parent folders as needed. Opening by path follows a link, so a test that swapped a
// file for a link removes the link before resetting the tree.
void WriteBytes(const std::string& path, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

}  // namespace

// inotify does not look into subfolders: for a nested tree, pass the folders from NestedFolders,
// which must exist by then. The descriptor does not block, so Count can read until nothing is
// left.
FolderWatch::FolderWatch(const std::vector<std::string>& folders, uint32_t events)
    : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    if (m_fd < 0)
        throw std::runtime_error("no inotify");
    for (const auto& folder : folders) {
        if (::inotify_add_watch(m_fd, folder.c_str(), events) < 0)
            throw std::runtime_error("cannot watch " + folder);
    }
}

FolderWatch::~FolderWatch() {
    ::close(m_fd);
}

// Drains the waiting events and returns the total since the watch began, not the number since the
// last call. Names with a leading dot are left out, as are events without a name, which concern
// the watched folder itself.
int FolderWatch::Count() {
    alignas(inotify_event) char buffer[16384];
    for (ssize_t n; (n = ::read(m_fd, buffer, sizeof buffer)) > 0;) {
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            if (event->len > 0 && event->name[0] != '.')
                ++m_seen;
            // Records vary in length: a header of 16 bytes, then len bytes of padded name. With
            // len 16 the next record starts 32 bytes further on.
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    return m_seen;
}

// True once the running total reaches count, even if the process has ended by then; false if it
// ended short of that.
bool FolderWatch::WaitFor(int count, pid_t pid) {
    for (;;) {
        // Asked before the events are read: those that came before the end are all counted.
        // WNOWAIT: the caller still reaps the process, and learns then how it ended.
        siginfo_t info{};
        // For a process still running, waitid returns 0 and leaves si_pid at 0. An error counts as
        // ended, so the loop cannot wait forever for a process that is not there.
        const bool ended =
            ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0 ||
            info.si_pid != 0;
        if (Count() >= count)
            return true;
        if (ended)
            return false;
        // The wait is cut off after 2 ms, because the end of the process brings no event on this
        // descriptor.
        pollfd ready{m_fd, POLLIN, 0};
        (void)::poll(&ready, 1, 2);
    }
}

// Works from left to right and resumes behind each match, so matches never overlap and inserted
// bytes are not searched again. This is the yardstick for what a run should have written.
std::string ReplacedBytes(const std::string& bytes) {
    std::string out;
    const std::string find = kFindText;
    size_t from = 0;
    for (size_t p; (p = bytes.find(find, from)) != std::string::npos; from = p + find.size())
        out.append(bytes, from, p - from).append(kReplaceBytes);
    return out.append(bytes, from);
}

Finished RunToEnd(const std::vector<std::string>& argv, const ChildOptions& options) {
    // Unnamed files rather than pipes: a chatty child can never block on a full pipe.
    FILE* out = std::tmpfile();
    FILE* err = std::tmpfile();
    Finished finished;
    const pid_t pid = Fork(argv, options, ::fileno(out), ::fileno(err));
    // The output is read only after the child has ended, so it is complete.
    finished.exitCode = WaitFor(pid, &finished.signal);
    finished.out = ReadAll(::fileno(out));
    finished.err = ReadAll(::fileno(err));
    std::fclose(out);
    std::fclose(err);
    return finished;
}

pid_t Start(const std::vector<std::string>& argv, const ChildOptions& options) {
    const int devNull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    const pid_t pid = Fork(argv, options, devNull, devNull);
    ::close(devNull);
    return pid;
}

// False means the process had already ended by itself, so the kill came too late to interrupt it.
// The pid must not have been reaped before, or it could belong to another process.
bool KillAndReap(pid_t pid) {
    ::kill(pid, SIGKILL);
    int signal = 0;
    WaitFor(pid, &signal);
    return signal == SIGKILL;
}

int Reap(pid_t pid, int* signal) {
    return WaitFor(pid, signal);
}

// Only names the folders, by the same scheme MakeTree uses for a nested tree; it creates nothing.
std::vector<std::string> NestedFolders(const std::string& folder) {
    std::vector<std::string> folders;
    for (int i = 0; i < kNestedFolders; ++i)
        folders.push_back(folder + "/d" + std::to_string(i));
    return folders;
}

// The same seed gives the same bytes on every run. Two files in three hold the find text: with
// count 3, f0 and f1 do and f2 does not. Files reach at least size bytes and may run over by the
// last find text.
std::vector<TrackedFile> MakeTree(const std::string& folder, int count, size_t size, uint32_t seed,
                                  bool nested) {
    std::mt19937 random(seed);
    std::vector<TrackedFile> files;
    for (int i = 0; i < count; ++i) {
        std::string bytes;
        bytes.reserve(size + 64);
        const bool withHits = i % 3 != 2;
        while (bytes.size() < size) {
            if (withHits && random() % 997 == 0) {
                bytes += kFindText;
                continue;
            }
            // Any byte but Q and q, so that no other occurrence arises in any letter case.
            char c = static_cast<char>(random() & 0xFF);
            if (c == 'Q' || c == 'q')
                c = '.';
            bytes += c;
        }
        if (withHits)
            bytes += kFindText;  // at the very end too
        std::string relative = "f" + std::to_string(i) + ".dat";
        // With four subfolders, file 5 becomes d1/f5.dat.
        if (nested)
            relative = "d" + std::to_string(i % kNestedFolders) + "/" + relative;
        TrackedFile file{folder + "/" + relative, bytes, ReplacedBytes(bytes)};
        WriteBytes(file.path, file.before);
        files.push_back(std::move(file));
    }
    return files;
}

int FilesWithHits(const std::vector<TrackedFile>& files) {
    int count = 0;
    for (const auto& file : files)
        count += file.before != file.after ? 1 : 0;
    return count;
}

void ResetTree(const std::vector<TrackedFile>& files) {
    for (const auto& file : files)
        WriteBytes(file.path, file.before);
}

TreeState CheckTree(const std::vector<TrackedFile>& files) {
    TreeState state;
    for (const auto& file : files) {
        const std::string bytes = testing::ReadFileBytes(file.path);
        // Asked first, because a file without hits has equal old and new bytes and would otherwise
        // count as an old file.
        if (bytes == file.before && file.before == file.after)
            ++state.withoutHits;
        else if (bytes == file.before)
            ++state.oldFiles;
        else if (bytes == file.after)
            ++state.newFiles;
        else
            state.broken.push_back(file.path + " holds " + std::to_string(bytes.size()) +
                                   " bytes, neither old (" + std::to_string(file.before.size()) +
                                   ") nor new (" + std::to_string(file.after.size()) + ")");
    }
    return state;
}

// Looks for leftover temporary files at any depth. Errors end the walk quietly instead of
// throwing, so a folder that cannot be opened gives an empty list.
std::vector<std::string> HiddenFiles(const std::string& folder) {
    std::vector<std::string> hidden;
    std::error_code ignored;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
        if (it->path().filename().string().front() == '.')
            hidden.push_back(it->path().string());
    }
    return hidden;
}

// lchown changes a link itself and not its target, which may lie outside the tree.
void GiveTreeTo(const std::string& folder, uid_t uid, gid_t gid) {
    if (::lchown(folder.c_str(), uid, gid) != 0)
        throw std::runtime_error("cannot chown " + folder);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (::lchown(entry.path().c_str(), uid, gid) != 0)
            throw std::runtime_error("cannot chown " + entry.path().string());
    }
}

namespace {

// Moves the test process into a mount namespace of its own, once; empty, or why it could not.
std::string OwnMountNamespace() {
    // The static runs the set-up once and keeps its result, so later mounts reuse the namespace or
    // report the same reason.
    static const std::string why = []() -> std::string {
        if (::unshare(CLONE_NEWNS) != 0)
            return std::string("no mount namespace: ") + std::strerror(errno);
        // Mounts made from here on must not travel back to the machine's namespace.
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return std::string("cannot make mounts private: ") + std::strerror(errno);
        return {};
    }();
    return why;
}

}  // namespace

// The mount covers what folder held before, so the test's files must be made after it. For 1 << 20
// bytes the options read "size=1048576,mode=0755".
SmallFileSystem::SmallFileSystem(const std::string& folder, uint64_t bytes)
    : m_folder(folder), m_why(OwnMountNamespace()) {
    if (!m_why.empty())
        return;
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
    if (::mount("zentrask-test", folder.c_str(), "tmpfs", 0, options.c_str()) != 0)
        m_why = std::string("cannot mount tmpfs: ") + std::strerror(errno);
}

// Detaching takes the mount out of the tree even while something still uses it.
SmallFileSystem::~SmallFileSystem() {
    if (ok())
        ::umount2(m_folder.c_str(), MNT_DETACH);
}

ReadOnlyMount::ReadOnlyMount(const std::string& folder)
    : m_folder(folder), m_why(OwnMountNamespace()) {
    if (!m_why.empty())
        return;
    // Binding the folder onto itself gives it a mount of its own, which the second call can make
    // read-only without touching the rest of the file system. The files must be written before
    // this.
    if (::mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) != 0) {
        m_why = std::string("cannot bind-mount: ") + std::strerror(errno);
        return;
    }
    if (::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
        // The bind mount is undone here, since the destructor unmounts only after full success.
        m_why = std::string("cannot make the mount read-only: ") + std::strerror(errno);
        ::umount2(folder.c_str(), MNT_DETACH);
    }
}

ReadOnlyMount::~ReadOnlyMount() {
    if (ok())
        ::umount2(m_folder.c_str(), MNT_DETACH);
}

// Lets other users enter and list the folder, but not create files in it.
void OpenToEveryone(const std::string& folder) {
    if (::chmod(folder.c_str(), 0755) != 0)
        throw std::runtime_error("cannot chmod " + folder);
}

uid_t NobodyUser() {
    const passwd* entry = ::getpwnam("nobody");
    return entry != nullptr ? entry->pw_uid : 65534;
}

// Takes the primary group of the user nobody, since a group of that name need not exist.
gid_t NobodyGroup() {
    const passwd* entry = ::getpwnam("nobody");
    return entry != nullptr ? entry->pw_gid : 65534;
}

}  // namespace zentrask::reliability
