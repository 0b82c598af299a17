// File access: open files, lengths, deletion, copies, and the safe replacement of a file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/app_state.h"
#include "core/result.h"

namespace zentrask::platform {

/// An open file (the RAII form of a file number). Closed when destroyed.
class File {
  public:
    enum class Access { kRead, kReadWrite };

    /// Opens an existing regular file. A folder, a missing file or a refused access fails with
    /// the system's error number and text.
    static Result<File> Open(const std::string& path, Access access);
    /// Open for the file called name in the folder that folderDescriptor has open (a
    /// descriptor of the folder, as FolderHandle holds one): only the name is looked up.
    static Result<File> OpenIn(int folderDescriptor, const std::string& name, Access access);
    /// OpenIn for a file that the caller's listing has just seen there as a regular file, in a
    /// folder whose reads stop short only at a file's end (FolderHandle::shortReadIsEnd), that
    /// reads the file's first bytes into head (up to capacity; headLength: how many) as it
    /// opens it. A read that stops short has met the end: the length is then known without
    /// looking the file up, one call fewer for each small file of a large tree. The refusals
    /// are OpenIn's: a folder or a named pipe put in the file's place meanwhile is refused by
    /// that read, and a link is followed and looked at as OpenIn does.
    static Result<File> OpenInWithHead(int folderDescriptor, const std::string& name, Access access,
                                       char* head, size_t capacity, size_t& headLength);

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
    /// The length the file had when it was opened: a reader that goes on to its end anyway
    /// needs to ask no more.
    [[nodiscard]] int64_t openedLength() const { return m_openedLength; }
    /// The file's device, inode, length and modification time, which change when it is
    /// replaced or written.
    Result<core::FileStamp> Stamp() const;
    /// Tries to take the exclusive advisory lock of the file (flock: one holder per open file,
    /// so it also excludes other threads of this program that opened the file themselves).
    /// True when taken (it is held until the file is closed), false while another holds it.
    /// Programs that take no such lock are not held back by it.
    [[nodiscard]] Result<bool> TryLock() const;
    [[nodiscard]] int descriptor() const { return m_fd; }

  private:
    explicit File(int fd) : m_fd(fd) {}
    int m_fd = -1;
    int64_t m_openedLength = 0;
};

/// Writes every byte to the descriptor, going on after a partial write or an interrupted call.
[[nodiscard]] Result<void> WriteAll(int fd, std::string_view bytes);

/// Whether file has a hole (a range of a sparse file that holds no blocks) that begins in
/// [offset, end); false also where the file system cannot tell.
[[nodiscard]] bool HoleWithin(const File& file, int64_t offset, int64_t end);

/// Fails with ESTALE ("The file was replaced by another while it was read") when path, its
/// links followed, no longer names the file that file has open.
[[nodiscard]] Result<void> CheckPathNames(const std::string& path, const File& file);

/// The length of the file at path.
Result<int64_t> FileLength(const std::string& path);

/// File::Stamp of the file at path (links followed).
Result<core::FileStamp> FileStampOf(const std::string& path);

/// Deletes a file; a file that does not exist is no error.
Result<void> DeleteFile(const std::string& path);

/// Copies the bytes of from over to (created when missing, overwritten in place and cut to the
/// new length otherwise). The room a longer new version needs is reserved first where the file
/// system can: a full disk (ENOSPC) then fails before the target has changed.
Result<void> CopyFileOver(const std::string& from, const std::string& to);

/// Writes a copy of the open file source, with its owner, permission bits and extended
/// attributes as far as the system allows (what it refuses is said in notes), under path.
/// The copy is made as a new file beside path and renamed over it: whatever stood at path (a
/// symbolic link too) is replaced, never written through. On failure nothing of the copy is
/// left and path keeps what it held.
Result<void> WriteBackup(const File& source, const std::string& path,
                         std::vector<std::string>& notes);

/// A new version of a file, written beside it and put in its place in one step, so that the
/// target holds either all of its old bytes or all of its new ones, whatever happens.
/// The new file is made in the target's folder with mode 0600 (no other user can plant or read
/// it): unnamed (O_TMPFILE) where the file system allows, so that a kill leaves nothing behind,
/// and given a unique hidden name only just before the rename; elsewhere it has that name from
/// the start. It is removed when not committed.
/// A symbolic link target is followed: the link stays and the file it points to is replaced.
/// A target that does not exist yet is created (mode 0600); its folder must exist. A target that
/// this user may not write is refused (EACCES), as writing it in place would be.
class FileReplacement {
  public:
    /// Starts a replacement of target. Fails with the kind kNoRoomBeside (and the system's error)
    /// when the target's folder refuses a new file (no permission, read-only file system), so the
    /// caller may fall back to a copy through the work folder. A full disk is an ordinary error: a
    /// copy over the target would then cut it short halfway.
    static Result<FileReplacement> Begin(const std::string& target);
    /// The fallback when Begin fails with the kind kNoRoomBeside: the new file is written in
    /// workFolder (unique name, exclusive, 0600) and Commit copies it over the target. Not atomic;
    /// the caller tells the user that this path was taken.
    static Result<FileReplacement> BeginInFolder(const std::string& target,
                                                 const std::string& workFolder);

