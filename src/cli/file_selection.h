// The files a batch command works on: SPEC listed as the Dir command lists it, less the
// excluded names, handed to the workers while the walk is still going on.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "cli/path_globs.h"
#include "core/result.h"
#include "listing/dir_command.h"

namespace zentrask::cli {

/// One file of the listing, as the workers take it.
struct ListedFile {
    std::string name;  ///< relative to the listed folder, in the letter case on disk
    std::string path;  ///< the file on disk
    int64_t size = 0;  ///< as the listing read it
    /// The index of the earlier file of the listing that this name leads to (through a
    /// symbolic link): the same file, worked on once under that earlier name.
    std::optional<size_t> sameAs;
    /// The number of its folder in the listing, and whether the listing has many files there:
    /// a worker then holds the folder open and opens the file by its name in it.
    size_t folder = 0;
    bool manyInFolder = false;
};

/// The listing as it grows: the walk adds files, the workers take them one after another in
/// listing order, waiting for the walk where it has not got that far yet. A script's every
/// entry goes through the whole listing again, so all of it is kept, but compactly: each
/// folder's path once, and for each file its folder and its name in one block of its folder's
/// names (about the name's length and eight bytes a file).
class FileFeed {
  public:
    struct Claim {
        size_t index = 0;
        ListedFile file;
    };
    /// A file on its way into the feed, in a folder given by AddFolder.
    struct NewFile {
        size_t folder = 0;
        std::string name;  ///< its name in that folder
        int64_t size = 0;
        std::optional<size_t> sameAs;
    };

    /// Adds the folder that the next files lie in and gives its number for NewFile::folder.
    /// name: relative to the listed folder as ListedFile::name has it, empty or ending in a
    /// separator; path: its real path.
    size_t AddFolder(std::string name, std::string path);
    /// Adds the files in their order (all of a folder's files one after another, in byte order
    /// of their names) and empties files.
    void Add(std::vector<NewFile>& files);
    /// Ends the listing: no file is added after it.
    void Close();
    /// Takes the next file nobody has taken in this round; waits while the walk is behind.
    /// nullopt when every file of the closed listing has been taken.
    [[nodiscard]] std::optional<Claim> Next();
    /// Next for up to most files that follow one another, fewer where the other workers would
    /// be left waiting; empty when every file of the closed listing has been taken.
    [[nodiscard]] std::vector<Claim> NextFew(size_t most);
    /// Starts a round of Next over the files (again for a script's next entry) by that many
    /// workers.
    void Rewind(size_t workers);
    /// The file at index; nullopt past the end of the files listed so far.
    [[nodiscard]] std::optional<ListedFile> At(size_t index);
    /// The files listed so far (all of them once closed).
    [[nodiscard]] size_t size();
    /// The index of the file listed under realPath (its folder's real path, its links
    /// resolved, and its name), as a name of its own rather than through a symbolic link;
    /// nullopt when no such file has been added.
    [[nodiscard]] std::optional<size_t> IndexOf(const std::string& realPath);

  private:
    struct Folder {
        std::string name;
        std::string path;
        std::string names;  ///< the names of its files, each ended by a zero byte
        size_t first = 0;   ///< the index of its first file
        size_t end = 0;     ///< past the index of its last file
    };
    struct Slot {
        uint32_t folder = 0;
        uint32_t nameAt = 0;  ///< where its name starts in the folder's names
    };
    [[nodiscard]] std::string_view NameLocked(const Slot& slot) const;
    [[nodiscard]] ListedFile FileLocked(size_t index) const;

    std::mutex m_mutex;
    std::condition_variable m_grown;
    std::deque<Folder> m_folders;
    std::deque<Slot> m_files;
    /// Each file's size where the listing read sizes; shorter than m_files while all were 0.
    std::deque<int64_t> m_sizes;
    std::map<size_t, size_t> m_sameAs;  ///< the few names that lead to an earlier file
    /// The folders by their real path with links resolved, for IndexOf; filled when asked.
    std::unordered_map<std::string, size_t> m_foldersByRealPath;
    size_t m_foldersResolved = 0;
    size_t m_taken = 0;
    size_t m_waiting = 0;
    size_t m_workers = 1;
    bool m_closed = false;
};

/// True when glob matches the file's name, its relative path, or any folder on the way to it
/// (by name or by relative path), so that "build", "*.bak" and "sub/old" all leave things out.
[[nodiscard]] bool IsExcluded(const std::string& relativeName,
                              const std::vector<std::string>& globs);

/// The folder of SPEC as it was typed, ending in a separator ("" for the current folder), so that
/// it and a name relative to the listed folder make the file's path from the current folder.
[[nodiscard]] std::string TypedFolder(const std::string& spec,
                                      const listing::DirSelection& selection);

/// SPEC normalised as the Dir command does it. Fails when it names no folder that exists (the
/// message then says what in SPEC is not its syntax).
[[nodiscard]] Result<listing::DirSelection> PrepareSelection(const std::string& spec);

struct WalkOutcome {
    bool stopped = false;        ///< a stop request ended the walk
    bool incomplete = false;     ///< some folders could not be read (each one was reported)
    std::optional<Error> error;  ///< the walk failed, or a single file named is not there
    /// Why a pattern listed no file at all (no error: the run found nothing to look at).
    std::optional<std::string> nothingListed;
};

/// What the walk tells its caller as it goes, from the walk's own thread.
struct WalkHooks {
    std::function<void(int64_t size)> onFile;  ///< each file added to the feed, by its size
    /// Each folder that could not be read, with the reason; the walk goes on without it.
    std::function<void(const std::string& folder, const Error& error)> onUnreadable;
};

/// What a walk lists and what it leaves out.
struct WalkRules {
    bool includeSubdirs = false;
    bool hidden = false;  ///< hidden files and folders are listed and entered too
    /// Symbolic links are followed, to files and folders (each folder entered once, so a
    /// link back up the tree ends); otherwise a walk leaves every link out, and only a file
    /// named as SPEC is taken through its link.
    bool followLinks = false;
    std::vector<std::string> excludes;  ///< see IsExcluded
    /// -g: the files to work on and the folders to enter. A single file named as SPEC is
    /// worked on whatever they say, as rg searches a file named to it.
    PathGlobs globs;
    /// The run's own files (its script, its log): left out wherever they lie in the tree.
    std::vector<std::string> ownFiles;
    /// In a run that makes backups, their suffix: a file NAME+SUFFIX whose NAME is also listed
    /// is that file's backup (from an earlier run) and is left out. Empty: no backups.
    std::string backupSuffix;
    /// Put before every name (--paths: SPEC's folder as typed), after the globs have seen it.
    std::string namePrefix;
    /// Without it every size stays 0 and the walk looks at no file itself (the workers learn
    /// each length when they open the file; one that vanished is theirs to report).
    bool readSizes = false;
    /// Threads that read folders ahead of the walk (see ListingOptions::readAheadThreads).
    unsigned readAheadThreads = 0;
};

/// Whether SPEC names one file (no wildcard in its name, no walk into subfolders): the listing
/// then holds that file or nothing.
[[nodiscard]] bool NamesOneFile(const listing::DirSelection& selection, const WalkRules& rules);

/// Walks selection into feed (closing it at the end) by rules, never entering an excluded
/// folder. Called on a thread of its own, so that the workers search the first files while
/// later folders are read.
[[nodiscard]] WalkOutcome WalkSelection(const listing::DirSelection& selection,
                                        const std::string& spec, const WalkRules& rules,
                                        FileFeed& feed, const WalkHooks& hooks);

}  // namespace zentrask::cli
