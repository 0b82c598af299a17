// A fresh folder for one test, removed with everything in it when the test ends.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zentrask::testing {

class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    /// The folder's absolute path, without a trailing separator.
    [[nodiscard]] const std::string& path() const { return m_path; }
    /// path() + "/" + relative.
    [[nodiscard]] std::string Join(std::string_view relative) const;
    /// Writes bytes to the relative path, creating missing folders; returns the full path.
    std::string WriteFile(std::string_view relative, std::string_view bytes) const;
    /// Creates the relative folder and its parents; returns the full path.
    std::string MakeDir(std::string_view relative) const;
    /// Writes a file of length bytes that ends in tail, the rest a hole that takes no disk
    /// space (files over 4 GiB cost nothing); returns the full path.
    std::string WriteSparseFile(std::string_view relative, int64_t length,
                                std::string_view tail = {}) const;

  private:
    std::string m_path;
};

/// The whole contents of a file as bytes; empty when it cannot be read.
[[nodiscard]] std::string ReadFileBytes(const std::string& path);

/// Makes a folder the process's current directory until the scope ends, also when a test's
/// assertion leaves early.
class CurrentDirectoryScope {
  public:
    explicit CurrentDirectoryScope(const std::string& folder);
    ~CurrentDirectoryScope();
    CurrentDirectoryScope(const CurrentDirectoryScope&) = delete;
    CurrentDirectoryScope& operator=(const CurrentDirectoryScope&) = delete;

  private:
    std::string m_before;
};

}  // namespace zentrask::testing
