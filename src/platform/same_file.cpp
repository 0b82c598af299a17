// One file under two names in one run.
#include "platform/same_file.h"

#include <sys/stat.h>

#include <cstdlib>
#include <memory>

#include "platform/paths.h"

namespace zentrask::platform {
std::string CanonicalPath(const std::string& path) {
    // Given a null buffer, realpath allocates the result with malloc, so it must be released with
    // free.
    const std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr),
                                                           &std::free);
    return real ? std::string(real.get()) : path;
}

std::optional<size_t> SameFileIndex::Add(const std::string& path, size_t index) {
    // try_emplace leaves an existing entry alone, so a file keeps the index of its first name, or
    // kLeftOut.
    const auto [seen, added] = m_seen.try_emplace(RealPath(path), index);
    if (added)
        return std::nullopt;
    return seen->second;
}

std::optional<size_t> SameFileIndex::AddPlain(std::string_view folder, std::string_view name) {
    // With no link target or left-out file recorded, nothing can match, and the folder need not be
    // resolved.
    if (m_seen.empty())
        return std::nullopt;
    const std::string key(folder);
    auto known = m_realFolders.find(key);
    if (known == m_realFolders.end())
        known = m_realFolders.emplace(key, CanonicalPath(key)).first;
    // Only looked up, not stored: a link that comes later learns of this name through
    // listedBefore.
    const auto seen = m_seen.find(JoinPath(known->second, name));
    if (seen == m_seen.end())
        return std::nullopt;
    return seen->second;
}

std::optional<size_t> SameFileIndex::AddLink(const std::string& path, size_t index,
                                             const ListedBefore& listedBefore) {
    const std::string real = CanonicalPath(path);
    // Targets already recorded, left-out files among them, are checked before the caller's list.
    // When listedBefore finds the name, nothing is stored, and a further link to that file asks
    // again.
    if (const auto seen = m_seen.find(real); seen != m_seen.end())
        return seen->second;
    if (std::optional<size_t> earlier = listedBefore(real))
        return earlier;
    m_seen.emplace(real, index);
    return std::nullopt;
}

void SameFileIndex::LeaveOut(const std::string& path) {
    // Overwrites an index already stored, which try_emplace would keep.
    m_seen.insert_or_assign(RealPath(path), kLeftOut);
}

std::string SameFileIndex::RealPath(const std::string& path) {
    struct stat st {};
    // A link as the last component needs full resolution, as its target may lie in another folder.
    // A name that lstat cannot find goes the same way and comes back as written if realpath fails
    // too.
    if (::lstat(path.c_str(), &st) != 0 || S_ISLNK(st.st_mode))
        return CanonicalPath(path);
    const size_t cut = path.find_last_of(kSeparator);
    if (cut == std::string::npos)
        return JoinPath(CanonicalPath("."), path);
    // For "a/b/c.txt" the folder "a/b" is resolved once and cached; the next file in it costs one
    // lstat and a lookup instead of a realpath. A cut at 0 means the folder is the root.
    const std::string folder = cut == 0 ? std::string(kSeparatorText) : path.substr(0, cut);
    auto known = m_realFolders.find(folder);
    if (known == m_realFolders.end())
        known = m_realFolders.emplace(folder, CanonicalPath(folder)).first;
    return JoinPath(known->second, std::string_view(path).substr(cut + 1));
}

}  // namespace zentrask::platform
