// What a replace run can tell about each file it rewrites, right before the new version takes
// the old one's place: enough to put the old version back later without a copy of it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/app_state.h"
#include "core/result.h"
#include "platform/sha256.h"

namespace zentrask::engine {

/// One replaced hit. Offsets are 0-based.
struct ReplacedRange {
    int64_t oldOffset = 0;  ///< where the hit stood in the old version
    int64_t newOffset = 0;  ///< where its new bytes stand in the new version
    std::string oldBytes;   ///< the hit's own bytes
    std::string newBytes;   ///< the bytes written in their place
};

/// One rewritten file.
struct Rewrite {
    std::string path;
    core::FileStamp oldFile;  ///< the file that was read
    core::FileStamp newFile;  ///< the new version, as it will stand at path
    int64_t oldLength = 0;
    int64_t newLength = 0;
    platform::Sha256Digest oldDigest{};
    platform::Sha256Digest newDigest{};
    std::string find;  ///< the scan's find bytes (upper case when case was ignored)
    std::vector<ReplacedRange> ranges;
};

/// Told of every file that a replace is about to rename over its old version. A failure keeps
/// the file from being replaced: nothing is renamed that could not be recorded. May be called
/// from several threads at once.
class RewriteObserver {
  public:
    virtual ~RewriteObserver() = default;
    virtual Result<void> BeforeRename(const Rewrite& rewrite) = 0;
};

/// Follows a replace scan (ScanFile) to learn, from the bytes the scan holds anyway, the
/// digests of the old and of the new version and the replaced ranges. The scan gives every
/// byte of the old file once and in order: the bytes that stay (Keep) and the hits it replaces
/// (Replaced).
class RewriteDigest {
  public:
    explicit RewriteDigest(std::string find) : m_find(std::move(find)) {}

    /// Old bytes that the new version holds unchanged, following those given before.
    void Keep(std::string_view bytes);
    /// A hit (its own bytes matched) replaced by written, following the bytes given before.
    void Replaced(std::string_view matched, std::string_view written);
    /// Old bytes given so far: where the next Keep or Replaced starts.
    [[nodiscard]] int64_t oldOffset() const { return m_oldOffset; }

    /// Fills the digests, lengths, find bytes and ranges of rewrite; spends the digest.
    void Complete(Rewrite& rewrite);

  private:
    std::string m_find;
    platform::Sha256 m_old;
    // Until the first replaced hit both versions are the same bytes, hashed once.
    std::optional<platform::Sha256> m_new;
    int64_t m_oldOffset = 0;
    int64_t m_newOffset = 0;
    std::vector<ReplacedRange> m_ranges;
};

}  // namespace zentrask::engine
