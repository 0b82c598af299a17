// The directory walk that fills the file list, optionally through every subdirectory.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "core/result.h"
#include "listing/file_record.h"

namespace zentrask::core {
struct AppState;
}

namespace zentrask::listing {

/// What the walk needs from whoever shows its lines: the main window, the batch program or a
/// test's recorder.
class ListingClient {
  public:
    virtual ~ListingClient() = default;
    /// One listed file; its line (FileLineText) is made from the record by whoever shows it.
    virtual void AddFile(FileRecord record) = 0;
    /// Lets waiting window events run; a press of Cancel sets AppState::cancelRequested.
    virtual void ProcessEvents() = 0;
    /// Enters or leaves the window's busy state.
    virtual void SetBusy(bool busy) = 0;
};

struct ListingOptions {
    bool includeSubs = false;  ///< `chkIncludeSubs` is checked: walk every subdirectory too
    std::string dirCaption;    ///< the caption of `lblDir` the lines are relative to
    /// Asked before a subdirectory is entered, with its folder as the lines show it ("sub/Old/",
    /// real letter case below the caption) and its real path; true leaves it and everything in
    /// it out of the walk, unread. Unset: every subdirectory is entered.
    std::function<bool(const std::string& relDir, const std::string& realPath)> skipFolder = {};
    /// False: the records carry the length 0 and no identity, and a file is known by its folder
    /// entry alone, for
    /// a caller that learns each length when it opens the file (a vanished file is then its
    /// caller's to report; it does not end the walk).
    bool readLengths = true;
    /// Told of each folder that could not be opened or read (no permission, a path over the
    /// system's limit), with its real path and the reason; the walk leaves it out and goes on.
    std::function<void(const std::string& realPath, const Error& error)> onUnreadable = {};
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

/// Lists the files that match spec (DirSelection::spec) through client.AddFile, in the order
/// of the enumeration: first the files of the file spec's folder, then, with includeSubs, every
/// subdirectory depth first, with the file spec's pattern applied at every depth. Hidden entries
/// (names beginning with ".") are neither listed nor entered, and links to directories are not
/// entered, so the walk cannot loop. The folder is found without regard to letter case.
///
/// Busy: clears state.cancelRequested and calls SetBusy(true) at the start, SetBusy(false)
/// once at the end, however the walk ends. Before each directory entry it calls ProcessEvents
/// and ends the whole walk when cancelRequested is then set. A subfolder that cannot be read is
/// reported and left out, and the walk goes on with the next one; a file that vanishes before
/// its length is read ends the walk. Lines added before the end stay.
WalkEnd ListDirectory(std::string_view spec, const ListingOptions& options, core::AppState& state,
                      ListingClient& client);

}  // namespace zentrask::listing
