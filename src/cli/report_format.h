// The texts the batch program puts out: JSON objects of hits and the summary, and the closing
// line on standard error.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cli/unified_diff.h"

namespace zentrask::cli {

/// One hit as a JSON object on one line: file (bytes that are not UTF-8 replaced by U+FFFD),
/// file_bytes (the name as EscapedName kAscii writes it, so that every name can be mapped back),
/// position, the bytes from the hit on as the log shows them ("text") and the bytes before it
/// in the same window ("before"), the 0-based offset, the length and the matched bytes in
/// hexadecimal ("matched_hex"), the bytes written for them ("replacement_hex") when replacement
/// is given (a replace or a dry run), and the script entry when entry is not empty.
[[nodiscard]] std::string HitJson(std::string_view file, int64_t position, std::string_view fromHit,
                                  std::string_view before, std::string_view entry,
                                  std::string_view matched, const std::string* replacement);

/// How many bytes on each side of a hit its rows show.
inline constexpr size_t kRowContextBytes = 8;

/// The two rows of one hit of a replace: its hit line (without the line end), TAB, "old" or
/// "new", TAB, the bytes before the hit, TAB, the matched bytes or their replacement, TAB, the
/// bytes after it; each part in the log's display cells.
[[nodiscard]] std::string ChangeRows(std::string_view hitLine, std::string_view before,
                                     std::string_view matched, std::string_view replacement,
                                     std::string_view after);

/// A file's unified diff: "--- a/NAME", "+++ b/NAME", the hunks, and when lines were cut
/// "[diff cut after N lines: M more left out]".
[[nodiscard]] std::string DiffText(std::string_view shownName, const UnifiedDiff& diff,
                                   int64_t maxLines);

/// In place of the unified diff of a file that looks binary, as git says it.
[[nodiscard]] std::string BinaryDiffLine(std::string_view shownName);

/// A file's diff as a JSON object: type "diff", file, file_bytes, binary, hunks (the lines as
/// DiffText has them, bytes that are not UTF-8 as U+FFFD) and lines_left_out; diff is null for
/// a binary file.
[[nodiscard]] std::string DiffJson(std::string_view file, const UnifiedDiff* diff);

struct Totals {
    int64_t hits = 0;
    int64_t filesSearched = 0;
    int64_t filesWithHits = 0;
    int64_t filesRewritten = 0;
    struct Skipped {
        std::string file;
        std::string reason;
    };
    std::vector<Skipped> skipped;
    struct SameFile {
        std::string file;    ///< the later name
        std::string sameAs;  ///< the earlier name, under which the file was worked on
    };
    std::vector<SameFile> sameFiles;
    /// Files rewritten whose other hard links keep the old bytes.
    std::vector<std::string> splitLinks;
    bool rewrites = false;  ///< a replace that writes (not find-only, not a dry run)
    bool dryRun = false;
    bool stopped = false;
};

/// The note on standard error for a later name of a file worked on under an earlier one.
[[nodiscard]] std::string SameFileNote(const Totals::SameFile& same);

/// The summary object that ends the JSON output.
[[nodiscard]] std::string SummaryJson(const Totals& totals);

/// "12 hits in 3 files (2 files rewritten)", with the counts that fit the command.
[[nodiscard]] std::string ClosingLine(const Totals& totals);

}  // namespace zentrask::cli
