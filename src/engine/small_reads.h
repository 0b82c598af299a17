// Reading a large file in small steps into a buffer that starts on a page: a read this small
// stays in the processor's cache, so the kernel's copy and the search over it are both fast.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/result.h"
#include "platform/files.h"

namespace zentrask::engine {

inline constexpr int64_t kSmallRead = int64_t{64} << 10;

/// Room for size bytes within storage (grown as needed) that starts on a page.
[[nodiscard]] char* PageAlignedRoom(std::vector<char>& storage, size_t size);

/// Reads wanted bytes of file at offset into data, fewer only where the file ends first: how
/// many were read.
[[nodiscard]] Result<size_t> ReadUpTo(const platform::File& file, int64_t offset, char* data,
                                      size_t wanted);

}  // namespace zentrask::engine
