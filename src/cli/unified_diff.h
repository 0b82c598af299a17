// The unified diff of a file from the changes a replace makes in it, in the form diff -u and
// git print: "@@ -a,b +c,d @@" hunks with three lines of context.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/result.h"

namespace zentrask::cli {

/// The old bytes at offset (0-based) give way to the new bytes.
struct ByteChange {
    int64_t offset = 0;
    std::string oldBytes;
    std::string newBytes;
};

/// Reads up to count bytes of the old file at a 0-based offset; fewer (none) at its end.
using ReadOldBytes = std::function<Result<std::string>(int64_t offset, size_t count)>;

struct UnifiedDiff {
    std::string hunks;         ///< each hunk with its "@@" line; lines as the file has them
    int64_t linesLeftOut = 0;  ///< context, removed and added lines past the cut
};

/// The hunks of the old file with changes applied (sorted by offset, not overlapping). Lines
/// are split after each LF, so a CR stays part of its line; a last line without LF is followed
/// by "\ No newline at end of file". Each run of old lines that holds changes is shown as its
/// removed lines and then its added ones, so that line for line changes pair up. At most
/// maxLines context, removed and added lines are shown; the hunk at the cut gets a header that
/// counts what it shows. Fails when the file cannot be read, when its bytes at a change are not
/// the change's old bytes (it has changed since), or when a line or a run of changed lines is
/// longer than 16 MiB.
[[nodiscard]] Result<UnifiedDiff> DiffOfChanges(const ReadOldBytes& read,
                                                const std::vector<ByteChange>& changes,
                                                int64_t maxLines);

}  // namespace zentrask::cli
