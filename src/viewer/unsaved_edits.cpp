// The question asked before an edited page would be dropped.
#include "viewer/unsaved_edits.h"

#include "viewer/page_save.h"

namespace zentrask::viewer {

EditsOutcome OfferToSaveEdits(ViewerState& state, core::Dialogs& dialogs, std::string_view text,
                              HexState hexState, const std::string& workFolder, bool saveBlocked) {
    if (!PageHasEdits(state, text))
        return EditsOutcome::kNone;
    switch (dialogs.Message("Save changes to " + state.viewPath + "?", core::Buttons::kYesNoCancel,
                            core::Icon::kQuestion, kSaveTitle)) {
        case core::Answer::kYes:
            break;
        case core::Answer::kNo:
            return EditsOutcome::kDropped;
        default:
            return EditsOutcome::kStay;
    }
    if (saveBlocked) {
        dialogs.Message(kSaveWhileRunning);
        return EditsOutcome::kStay;
    }
    switch (SavePage(state, dialogs, text, hexState, false, workFolder)) {
        case SaveResult::kSaved:
            return EditsOutcome::kSaved;
        case SaveResult::kReloadChosen:
            // The file changed under the page and the user chose its bytes over the edits.
            return EditsOutcome::kDropped;
        default:
            return EditsOutcome::kStay;
    }
}

}  // namespace zentrask::viewer
