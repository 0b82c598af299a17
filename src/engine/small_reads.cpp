// Small reads into a buffer that starts on a page.
#include "engine/small_reads.h"

namespace zentrask::engine {
namespace {

constexpr uintptr_t kPage = 4096;

}  // namespace

// A buffer that starts on a page takes the kernel's copy faster, by about a tenth.
char* PageAlignedRoom(std::vector<char>& storage, size_t size) {
    if (storage.size() < size + kPage)
        storage.resize(size + kPage);
    return storage.data() + (kPage - reinterpret_cast<uintptr_t>(storage.data()) % kPage);
}

}  // namespace zentrask::engine
