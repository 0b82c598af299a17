// A chain of folders whose path runs past the system's limit, for tests of walks that must
// report such a folder and go on.
#pragma once

#include <string>

namespace zentrask::testing {

/// Creates parent/name/LONG/LONG/... deep enough that the bottom folder's path is longer than
/// the system allows (PATH_MAX), with a file "deep.txt" holding bytes at the bottom; removes the
/// whole chain again when it ends (a path-based removal cannot reach it).
class DeepFolder {
  public:
    DeepFolder(const std::string& parent, const std::string& name, const std::string& bytes);
    ~DeepFolder();
    DeepFolder(const DeepFolder&) = delete;
    DeepFolder& operator=(const DeepFolder&) = delete;

    /// parent/name.
    [[nodiscard]] const std::string& top() const { return m_top; }
    /// The first folder of the chain whose path is over the limit.
    [[nodiscard]] const std::string& firstTooLong() const { return m_firstTooLong; }

  private:
    std::string m_top;
    std::string m_firstTooLong;
    int m_depth = 0;
};

}  // namespace zentrask::testing
