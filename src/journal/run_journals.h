// The journals of the window's replace runs, kept in the work folder: one per Replace or
// run of all entries, the newest few kept, the newest one being the run to undo.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"
#include "journal/journal_writer.h"

namespace zentrask::journal {

/// How many journals the work folder keeps.
inline constexpr size_t kKeptRunJournals = 20;

/// Starts the journal of a new run in workFolder: "replace-YYYYMMDD-HHMMSS.NNNNNNNNN.journal"
/// (the time in UTC to the nanosecond), so that names sort by age.
[[nodiscard]] Result<std::unique_ptr<JournalWriter>> StartRunJournal(const std::string& workFolder,
                                                                     std::string_view note);

/// Ends a run's journal: one that records no rewrite is deleted (there is nothing to undo);
/// then only the newest kKeptRunJournals of workFolder are kept.
void EndRunJournal(std::unique_ptr<JournalWriter> journal, const std::string& workFolder);

/// The newest journal in workFolder; nothing when there is none.
[[nodiscard]] std::optional<std::string> LastRunJournal(const std::string& workFolder);

}  // namespace zentrask::journal
