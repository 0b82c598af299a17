// One listed file as the listing hands it on: what the file list, the engine's runs and the
// batch program know of it, with no display text to read back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace zentrask::listing {

struct FileRecord {
    /// Relative to the directory caption: the folders as the walk entered them (each in its
    /// letter case on disk below the listed folder), then the file's name in its letter case.
    std::string relativeName;
    /// The file on disk.
    std::string realPath;
    /// As the walk read it; 0 when it read no lengths.
    int64_t size = 0;
    /// The file as the system knows it, read with its length (0 when the walk read none):
    /// which file a name stood for when it was listed, and how many names it has.
    uint64_t device = 0;
    uint64_t inode = 0;
    uint64_t links = 0;
    /// The index of the earlier record of the listing that this name leads to (through a
    /// symbolic link): the same file, worked on once under that earlier name.
    std::optional<size_t> sameAs;
};

}  // namespace zentrask::listing
