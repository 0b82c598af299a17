// The owner, permission bits and extended attributes (ACLs among them) of a file, carried over
// to the new file that takes its place.
#pragma once

#include <string>
#include <vector>

namespace zentrask::platform {

/// Gives the file open at to the owner, the permission bits and the extended attributes of the
/// file open at from, in that order: the owner first, since a change of owner clears
/// security.capability and the set-id bits; the bits next; the attributes last, since the
/// bits rewrite the mask of an ACL (system.posix_acl_access). What the system refuses (an
/// owner this user may not give, an attribute the file system or the user may not set) is
/// left out and said in a line of notes, in the words of the system.
void CopyMetadata(int from, int to, std::vector<std::string>& notes);

}  // namespace zentrask::platform
