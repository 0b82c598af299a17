// The texts the batch program puts out: JSON objects of hits and the summary, and the closing
// line on standard error.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zentrask::cli {

/// One hit as a JSON object on one line: file (bytes that are not UTF-8 replaced by U+FFFD),
/// file_bytes (the name as EscapedName kAscii writes it, so that every name can be mapped back),
/// position, the bytes from the hit on as the log shows them ("text") and the bytes before it
/// in the same window ("before"), and the script entry when entry is not empty.
[[nodiscard]] std::string HitJson(std::string_view file, int64_t position, std::string_view fromHit,
                                  std::string_view before, std::string_view entry);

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
