// The batch program's words for what became of a file in a pass.
#include "cli/outcome_text.h"

namespace zentrask::cli {

// Maps each outcome kind to up to three answers: a reason for the summary, a line for standard
// error and whether the file failed. An empty result means there is nothing to report, as for a
// file without hits. The reason leaves the path out and the message names it, so the two are built
// separately from the same error text.
OutcomeText TextOfOutcome(const engine::FileOutcome& outcome, std::string_view shownPath,
                          std::string_view shownBackup) {
    using Kind = engine::FileOutcome::Kind;
    // Both views are copied into strings because the messages are joined with +, which needs
    // std::string operands here.
    const std::string path(shownPath);
    const std::string& why = outcome.error.message;
    switch (outcome.kind) {
        case Kind::kOpenFailed:
            return {"cannot open: " + why, "cannot open " + path + ": " + why, true};
        case Kind::kReadFailed:
            return {"cannot read: " + why, "cannot read " + path + ": " + why, true};
        case Kind::kNoHits:
            return {};
        case Kind::kRewritten:
            // The file was rewritten as asked, so the reason stays empty and only a message goes
            // out.
            if (outcome.splitLinks) {
                return {{}, path + " had other hard links: they keep the old bytes", false};
            }
            return {};
        // A stop is no failure, yet the reason is set even when there were no hits and hence no
        // message.
        case Kind::kStopped:
            // Its hits have been listed: say that they were not replaced.
            return {"stopped",
                    outcome.scan.hits > 0
                        ? path + ": not rewritten, the run was stopped (its hits are as they were)"
                        : std::string(),
                    false};
        case Kind::kBackupFailed: {
            const std::string backup(shownBackup);
            return {"cannot keep the old bytes as " + backup + ": " + why,
                    "cannot keep the old bytes of " + path + " as " + backup + ": " + why +
                        "; the file was not rewritten",
                    true};
        }
        case Kind::kLengthMismatch:
            return {"length check failed",
                    "Cannot replace! ERROR in file lengths for " + path +
                        (why.empty() ? std::string() : ": " + why),
                    true};
        case Kind::kNotWritable:
        case Kind::kCommitFailed:
            return {"cannot rewrite: " + why, "cannot rewrite " + path + ": " + why, true};
    }
    return {};
}

}  // namespace zentrask::cli
