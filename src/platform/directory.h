// Directory enumeration and the file system queries that the listing needs.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"

namespace zentrask::platform {

struct DirEntry {
    std::string name;  ///< as the file system holds it (real letter case)
    bool isDirectory = false;
    /// A symbolic link (to a file, or to a folder where the rules take those). A name that is
    /// no link is its own real name below its folder, with no need to resolve it.
    bool isLink = false;
};

/// What one look-up tells of a file: its length, and which file it is and how many names it has.
struct FileFacts {
    int64_t length = 0;
    uint64_t device = 0;
    uint64_t inode = 0;
    uint64_t links = 0;
};

enum class EntryKinds {
    kFilesOnly,
    kFilesAndDirectories,
    /// The files that match the pattern and every directory whatever its name, from one read
    /// of the folder: what a walk through subdirectories needs at each level.
    kMatchingFilesAndAllDirectories,
};

/// Which hidden entries and symbolic links an enumeration takes besides the plain files and
/// directories. The defaults are the window's.
struct EntryRules {
    /// Hidden entries (names beginning with ".") are returned too.
    bool hidden = false;
    enum class Links {
        kToFiles,  ///< a link to a file counts as a file; a link to a directory is left out
        kNone,     ///< every link is left out
        kAll,      ///< a link counts as what it leads to, a directory too
    } links = Links::kToFiles;
    /// A pattern without wildcards takes the entry it names exactly even when it is hidden or
    /// a link (to a file), whatever hidden and links say: a name typed out is meant.
    bool namedTaken = false;
};

/// A folder held open by a descriptor alone (no listing), so that its files are opened by
/// their names (File::OpenIn): a full path is looked up again, folder by folder, for each file.
class FolderHandle {
  public:
    static Result<FolderHandle> Open(const std::string& dir);

    FolderHandle(FolderHandle&& other) noexcept;
    FolderHandle& operator=(FolderHandle&& other) noexcept;
    FolderHandle(const FolderHandle&) = delete;
    FolderHandle& operator=(const FolderHandle&) = delete;
    ~FolderHandle();

    [[nodiscard]] int descriptor() const { return m_fd; }
    /// A read of one of its regular files stops short of the bytes asked for only at the end
    /// of the file, so that a short read tells the file's length: true on the local file
    /// systems that work so, false elsewhere (a network or FUSE file system may return fewer
    /// bytes mid-file; a /proc file tells a length of 0 and reads as more).
    [[nodiscard]] bool shortReadIsEnd() const { return m_shortReadIsEnd; }

  private:
    FolderHandle(int fd, bool shortReadIsEnd) : m_fd(fd), m_shortReadIsEnd(shortReadIsEnd) {}
    int m_fd = -1;
    bool m_shortReadIsEnd = false;
};

/// A folder held open, so that its files are looked up relative to it: a full path would be
/// looked up again, folder by folder, for every file of a large walk.
class OpenFolder {
  public:
    static Result<OpenFolder> Open(const std::string& dir);

    OpenFolder(OpenFolder&& other) noexcept;
    OpenFolder& operator=(OpenFolder&& other) noexcept;
    OpenFolder(const OpenFolder&) = delete;
    OpenFolder& operator=(const OpenFolder&) = delete;
    ~OpenFolder();

    /// The folder's entries whose names match the wildcard pattern, sorted by name in byte order
    /// (the same on every run and every file system). A pattern without wildcards that names an
    /// entry exactly matches that entry alone; only where nothing has the exact name does it match
    /// the names that differ from it in letter case. Nothing but regular files and directories is
    /// returned, and hidden entries and links only as rules say. A dangling link is always left
    /// out; with the default rules a link to a directory is too, so a walk cannot follow it into a
    /// loop or list the same files twice.
    [[nodiscard]] Result<std::vector<DirEntry>> Entries(std::string_view pattern, EntryKinds kinds,
                                                        const EntryRules& rules = {}) const;
    /// The length and identity of the file called name in this folder (following a link),
    /// read now; fails when it is gone or is a directory.
    [[nodiscard]] Result<FileFacts> Facts(const std::string& name) const;

  private:
    explicit OpenFolder(void* handle) : m_handle(handle) {}
    void* m_handle = nullptr;  ///< the system's DIR
};

/// True when path names an existing entry of any kind (a dangling link too).
[[nodiscard]] bool Exists(const std::string& path);

/// True when path names an existing directory (following links).
[[nodiscard]] bool IsDirectory(const std::string& path);

/// True when path names an existing regular file (following links).
[[nodiscard]] bool IsRegularFile(const std::string& path);

/// Creates the directory and its missing parents, each new one private to this user (mode
/// 0700), as the program's own folders under the home folder are; existing ones are no error.
Result<void> CreateDirectories(const std::string& path);

}  // namespace zentrask::platform
