// Appending and flushing the records of a journal, with one flush shared by the workers that
// wait for it.
#include "journal/journal_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "journal/journal_format.h"
#include "platform/error.h"
#include "platform/files.h"

namespace zentrask::journal {
namespace {

std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// A new file's name reaches the disk only with its folder.
Result<void> SyncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return platform::LastSystemError();
    const int synced = ::fsync(fd);
    const int error = errno;
    ::close(fd);
    if (synced != 0 && error != EINVAL)
        return platform::SystemError(error);
    return {};
}

std::string CurrentFolder() {
    char buffer[PATH_MAX];
    return ::getcwd(buffer, sizeof buffer) != nullptr ? std::string(buffer) : std::string();
}

std::string DescriptorPath(int fd) {
    return "/proc/self/fd/" + std::to_string(fd);
}

// A new file in folder without a name, mode 0600; -1 where the system cannot make or name one.
int OpenUnnamed(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_APPEND | O_CLOEXEC, 0600);
    if (fd >= 0 && ::access(DescriptorPath(fd).c_str(), F_OK) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

Error JournalError(const std::string& path, const Error& error) {
    return Error{error.code, "cannot write the journal " + path + ": " + error.message};
}

}  // namespace

Result<std::unique_ptr<JournalWriter>> JournalWriter::Create(const std::string& path,
                                                             std::string_view note) {
    std::string start(kJournalHeader);
    start += '\n';
    if (!note.empty())
        start += FormatNote(note);
    // The journal gets its name only with its header on disk: a run killed in between leaves
    // no journal rather than an empty one that no undo can read. Where the folder takes no
    // unnamed file, or /proc (through which it is named) is missing, it is named at once
    // (O_EXCL: never a file someone planted, nor one a link points to).
    const std::string folder = FolderOf(path);
    int fd = OpenUnnamed(folder);
    bool named = fd < 0;
    if (named)
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        return platform::LastSystemError();
    std::unique_ptr<JournalWriter> writer(new JournalWriter(fd, path, CurrentFolder()));
    Result<void> ready = platform::WriteAll(fd, start);
    if (ready && ::fdatasync(fd) != 0)
        ready = platform::LastSystemError();
    if (ready && !named) {
        // A link never replaces a name, a symbolic link's neither: the same refusal as O_EXCL.
        if (::linkat(AT_FDCWD, DescriptorPath(fd).c_str(), AT_FDCWD, path.c_str(),
                     AT_SYMLINK_FOLLOW) != 0)
            return platform::LastSystemError();
        named = true;
    }
    if (ready)
        ready = SyncFolder(folder);
    if (!ready) {
        writer.reset();
        if (named)
            ::unlink(path.c_str());
        return ready.error();
    }
    return writer;
}

JournalWriter::JournalWriter(int fd, std::string path, std::string folderOfRelative)
    : m_fd(fd), m_path(std::move(path)), m_folderOfRelative(std::move(folderOfRelative)) {}

JournalWriter::~JournalWriter() {
    ::close(m_fd);
}

int64_t JournalWriter::records() const {
    std::lock_guard lock(m_mutex);
    return static_cast<int64_t>(m_synced);
}

Result<void> JournalWriter::BeforeRename(const engine::Rewrite& rewrite) {
    std::string_view relative = rewrite.path;
    while (relative.starts_with("./"))
        relative.remove_prefix(2);
    const std::string line =
        FormatRecord(rewrite, rewrite.path.starts_with('/') || m_folderOfRelative.empty()
                                  ? rewrite.path
                                  : m_folderOfRelative + "/" + std::string(relative));
    std::unique_lock lock(m_mutex);
    if (m_failed)
        return *m_failed;
    if (auto written = platform::WriteAll(m_fd, line); !written) {
        // A record cut short would make the rest of the file unreadable: no record may follow.
        m_failed = JournalError(m_path, written.error());
        return *m_failed;
    }
    const uint64_t mine = ++m_appended;
    while (m_synced < mine) {
        if (m_failed)
            return *m_failed;
        if (m_flushing) {
            m_flushed.wait(lock);
            continue;
        }
        // This flush carries every record written so far, the waiting workers' too.
        m_flushing = true;
        const uint64_t upTo = m_appended;
        lock.unlock();
        const int synced = ::fdatasync(m_fd);
        const int error = errno;
        lock.lock();
        m_flushing = false;
        if (synced != 0)
            m_failed = JournalError(m_path, platform::SystemError(error));
        else
            m_synced = upTo;
        m_flushed.notify_all();
    }
    return {};
}

}  // namespace zentrask::journal
