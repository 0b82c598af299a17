// File access: open files, lengths, deletion, copies, and the safe replacement of a file.
#include "platform/files.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <optional>
#include <random>
#include <utility>

#include "platform/error.h"
#include "platform/file_metadata.h"
#include "platform/paths.h"

namespace zentrask::platform {

Result<void> WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return LastSystemError();
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return {};
}

namespace {

constexpr size_t kOutputBuffer = size_t{64} << 10;
constexpr size_t kCopyBuffer = size_t{1} << 20;

// Keeps small writes in buffer until they would not fit; a write as large as the buffer goes
// straight to the file once what came before it is out.
Result<void> BufferedWrite(int fd, std::string& buffer, size_t capacity, std::string_view bytes) {
    if (buffer.size() + bytes.size() > capacity) {
        auto flushed = WriteAll(fd, buffer);
        buffer.clear();
        if (!flushed)
            return flushed;
    }
    if (bytes.size() >= capacity)
        return WriteAll(fd, bytes);
    buffer.append(bytes);
    return {};
}

// Copies every byte of from, from its first on, to the current end of to. Reads by position,
// so that the offset of a descriptor shared with a scan does not move.
Result<void> CopyAll(int from, int to) {
    std::string buffer(kCopyBuffer, '\0');
    for (off_t offset = 0;;) {
        const ssize_t n = ::pread(from, buffer.data(), buffer.size(), offset);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return LastSystemError();
        }
        if (n == 0)
            return {};
        if (auto written = WriteAll(to, std::string_view(buffer.data(), static_cast<size_t>(n)));
            !written)
            return written;
        offset += n;
    }
}

// Copies the bytes [offset, end) of from to the current position of to, within the system
// (copy_file_range) where it can, through a buffer where it cannot (another file system, an
// older system). Fails with FileCutShort when from ends first.
Result<void> CopyData(int from, off_t offset, off_t end, int to) {
    while (offset < end) {
        const ssize_t n =
            ::copy_file_range(from, &offset, to, nullptr, static_cast<size_t>(end - offset), 0);
        if (n > 0)
            continue;
        if (n == 0)
            return FileCutShort();
        if (errno == EINTR)
            continue;
        if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
            return LastSystemError();
        std::string buffer(static_cast<size_t>(std::min<off_t>(kCopyBuffer, end - offset)), '\0');
        while (offset < end) {
            const size_t count = static_cast<size_t>(std::min<off_t>(kCopyBuffer, end - offset));
            const ssize_t got = ::pread(from, buffer.data(), count, offset);
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                return LastSystemError();
            if (got == 0)
                return FileCutShort();
            if (auto written =
                    WriteAll(to, std::string_view(buffer.data(), static_cast<size_t>(got)));
                !written)
                return written;
            offset += got;
        }
    }
    return {};
}

Result<off_t> LengthOf(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return LastSystemError();
    return st.st_size;
}

// Copies [offset, end) of from to the current position of to as CopyData does, but moves past
// the holes of from instead of writing them (a copy within the system fills them), so that a
// sparse file stays sparse. True when the copy ended in a hole: the caller then sets the
// length of to. Fails with FileCutShort when from is shorter than end, before or after.
Result<bool> CopyKeepingHoles(int from, off_t offset, off_t end, int to) {
    auto before = LengthOf(from);
    if (!before)
        return before.error();
    if (*before < end)
        return FileCutShort();
    bool inHole = false;
    while (offset < end) {
        off_t data = ::lseek(from, offset, SEEK_DATA);
        // ENXIO: only a hole from offset on; a file system without holes says EINVAL.
        if (data < 0)
            data = errno == ENXIO ? end : offset;
        data = std::min(data, end);
        if (data > offset) {
            if (::lseek(to, data - offset, SEEK_CUR) < 0)
                return LastSystemError();
            inHole = true;
            offset = data;
            continue;
        }
        off_t hole = ::lseek(from, offset, SEEK_HOLE);
        hole = hole < 0 ? end : std::min(hole, end);
        if (auto copied = CopyData(from, offset, hole, to); !copied)
            return copied.error();
        inHole = false;
        offset = hole;
    }
    // A hole read past the end of a file cut meanwhile would pass for zero bytes.
    auto after = LengthOf(from);
    if (!after)
        return after.error();
    if (*after < end)
        return FileCutShort();
    return inHole;
}

