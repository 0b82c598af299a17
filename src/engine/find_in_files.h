// One run of the batch find and replace over the chosen files of the file list, and the
// interface through which it shows its progress.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/app_state.h"
#include "core/dialogs.h"
#include "core/result.h"
#include "core/run_control.h"
#include "engine/replace_in_file.h"
#include "engine/scan.h"
#include "platform/files.h"

namespace zentrask::engine {

/// One file of the file list.
struct FileItem {
    /// The name that stands for the file in the status, the messages and the log, after the
    /// directory caption (listing::ResultsName of its listed name).
    std::string name;
    /// The file on disk. Empty: the directory caption followed by name.
    std::string path;
    bool selected = false;
};

/// An answer to the replace question that holds for every later hit of the command it was
/// given in (a Replace, or every run of a run-all): "Yes to All" or "No to All".
enum class StandingAnswer { kNone, kReplaceAll, kKeepAll };

/// What a run reads from the window when it starts.
struct RunInputs {
    std::string findText;         ///< as typed, in byte notation
    bool replaceMode = false;     ///< false: Find All; true: Replace
    std::string replaceText;      ///< as typed (the replace box), read in every run
    bool matchCase = false;       ///< Match Case ticked
    bool ask = false;             ///< Ask on Replace ticked
    bool wildcards = false;       ///< Byte Wildcards: the texts are decoded as byte patterns
    std::string directory;        ///< the directory caption, ending in a separator
    std::vector<FileItem> files;  ///< every file of the file list, in list order
    /// Where the new file is written when nothing can be created beside a file (the work
    /// folder). Empty: no such fallback.
    std::string workFolder;
    /// Given earlier in the same command (a run-all): the hits of this run are not asked about.
    StandingAnswer standingAnswer = StandingAnswer::kNone;
    /// Told of every rewrite right before its rename (the run's journal); null: nobody.
    RewriteObserver* journal = nullptr;
};

/// Where a run stands, for the status label, as values: the window words them.
struct RunRefused {};    ///< another run is in progress
struct NothingFound {};  ///< the run has begun and found nothing yet
struct OpeningFile {
    std::string_view shownPath;  ///< the directory caption and the file's name
};
struct HitsSoFar {
    int64_t hits = 0;  ///< of the file being searched
};
/// A run that has gone on for Engine::kProgressAfter, at an event point.
struct RunProgress {
    int64_t hits = 0;  ///< of the file being searched
    int64_t filesDone = 0;
    int64_t filesTotal = 0;
    int64_t bytesSearched = 0;  ///< of the files done and the one being searched
    double seconds = 0;         ///< since the run began
};
/// A run that was not cancelled has ended.
struct RunEnded {
    int resultLines = 0;  ///< lines in the results list
    /// Rewritten files that had other hard links (which keep the old bytes).
    int splitFiles = 0;
    /// Rewritten files that could not keep all of their owner, permissions or attributes.
    int filesWithNotes = 0;
};
using RunStatus =
    std::variant<RunRefused, NothingFound, OpeningFile, HitsSoFar, RunProgress, RunEnded>;

/// What the replace question asks about one hit, as values: the window words it.
struct ReplaceQuestion {
    std::string_view shownPath;  ///< the directory caption and the file's name
    int64_t position = 0;        ///< 1-based
    std::string_view before;     ///< the bytes before the hit in the current window
    std::string_view find;       ///< the find bytes, upper-cased when case is ignored
    /// Of find, as in core::BytePattern; empty: no byte wildcards.
    std::string_view findMasks;
    std::string_view after;  ///< the bytes after the matched bytes in the current window
};

/// The results list, the status label, the file list and the replace question, as the window
/// shows them.
class RunDisplay {
  public:
    virtual ~RunDisplay() = default;
    virtual void ClearResults() = 0;
    /// A hit at the 1-based position of the file at fileIndex (an index of RunInputs::files),
    /// for the results list. Never called more than 1000 times after ClearResults.
    virtual void AddResult(size_t fileIndex, int64_t position) = 0;
    /// Sets the status label to say status; repaintNow: show it at once, without waiting for
    /// events.
    virtual void ShowStatus(const RunStatus& status, bool repaintNow) = 0;
    /// The file at index (of RunInputs::files) has been replaced, or its replacement was tried
    /// as far as the copy over it; it is now newLength bytes long.
    virtual void MarkReplaced(size_t index, int64_t newLength) = 0;
    /// The file named shownPath (the directory caption and its name) could not be searched or
    /// replaced: outcome.kind is kOpenFailed, kReadFailed, kLengthMismatch, kNotWritable or
    /// kCommitFailed. The window tells the user; the run goes on with the next file.
    virtual void ReportFile(std::string_view shownPath, const FileOutcome& outcome) = 0;
    /// Asks whether to replace a hit: Yes, Yes to All, No, No to All; anything else cancels
    /// the run.
    virtual core::Answer AskReplace(const ReplaceQuestion& question) = 0;
};

/// The byte wildcards of the typed find and replace texts of a replace.
struct WildcardCounts {
    size_t find = 0;
    size_t replace = 0;
};

/// How a run ended.
struct RunSummary {
    enum class Outcome {
        kEmptyFind,
        kRefused,
        kCompleted,
        kCancelled
    } outcome = Outcome::kEmptyFind;
    int resultLines = 0;  ///< lines added to the results list
    int64_t hits = 0;     ///< every hit of the run, also those beyond the list's 1000
    int filesRewritten = 0;
    /// Of the last file searched: the change of length its hits were written with (replace
    /// bytes less find bytes per written hit; 0 in a find-only run).
    int64_t lengthDelta = 0;
    /// The standing answer as the run leaves it, for the next run of the same command.
    StandingAnswer standingAnswer = StandingAnswer::kNone;
    /// kRefused because the replace text holds more byte wildcards than the find text
    /// (WildcardMismatch); nullopt when refused because another run is in progress.
    std::optional<WildcardCounts> mismatch;
};

/// The decoded texts and flags of a run: both texts decoded (core::DecodeTypedText); match case
/// forced on when decoding changed the find text; the find bytes upper-cased when case is
/// ignored. With wildcards, both are decoded as core::DecodeTypedPattern: a wildcard neither
/// forces match case nor is upper-cased.
[[nodiscard]] ScanOptions MakeScanOptions(std::string_view findText, std::string_view replaceText,
                                          bool matchCase, bool replaceMode, bool convertAngleCodes,
                                          bool wildcards = false);

/// The wildcards of both texts when the replace text holds more byte wildcards than the find
/// text, which refuses the run before any file is touched (each wildcard of the replace text
/// writes the byte of a wildcard of the find text); nullopt when they fit (always, without
/// wildcards).
[[nodiscard]] std::optional<WildcardCounts> WildcardMismatch(std::string_view findText,
                                                             std::string_view replaceText,
                                                             bool convertAngleCodes,
                                                             bool wildcards);

/// The engine of the main window: one per application, so that it can refuse a run started
/// while another is in progress (the viewer's find can try that while a run lets events run).
class Engine {
  public:
    explicit Engine(core::AppState& state) : m_state(state) {}

