// Directory enumeration and the file system queries that the listing needs.
#include "platform/directory.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "platform/error.h"
#include "platform/paths.h"
#include "platform/wildcard.h"

namespace zentrask::platform {
namespace {

// Keeps apart how an entry was reached and what it is, so that Entries can set isLink and
// isDirectory from one value. kSkip covers whatever the listing leaves out: sockets, devices,
// dangling links and links the rules refuse.
enum class Kind { kSkip, kFile, kLinkToFile, kDirectory, kLinkToDirectory };

// What the listing makes of one entry. By the window's rules a link counts as what it points to
// when that is a file, and a link to a folder is left out, so a walk of subfolders can never run
// round a loop; a walk that follows links keeps its own count of the folders it has entered.
Kind KindOf(DIR* dir, const dirent& entry, EntryRules::Links links) {
    unsigned char type = entry.d_type;
    // Some file systems leave d_type unset. The look-up does not follow links, so a link still
    // arrives as DT_LNK and meets the link rules below; an entry that has vanished meanwhile is
    // skipped.
    if (type == DT_UNKNOWN) {
        struct stat st {};
        if (::fstatat(::dirfd(dir), entry.d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            return Kind::kSkip;
        type = S_ISLNK(st.st_mode)   ? DT_LNK
               : S_ISDIR(st.st_mode) ? DT_DIR
               : S_ISREG(st.st_mode) ? DT_REG
                                     : DT_UNKNOWN;
    }
    if (type == DT_REG)
        return Kind::kFile;
    if (type == DT_DIR)
        return Kind::kDirectory;
    if (type == DT_LNK && links != EntryRules::Links::kNone) {
        struct stat st {};
        // Flags of 0 follow the link, so st describes its target. A dangling link fails here and
        // falls through to kSkip.
        if (::fstatat(::dirfd(dir), entry.d_name, &st, 0) == 0) {
            if (S_ISREG(st.st_mode))
                return Kind::kLinkToFile;
            if (S_ISDIR(st.st_mode) && links == EntryRules::Links::kAll)
                return Kind::kLinkToDirectory;
        }
    }
    return Kind::kSkip;
}

// Not named in the system's headers of every distribution yet.
constexpr unsigned long kBcachefsMagic = 0xCA451A4E;

// The file systems whose reads of a regular file return every byte asked for up to its end.
bool ShortReadIsEnd(int folderDescriptor) {
    struct statfs fs {};
    if (::fstatfs(folderDescriptor, &fs) != 0)
        return false;
    switch (static_cast<unsigned long>(fs.f_type)) {
        case EXT4_SUPER_MAGIC:  // ext2 and ext3 too
        case XFS_SUPER_MAGIC:
        case BTRFS_SUPER_MAGIC:
        case F2FS_SUPER_MAGIC:
        case kBcachefsMagic:
        case TMPFS_MAGIC:
        case OVERLAYFS_SUPER_MAGIC:
            return true;
        default:
            return false;
    }
}

}  // namespace

Result<FolderHandle> FolderHandle::Open(const std::string& dir) {
    const int fd = ::open(dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return LastSystemError();
    return FolderHandle(fd, ShortReadIsEnd(fd));
}

FolderHandle::FolderHandle(FolderHandle&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_shortReadIsEnd(other.m_shortReadIsEnd) {}

FolderHandle& FolderHandle::operator=(FolderHandle&& other) noexcept {
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = std::exchange(other.m_fd, -1);
        m_shortReadIsEnd = other.m_shortReadIsEnd;
    }
    return *this;
}

FolderHandle::~FolderHandle() {
    if (m_fd >= 0)
        ::close(m_fd);
}

Result<OpenFolder> OpenFolder::Open(const std::string& dir) {
    DIR* handle = ::opendir(dir.c_str());
    if (handle == nullptr)
        return LastSystemError();
    return OpenFolder(handle);
}

OpenFolder::OpenFolder(OpenFolder&& other) noexcept
    : m_handle(std::exchange(other.m_handle, nullptr)) {}

OpenFolder& OpenFolder::operator=(OpenFolder&& other) noexcept {
    if (this != &other) {
        if (m_handle != nullptr)
            ::closedir(static_cast<DIR*>(m_handle));
        m_handle = std::exchange(other.m_handle, nullptr);
    }
    return *this;
}

OpenFolder::~OpenFolder() {
    if (m_handle != nullptr)
        ::closedir(static_cast<DIR*>(m_handle));
}

Result<std::vector<DirEntry>> OpenFolder::Entries(std::string_view pattern, EntryKinds kinds,
                                                  const EntryRules& rules) const {
    // Calls share one stream, and an earlier call leaves it at its end, so it is rewound first;
    // otherwise a second call would find nothing. Although const, this moves the stream's
    // position, so two threads must not read the same OpenFolder at once.
    DIR* dir = static_cast<DIR*>(m_handle);
    ::rewinddir(dir);
    const bool allDirectories = kinds == EntryKinds::kMatchingFilesAndAllDirectories;
    // A name that exists as written means that entry alone: "README.md" must not also take
    // "readme.md" beside it. Letter case is folded only where nothing has the exact name.
    struct stat exactEntry {};
    const bool exact = !pattern.empty() && pattern.find_first_of("*?") == std::string_view::npos &&
                       ::fstatat(::dirfd(dir), std::string(pattern).c_str(), &exactEntry,
                                 AT_SYMLINK_NOFOLLOW) == 0;
    std::vector<DirEntry> entries;
    for (;;) {
        // readdir returns null both at the end and on an error, and only errno tells them apart,
        // so it is cleared before each read. An error discards the entries gathered so far.
        errno = 0;
        const dirent* entry = ::readdir(dir);
        if (entry == nullptr) {
            if (errno != 0)
                return LastSystemError();
            break;
        }
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        const bool named = rules.namedTaken && exact && name == pattern;
        if (name.front() == '.' && !rules.hidden && !named)
            continue;
        const bool matches = exact ? name == pattern : MatchesWildcard(pattern, name);
        // Dropping the name here spares KindOf's possible system calls. When all directories are
        // wanted, a name that does not match must go on, since only its kind can decide.
        if (!matches && !allDirectories)
            continue;
        // A typed name lifts kNone only as far as kToFiles, so a named link to a directory is
        // still left out unless the rules say kAll.
        const EntryRules::Links links = named && rules.links == EntryRules::Links::kNone
                                            ? EntryRules::Links::kToFiles
                                            : rules.links;
        const Kind kind = KindOf(dir, *entry, links);
        const bool directory = kind == Kind::kDirectory || kind == Kind::kLinkToDirectory;
        // With "*.txt" and kMatchingFilesAndAllDirectories, the folder "sub" and the file "a.txt"
        // are kept while "a.log" is dropped.
        const bool wanted = directory
                                ? kinds != EntryKinds::kFilesOnly && (matches || allDirectories)
                                : kind != Kind::kSkip && matches;
        if (wanted)
            entries.push_back(
                DirEntry{std::string(name), directory,
                         kind == Kind::kLinkToFile || kind == Kind::kLinkToDirectory});
    }
    // readdir promises no order. Comparing bytes puts "B" before "a".
    std::sort(entries.begin(), entries.end(),
              [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
    return entries;
}

Result<FileFacts> OpenFolder::Facts(const std::string& name) const {
    struct stat st {};
    if (::fstatat(::dirfd(static_cast<DIR*>(m_handle)), name.c_str(), &st, 0) != 0)
        return LastSystemError();
    // The look-up succeeds on a directory too, so the failure is made here by hand.
    if (S_ISDIR(st.st_mode))
        return SystemError(EISDIR);
    return FileFacts{static_cast<int64_t>(st.st_size), static_cast<uint64_t>(st.st_dev),
                     static_cast<uint64_t>(st.st_ino), static_cast<uint64_t>(st.st_nlink)};
}

bool Exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

bool IsDirectory(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsRegularFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Tries the full path first and climbs only when a parent is missing. For "/a/b/c" where only "/a"
// exists, the first mkdir gives ENOENT, the recursive call makes "/a/b", and the second mkdir
// makes "c".
Result<void> CreateDirectories(const std::string& path) {
    if (::mkdir(path.c_str(), 0700) == 0 || (errno == EEXIST && IsDirectory(path)))
        return {};
    if (errno != ENOENT)
        return LastSystemError();
    std::string_view parent = path;
    while (!parent.empty() && IsSeparator(parent.back()))
        parent.remove_suffix(1);
    const size_t cut = parent.find_last_of(kSeparator);
    // The recursion stops here: the parent would be the root or the working directory, which
    // leaves nothing further up to create.
    if (cut == std::string_view::npos || cut == 0)
        return SystemError(ENOENT);
    if (auto made = CreateDirectories(std::string(parent.substr(0, cut))); !made)
        return made;
    if (::mkdir(path.c_str(), 0700) == 0 || (errno == EEXIST && IsDirectory(path)))
        return {};
    return LastSystemError();
}

}  // namespace zentrask::platform
