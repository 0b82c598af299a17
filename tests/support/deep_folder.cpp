// A chain of folders whose path runs past the system's limit.
#include "support/deep_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <stdexcept>
#include <vector>

namespace zentrask::testing {
namespace {

// Builds and removes a folder chain too deep to be named by a full path, so both directions work
// through descriptors with one short name at a time. The constructor makes each level relative to
// the folder it holds open and counts the levels in m_depth. The destructor needs that count to
// walk down again before it removes from the bottom up.
const std::string kLink(200, 'd');

}  // namespace

DeepFolder::DeepFolder(const std::string& parent, const std::string& name, const std::string& bytes)
    : m_top(parent + "/" + name) {
    if (::mkdir(m_top.c_str(), 0755) != 0)
        throw std::runtime_error("cannot create " + m_top);
    int fd = ::open(m_top.c_str(), O_RDONLY | O_DIRECTORY);
    std::string path = m_top;
    // Each turn adds 201 characters. With a PATH_MAX of 4096 and a 20-character top, 20 levels
    // give 4040 and the 21st gives 4241, which ends the loop.
    while (fd >= 0 && path.size() <= PATH_MAX) {
        path += "/" + kLink;
        // PATH_MAX counts the terminating null, so a path of exactly that many characters is
        // already too long.
        if (m_firstTooLong.empty() && path.size() >= PATH_MAX)
            m_firstTooLong = path;
        const int next = ::mkdirat(fd, kLink.c_str(), 0755) == 0
                             ? ::openat(fd, kLink.c_str(), O_RDONLY | O_DIRECTORY)
                             : -1;
        ::close(fd);
        fd = next;
        ++m_depth;
    }
    if (fd < 0)
        throw std::runtime_error("cannot create the folder chain under " + m_top);
    const int file = ::openat(fd, "deep.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // A short write counts as a failure; empty bytes succeed with 0 == 0.
    const bool written = file >= 0 && ::write(file, bytes.data(), bytes.size()) ==
                                          static_cast<ssize_t>(bytes.size());
    if (file >= 0)
        ::close(file);
    ::close(fd);
    if (!written)
        throw std::runtime_error("cannot write the file at the bottom of " + m_top);
}

DeepFolder::~DeepFolder() {
    // Down the chain by descriptors, then back up, removing each level below the one held.
    std::vector<int> fds{::open(m_top.c_str(), O_RDONLY | O_DIRECTORY)};
    // A failed open leaves -1 as the last element and ends the descent, hence the checks on each
    // descriptor below.
    for (int i = 0; i < m_depth && fds.back() >= 0; ++i)
        fds.push_back(::openat(fds.back(), kLink.c_str(), O_RDONLY | O_DIRECTORY));
    if (fds.back() >= 0)
        ::unlinkat(fds.back(), "deep.txt", 0);
    // A folder must be empty to be removed, so the deepest goes first. Stopping at 1 keeps i - 1
    // from wrapping.
    for (size_t i = fds.size() - 1; i > 0; --i) {
        if (fds[i] >= 0)
            ::close(fds[i]);
        if (fds[i - 1] >= 0)
            ::unlinkat(fds[i - 1], kLink.c_str(), AT_REMOVEDIR);
    }
    if (fds[0] >= 0)
        ::close(fds[0]);
    ::rmdir(m_top.c_str());
}

}  // namespace zentrask::testing
