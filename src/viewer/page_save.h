// Writing an edited page back into the viewed file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/dialogs.h"
#include "core/result.h"
#include "platform/files.h"
#include "viewer/page_format.h"
#include "viewer/viewer_state.h"

namespace zentrask::viewer {

inline constexpr std::string_view kSaveTitle = "Save Changes";

enum class SaveResult {
    kNothingToSave,  ///< the page gives no bytes or the bytes it was loaded with
    kDeclined,       ///< the user answered No
    kRefused,        ///< a listing, a row that cannot be saved, or a file changed since the
                     ///< page was read; the user was told why
    kReloadChosen,   ///< the file changed since the page was read, and the user chose to read
                     ///< the page again (its edits are to be dropped)
    kFailed,         ///< the file could not be rewritten; the user was told, it is unchanged
    kSaved,
};

/// SavePage: the page's bytes (text decoded in the binary modes, the text itself in the text
/// modes) replace the state.viewLength bytes at state.viewStart of state.viewPath (the whole
/// file in Full Text). Nothing happens for no bytes or bytes equal to state.viewLoaded. With
/// ask, "Save changes to PATH?" (Yes/No, title "Save Changes") comes first. The new file is
/// written beside the old one and put in its place in one step (through workFolder, by a
/// copy, only when the file's folder takes no new file), so the file holds its old bytes or
/// its new ones. Once saved, the saved bytes are the page's baseline: viewLoaded is set to
/// them and viewLength to their count, so a later save of the same page writes the bytes
/// around it once. Refused, with a message naming the row, in the metafile listing (hexState
/// 3) and for a binary page with a row that lost its colon, a malformed angle code, or (Pure
/// Binary) a cell that is not an angle code. Refused too when the file is no longer the one
/// the page was read from (state.viewStamp: device, inode, length, modification time), so
/// that a stale page never lands over newer bytes; the user is told why and asked whether to
/// read the page again.
SaveResult SavePage(ViewerState& state, core::Dialogs& dialogs, std::string_view text,
                    HexState hexState, bool ask, const std::string& workFolder);

/// True when SavePage would have something to save: the page gives bytes other than
/// state.viewLoaded.
[[nodiscard]] bool PageHasEdits(const ViewerState& state, std::string_view text);

/// The message shown instead of saving while a run of the main window may rewrite files.
inline constexpr std::string_view kSaveWhileRunning =
    "A find or replace run is in progress. Save the page when it has ended.";

/// Copies up to count bytes of source, from its 0-based offset on (which advances), to the
/// end of target, never reading past the end of source. Returns the number copied.
Result<int64_t> CopyBytes(const platform::File& source, int64_t& offset,
                          platform::FileReplacement& target, int64_t count);

}  // namespace zentrask::viewer
