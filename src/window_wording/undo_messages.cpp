/*
 * Words the undo of the last replace run, before and after it happens. All four public functions
 * phrase their counts through Files, and the two that name files left alone share LeftAloneLines
 * for the list.
 */
#include "window_wording/undo_messages.h"

#include "core/text_helpers.h"

namespace zentrask::window_wording {
namespace {

std::string Files(size_t count) {
    return core::Counted(static_cast<long long>(count), "file", "files");
}

// One line per file left alone: its path and why.
std::string LeftAloneLines(const std::vector<journal::FileUndone>& leftAlone) {
    std::string text;
    for (const journal::FileUndone& file : leftAlone) {
        // The break comes before each entry, so the list can follow a heading directly and ends
        // without an empty line.
        text += core::kCrLf;
        text += file.path + ": " + file.reason;
    }
    return text;
}

}  // namespace

std::string UndoQuestion(size_t toRestore, size_t leftAlone) {
    std::string question =
        "Undo the last replace run? The old version of " + Files(toRestore) + " will be restored.";
    if (leftAlone > 0)
        question +=
            std::string(core::kCrLf) + Files(leftAlone) + " changed since will be left alone.";
    return question;
}

std::string NothingToUndo(const std::vector<journal::FileUndone>& leftAlone) {
    // An empty list is taken to mean that every file already holds its old version, so call this
    // only when there is nothing to restore.
    if (leftAlone.empty())
        return "Nothing to undo: every file of the last replace run holds its old version.";
    return "Nothing to undo. Left alone, as changed since the last replace run:" +
           LeftAloneLines(leftAlone);
}

std::string UndoStatus(size_t restored) {
    return "Undo: " + Files(restored) + " restored";
}

std::string UndoLeftAlone(size_t restored, const std::vector<journal::FileUndone>& leftAlone) {
    return "Restored " + Files(restored) + ". Left alone:" + LeftAloneLines(leftAlone);
}

}  // namespace zentrask::window_wording