    /// Runs a find or replace over the chosen files (the selected ones, else all, in list
    /// order); a chosen line whose path leads to the same real path as an earlier one (a link
    /// to it) is that file again and is passed over, its line left unmarked, as are the
    /// replacement file (AppState::iniPath) and the log (AppState::logPath). Writes
    /// AppState::lastFind and lastFindWildcards; logs as AppState::logMask says to
    /// AppState::logPath; asks the replace question and tells of files that failed through the
    /// RunDisplay. Busy from its start to its end; at
    /// each event point it asks control.KeepGoing(), and a false answer, or Cancel in the replace
    /// question, ends the run after the hit at hand (kCancelled). A call made while a run is in
    /// progress changes nothing but the status (RunRefused). A replace whose texts do not fit
    /// (WildcardMismatch) is refused before any file is touched (kRefused, with
    /// RunSummary::mismatch).
    RunSummary FindInFiles(const RunInputs& inputs, RunDisplay& display, core::RunControl& control);

    [[nodiscard]] bool running() const { return m_running; }

    /// Waiting events run after a hit at most this often (and at the end of every file).
    /// Zero: after every hit, with the status updated after every hit.
    void SetEventInterval(std::chrono::milliseconds interval) { m_eventInterval = interval; }

    using Clock = std::chrono::steady_clock;
    /// The clock that times the event points and the progress (steady_clock::now unless
    /// replaced; tests step it by hand).
    void SetClock(std::function<Clock::time_point()> clock) { m_clock = std::move(clock); }

    /// A run that has gone on this long shows its progress at its event points: the files done
    /// of the total and the bytes searched (RunProgress).
    static constexpr std::chrono::seconds kProgressAfter{1};

  private:
    core::AppState& m_state;
    bool m_running = false;
    std::chrono::milliseconds m_eventInterval{30};
    std::function<Clock::time_point()> m_clock = [] { return Clock::now(); };
};

}  // namespace zentrask::engine
