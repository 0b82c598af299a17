// One listed file as the listing hands it on: what the file list, the engine's runs and the
// batch program know of it, with no display text to read back.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zentrask::listing {

/// One file as the walk finds it, valid during the call that hands it on.
struct FoundFile {
    std::string_view relDir;      ///< its folder as the lines show it ("sub/", or empty)
    std::string_view realFolder;  ///< the real path of its folder
    std::string_view name;        ///< its name in that folder, in the letter case on disk
    int64_t length = 0;           ///< 0 when the walk reads no lengths
    /// The file as the system knows it, read with its length (0 when the walk reads none):
    /// which file the name stood for when it was listed, and how many names it has.
    uint64_t device = 0;
    uint64_t inode = 0;
    uint64_t links = 0;
    /// The entry is a symbolic link: its real path is not its folder's followed by its name.
    bool isLink = false;
};

/// A listed file kept: the record of a FoundFile.
struct FileRecord {
    /// Relative to the directory caption: its folder as the lines show it, then its name in
    /// its letter case on disk.
    std::string relativeName;
    std::string realPath;  ///< the file on disk
    int64_t size = 0;      ///< as the walk read it; 0 when it read no lengths
    uint64_t device = 0;   ///< as FoundFile has them
    uint64_t inode = 0;
    uint64_t links = 0;
};

/// The record of a file as the walk found it.
[[nodiscard]] FileRecord RecordOf(const FoundFile& file);

}  // namespace zentrask::listing
