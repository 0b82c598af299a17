// The batch program's other source of files: a list of names (from find -print0, rg -l0, a
// file), handed to the workers as it is read, as a walk hands on what it lists.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "cli/file_selection.h"
#include "core/result.h"

namespace zentrask::cli {

struct FileListRules {
    bool nulSeparated = false;  ///< names end in a zero byte, else in a line feed
    /// The run's own files (its script, its log): left out under whatever name they are listed.
    std::vector<std::string> ownFiles;
    bool readSizes = false;  ///< as WalkRules::readSizes
};

struct FileListHooks {
    std::function<void(int64_t size)> onFile;  ///< each file added to the feed, by its size
    /// Each listed name that is no file to work on (missing, a folder, a device), with the
    /// reason; the others are still worked on.
    std::function<void(const std::string& name, const Error& error)> onBadName;
};

/// Reads the names of the list at listPath ("-": standard input) into feed, closing it at the
/// end. Each name is a file, taken as given (relative to the current folder) and named so in
/// the output; empty names are passed over, a name listed again is worked on once. Called on
/// a thread of its own, so that the workers search the first files while the list is read.
/// outcome.incomplete: some name was no file; outcome.error: the list could not be read.
[[nodiscard]] WalkOutcome FeedFileList(const std::string& listPath, const FileListRules& rules,
                                       FileFeed& feed, const FileListHooks& hooks);

}  // namespace zentrask::cli
