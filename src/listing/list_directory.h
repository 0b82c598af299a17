// The directory walk that fills the file list, optionally through every subdirectory.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "core/result.h"
#include "core/run_control.h"
#include "listing/file_record.h"
#include "platform/directory.h"

namespace zentrask::listing {

/// What the walk needs from whoever keeps its files: the main window, the batch program or a
/// test's recorder.
class ListingClient {
  public:
    virtual ~ListingClient() = default;
    /// Each file the walk finds, in walk order. A client that keeps every file takes it as a
    /// RecordOf; one that keeps many may keep less.
    virtual void AddFile(const FoundFile& file) = 0;
};

struct ListingOptions {
    bool includeSubs = false;  ///< `chkIncludeSubs` is checked: walk every subdirectory too
    std::string dirCaption;    ///< the caption of `lblDir` the lines are relative to
    /// Asked before a subdirectory is entered, with its folder as the lines show it ("sub/Old/",
    /// real letter case below the caption) and its real path; true leaves it and everything in
    /// it out of the walk, unread. Unset: every subdirectory is entered.
    std::function<bool(const std::string& relDir, const std::string& realPath)> skipFolder = {};
    /// False: the files carry the length 0 and no identity, and a file is known by its folder
    /// entry alone, for a caller that learns each length when it opens the file (a vanished
    /// file is then its caller's to report; it does not end the walk).
    bool readLengths = true;
    /// Told of each folder that could not be opened or read (no permission, a path over the
    /// system's limit), with its real path and the reason; the walk leaves it out and goes on.
    std::function<void(const std::string& realPath, const Error& error)> onUnreadable = {};
    /// The hidden entries and links the walk takes (the window's by default). When it follows
    /// links to folders, a folder met again (a link back up the tree, two links to one folder)
    /// is not entered again, so the walk ends.
    platform::EntryRules entryRules = {};
    /// Threads that read folders ahead of the walk (the files still reach the client in the
    /// same order, from the caller's thread); 0: each folder is read as the walk enters it.
    /// With threads, skipFolder is called from them, and a walk that follows links to folders
    /// reads its folders itself.
    unsigned readAheadThreads = 0;
};

/// How a walk ended.
enum class WalkEnd {
    kFinished,
    /// Walked to the end, but some folders could not be read (each went to onUnreadable).
    kIncomplete,
    kCancelled,
    /// The named folder itself could not be read (it went to onUnreadable too), or a file
    /// vanished before its length was read.
    kFailed,
};

/// How a walk ended, and why when it failed.
struct WalkResult {
    WalkEnd end = WalkEnd::kFinished;
    /// kFailed: the system's error, its message naming the folder that could not be read or
    /// the file that vanished ("PATH: reason").
    Error reason;
};

/// Lists the files that match spec (DirSelection::spec) through client.AddFile, in the order
/// of the enumeration: first the files of the file spec's folder, then, with includeSubs, every
/// subdirectory depth first, with the file spec's pattern applied at every depth. Hidden entries
/// (names beginning with ".") and links are listed and entered as options.entryRules says; by
/// default neither hidden entries nor links to directories are. The folder is found without
/// regard to letter case.
///
/// Busy: control.SetBusy(true) at the start, SetBusy(false) once at the end, however the walk
/// ends. Before each directory entry it asks control.KeepGoing() and ends the whole walk on a
/// false answer. A subfolder that cannot be read is
/// reported and left out, and the walk goes on with the next one; a file that vanishes before
/// its length is read ends the walk. Files added before the end stay.
WalkResult ListDirectory(std::string_view spec, const ListingOptions& options,
                         ListingClient& client, core::RunControl& control);

}  // namespace zentrask::listing
