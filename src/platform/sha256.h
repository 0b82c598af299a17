// SHA-256 digests of byte streams, from OpenSSL's libcrypto (loaded at the first digest), for
// telling file versions apart.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/result.h"

namespace zentrask::platform {

class File;

using Sha256Digest = std::array<uint8_t, 32>;

/// A digest fed in pieces. Copies carry the state so far, so that two streams sharing a
/// prefix need to hash it only once.
class Sha256 {
  public:
    Sha256();
    Sha256(const Sha256& other);
    Sha256& operator=(const Sha256& other);
    Sha256(Sha256&&) noexcept;
    Sha256& operator=(Sha256&&) noexcept;
    ~Sha256();

    void Update(std::string_view bytes);
    /// The digest of everything fed so far; the object is spent afterwards.
    [[nodiscard]] Sha256Digest Final();

  private:
    struct Context;
    std::unique_ptr<Context> m_context;
};

/// The digest of every byte of the open file, and its length, read from its start.
struct FileDigest {
    Sha256Digest digest{};
    int64_t length = 0;
};
[[nodiscard]] Result<FileDigest> DigestOfFile(const File& file);

/// 64 lower-case hexadecimal digits.
[[nodiscard]] std::string DigestToHex(const Sha256Digest& digest);

}  // namespace zentrask::platform
