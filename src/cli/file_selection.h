// The files a batch command works on: SPEC listed as the Dir command lists it, less the
// excluded names, handed to the workers while the walk is still going on.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/result.h"
#include "listing/dir_command.h"
#include "listing/file_record.h"

namespace zentrask::cli {

/// The listing as it grows: the walk adds files, the workers take them one after another in
/// listing order, waiting for the walk where it has not got that far yet.
class FileFeed {
  public:
    struct Claim {
        size_t index = 0;
        const listing::FileRecord* file = nullptr;  ///< stays where it is while the feed lives
    };

    /// Adds the files (moved out of files) in their order.
    void Add(std::vector<listing::FileRecord>& files);
    /// Ends the listing: no file is added after it.
    void Close();
    /// Takes the next file nobody has taken in this round; waits while the walk is behind.
    /// nullopt when every file of the closed listing has been taken.
    [[nodiscard]] std::optional<Claim> Next();
    /// Starts a round of Next over the files (again for a script's next entry) by that many
    /// workers.
    void Rewind(size_t workers);
    /// The file at index once the listing is closed; nullptr past its end.
    [[nodiscard]] const listing::FileRecord* At(size_t index);
    /// The files listed so far (all of them once closed).
    [[nodiscard]] size_t size();

  private:
    std::mutex m_mutex;
    std::condition_variable m_grown;
    std::deque<listing::FileRecord> m_files;
    size_t m_taken = 0;
    size_t m_waiting = 0;
    size_t m_workers = 1;
    bool m_closed = false;
};

/// True when glob matches the file's name, its relative path, or any folder on the way to it
/// (by name or by relative path), so that "build", "*.bak" and "sub/old" all leave things out.
[[nodiscard]] bool IsExcluded(const std::string& relativeName,
                              const std::vector<std::string>& globs);

/// SPEC normalised as the Dir command does it. Fails when it names no folder that exists.
[[nodiscard]] Result<listing::DirSelection> PrepareSelection(const std::string& spec);

struct WalkOutcome {
    bool stopped = false;        ///< a stop request ended the walk
    bool incomplete = false;     ///< some folders could not be read (each one was reported)
    std::optional<Error> error;  ///< the walk failed, or a single file named is not there
};

/// What the walk tells its caller as it goes, from the walk's own thread.
struct WalkHooks {
    std::function<void(const listing::FileRecord&)> onFile;  ///< each file added to the feed
    /// Each folder that could not be read, with the reason; the walk goes on without it.
    std::function<void(const std::string& folder, const Error& error)> onUnreadable;
};

/// What a walk lists and what it leaves out.
struct WalkRules {
    bool includeSubdirs = false;
    std::vector<std::string> excludes;  ///< see IsExcluded
    /// The run's own files (its script, its log): left out wherever they lie in the tree.
    std::vector<std::string> ownFiles;
    /// In a run that makes backups, their suffix: a file NAME+SUFFIX whose NAME is also listed
    /// is that file's backup (from an earlier run) and is left out. Empty: no backups.
    std::string backupSuffix;
    /// Without it every size stays 0 and the walk looks at no file itself (the workers learn
    /// each length when they open the file; one that vanished is theirs to report).
    bool readSizes = false;
};

/// Walks selection into feed (closing it at the end) by rules, never entering an excluded
/// folder. Called on a thread of its own, so that the workers search the first files while
/// later folders are read.
[[nodiscard]] WalkOutcome WalkSelection(const listing::DirSelection& selection,
                                        const std::string& spec, const WalkRules& rules,
                                        FileFeed& feed, const WalkHooks& hooks);

}  // namespace zentrask::cli