Result<void> CloseChecked(int fd) {
    // Some file systems report a failed write only at close; such a file must not count as saved.
    if (::close(fd) != 0 && errno != EINTR)
        return LastSystemError();
    return {};
}

std::string FolderOf(const std::string& path) {
    const size_t cut = path.find_last_of(kSeparator);
    if (cut == std::string::npos)
        return ".";
    return cut == 0 ? std::string(kSeparatorText) : path.substr(0, cut);
}

std::string NameOf(const std::string& path) {
    const size_t cut = path.find_last_of(kSeparator);
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

// The target with its links followed. A target that does not exist yet is resolved through its
// folder, so the new file still lands where the caller expects.
Result<std::string> ResolveTarget(const std::string& target) {
    if (char* real = ::realpath(target.c_str(), nullptr)) {
        std::string resolved = real;
        std::free(real);
        struct stat st {};
        if (::stat(resolved.c_str(), &st) != 0)
            return LastSystemError();
        if (!S_ISREG(st.st_mode))
            return SystemError(S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
        // A rename would replace a file its owner made read-only; writing in place would not.
        if (::faccessat(AT_FDCWD, resolved.c_str(), W_OK, AT_EACCESS) != 0)
            return LastSystemError();
        return resolved;
    }
    if (errno != ENOENT)
        return LastSystemError();
    struct stat st {};
    if (::lstat(target.c_str(), &st) == 0)
        return SystemError(ENOENT);  // a dangling link: where it points is no place to write
    char* folder = ::realpath(FolderOf(target).c_str(), nullptr);
    if (folder == nullptr)
        return LastSystemError();
    std::string resolved = JoinPath(folder, NameOf(target));
    std::free(folder);
    return resolved;
}

// Calls take(path) with hidden names in folder that nobody can predict or plant beforehand,
// until one is free (take fails with EEXIST while it is not).
template <typename Take>
Result<std::string> TakeUniqueName(const std::string& folder, const std::string& baseName,
                                   Take take) {
    std::random_device seed;
    std::mt19937_64 random((static_cast<uint64_t>(seed()) << 32) ^ seed() ^
                           static_cast<uint64_t>(::getpid()));
    // Leave room for the suffix within the longest name a folder takes.
    std::string stem = ".";
    stem.append(baseName, 0, 200);
    stem += '.';
    static constexpr char kDigits[] = "0123456789abcdef";
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = stem;
        uint64_t bits = random();
        for (int i = 0; i < 12; ++i, bits >>= 4)
            name += kDigits[bits & 15];
        name += ".tmp";
        std::string path = JoinPath(folder, name);
        if (take(path))
            return path;
        if (errno != EEXIST)
            return LastSystemError();
    }
    return SystemError(EEXIST);
}

// Creates a new file in folder under a hidden unique name.
Result<std::pair<int, std::string>> CreateUniqueFile(const std::string& folder,
                                                     const std::string& baseName) {
    int fd = -1;
    auto path = TakeUniqueName(folder, baseName, [&fd](const std::string& candidate) {
        fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        return fd >= 0;
    });
    if (!path)
        return path.error();
    return std::make_pair(fd, std::move(path.value()));
}

// The calling thread's own descriptors: a thread may have a table of its own
// (UseOwnDescriptorTable), and /proc/self shows the process's first thread's.
std::string DescriptorPath(int fd) {
    return "/proc/thread-self/fd/" + std::to_string(fd);
}

// A new file in folder that has no name yet, so that a kill leaves nothing behind; -1 where
// the file system refuses such a file, or /proc, through which it is named at the end, is
// missing. The caller then takes a named file, which also reports what the folder refuses.
int CreateUnnamedFile(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0)
        return -1;
    if (::access(DescriptorPath(fd).c_str(), F_OK) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Gives the unnamed file open at fd a hidden unique name in folder (a link cannot replace a
// name, so the rename over the target follows).
Result<std::string> NameUnnamedFile(int fd, const std::string& folder,
                                    const std::string& baseName) {
    const std::string open = DescriptorPath(fd);
    return TakeUniqueName(folder, baseName, [&open](const std::string& candidate) {
        return ::linkat(AT_FDCWD, open.c_str(), AT_FDCWD, candidate.c_str(), AT_SYMLINK_FOLLOW) ==
               0;
    });
}

// A new file in folder: unnamed where the system allows (path stays empty), else named.
Result<std::pair<int, std::string>> CreateNewFile(const std::string& folder,
                                                  const std::string& baseName) {
    if (const int fd = CreateUnnamedFile(folder); fd >= 0)
        return std::make_pair(fd, std::string());
    return CreateUniqueFile(folder, baseName);
}

bool IsRefusedByFolder(int code) {
    return code == EACCES || code == EPERM || code == EROFS;
}

void SyncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        // Some file systems cannot sync a folder; the rename itself has happened either way.
        (void)::fsync(fd);
        ::close(fd);
    }
}

}  // namespace

