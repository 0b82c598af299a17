// undo: "restored NAME" for each file given back its old version, an error line with the
// reason for each file left alone, and a word when there was nothing to do.
#include "cli/undo_command.h"

#include "cli/exit_status.h"
#include "cli/output_channels.h"
#include "engine/hit_report.h"
#include "journal/undo.h"

namespace zentrask::cli {

int RunUndoCommand(const BatchOptions& options) {
    OutputChannels out(false);
    auto records = journal::ReadJournal(options.inputPath);
    if (!records) {
        out.Error("cannot read the journal " + options.inputPath + ": " + records.error().message);
        return kExitError;
    }
    auto shown = [](const std::string& path) {
        return engine::EscapedName(path, engine::NameBytes::kText);
    };
    int restored = 0;
    int leftAlone = 0;
    for (const journal::FilePlan& plan : journal::PlanUndo(*records)) {
        const journal::FileUndone done = journal::CarryOut(plan, *records);
        for (const std::string& note : done.notes)
            out.Error(shown(done.path) + ": " + note);
        switch (done.outcome) {
            case journal::FileUndone::Outcome::kRestored:
                ++restored;
                out.Write(Stream::kOut, "restored " + shown(done.path) + "\n");
                break;
            case journal::FileUndone::Outcome::kAlreadyOld:
                break;
            case journal::FileUndone::Outcome::kLeftAlone:
                ++leftAlone;
                out.Error("left alone " + shown(done.path) + ": " + done.reason);
                break;
        }
    }
    if (restored == 0 && leftAlone == 0)
        out.Write(Stream::kOut,
                  "nothing to undo: every file of the journal holds its old version\n");
    out.Flush();
    return leftAlone > 0 || out.failed() ? kExitError : kExitHits;
}

}  // namespace zentrask::cli
