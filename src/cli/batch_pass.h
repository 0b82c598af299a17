// One find or replace over the selected files by several workers, reported as one worker
// would report it: files in listing order, hits by position.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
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
    bool quiet = false;        ///< no hit lines
    bool skipBinary = false;   ///< leave out files with a zero byte in their first 1000 bytes
    bool keepMtime = false;    ///< a rewritten file keeps its modification time
    /// replace: told of each rewrite before its rename (the journal); null: nobody
    engine::RewriteObserver* journal = nullptr;
    /// A find that needs to know only whether there is a hit: the first hit of a file ends
    /// that file, or the first hit of the pass ends the whole command (a stop request).
    enum class FirstHit { kGoOn, kEndsFile, kEndsCommand } firstHit = FirstHit::kGoOn;
    bool json = false;  ///< hits as JSON objects
    /// Hit lines name each file as it is, followed by a zero byte in place of the TAB (-0).
    bool rawNames = false;
    /// A replace or dry run: each hit as its old and new rows, and each file's unified diff
    /// of at most diffLines lines (files that look binary: a line that says so).
    bool diff = false;
    int64_t diffLines = 50;
    bool log = false;       ///< log lines go to the log stream
    std::string entryName;  ///< run: the script entry, named in the JSON objects
    unsigned jobs = 1;
};

/// What became of one file in a pass.
struct FileResult {
    bool searched = false;
    int64_t hits = 0;
    bool rewritten = false;
    bool splitLinks = false;       ///< rewritten, and its other hard links keep the old bytes
    bool failed = false;           ///< could not be opened, read, backed up or rewritten
    std::string skipReason;        ///< why the file was not searched or not rewritten; empty: fine
    std::optional<size_t> sameAs;  ///< a later name of that earlier file: not searched again
};

/// What became of each file over the passes of a command so far, in a few bytes a file: a
/// file counts once however many passes hit it.
class FileTally {
  public:
    /// perFileHits: keep each file's number of hits, not only whether it has any.
    explicit FileTally(bool perFileHits) : m_perFileHits(perFileHits) {}

    /// Adds what a pass made of the file at index.
    void Add(size_t index, const FileResult& record);

    /// The files that some pass has reached.
    [[nodiscard]] size_t size() const { return m_flags.size(); }
    [[nodiscard]] bool searched(size_t index) const { return Has(index, kSearched); }
    [[nodiscard]] bool hasHits(size_t index) const { return Has(index, kHits); }
    /// The hits of all passes in the file (only kept with perFileHits; 0 otherwise).
    [[nodiscard]] int64_t hits(size_t index) const {
        return index < m_hits.size() ? m_hits[index] : 0;
    }
    [[nodiscard]] bool rewritten(size_t index) const { return Has(index, kRewritten); }
    [[nodiscard]] bool splitLinks(size_t index) const { return Has(index, kSplitLinks); }
    /// A later name of an earlier file (FileResult::sameAs).
    [[nodiscard]] bool sameAsEarlier(size_t index) const { return Has(index, kSameAs); }
    /// The first reason a pass gave for leaving the file alone; nullptr: none.
    [[nodiscard]] const std::string* skipReason(size_t index) const;
    /// The hits of every file over all passes.
    [[nodiscard]] int64_t totalHits() const { return m_totalHits; }
    /// Some file failed in some pass.
    [[nodiscard]] bool anyFailed() const { return m_anyFailed; }

  private:
    enum Flag : uint8_t {
        kSearched = 1,
        kHits = 2,
        kRewritten = 4,
        kSplitLinks = 8,
        kSameAs = 16,
    };
    [[nodiscard]] bool Has(size_t index, Flag flag) const {
        return index < m_flags.size() && (m_flags[index] & flag) != 0;
    }

    bool m_perFileHits;
    std::deque<uint8_t> m_flags;
    std::deque<int64_t> m_hits;
    std::map<size_t, std::string> m_skipReasons;
    int64_t m_totalHits = 0;
    bool m_anyFailed = false;
};

struct PassResult {
    bool stopped = false;
};

/// The log's header lines of a pass, for the log stream.
[[nodiscard]] std::string PassLogHeader(const PassSettings& settings);

/// Runs the pass over every file of the feed, taking them as the walk lists them, and adds
/// what became of each to tally. Hit lines, JSON objects, error lines and log lines go to out
/// in listing order; progress (when given) counts the bytes done. A file that tally has as
/// rewritten by an earlier pass keeps the backup that pass made.
[[nodiscard]] PassResult RunPass(FileFeed& feed, const PassSettings& settings, FileTally& tally,
                                 OutputChannels& out, ProgressMeter* progress);

}  // namespace zentrask::cli