Error FileCutShort() {
    return Error{EIO, "The file became shorter while it was read"};
}

bool UseOwnDescriptorTable() {
    return ::unshare(CLONE_FILES) == 0;
}

Result<File> File::Open(const std::string& path, Access access) {
    return OpenIn(AT_FDCWD, path, access);
}

namespace {

int OpenFlags(File::Access access) {
    // O_NONBLOCK keeps a named pipe from hanging the open; it is refused right after. On a
    // regular file the flag does nothing, so it is left set: clearing it would cost a call for
    // each file of a large tree.
    return (access == File::Access::kRead ? O_RDONLY : O_RDWR) | O_CLOEXEC | O_NONBLOCK;
}

// The length of the open file, refused unless it is a regular file.
Result<int64_t> RegularLength(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return LastSystemError();
    if (!S_ISREG(st.st_mode))
        return SystemError(S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
    return static_cast<int64_t>(st.st_size);
}

}  // namespace

Result<File> File::OpenIn(int folderDescriptor, const std::string& name, Access access) {
    const int fd = ::openat(folderDescriptor, name.c_str(), OpenFlags(access));
    if (fd < 0)
        return LastSystemError();
    File file(fd);
    auto length = RegularLength(fd);
    if (!length)
        return length.error();
    file.m_openedLength = *length;
    return file;
}

Result<File> File::OpenInWithHead(int folderDescriptor, const std::string& name, Access access,
                                  char* head, size_t capacity, size_t& headLength) {
    headLength = 0;
    // Without following a link: a device it might lead to would be read before it is looked
    // at. A link found in the file's place goes the way of OpenIn.
    const int fd = ::openat(folderDescriptor, name.c_str(), OpenFlags(access) | O_NOFOLLOW);
    if (fd < 0 && errno == ELOOP) {
        auto file = OpenIn(folderDescriptor, name, access);
        if (!file)
            return file;
        // Its length is known now: as much of it as fits, in one read.
        const int64_t wanted = std::min(static_cast<int64_t>(capacity), file->openedLength());
        auto read = file->ReadAt(0, head, static_cast<size_t>(wanted));
        if (!read)
            return read.error();
        headLength = *read;
        return file;
    }
    if (fd < 0)
        return LastSystemError();
    File file(fd);
    ssize_t got;
    do {
        got = ::pread(fd, head, capacity, 0);
    } while (got < 0 && errno == EINTR);
    if (got < 0) {
        // What a folder or a named pipe answers to a read: refused as OpenIn refuses them.
        if (errno == EISDIR || errno == ESPIPE)
            return SystemError(errno == EISDIR ? EISDIR : EINVAL);
        return LastSystemError();
    }
    headLength = static_cast<size_t>(got);
    // An empty read is looked up all the same: a device that reads as empty (one that root put
    // in the file's place) is refused as OpenIn refuses it, for one call on empty files only.
    if (headLength > 0 && headLength < capacity) {
        file.m_openedLength = static_cast<int64_t>(headLength);
        return file;
    }
    auto length = RegularLength(fd);
    if (!length)
        return length.error();
    // The bytes read are the file's, even where it has been cut shorter since.
    file.m_openedLength = std::max(*length, static_cast<int64_t>(headLength));
    return file;
}

File::File(File&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_openedLength(other.m_openedLength) {}

File& File::operator=(File&& other) noexcept {
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = std::exchange(other.m_fd, -1);
        m_openedLength = other.m_openedLength;
    }
    return *this;
}

File::~File() {
    if (m_fd >= 0)
        ::close(m_fd);
}

Result<size_t> File::ReadAt(int64_t offset, char* buffer, size_t count) const {
    if (offset < 0)
        return SystemError(EINVAL);
    size_t done = 0;
    while (done < count) {
        const ssize_t n =
            ::pread(m_fd, buffer + done, count - done, static_cast<off_t>(offset) + done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return LastSystemError();
        }
        if (n == 0)
            break;
        done += static_cast<size_t>(n);
    }
    return done;
}

Result<std::string> File::ReadStringAt(int64_t offset, size_t count) const {
    std::string bytes(count, '\0');
    auto read = ReadAt(offset, bytes.data(), count);
    if (!read)
        return read.error();
    bytes.resize(*read);
    return bytes;
}

Result<int64_t> File::Length() const {
    struct stat st {};
    if (::fstat(m_fd, &st) != 0)
        return LastSystemError();
    return static_cast<int64_t>(st.st_size);
}

namespace {

core::FileStamp StampOf(const struct stat& st) {
    return {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino),
            static_cast<int64_t>(st.st_size),
            static_cast<int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec};
}

}  // namespace

