// Writing an edited page back into the viewed file.
#include "viewer/page_save.h"

#include <algorithm>
#include <optional>

#include "core/text_helpers.h"
#include "viewer/file_open.h"
#include "viewer/page_format.h"

namespace zentrask::viewer {
namespace {

// Not visible to the user: large enough that a big file is copied in few reads.
constexpr int64_t kCopyPiece = 64 * 1024;

constexpr std::string_view kListingRefused =
    "The metafile listing cannot be saved: its rows show records, not the bytes of the page. "
    "Switch the listing off with Toggle Meta (Ctrl+M) to edit and save the bytes.";

// Why the file is not the one the page was read from, if it is not.
std::optional<std::string> ChangeSinceRead(const std::optional<core::FileStamp>& read,
                                           const core::FileStamp& now) {
    // Without a stamp there is nothing to compare with, so the page counts as stale and is not
    // written.
    if (!read)
        return "the page could not be read from it";
    // Device and inode together identify the file. They are compared before size and time, so that
    // a replaced file is reported as such and not as a change of length.
    if (read->device != now.device || read->inode != now.inode)
        return "it has been replaced by another file";
    if (read->size != now.size) {
        return "its length changed from " + std::to_string(read->size) + " to " +
               std::to_string(now.size) + " bytes";
    }
    // Catches a rewrite that left the length as it was.
    if (read->modifiedNs != now.modifiedNs)
        return "it has been written to";
    return std::nullopt;
}

// The change is a clause from ChangeSinceRead, worded to fit between the brackets.
std::string StaleText(const std::string& path, const std::string& change) {
    std::string text = "Not saved: " + path + " has changed since the page was read (" + change +
                       "), so the page would be written over newer bytes.";
    text += core::kCrLf;
    text += core::kCrLf;
    text +=
        "Read the page again from the file? Its edits are then lost; No keeps them in the "
        "page.";
    return text;
}

std::string FallbackText(const std::string& path) {
    return "The folder of " + path +
           " takes no new file, so the saved file was copied over it instead of being "
           "replaced in one step.";
}

// The flag travels with the replacement so that SavePage can tell the user, after a successful
// commit, that the file was copied over.
struct Replacement {
    platform::FileReplacement file;
    bool inWorkFolder = false;
};

Result<Replacement> BeginReplacement(const std::string& path, const std::string& workFolder) {
    Result<platform::FileReplacement> beside = platform::FileReplacement::Begin(path);
    if (beside)
        return Replacement{std::move(*beside), false};
    // Just this kind of error leads to the work folder; any other is returned at once, without a
    // second attempt.
    if (beside.error().kind != Error::Kind::kNoRoomBeside)
        return beside.error();
    Result<platform::FileReplacement> inFolder =
        platform::FileReplacement::BeginInFolder(path, workFolder);
    if (!inFolder)
        return inFolder.error();
    return Replacement{std::move(*inFolder), true};
}

// The bytes before the page, the page, and (below Full Text) the bytes after it.
Result<void> Rebuild(const platform::File& file, platform::FileReplacement& target,
                     const ViewerState& state, std::string_view page) {
    Result<int64_t> length = file.Length();
    if (!length)
        return length.error();
    // viewStart counts from 1, so a page starting at 1001 has 1000 bytes before it.
    const int64_t before = state.viewStart - 1;
    if (*length < before) {
        // The file lost bytes since the page was read: its place is no longer known.
        return Error{0, "The file is shorter than when the page was read; nothing was saved."};
    }
    int64_t offset = 0;
    if (Result<int64_t> copied = CopyBytes(file, offset, target, before); !copied)
        return copied.error();
    if (Result<void> written = target.Write(page); !written)
        return written;
    // In Full Text the page runs to the end of the file, so nothing is copied after it.
    if (state.viewMode != core::kFullText) {
        // The tail starts after the page's old length, not its edited one. With 1000 bytes before
        // it, viewLength 200 and 210 edited bytes, copying resumes at offset 1200 and the file
        // grows by 10 bytes.
        offset = before + state.viewLength;
        // The full length is more than what remains, but CopyBytes stops at the end of the file.
        if (Result<int64_t> copied = CopyBytes(file, offset, target, *length); !copied)
            return copied.error();
    }
    return {};
}

}  // namespace

namespace {

bool IsBinaryMode(const ViewerState& state) {
    return state.viewMode == core::kPureBinary || state.viewMode == core::kBinaryText;
}

// A binary page is decoded and a text page taken as it stands, so both can be compared with
// viewLoaded byte for byte.
std::string PageBytes(const ViewerState& state, std::string_view text) {
    return IsBinaryMode(state) ? DecodePage(text) : std::string(text);
}

}  // namespace

// Compares bytes, not the text shown, so a change that decodes to the same bytes is no edit. An
// empty page counts as unedited, by the same test with which SavePage begins.
bool PageHasEdits(const ViewerState& state, std::string_view text) {
    const std::string page = PageBytes(state, text);
    return !page.empty() && page != state.viewLoaded;
}

// The page is checked before the user is asked, and the file is opened and compared before a
// replacement is begun. The state changes only after a successful commit, so every earlier return
// leaves the page and its stamp as they were.
SaveResult SavePage(ViewerState& state, core::Dialogs& dialogs, std::string_view text,
                    HexState hexState, bool ask, const std::string& workFolder) {
    const bool binary = IsBinaryMode(state);
    std::string page = PageBytes(state, text);
    if (page.empty() || page == state.viewLoaded)
        return SaveResult::kNothingToSave;
    if (binary && hexState == kMetafileListing) {
        dialogs.Message(kListingRefused);
        return SaveResult::kRefused;
    }
    if (binary) {
        // Runs on the typed text, because the decoded bytes no longer show which row was damaged.
        if (const std::optional<std::string> problem = FindRowProblem(text, state.viewMode)) {
            dialogs.Message("Not saved: " + *problem + " and save again.");
            return SaveResult::kRefused;
        }
    }
    // With ask false the question is skipped and the save goes ahead.
    if (ask && dialogs.Message("Save changes to " + state.viewPath + "?", core::Buttons::kYesNo,
                               core::Icon::kQuestion, kSaveTitle) != core::Answer::kYes) {
        return SaveResult::kDeclined;
    }
    // Opened for writing although only read: a file the user may not write is not replaced.
    const Result<platform::File> file =
        OpenShowingError(state.viewPath, platform::File::Access::kReadWrite, dialogs);
    if (!file)
        return SaveResult::kFailed;
    // Taken from the open file rather than from the path, so the comparison covers the very file
    // whose bytes Rebuild copies.
    const Result<core::FileStamp> now = file->Stamp();
    if (!now) {
        dialogs.Message("Cannot save " + state.viewPath + ":" + std::string(core::kCrLf) +
                        now.error().message);
        return SaveResult::kFailed;
    }
    if (const std::optional<std::string> change = ChangeSinceRead(state.viewStamp, *now)) {
        const core::Answer reload =
            dialogs.Message(StaleText(state.viewPath, *change), core::Buttons::kYesNo,
                            core::Icon::kQuestion, kSaveTitle);
        // Nothing is read here: kReloadChosen leaves the reload to the caller, and a refusal keeps
        // the edits.
        return reload == core::Answer::kYes ? SaveResult::kReloadChosen : SaveResult::kRefused;
    }
    Result<Replacement> replacement = BeginReplacement(state.viewPath, workFolder);
    // An error from beginning the replacement is carried into done, so this step, the rebuild and
    // the commit share one failure message.
    Result<void> done = replacement ? Rebuild(*file, replacement->file, state, page)
                                    : Result<void>(replacement.error());
    // The commit checks that the path still names the file that was read: the page belongs
    // to that file, and the new one takes its owner, permissions and attributes.
    if (done)
        done = replacement->file.Commit(&*file);
    if (!done) {
        dialogs.Message("Cannot save " + state.viewPath + ":" + std::string(core::kCrLf) +
                        done.error().message);
        return SaveResult::kFailed;
    }
    // Reached after the commit succeeded, so this is a notice and not an error.
    if (replacement->inWorkFolder)
        dialogs.Message(FallbackText(state.viewPath));
    // The size is read before the next line moves page away. A further save needs the new length
    // to find where the tail begins.
    state.viewLength = static_cast<int64_t>(page.size());
    state.viewLoaded = std::move(page);
    // The saved file is the one a further save of this page must find.
    const Result<core::FileStamp> saved = platform::FileStampOf(state.viewPath);
    // If the new stamp cannot be taken, the stamp is cleared; the next save of an edited page then
    // goes through the stale-page question.
    state.viewStamp = saved ? std::optional<core::FileStamp>(*saved) : std::nullopt;
    return SaveResult::kSaved;
}

Result<int64_t> CopyBytes(const platform::File& source, int64_t& offset,
                          platform::FileReplacement& target, int64_t count) {
    Result<int64_t> length = source.Length();
    if (!length)
        return length.error();
    // A negative count copies nothing, and a range past the end of the file is cut there.
    const int64_t end = std::min(offset + std::max<int64_t>(count, 0), *length);
    const int64_t first = offset;
    while (offset < end) {
        // A count of 150000 is copied in pieces of 65536, 65536 and 18928 bytes, as long as each
        // read is full.
        const int64_t piece = std::min(kCopyPiece, end - offset);
        Result<std::string> bytes = source.ReadStringAt(offset, static_cast<size_t>(piece));
        if (!bytes)
            return bytes.error();
        // The file may have shrunk since its length was taken; without this stop the loop would
        // never advance.
        if (bytes->empty())
            break;
        if (Result<void> written = target.Write(*bytes); !written)
            return written.error();
        // Moves by what was really read, so a short read is followed by another for the rest. On
        // an error, offset shows how far the copy came.
        offset += static_cast<int64_t>(bytes->size());
    }
    // The number of bytes copied, which can be below count without being an error.
    return offset - first;
}

}  // namespace zentrask::viewer
