// One file under two names in one run: names that lead through symbolic links to the same real
// path are one file, searched and rewritten once.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <unordered_map>

namespace zentrask::platform {

/// The names a run has met so far, by the real path each leads to. Two symbolic links to one
/// file, or a link and its target, lead to the same real path. Two hard links are two real
/// paths: each name is rewritten through its own rename, so deduplicating them by inode would
/// leave the second name with the old bytes.
class SameFileIndex {
  public:
    /// What Add gives for a name of a file left out with LeaveOut.
    static constexpr size_t kLeftOut = static_cast<size_t>(-1);

    /// The index given with the earlier name of the file that path leads to (kLeftOut for a
    /// file left out); nullopt when path is the first name of its file, which is then known
    /// under index.
    [[nodiscard]] std::optional<size_t> Add(const std::string& path, size_t index);

    /// Makes every name of the file that path leads to one to leave out (the run's own
    /// script or log, wherever it lies in the tree). A path that names nothing is no error.
    void LeaveOut(const std::string& path);

  private:
    [[nodiscard]] std::string RealPath(const std::string& path);

    std::unordered_map<std::string, size_t> m_seen;
    /// Each folder's real path, found once: most names are no link, and their real path is
    /// their folder's followed by their name.
    std::unordered_map<std::string, std::string> m_realFolders;
};

}  // namespace zentrask::platform