Result<core::FileStamp> File::Stamp() const {
    struct stat st {};
    if (::fstat(m_fd, &st) != 0)
        return LastSystemError();
    return StampOf(st);
}

Result<core::FileStamp> FileStampOf(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return LastSystemError();
    return StampOf(st);
}

Result<bool> File::TryLock() const {
    if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0)
        return true;
    if (errno == EWOULDBLOCK)
        return false;
    return LastSystemError();
}

bool HoleWithin(const File& file, int64_t offset, int64_t end) {
    const off_t hole = ::lseek(file.descriptor(), static_cast<off_t>(offset), SEEK_HOLE);
    return hole >= 0 && hole < static_cast<off_t>(end);
}

Result<void> CheckPathNames(const std::string& path, const File& file) {
    struct stat read {
    }, now{};
    if (::fstat(file.descriptor(), &read) != 0)
        return LastSystemError();
    if (::stat(path.c_str(), &now) != 0)
        return LastSystemError();
    if (read.st_dev != now.st_dev || read.st_ino != now.st_ino)
        return Error{ESTALE, "The file was replaced by another while it was read"};
    return {};
}

Result<int64_t> FileLength(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return LastSystemError();
    if (S_ISDIR(st.st_mode))
        return SystemError(EISDIR);
    return static_cast<int64_t>(st.st_size);
}

Result<void> DeleteFile(const std::string& path) {
    if (::unlink(path.c_str()) != 0 && errno != ENOENT)
        return LastSystemError();
    return {};
}

