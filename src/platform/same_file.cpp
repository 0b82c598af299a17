// One file under two names in one run.
#include "platform/same_file.h"

#include <sys/stat.h>

#include <cstdlib>
#include <memory>

#include "platform/paths.h"

namespace zentrask::platform {
namespace {

// The canonical path of an existing path (links, "." and ".." resolved); path itself when it
// cannot be resolved, so that such a name only meets itself.
std::string Canonical(const std::string& path) {
    const std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr),
                                                           &std::free);
    return real ? std::string(real.get()) : path;
}

}  // namespace

std::optional<size_t> SameFileIndex::Add(const std::string& path, size_t index) {
    const auto [seen, added] = m_seen.try_emplace(RealPath(path), index);
    if (added)
        return std::nullopt;
    return seen->second;
}

void SameFileIndex::LeaveOut(const std::string& path) {
    m_seen.insert_or_assign(RealPath(path), kLeftOut);
}

std::string SameFileIndex::RealPath(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || S_ISLNK(st.st_mode))
        return Canonical(path);
    const size_t cut = path.find_last_of(kSeparator);
    if (cut == std::string::npos)
        return JoinPath(Canonical("."), path);
    const std::string folder = cut == 0 ? std::string(kSeparatorText) : path.substr(0, cut);
    auto known = m_realFolders.find(folder);
    if (known == m_realFolders.end())
        known = m_realFolders.emplace(folder, Canonical(folder)).first;
    return JoinPath(known->second, std::string_view(path).substr(cut + 1));
}

}  // namespace zentrask::platform
