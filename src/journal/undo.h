// Undoing a replace run from its journal: each file that holds exactly what the run wrote gets
// its old version back, through the same one-step rewrite the run used.
#pragma once

#include <string>
#include <vector>

#include "core/result.h"
#include "engine/rewrite_record.h"

namespace zentrask::journal {

/// What undo finds for one file of a journal.
struct FilePlan {
    enum class Action {
        kRestore,     ///< it holds a version the run wrote: the old one can be put back
        kAlreadyOld,  ///< it holds the version the run started from: nothing to do
        kLeaveAlone,  ///< it holds neither (changed since, gone, unreadable): see reason
    };
    std::string path;
    Action action = Action::kLeaveAlone;
    std::string reason;
    /// kRestore: the records to undo in this order (indices of the journal's records), the
    /// newest first, each taking the file one version back.
    std::vector<size_t> steps;
};

/// One plan per file of the records, in the order the journal first names them. A file that
/// several records name (a run of several entries) is followed back through them from the
/// newest: a record whose new version the file holds is undone, one it does not hold (not
/// renamed, the run killed first) is passed over, and the file must end at the version the
/// first of them started from.
[[nodiscard]] std::vector<FilePlan> PlanUndo(const std::vector<engine::Rewrite>& records);

/// What became of one file.
struct FileUndone {
    enum class Outcome { kRestored, kAlreadyOld, kLeftAlone };
    std::string path;
    Outcome outcome = Outcome::kLeftAlone;
    std::string reason;              ///< kLeftAlone: why
    std::vector<std::string> notes;  ///< what of owner, mode or attributes could not be kept
};

/// Carries the plan out. Each step reads the file once, checks that it still holds the
/// version the record wrote, writes the old version beside it and renames it over the file
/// (owner, permissions and attributes kept; the file locked as a run locks it), checking its
/// digest before the rename; a file that changed meanwhile is left as it is.
[[nodiscard]] FileUndone CarryOut(const FilePlan& plan,
                                  const std::vector<engine::Rewrite>& records);

/// Reads the journal at path (ParseJournal).
[[nodiscard]] Result<std::vector<engine::Rewrite>> ReadJournal(const std::string& path);

}  // namespace zentrask::journal
