// The main window's words for what became of a file in a run.
#include "window_wording/file_messages.h"

#include "core/text_helpers.h"

namespace zentrask::window_wording {
namespace {

// Added only to the length and copy messages: a file that could not be opened or read has no new
// version to copy.
constexpr std::string_view kWorkFolderNote =
    "No new file can be created in the folder of this file, so its new version was written "
    "in the work folder, to be copied over it.";

// Named in the copy-back message when the file was refused before any new file was made.
constexpr std::string_view kNewFileName = "the new version";

}  // namespace

std::optional<std::string> FileMessage(std::string_view shownPath,
                                       const engine::FileOutcome& outcome) {
    using Kind = engine::FileOutcome::Kind;
    const std::string path(shownPath);
    const std::string lineBreak(core::kCrLf);
    // The note brings its own line break, so it can be added to a message unconditionally; without
    // the work folder it is empty and adds nothing.
    const std::string note =
        outcome.usedWorkFolder ? lineBreak + std::string(kWorkFolderNote) : std::string();
    switch (outcome.kind) {
        case Kind::kOpenFailed:
            return "Error opening " + path + ":" + lineBreak + outcome.error.message;
        case Kind::kReadFailed:
            return "Error reading " + path + ":" + lineBreak + outcome.error.message;
        case Kind::kLengthMismatch: {
            std::string text = "Cannot replace! ERROR in file lengths for " + path;
            // The error text is optional here, and its line break goes in only with it, so a
            // mismatch without one stays a single line.
            if (!outcome.error.message.empty())
                text += lineBreak + outcome.error.message;
            return text + note;
        }
        case Kind::kNotWritable:
        case Kind::kCommitFailed:
            // An empty temporaryPath would leave a gap in the sentence, so fixed words fill it: an
            // error "Permission denied" for a.txt gives "Permission denied copying the new version
            // to a.txt".
            return outcome.error.message + " copying " +
                   (outcome.temporaryPath.empty() ? std::string(kNewFileName)
                                                  : outcome.temporaryPath) +
                   " to " + path + note;
        // The silent kinds are listed without a default, so a compiler that checks enum switches
        // can point out a new kind not handled here.
        case Kind::kNoHits:
        case Kind::kStopped:
        case Kind::kRewritten:
        case Kind::kBackupFailed:
            break;
    }
    return std::nullopt;
}

}  // namespace zentrask::window_wording
