// The question asked before an edited page would be dropped: by another file or place, Goto,
// F3, a width change, the toggles, a display mode that reads the page again, closing the viewer
// or ending the program.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/dialogs.h"
#include "viewer/page_format.h"
#include "viewer/viewer_state.h"

namespace zentrask::viewer {

/// What became of the page's edits.
enum class EditsOutcome {
    kNone,     ///< the page has no edits: nothing was asked
    kSaved,    ///< Yes: the page was written back
    kDropped,  ///< No: the edits may be dropped
    kStay,     ///< Cancel, or a save that was refused or failed: keep the page and its edits
};

/// For the page text shown (state describing that page): when it has edits, asks "Save
/// changes to PATH?" (title "Save Changes", question icon) with Yes, No and Cancel. Yes saves
/// as SavePage does; while saveBlocked (a run of the main window may rewrite files) Yes only
/// says so and stays.
[[nodiscard]] EditsOutcome OfferToSaveEdits(ViewerState& state, core::Dialogs& dialogs,
                                            std::string_view text, HexState hexState,
                                            const std::string& workFolder, bool saveBlocked);

/// Whether the viewer may go on and drop the page after outcome.
[[nodiscard]] constexpr bool MayDropPage(EditsOutcome outcome) {
    return outcome != EditsOutcome::kStay;
}

}  // namespace zentrask::viewer