Result<void> CopyFileOver(const std::string& from, const std::string& to) {
    auto source = File::Open(from, File::Access::kRead);
    if (!source)
        return source.error();
    const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (out < 0)
        return LastSystemError();
    struct stat in {
    }, st{};
    if (::fstat(source->descriptor(), &in) != 0 || ::fstat(out, &st) != 0) {
        const Error error = LastSystemError();
        ::close(out);
        return error;
    }
    // Truncating a file copied onto itself would destroy it; the copy is already in place.
    if (in.st_dev == st.st_dev && in.st_ino == st.st_ino)
        return CloseChecked(out);
    // A full disk must be found before the first byte of the target changes: the room for the
    // longer new version is reserved up front, and the old bytes are overwritten in place rather
    // than given back by a truncation another writer could take.
    if (in.st_size > st.st_size &&
        ::fallocate(out, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(in.st_size)) != 0 &&
        errno != EOPNOTSUPP && errno != ENOSYS) {
        const Error error = LastSystemError();
        ::close(out);
        return error;
    }
    Result<void> copied = CopyAll(source->descriptor(), out);
    if (copied && ::ftruncate(out, in.st_size) != 0)
        copied = LastSystemError();
    if (copied && ::fsync(out) != 0)
        copied = LastSystemError();
    Result<void> closed = CloseChecked(out);
    return copied ? closed : copied;
}

Result<void> WriteBackup(const File& source, const std::string& path,
                         std::vector<std::string>& notes) {
    const std::string folder = FolderOf(path);
    const std::string name = NameOf(path);
    auto created = CreateNewFile(folder, name);
    if (!created)
        return created.error();
    auto [fd, temporary] = std::move(created.value());
    const bool unnamed = temporary.empty();
    Result<void> done;
    if (auto length = LengthOf(source.descriptor()); !length) {
        done = length.error();
    } else if (auto inHole = CopyKeepingHoles(source.descriptor(), 0, *length, fd); !inHole) {
        done = inHole.error();
    } else if (*inHole && ::ftruncate(fd, *length) != 0) {
        done = LastSystemError();
    }
    if (done) {
        CopyMetadata(source.descriptor(), fd, notes);
        if (::fsync(fd) != 0)
            done = LastSystemError();
    }
    if (done && unnamed) {
        // As for a new version: a name only in the moment before the rename.
        if (auto named = NameUnnamedFile(fd, folder, name))
            temporary = std::move(named.value());
        else
            done = named.error();
    }
    if (!unnamed) {
        if (Result<void> closed = CloseChecked(std::exchange(fd, -1)); done && !closed)
            done = closed;
    }
    if (done && ::rename(temporary.c_str(), path.c_str()) != 0)
        done = LastSystemError();
    if (fd >= 0)
        ::close(fd);
    if (!done) {
        if (!temporary.empty())
            ::unlink(temporary.c_str());
        return done;
    }
    SyncFolder(folder);
    return {};
}

Result<FileReplacement> FileReplacement::Begin(const std::string& target) {
    auto resolved = ResolveTarget(target);
    if (!resolved)
        return resolved.error();
    auto created = CreateNewFile(FolderOf(*resolved), NameOf(*resolved));
    if (!created) {
        Error error = created.error();
        if (IsRefusedByFolder(error.code))
            error.kind = Error::Kind::kNoRoomBeside;
        return error;
    }
    FileReplacement replacement;
    replacement.m_target = std::move(resolved.value());
    replacement.m_fd = created->first;
    replacement.m_tempPath = std::move(created->second);
    return replacement;
}

Result<FileReplacement> FileReplacement::BeginInFolder(const std::string& target,
                                                       const std::string& workFolder) {
    auto resolved = ResolveTarget(target);
    if (!resolved)
        return resolved.error();
    auto created = CreateUniqueFile(workFolder, NameOf(*resolved));
    if (!created)
        return created.error();
    FileReplacement replacement;
    replacement.m_target = std::move(resolved.value());
    replacement.m_fd = created->first;
    replacement.m_tempPath = std::move(created->second);
    replacement.m_beside = false;
    return replacement;
}

