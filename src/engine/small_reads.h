// Reading a large file in small steps into a buffer that starts on a page: a read this small
// stays in the processor's cache, so the kernel's copy and the search over it are both fast.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zentrask::engine {

inline constexpr int64_t kSmallRead = int64_t{64} << 10;

/// Room for size bytes within storage (grown as needed) that starts on a page.
[[nodiscard]] char* PageAlignedRoom(std::vector<char>& storage, size_t size);

}  // namespace zentrask::engine
