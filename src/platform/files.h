// File access: open files, lengths, deletion, copies, and the safe replacement of a file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/result.h"

namespace zentrask::platform {

/// An open file (the RAII form of a file number). Closed when destroyed.
class File {
  public:
    enum class Access { kRead, kReadWrite };

    /// Opens an existing regular file. A folder, a missing file or a refused access fails with
    /// the system's error number and text.
    static Result<File> Open(const std::string& path, Access access);

    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    ~File();

    /// Reads up to count bytes at the 0-based offset; fewer at the end of the file.
    Result<size_t> ReadAt(int64_t offset, char* buffer, size_t count) const;
    /// Reads up to count bytes at the 0-based offset into a string.
    Result<std::string> ReadStringAt(int64_t offset, size_t count) const;
    /// The file's current length.
    Result<int64_t> Length() const;
    [[nodiscard]] int descriptor() const { return m_fd; }

  private:
    explicit File(int fd) : m_fd(fd) {}
    int m_fd = -1;
};

/// The length of the file at path.
Result<int64_t> FileLength(const std::string& path);

/// Deletes a file; a file that does not exist is no error.
Result<void> DeleteFile(const std::string& path);

/// Copies the bytes of from over to (created when missing, overwritten in place and cut to the
/// new length otherwise). The room a longer new version needs is reserved first where the file
/// system can: a full disk (ENOSPC) then fails before the target has changed.
Result<void> CopyFileOver(const std::string& from, const std::string& to);

/// A new version of a file, written beside it and put in its place in one step, so that the
/// target holds either all of its old bytes or all of its new ones, whatever happens.
/// The new file has a unique hidden name in the target's folder, is created exclusively with
/// mode 0600 (no other user can plant or read it) and is removed when not committed.
/// A symbolic link target is followed: the link stays and the file it points to is replaced.
/// A target that does not exist yet is created (mode 0600); its folder must exist. A target that
/// this user may not write is refused (EACCES), as writing it in place would be.
class FileReplacement {
  public:
    /// Starts a replacement of target. Fails with kNoRoomBeside (and the system's text) when the
    /// target's folder refuses a new file (no permission, read-only file system), so the caller
    /// may fall back to a copy through the work folder. A full disk is an ordinary error: a copy
    /// over the target would then cut it short halfway.
    static Result<FileReplacement> Begin(const std::string& target);
    /// The fallback when Begin fails with kNoRoomBeside: the new file is written in workFolder
    /// (unique name, exclusive, 0600) and Commit copies it over the target. Not atomic; the
    /// caller tells the user that this path was taken.
    static Result<FileReplacement> BeginInFolder(const std::string& target,
                                                 const std::string& workFolder);

    FileReplacement(FileReplacement&& other) noexcept;
    FileReplacement& operator=(FileReplacement&& other) noexcept;
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;
    /// Removes the new file unless Commit succeeded.
    ~FileReplacement();

    /// Appends bytes (buffered).
    Result<void> Write(std::string_view bytes);
    /// Bytes written so far.
    [[nodiscard]] int64_t Length() const { return m_written; }
    /// Lets the disk start writing the bytes handed to the system so far, without waiting for
    /// it, so that the flush of Commit finds little left to do. Acts only once every few
    /// mebibytes, so it may be called after every Write; a refusal is of no consequence.
    void StartWriteback();
    /// Flushes to disk, gives the new file the target's permission bits (and owner where
    /// permitted), and renames it over the target. After BeginInFolder it copies the new file
    /// over the target instead; when that copy fails the target may be left part-written, and
    /// the new file is kept at temporaryPath() so that its bytes are not lost.
    Result<void> Commit();
    /// Fails with ESTALE ("The file was replaced by another while it was read") when the
    /// target, its links followed now, is no longer the file that source has open: someone
    /// swapped it (for a link, say) between the read and the commit. Call it just before Commit.
    [[nodiscard]] Result<void> CheckTargetIs(const File& source) const;
    /// The path of the new file while it is being written.
    [[nodiscard]] const std::string& temporaryPath() const { return m_tempPath; }

  private:
    FileReplacement() = default;
    Result<void> Flush();
    void Discard();

    std::string m_target;    ///< the resolved target (links followed)
    std::string m_tempPath;  ///< the new file beside it
    int m_fd = -1;
    std::string m_buffer;
    int64_t m_written = 0;
    int64_t m_writebackFrom = 0;  ///< bytes before this are being written to disk already
    bool m_beside = true;         ///< false: written elsewhere, committed by a copy
    bool m_committed = false;
    bool m_keepTemporary = false;  ///< a failed copy left the only full version here
};

/// A file written sequentially through a buffer: the log (appended to), dumps (truncated).
/// Flushed and closed when destroyed; Flush reports what the destructor cannot.
class OutputFile {
  public:
    enum class Mode { kAppend, kTruncate };

    /// Opens path for writing, creating it (mode 0600 when created) when missing.
    static Result<OutputFile> Open(const std::string& path, Mode mode);

    OutputFile(OutputFile&& other) noexcept;
    OutputFile& operator=(OutputFile&& other) noexcept;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    ~OutputFile();

    Result<void> Write(std::string_view bytes);
    Result<void> Flush();

  private:
    explicit OutputFile(int fd) : m_fd(fd) {}
    int m_fd = -1;
    std::string m_buffer;
};

/// The error code FileReplacement::Begin uses when the target's folder takes no new file.
inline constexpr int kNoRoomBeside = -1001;

}  // namespace zentrask::platform
