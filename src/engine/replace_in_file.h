// The rewrite of one file: its hits replaced and the new bytes put in place of the old ones
// in one step, or the file left as it was.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/result.h"
#include "engine/scan.h"
#include "platform/files.h"

namespace zentrask::engine {

/// What became of one file of a run (see ReplaceInFile): what each front end words for its
/// user.
struct FileOutcome {
    enum class Kind {
        kOpenFailed,  ///< the file could not be opened (error), found by the caller; not searched
        kReadFailed,  ///< the file could not be read to its end (error); unchanged
        kNoHits,      ///< nothing found; the file and its folder were not touched
        kStopped,     ///< stopped by the sink; the file stays as it was
        kRewritten,   ///< the new bytes are in place
        /// new length != old length + delta, not writable, or the path names another file
        /// than the one read (error ESTALE): unchanged
        kLengthMismatch,
        kNotWritable,   ///< the file cannot be written; unchanged
        kCommitFailed,  ///< putting the new file in place failed; unchanged
        kBackupFailed,  ///< the backup could not be made (error); unchanged, hits all counted
    } kind = Kind::kNoHits;
    ScanResult scan;
    int64_t newLength = 0;        ///< length on disk after the run
    std::string temporaryPath;    ///< the new file's path while it was written
    bool usedWorkFolder = false;  ///< nothing could be created beside the file: copied instead
    /// The system's error of kOpenFailed, kReadFailed, kNotWritable, kCommitFailed and
    /// kBackupFailed, and of creating or writing the new file or of the check that the path still
    /// names the file read when that made kLengthMismatch.
    Error error;
    /// What of the owner, permissions and extended attributes the new file (or the backup)
    /// could not be given, one line each.
    std::vector<std::string> notes;
    /// The file had other hard links; they keep the old bytes (kRewritten only).
    bool splitLinks = false;
};

/// Scans file (open for reading, at path) with options.replaceMode set and puts the new
/// bytes in place of the old ones in one step: written beside the file and renamed over it,
/// or, only when nothing can be created beside it, written in workFolder and copied over it
/// (usedWorkFolder). The length check (new length = old length + delta) runs first; on every
/// failure the file keeps its old bytes. Files without hits are not touched.
/// The file is locked (File::TryLock) from before its first byte is read until it has been
/// replaced; while another run of this program holds it, the sink's OnProgress is called now
/// and then (false stops). When the path names another file once the lock is won (that run
/// replaced it), the path is opened again and that file is the one read.
/// backupPath, when not empty: before the first byte is written, the old bytes are kept there
/// (WriteBackup); when that fails the scan still counts every hit, and the file is left as
/// it was (kBackupFailed).
/// observer, when not null, is told of the rewrite right before the rename; when it fails,
/// the file is left as it was (kCommitFailed with its error).
[[nodiscard]] FileOutcome ReplaceInFile(const platform::File& file, const std::string& path,
                                        const ScanOptions& options, HitSink& sink,
                                        const std::string& workFolder,
                                        const std::string& backupPath = std::string(),
                                        RewriteObserver* observer = nullptr);

}  // namespace zentrask::engine
