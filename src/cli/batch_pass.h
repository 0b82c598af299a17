// One find or replace over the selected files by several workers, reported as one worker
// would report it: files in listing order, hits by position.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cli/file_selection.h"
#include "engine/scan.h"

namespace zentrask::cli {

class OutputChannels;
class ProgressMeter;

enum class PassMode { kFind, kReplace, kDryRun };

struct PassSettings {
    engine::ScanOptions scan;  ///< replaceMode is set from mode
    PassMode mode = PassMode::kFind;
    std::string backupSuffix;  ///< replace: keep the old bytes as NAME+SUFFIX; empty: none
    /// One flag per file that an earlier pass of the command rewrote (may be shorter than the
    /// listing): the backup of such a file already holds the bytes the command started from.
    const std::vector<char>* rewrittenBefore = nullptr;
    bool quiet = false;       ///< no hit lines
    bool skipBinary = false;  ///< leave out files with a zero byte in their first 1000 bytes
    bool keepMtime = false;   ///< a rewritten file keeps its modification time
    /// replace: told of each rewrite before its rename (the journal); null: nobody
    engine::RewriteObserver* journal = nullptr;
    /// A find that needs to know only whether there is a hit: the first hit of a file ends
    /// that file, or the first hit of the pass ends the whole command (a stop request).
    enum class FirstHit { kGoOn, kEndsFile, kEndsCommand } firstHit = FirstHit::kGoOn;
    bool json = false;      ///< hits as JSON objects
    bool log = false;       ///< log lines go to the log stream
    std::string entryName;  ///< run: the script entry, named in the JSON objects
    unsigned jobs = 1;
};

/// What became of one file in a pass.
struct FileRecord {
    bool searched = false;
    int64_t hits = 0;
    bool rewritten = false;
    bool splitLinks = false;       ///< rewritten, and its other hard links keep the old bytes
    bool failed = false;           ///< could not be opened, read, backed up or rewritten
    std::string skipReason;        ///< why the file was not searched or not rewritten; empty: fine
    std::optional<size_t> sameAs;  ///< a later name of that earlier file: not searched again
};

struct PassResult {
    std::vector<FileRecord> files;  ///< one per selected file, in listing order
    bool stopped = false;
};

/// The log's header lines of a pass, for the log stream.
[[nodiscard]] std::string PassLogHeader(const PassSettings& settings);

/// Runs the pass over every file of the feed, taking them as the walk lists them. Hit lines,
/// JSON objects, error lines and log lines go to out in listing order; progress (when given)
/// counts the bytes done.
[[nodiscard]] PassResult RunPass(FileFeed& feed, const PassSettings& settings, OutputChannels& out,
                                 ProgressMeter* progress);

}  // namespace zentrask::cli