FileReplacement::FileReplacement(FileReplacement&& other) noexcept
    : m_target(std::move(other.m_target)),
      m_tempPath(std::exchange(other.m_tempPath, {})),
      m_fd(std::exchange(other.m_fd, -1)),
      m_written(other.m_written),
      m_endsInHole(other.m_endsInHole),
      m_writebackFrom(other.m_writebackFrom),
      m_beside(other.m_beside),
      m_committed(other.m_committed),
      m_keepTemporary(other.m_keepTemporary),
      m_splitLinks(other.m_splitLinks),
      m_notes(std::move(other.m_notes)) {}

FileReplacement& FileReplacement::operator=(FileReplacement&& other) noexcept {
    if (this != &other) {
        Discard();
        m_target = std::move(other.m_target);
        m_tempPath = std::exchange(other.m_tempPath, {});
        m_fd = std::exchange(other.m_fd, -1);
        m_written = other.m_written;
        m_endsInHole = other.m_endsInHole;
        m_writebackFrom = other.m_writebackFrom;
        m_beside = other.m_beside;
        m_committed = other.m_committed;
        m_keepTemporary = other.m_keepTemporary;
        m_splitLinks = other.m_splitLinks;
        m_notes = std::move(other.m_notes);
    }
    return *this;
}

FileReplacement::~FileReplacement() {
    Discard();
}

void FileReplacement::Discard() {
    if (m_fd >= 0)
        ::close(std::exchange(m_fd, -1));
    if (!m_committed && !m_keepTemporary && !m_tempPath.empty())
        ::unlink(m_tempPath.c_str());
    m_tempPath.clear();
}

Result<void> FileReplacement::Write(std::string_view bytes) {
    if (m_fd < 0)
        return SystemError(EBADF);
    if (bytes.empty())
        return {};
    if (auto written = WriteAll(m_fd, bytes); !written)
        return written;
    m_written += static_cast<int64_t>(bytes.size());
    m_endsInHole = false;
    return {};
}

Result<void> FileReplacement::CopyRange(const File& source, int64_t offset, int64_t length) {
    if (m_fd < 0)
        return SystemError(EBADF);
    if (length <= 0)
        return {};
    auto inHole = CopyKeepingHoles(source.descriptor(), static_cast<off_t>(offset),
                                   static_cast<off_t>(offset + length), m_fd);
    if (!inHole)
        return inHole.error();
    m_written += length;
    m_endsInHole = *inHole;
    return {};
}

void FileReplacement::StartWriteback() {
    constexpr int64_t kStep = int64_t{8} << 20;
    if (m_fd < 0)
        return;
    // The newest step stays behind, so that a page still being filled is not sent twice, and
    // the disk is asked in pieces of at least a step.
    const int64_t handedOver = m_written - kStep;
    if (handedOver - m_writebackFrom < kStep)
        return;
    (void)::sync_file_range(m_fd, m_writebackFrom, handedOver - m_writebackFrom,
                            SYNC_FILE_RANGE_WRITE);
    m_writebackFrom = handedOver;
}

Result<void> FileReplacement::SetLength() {
    // Moving past a hole at the end does not make the file longer.
    if (m_endsInHole && ::ftruncate(m_fd, static_cast<off_t>(m_written)) != 0)
        return LastSystemError();
    m_endsInHole = false;
    return {};
}

Result<core::FileStamp> FileReplacement::Stamp() const {
    struct stat st {};
    if (m_beside ? ::fstat(m_fd, &st) != 0 : ::stat(m_target.c_str(), &st) != 0)
        return LastSystemError();
    core::FileStamp stamp;
    stamp.device = st.st_dev;
    stamp.inode = st.st_ino;
    stamp.size = m_written;
    return stamp;
}

Result<void> FileReplacement::CheckTargetIs(const File& source) const {
    return CheckPathNames(m_target, source);
}

