// The owner, permission bits and extended attributes of a file, carried over to its new version.
#include "platform/file_metadata.h"

#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>

#include "platform/error.h"

namespace zentrask::platform {
namespace {

// A file system without extended attributes has none to lose.
bool HasNoAttributes(int code) {
    return code == ENOTSUP || code == ENOSYS;
}

// Reads a list or a value whose size may change between the question and the answer.
template <typename Read>
ssize_t ReadGrowing(std::string& into, Read read) {
    for (int attempt = 0; attempt < 8; ++attempt) {
        const ssize_t size = read(nullptr, 0);
        if (size <= 0)
            return size;
        into.resize(static_cast<size_t>(size));
        const ssize_t got = read(into.data(), into.size());
        if (got >= 0) {
            into.resize(static_cast<size_t>(got));
            return got;
        }
        if (errno != ERANGE)
            return -1;
    }
    errno = ERANGE;
    return -1;
}

void CopyAttributes(int from, int to, std::vector<std::string>& notes) {
    std::string names;
    if (ReadGrowing(names, [from](char* buffer, size_t size) {
            return ::flistxattr(from, buffer, size);
        }) < 0) {
        if (!HasNoAttributes(errno))
            notes.push_back("cannot list the extended attributes: " + LastSystemError().message);
        return;
    }
    for (size_t at = 0; at < names.size();) {
        const std::string name = names.c_str() + at;
        at += name.size() + 1;
        if (name.empty())
            continue;
        std::string value;
        if (ReadGrowing(value,
                        [from, &name](char* buffer, size_t size) {
                            return ::fgetxattr(from, name.c_str(), buffer, size);
                        }) < 0 ||
            ::fsetxattr(to, name.c_str(), value.data(), value.size(), 0) != 0) {
            notes.push_back("cannot keep the extended attribute " + name + ": " +
                            LastSystemError().message);
        }
    }
}

}  // namespace

void CopyMetadata(int from, int to, std::vector<std::string>& notes) {
    struct stat old {};
    if (::fstat(from, &old) != 0) {
        notes.push_back("cannot read the owner and permissions: " + LastSystemError().message);
        return;
    }
    struct stat made {};
    const bool known = ::fstat(to, &made) == 0;
    bool ownerKept = known && made.st_uid == old.st_uid && made.st_gid == old.st_gid;
    if (!ownerKept)
        ownerKept = ::fchown(to, old.st_uid, old.st_gid) == 0;
    if (!ownerKept) {
        const Error refused = LastSystemError();
        // The group alone may still be given (a user may give a file to a group of theirs).
        const bool groupKept = ::fchown(to, static_cast<uid_t>(-1), old.st_gid) == 0;
        notes.push_back(std::string(groupKept ? "cannot keep the owner: "
                                              : "cannot keep the owner and group: ") +
                        refused.message);
    }
    mode_t mode = old.st_mode & 07777;
    // A set-id bit on a file now owned by someone else would hand out the wrong identity.
    if (!ownerKept)
        mode &= ~static_cast<mode_t>(S_ISUID | S_ISGID);
    if (::fchmod(to, mode) != 0)
        notes.push_back("cannot keep the permissions: " + LastSystemError().message);
    CopyAttributes(from, to, notes);
}

}  // namespace zentrask::platform
