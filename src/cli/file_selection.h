// The files a batch command works on: SPEC listed as the Dir command lists it, less the
// excluded names.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/result.h"

namespace zentrask::cli {

struct ListedFile {
    std::string name;  ///< relative to the listed folder, in the letter case on disk
    std::string path;  ///< the file on disk
    int64_t size = 0;  ///< as the listing read it
};

struct FileSelection {
    std::string dirCaption;         ///< the listed folder the names are relative to, with separator
    std::vector<ListedFile> files;  ///< in listing order
    bool stopped = false;           ///< the walk was stopped by a signal
};

/// True when glob matches the file's name, its relative path, or any folder on the way to it
/// (by name or by relative path), so that "build", "*.bak" and "sub/old" all leave things out.
[[nodiscard]] bool IsExcluded(const std::string& relativeName,
                              const std::vector<std::string>& globs);

/// Lists spec. Fails when spec names no folder that exists, when a single file that it names
/// does not exist, or when the walk could not read a folder.
[[nodiscard]] Result<FileSelection> SelectFiles(const std::string& spec, bool includeSubdirs,
                                                const std::vector<std::string>& excludes);

}  // namespace zentrask::cli