Result<void> FileReplacement::Commit(const File* source) {
    if (m_fd < 0 || m_committed)
        return SystemError(EBADF);
    if (auto lengthSet = SetLength(); !lengthSet)
        return lengthSet;
    if (m_beside)
        return CommitBeside(source);
    if (::fsync(m_fd) != 0)
        return LastSystemError();
    if (auto closed = CloseChecked(std::exchange(m_fd, -1)); !closed)
        return closed;
    auto copied = CopyFileOver(m_tempPath, m_target);
    if (!copied) {
        // The target may now be cut short; the new bytes stay where the caller can find them.
        m_keepTemporary = true;
        return copied;
    }
    ::unlink(m_tempPath.c_str());
    m_committed = true;
    return {};
}

Result<void> FileReplacement::CommitBeside(const File* source) {
    std::optional<File> current;
    if (source == nullptr) {
        auto opened = File::Open(m_target, File::Access::kRead);
        if (opened)
            current.emplace(std::move(opened.value()));
        else if (opened.error().code != ENOENT)
            return opened.error();
    }
    const File* old = source != nullptr ? source : (current ? &*current : nullptr);
    if (old != nullptr) {
        // Before the flush: the attributes are then on disk with the bytes.
        CopyMetadata(old->descriptor(), m_fd, m_notes);
        struct stat st {};
        m_splitLinks = ::fstat(old->descriptor(), &st) == 0 && st.st_nlink > 1;
    }
    if (::fsync(m_fd) != 0)
        return LastSystemError();
    // The last moment at which a swap of the target for another file can still be caught.
    if (source != nullptr) {
        if (auto same = CheckTargetIs(*source); !same)
            return same;
    }
    const std::string folder = FolderOf(m_target);
    if (m_tempPath.empty()) {
        // Named only now, right before the rename, so that a kill leaves a name behind only in
        // the moment between the two calls.
        auto named = NameUnnamedFile(m_fd, folder, NameOf(m_target));
        if (!named)
            return named.error();
        m_tempPath = std::move(named.value());
    } else if (auto closed = CloseChecked(std::exchange(m_fd, -1)); !closed) {
        return closed;
    }
    if (::rename(m_tempPath.c_str(), m_target.c_str()) != 0)
        return LastSystemError();
    m_committed = true;
    // The bytes were flushed above: closing cannot lose them now.
    if (m_fd >= 0)
        ::close(std::exchange(m_fd, -1));
    SyncFolder(folder);
    return {};
}

Result<OutputFile> OutputFile::Open(const std::string& path, Mode mode) {
    const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (mode == Mode::kAppend ? O_APPEND : O_TRUNC);
    const int fd = ::open(path.c_str(), flags, 0600);
    if (fd < 0)
        return LastSystemError();
    OutputFile file(fd);
    file.m_buffer.reserve(kOutputBuffer);
    return file;
}

OutputFile::OutputFile(OutputFile&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_buffer(std::move(other.m_buffer)) {}

OutputFile& OutputFile::operator=(OutputFile&& other) noexcept {
    if (this != &other) {
        if (m_fd >= 0) {
            (void)Flush();
            ::close(m_fd);
        }
        m_fd = std::exchange(other.m_fd, -1);
        m_buffer = std::move(other.m_buffer);
    }
    return *this;
}

OutputFile::~OutputFile() {
    if (m_fd >= 0) {
        (void)Flush();
        ::close(m_fd);
    }
}

Result<void> OutputFile::Write(std::string_view bytes) {
    if (m_fd < 0)
        return SystemError(EBADF);
    return BufferedWrite(m_fd, m_buffer, kOutputBuffer, bytes);
}

Result<void> OutputFile::Flush() {
    if (m_fd < 0)
        return SystemError(EBADF);
    auto written = WriteAll(m_fd, m_buffer);
    m_buffer.clear();
    return written;
}

}  // namespace zentrask::platform
