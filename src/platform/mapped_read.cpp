// Mappings of files and the bus-error guard around reads of them.
#include "platform/mapped_read.h"

#include <setjmp.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <utility>

#include "platform/error.h"

namespace zentrask::platform {
namespace {

// The guarded read in progress on this thread, if any.
thread_local sigjmp_buf* t_guardedRead = nullptr;
// Set by the first InstallMappedReadGuard, so later calls return before they reach sigaction.
std::atomic<bool> g_installed{false};

void OnBusError(int signal, siginfo_t*, void*) {
    // The system delivers the SIGBUS of a bad memory access to the thread that made it, so the
    // thread-local pointer leads back to that thread's own ReadGuarded frame.
    if (sigjmp_buf* jump = t_guardedRead) {
        // Cleared here because the jump skips the line in ReadGuarded that clears it. A pointer
        // left behind would send a later bus error into a stack frame that has already returned.
        t_guardedRead = nullptr;
        siglongjmp(*jump, 1);
    }
    // Not a guarded read: the program ends of the signal, as it would without the handler
    // (delivered again once the handler returns).
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    sigemptyset(&standard.sa_mask);
    ::sigaction(signal, &standard, nullptr);
    ::raise(signal);
}

}  // namespace

void InstallMappedReadGuard() {
    if (g_installed.exchange(true))
        return;
    struct sigaction action {};
    action.sa_sigaction = OnBusError;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGBUS, &action, nullptr);
}

bool MappedReadGuardInstalled() {
    return g_installed.load();
}

Error MappedFileCutShort() {
    return Error{EIO, "The file became shorter while it was read"};
}

Result<FileMapping> FileMapping::Map(const File& file, int64_t offset, size_t length) {
    FileMapping mapping;
    // mmap refuses a length of zero, so an empty range succeeds as an empty mapping with null
    // data.
    if (length == 0)
        return mapping;
    static const auto kPage = static_cast<int64_t>(::sysconf(_SC_PAGESIZE));
    // mmap takes only offsets that are multiples of the page size, so the mapping starts at the
    // page boundary at or below offset. With 4096-byte pages, offset 10000 gives aligned 8192 and
    // lead 1808; for a length of 100, 1908 bytes are mapped and data() points 1808 bytes in.
    const int64_t aligned = offset - offset % kPage;
    const auto lead = static_cast<size_t>(offset - aligned);
    void* base = ::mmap(nullptr, lead + length, PROT_READ, MAP_SHARED | MAP_POPULATE,
                        file.descriptor(), static_cast<off_t>(aligned));
    if (base == MAP_FAILED)
        return LastSystemError();
    // munmap needs the page-aligned start and the full length, so these are kept apart from the
    // range the caller sees.
    mapping.m_base = base;
    mapping.m_mapLength = lead + length;
    mapping.m_data = static_cast<const char*>(base) + lead;
    mapping.m_size = length;
    return mapping;
}

// The source is left empty, so its destructor unmaps nothing and the pages have one owner.
FileMapping::FileMapping(FileMapping&& other) noexcept
    : m_base(std::exchange(other.m_base, nullptr)),
      m_mapLength(std::exchange(other.m_mapLength, 0)),
      m_data(std::exchange(other.m_data, nullptr)),
      m_size(std::exchange(other.m_size, 0)) {}

FileMapping& FileMapping::operator=(FileMapping&& other) noexcept {
    if (this != &other) {
        Release();
        m_base = std::exchange(other.m_base, nullptr);
        m_mapLength = std::exchange(other.m_mapLength, 0);
        m_data = std::exchange(other.m_data, nullptr);
        m_size = std::exchange(other.m_size, 0);
    }
    return *this;
}

FileMapping::~FileMapping() {
    Release();
}

void FileMapping::Release() {
    if (m_base != nullptr)
        ::munmap(m_base, m_mapLength);
    m_base = nullptr;
}

bool ReadGuarded(void (*read)(void* context), void* context) {
    sigjmp_buf jump;
    // The mask is saved: the handler leaves with SIGBUS blocked otherwise.
    if (sigsetjmp(jump, 1) != 0)
        return false;
    // Published only once sigsetjmp has filled the buffer, since the handler may jump through it
    // as soon as it is set. After such a jump sigsetjmp returns 1, and the function reports false.
    t_guardedRead = &jump;
    read(context);
    t_guardedRead = nullptr;
    return true;
}

}  // namespace zentrask::platform
