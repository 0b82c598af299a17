// One file under two names in one run: names that lead through symbolic links to the same real
// path are one file, searched and rewritten once.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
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

    /// Add for a walk that tells links from other names, remembering only the targets of links:
    /// a name that is no link, in a folder the walk did not reach through one, is a real path
    /// that no other such name has, so it can only meet a link met before it.
    [[nodiscard]] std::optional<size_t> AddPlain(std::string_view folder, std::string_view name);
    /// The name that listedBefore gives for a real path: the index of the name without a link
    /// that was added under it (AddPlain), and nullopt when there is none.
    using ListedBefore = std::function<std::optional<size_t>(const std::string& realPath)>;
    /// Add for a symbolic link (or a name in a folder reached through one) of such a walk. Its
    /// target is remembered, so that a name without a link met later finds it.
    [[nodiscard]] std::optional<size_t> AddLink(const std::string& path, size_t index,
                                                const ListedBefore& listedBefore);

    /// Makes every name of the file that path leads to one to leave out (the run's own
    /// script or log, wherever it lies in the tree). A path that names nothing is no error.
    void LeaveOut(const std::string& path);

  private:
    [[nodiscard]] std::string RealPath(const std::string& path);

    /// Every name met by Add; with AddPlain and AddLink, the targets of links alone.
    std::unordered_map<std::string, size_t> m_seen;
    /// Each folder's real path, found once: most names are no link, and their real path is
    /// their folder's followed by their name.
    std::unordered_map<std::string, std::string> m_realFolders;
};

/// The real path of an existing path (links, "." and ".." resolved); path itself when it
/// cannot be resolved, so that such a name only meets itself.
[[nodiscard]] std::string CanonicalPath(const std::string& path);

}  // namespace zentrask::platform
