// Real processes and real file trees for the fault tests: start a program with limits or as
// another user, kill it, and check that every file holds exactly its old or its new bytes.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zentrask::reliability {

/// How a child process is started.
struct ChildOptions {
    /// RLIMIT_FSIZE in bytes. SIGXFSZ keeps its default action (ending the process), as
    /// under a shell's ulimit: the program itself must ignore it to see EFBIG instead.
    std::optional<uint64_t> fileSizeLimit;
    /// Start it with standard output closed (as `>&-` does).
    bool closeStandardOutput = false;
    /// Start it in a mount namespace of its own with an empty /proc, as on a system without
    /// /proc mounted (needs root; the child ends with status 123 when it cannot be done).
    bool withoutProc = false;
    /// Run as this user and group (the tests run as root; permission bits bind other users).
    std::optional<uid_t> user;
    std::optional<gid_t> group;
    /// Extra environment entries NAME=VALUE, on top of the test's own environment.
    std::vector<std::string> environment;
};

struct Finished {
    int exitCode = -1;  ///< -1 when killed by a signal
    int signal = 0;
    std::string out;
    std::string err;
};

/// Runs argv to its end and collects its output.
[[nodiscard]] Finished RunToEnd(const std::vector<std::string>& argv,
                                const ChildOptions& options = {});

/// Starts argv with its output thrown away and returns its process id.
[[nodiscard]] pid_t Start(const std::vector<std::string>& argv, const ChildOptions& options = {});

/// Sends SIGKILL and reaps the process; true when it was still running when killed.
bool KillAndReap(pid_t pid);

/// Waits for the process; its exit code, or -1 when a signal ended it (that signal in *signal).
int Reap(pid_t pid, int* signal = nullptr);

/// Events on the files of a few folders (inotify: IN_OPEN, IN_CREATE, IN_MOVED_TO, ...), seen
/// as they come: a kill can wait for a run to reach a point of its work instead of for a
/// time, which a busy machine stretches at will.
class FolderWatch {
  public:
    FolderWatch(const std::vector<std::string>& folders, uint32_t events);
    ~FolderWatch();
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;

    /// Waits until count events on files that are not hidden (not beginning with ".") have
    /// come since the watch began, or until the process pid has ended (it is not reaped);
    /// true when they came.
    bool WaitFor(int count, pid_t pid);
    /// The events that have come so far.
    int Count();

  private:
    int m_fd = -1;
    int m_seen = 0;
};

/// A file of a tree with the bytes it held and the bytes a replace run must give it.
struct TrackedFile {
    std::string path;
    std::string before;
    std::string after;
};

/// The find and replace texts every tree is built for, and what they mean as bytes.
inline constexpr const char* kFindText = "QZXW";
inline constexpr const char* kReplaceText = "ab%0Dcd";
inline constexpr const char* kReplaceBytes = "ab\rcd";

/// bytes with every kFindText replaced by kReplaceBytes, as a complete run writes them.
[[nodiscard]] std::string ReplacedBytes(const std::string& bytes);

/// Writes count files under folder (spread over a few subfolders when nested) of about size
/// bytes each, with occurrences of kFindText among random bytes that never make another one.
/// Every third file has no occurrence at all and must never be rewritten.
[[nodiscard]] std::vector<TrackedFile> MakeTree(const std::string& folder, int count, size_t size,
                                                uint32_t seed, bool nested = false);
/// The subfolders of a nested MakeTree in folder.
[[nodiscard]] std::vector<std::string> NestedFolders(const std::string& folder);

/// The number of files a complete run rewrites.
[[nodiscard]] int FilesWithHits(const std::vector<TrackedFile>& files);

/// Writes every file's old bytes back.
void ResetTree(const std::vector<TrackedFile>& files);

/// What a check of a tree found.
struct TreeState {
    int oldFiles = 0;                 ///< files with a hit that still hold their old bytes
    int newFiles = 0;                 ///< files with a hit that hold their new bytes
    int withoutHits = 0;              ///< files with no hit, unchanged
    std::vector<std::string> broken;  ///< files holding neither: path and what was seen
};

/// Compares every file with its old and new bytes.
[[nodiscard]] TreeState CheckTree(const std::vector<TrackedFile>& files);

/// Hidden files (names beginning with ".") anywhere under folder: left-over temporary files.
[[nodiscard]] std::vector<std::string> HiddenFiles(const std::string& folder);

/// Makes the folder and everything in it belong to uid and gid.
void GiveTreeTo(const std::string& folder, uid_t uid, gid_t gid);

/// A tmpfs of a given size mounted on a folder, in a mount namespace of this test process's
/// own (so nothing outside sees it, and it goes when the process ends); unmounted when
/// destroyed. Needs root and mount namespaces: ok() tells, why() says what was missing.
class SmallFileSystem {
  public:
    SmallFileSystem(const std::string& folder, uint64_t bytes);
    ~SmallFileSystem();
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;

    [[nodiscard]] bool ok() const { return m_why.empty(); }
    [[nodiscard]] const std::string& why() const { return m_why; }

  private:
    std::string m_folder;
    std::string m_why;
};

/// folder mounted over itself read-only, in the test process's own mount namespace as for
/// SmallFileSystem: nothing in it can be written, not even by root. Unmounted when destroyed.
class ReadOnlyMount {
  public:
    explicit ReadOnlyMount(const std::string& folder);
    ~ReadOnlyMount();
    ReadOnlyMount(const ReadOnlyMount&) = delete;
    ReadOnlyMount& operator=(const ReadOnlyMount&) = delete;

    [[nodiscard]] bool ok() const { return m_why.empty(); }
    [[nodiscard]] const std::string& why() const { return m_why; }

  private:
    std::string m_folder;
    std::string m_why;
};

/// Lets everyone into folder (TempDir makes it 0700): children that run as another user
/// must reach the files under it.
void OpenToEveryone(const std::string& folder);

/// The numeric id of the user "nobody" (65534 when the name is unknown).
[[nodiscard]] uid_t NobodyUser();
[[nodiscard]] gid_t NobodyGroup();

}  // namespace zentrask::reliability
