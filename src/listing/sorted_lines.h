// The order of the file list, and the merging of a walk's lines into it batch by batch.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "listing/file_record.h"

namespace zentrask::listing {

/// One line of the file list with what the list keeps of its file's record: a long listing
/// keeps no more per line than the line and the real path.
struct ListedFile {
    std::string line;      ///< FileLineText of the record, with "*" after a replacement
    std::string realPath;  ///< the record's real path
    /// The length of the listed name the line begins with.
    size_t listedNameLength = 0;

    [[nodiscard]] std::string_view listedName() const {
        return std::string_view(line).substr(0, listedNameLength);
    }
};

/// The line of the file list for record.
[[nodiscard]] ListedFile ListedFileOf(FileRecord record);

/// The file list's order: the bytes of the whole lines, ASCII letters taken as lower case.
[[nodiscard]] bool LineBefore(std::string_view a, std::string_view b);

/// Adds batch (in any order) to lines, which are in LineBefore order and stay so. A new line
/// comes after the equal lines already there, and after the equal lines before it in batch,
/// so lines appear in the order one insertion at a time would give them. Linear in the lines
/// kept, so that a listing that merges a batch at each event point is not quadratic.
void MergeLines(std::vector<ListedFile>& lines, std::vector<ListedFile> batch);

}  // namespace zentrask::listing
