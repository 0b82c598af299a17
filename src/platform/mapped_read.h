// Reading a file through a mapping of it. The system raises a bus error when a mapped page
// is read after the file was cut short under it; the guard turns that error into a failed
// read. The guard is a process-wide signal handler, so only a program that owns its signal
// handling installs it: the batch program does, the window never does (and maps nothing).
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/result.h"
#include "platform/files.h"

namespace zentrask::platform {

/// Installs the handler that ReadGuarded needs (once; before threads start).
void InstallMappedReadGuard();
/// Whether InstallMappedReadGuard has been called in this process.
[[nodiscard]] bool MappedReadGuardInstalled();

/// The error of a read that finds the file shorter than it was when the work on it began.
[[nodiscard]] Error MappedFileCutShort();

/// A read-only mapping of the bytes [offset, offset + length) of an open file. Reads of it
/// belong inside ReadGuarded. Unmapped when destroyed.
class FileMapping {
  public:
    FileMapping() = default;
    /// Maps the bytes; offset need not be a multiple of the page size.
    static Result<FileMapping> Map(const File& file, int64_t offset, size_t length);
    FileMapping(FileMapping&& other) noexcept;
    FileMapping& operator=(FileMapping&& other) noexcept;
    FileMapping(const FileMapping&) = delete;
    FileMapping& operator=(const FileMapping&) = delete;
    ~FileMapping();

    /// The byte at offset, then the others in order.
    [[nodiscard]] const char* data() const { return m_data; }
    [[nodiscard]] size_t size() const { return m_size; }

  private:
    void Release();
    void* m_base = nullptr;
    size_t m_mapLength = 0;
    const char* m_data = nullptr;
    size_t m_size = 0;
};

/// Runs read(context), which reads mappings, under the guard (installed: see above). read must
/// take no lock, allocate nothing and own nothing that needs a destructor: at a bus error it
/// is left halfway. False when a page it read had gone, the file having been cut short.
[[nodiscard]] bool ReadGuarded(void (*read)(void* context), void* context);

/// ReadGuarded for a callable (a lambda with captures, say).
template <typename Read>
[[nodiscard]] bool ReadGuarded(Read& read) {
    return ReadGuarded([](void* context) { (*static_cast<Read*>(context))(); }, &read);
}

}  // namespace zentrask::platform