    FileReplacement(FileReplacement&& other) noexcept;
    FileReplacement& operator=(FileReplacement&& other) noexcept;
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;
    /// Removes the new file unless Commit succeeded.
    ~FileReplacement();

    /// Appends bytes. They are handed to the system at once: callers write large pieces.
    Result<void> Write(std::string_view bytes);
    /// Appends the bytes [offset, offset + length) of source, copied within the system where
    /// it can (copy_file_range), never through this program's memory; the holes of a sparse
    /// source stay holes. Fails with FileCutShort when source is shorter than offset + length.
    Result<void> CopyRange(const File& source, int64_t offset, int64_t length);
    /// Bytes written so far.
    [[nodiscard]] int64_t Length() const { return m_written; }
    /// Lets the disk start writing the bytes handed to the system so far, without waiting for
    /// it, so that the flush of Commit finds little left to do. Acts only once every few
    /// mebibytes, so it may be called after every Write; a refusal is of no consequence.
    void StartWriteback();
    /// Gives the new file the owner, permission bits and extended attributes of source (the
    /// file that was read; when null, of the target as it is now, if it exists), flushes it to
    /// disk, and renames it over the target. With a source, it first checks (CheckTargetIs) that
    /// the target is still that file, right before the rename. What of the metadata the system
    /// refuses is said in notes(); a target with other hard links is split from them
    /// (splitLinks()). After BeginInFolder it copies the new file over the target instead; when
    /// that copy fails the target may be left part-written, and the new file is kept at
    /// temporaryPath() so that its bytes are not lost.
    Result<void> Commit(const File* source = nullptr);
    /// Fails with ESTALE ("The file was replaced by another while it was read") when the
    /// target, its links followed now, is no longer the file that source has open: someone
    /// swapped it (for a link, say) between the read and the commit. Call it just before Commit.
    [[nodiscard]] Result<void> CheckTargetIs(const File& source) const;
    /// The path of the new file while it is being written; empty while it has no name.
    [[nodiscard]] const std::string& temporaryPath() const { return m_tempPath; }
    /// The device and inode that the target will have once committed (the new file's own, or,
    /// written elsewhere, the target's, which the copy keeps), with the new length.
    [[nodiscard]] Result<core::FileStamp> Stamp() const;
    /// What Commit could not carry over to the new file, one line each.
    [[nodiscard]] const std::vector<std::string>& notes() const { return m_notes; }
    /// Commit replaced a file that had other hard links: they keep the old bytes.
    [[nodiscard]] bool splitLinks() const { return m_splitLinks; }

  private:
    FileReplacement() = default;
    Result<void> SetLength();
    Result<void> CommitBeside(const File* source);
    void Discard();

    std::string m_target;    ///< the resolved target (links followed)
    std::string m_tempPath;  ///< the new file beside it; empty while it is unnamed
    int m_fd = -1;
    int64_t m_written = 0;
    bool m_endsInHole = false;    ///< the last bytes copied were a hole: the length is not set yet
    int64_t m_writebackFrom = 0;  ///< bytes before this are being written to disk already
    bool m_beside = true;         ///< false: written elsewhere, committed by a copy
    bool m_committed = false;
    bool m_keepTemporary = false;  ///< a failed copy left the only full version here
    bool m_splitLinks = false;
    std::vector<std::string> m_notes;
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

/// The error of a read or copy that finds a file shorter than it was when the work on it began.
[[nodiscard]] Error FileCutShort();

/// Gives the calling thread a table of file descriptors of its own, a copy of the shared one:
/// descriptors it opens from then on are its own (and those of the threads it starts), and the
/// others' are not in it. False where the system refuses; the thread then keeps the shared one.
bool UseOwnDescriptorTable();

}  // namespace zentrask::platform
