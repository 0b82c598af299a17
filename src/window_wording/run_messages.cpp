// The main window's words for a run.
#include "window_wording/run_messages.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "core/byte_notation.h"
#include "core/text_helpers.h"
#include "engine/hit_report.h"

namespace zentrask::window_wording {
namespace {

// Turns the engine's run events into the text the main window shows, building strings without
// touching a window or keeping state. StatusText picks one wording for each kind of status,
// leaving the two long ones to ProgressText and EndText. QuestionTitle and QuestionPrompt word a
// single replace question from its path, position and surrounding bytes, and WildcardMismatchText
// words a refusal from two counts.
constexpr size_t kQuestionBytesBefore = 50;
constexpr size_t kQuestionBytesAfter = 20;
constexpr std::string_view kNoneFound = "none found";
constexpr std::string_view kMoreThan1000 = "more than 1000";

std::string ProgressText(const engine::RunProgress& progress) {
    static constexpr std::array<std::string_view, 4> kUnits = {"B/s", "kB/s", "MB/s", "GB/s"};
    // Zero seconds gives a rate of 0 instead of a division by zero.
    double rate =
        progress.seconds > 0 ? static_cast<double>(progress.bytesSearched) / progress.seconds : 0;
    size_t unit = 0;
    // Each step divides by 1000 and moves one unit up: 85,200,000 bytes in one second become 85.2
    // after two steps, shown as "85.2 MB/s". The bound on unit keeps the index inside kUnits, so
    // larger rates stay in GB/s, such as "5000.0 GB/s".
    while (rate >= 1000 && unit + 1 < kUnits.size()) {
        rate /= 1000;
        ++unit;
    }
    char figure[32];
    std::snprintf(figure, sizeof figure, "%.1f", rate);
    return std::to_string(progress.hits) + "   (" + std::to_string(progress.filesDone) + " of " +
           std::to_string(progress.filesTotal) + " files, " + figure + " " +
           std::string(kUnits[unit]) + ")";
}

std::string EndText(const engine::RunEnded& ended) {
    std::string text = ended.resultLines >= engine::kMaxResultLines
                           ? std::string(kMoreThan1000)
                           : std::to_string(ended.resultLines);
    // Each note is added only when its count is above zero, so a run without such files ends with
    // the bare number.
    if (ended.splitFiles > 0)
        text += " - " + core::Counted(ended.splitFiles, "file", "files") +
                " had other hard links, which keep the old bytes";
    if (ended.filesWithNotes > 0)
        text += " - " + core::Counted(ended.filesWithNotes, "file", "files") +
                " could not keep all of their owner, permissions or attributes";
    return text;
}

}  // namespace

std::string StatusText(const engine::RunStatus& status) {
    struct Words {
        std::string operator()(const engine::RunRefused&) const { return std::string(kRunRefused); }
        std::string operator()(const engine::NothingFound&) const {
            return std::string(kNoneFound);
        }
        std::string operator()(const engine::OpeningFile& file) const {
            return std::string(file.shownPath);
        }
        std::string operator()(const engine::HitsSoFar& hits) const {
            return std::to_string(hits.hits);
        }
        std::string operator()(const engine::RunProgress& progress) const {
            return ProgressText(progress);
        }
        std::string operator()(const engine::RunEnded& ended) const { return EndText(ended); }
    };
    // std::visit needs an overload for every alternative of RunStatus, so a new kind of status
    // must get its wording in Words.
    return std::visit(Words{}, status);
}

std::string QuestionTitle(const engine::ReplaceQuestion& question) {
    std::string title(question.shownPath);
    title += " byte ";
    title += std::to_string(question.position);
    return title;
}

std::string QuestionPrompt(const engine::ReplaceQuestion& question) {
    const std::string_view before = question.before;
    std::string prompt = "Replace ";
    prompt += core::kCrLf;
    // Keeps the tail nearest the hit: 80 bytes start at 30, while 30 bytes start at 0. Without
    // std::min the unsigned subtraction would wrap for short contexts and substr would throw.
    prompt += before.substr(before.size() - std::min(before.size(), kQuestionBytesBefore));
    prompt += core::kCrLf;
    prompt += core::kCrLf;
    // Without masks the find bytes go in raw; with masks they pass through PatternToText, so that
    // wildcards appear in typed notation.
    if (question.findMasks.empty())
        prompt += question.find;
    else
        prompt += core::PatternToText(
            {std::string(question.find), std::string(question.findMasks), false});
    prompt += "? ";
    prompt += question.after.substr(0, kQuestionBytesAfter);
    return prompt;
}

std::string WildcardMismatchText(const engine::WildcardCounts& counts) {
    return "The replace text has " + std::to_string(counts.replace) +
           " byte wildcards, the find text only " + std::to_string(counts.find) +
           ": each wildcard of the replace text writes the byte of a wildcard of the find text";
}

}  // namespace zentrask::window_wording
