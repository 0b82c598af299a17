// One run of the batch find and replace over the chosen files of the file list.
#include "engine/find_in_files.h"

#include <algorithm>
#include <thread>

#include "core/byte_notation.h"
#include "core/text_helpers.h"
#include "engine/hit_report.h"
#include "platform/same_file.h"

namespace zentrask::engine {
namespace {

using Clock = Engine::Clock;

// How far a run has come: shown at its event points once it has gone on for a while.
struct Tally {
    int64_t filesDone = 0;
    // Counts the files this run will visit: the selected ones, or the whole list when none is
    // selected.
    int64_t filesTotal = 0;
    int64_t bytesBefore = 0;  ///< the bytes of the files done
    Clock::time_point started;
};

// What the window shows and records for the hits of one file.
class WindowSink : public HitSink {
  public:
    // What the sinks of one run share. FindInFiles builds it once and makes a new sink for each
    // file, so the members held by reference (stopped, resultLines, lastEvents, standing) carry
    // their values from file to file and back to FindInFiles.
    struct Setup {
        core::AppState& state;
        RunDisplay& display;
        core::RunControl& control;
        /// The run ends at its next look: Cancel in the question, or the control said so.
        bool& stopped;
        RunLog& log;
        const ScanOptions& options;
        bool ask;
        std::chrono::milliseconds eventInterval;
        int& resultLines;
        Clock::time_point& lastEvents;
        StandingAnswer& standing;
        const std::function<Clock::time_point()>& clock;
        const Tally& tally;
    };

    WindowSink(const Setup& setup, size_t fileIndex, std::string_view shownPath, int64_t fileLength)
        : m_s(setup), m_fileIndex(fileIndex), m_shownPath(shownPath), m_fileLength(fileLength) {}

    // Settles one hit in a fixed order: log it as found, decide by question or standing answer,
    // log the replacement, list it, then note whether events are due. The events themselves wait
    // for AfterHit, except when the run stops here.
    HitAction OnHit(const Hit& hit) override {
        ++m_hits;
        m_bytesSearched = hit.position;
        const bool logFinds = (m_s.state.logMask & core::kLogFinds) != 0;
        const bool logReplaces =
            m_s.options.replaceMode && (m_s.state.logMask & core::kLogReplaces) != 0;
        if (logFinds) {
            m_text.assign(hit.matched);
            m_text.append(hit.after);
            m_s.log.WriteLogLine(kLogFoundLabel, m_shownPath, hit.position, m_text);
        }
        // Taken before the question is put, so it stays true for the very hit that is answered Yes
        // to All or No to All. That hit still gets its event point, and the hits after it go
        // through Unasked.
        const bool asking =
            m_s.options.replaceMode && m_s.ask && m_s.standing == StandingAnswer::kNone;
        const HitAction action = asking ? Ask(hit) : Unasked();
        // Only bytes that were written are "replaced": not a hit answered No, whose own bytes
        // stay, nor one whose bytes already are the replace bytes.
        if (logReplaces && action == HitAction::kReplace &&
            (m_written = ReplacementFor(m_s.options, hit.matched)) != hit.matched) {
            m_text.assign(m_written);
            m_text.append(hit.after);
            m_s.log.WriteLogLine(kLogReplacedLabel, m_shownPath, hit.position, m_text);
        }
        // The limit holds for the whole run, not for each file, because resultLines is shared.
        // Hits past it are still counted, logged and replaced, just not listed.
        if (m_s.resultLines < kMaxResultLines) {
            m_s.display.AddResult(m_fileIndex, hit.position);
            ++m_s.resultLines;
        }
        // An interval of zero means events after every hit, and a question always brings them. Due
        // comes last so that the clock is read only when neither of these has decided.
        m_eventsDue = m_s.eventInterval.count() == 0 || asking || Due();
        if (action == HitAction::kStop) {
            // The hit is listed and shown like every other before the run ends.
            LetEventsRun(m_hits);
            return HitAction::kStop;
        }
        // Nothing more to show one by one: the scan only needs to count (and replace).
        if (m_s.eventInterval.count() > 0 && m_s.resultLines >= kMaxResultLines && !logFinds &&
            !logReplaces && !asking)
            return action == HitAction::kReplace ? HitAction::kReplaceRest : HitAction::kKeepRest;
        // Reached while hits must still come one by one: room is left in the list, a log is
        // wanted, a question was just asked, or the interval is zero and each hit needs its own
        // event point.
        return action;
    }

    bool AfterHit(int64_t hitsSoFar) override {
        if (m_eventsDue)
            LetEventsRun(hitsSoFar);
        return !m_s.stopped;
    }

    // Takes over the scan's own count, since hits passed over in bulk after kKeepRest or
    // kReplaceRest do not come through OnHit and m_hits would fall behind.
    bool OnProgress(int64_t hitsSoFar, int64_t bytesSearched) override {
        m_hits = hitsSoFar;
        m_bytesSearched = bytesSearched;
        if (m_s.eventInterval.count() > 0 && Due())
            LetEventsRun(hitsSoFar);
        return !m_s.stopped;
    }

    // Sets the position to the full length and m_scanned before the events run, so that the status
    // already includes this file although the tally adds it only when FindInFiles leaves the loop
    // body.
    bool OnEnd(int64_t hits) override {
        m_hits = hits;
        m_bytesSearched = m_fileLength;
        m_scanned = true;
        LetEventsRun(hits);
        return !m_s.stopped;
    }

  private:
    [[nodiscard]] bool Due() const { return m_s.clock() - m_s.lastEvents >= m_s.eventInterval; }

    // The replace question; Yes to All and No to All answer it for the rest of the command.
    HitAction Ask(const Hit& hit) {
        switch (m_s.display.AskReplace({m_shownPath, hit.position, hit.before, m_s.options.find,
                                        m_s.options.findMasks, hit.after})) {
            case core::Answer::kYes:
                return HitAction::kReplace;
            case core::Answer::kYesToAll:
                m_s.standing = StandingAnswer::kReplaceAll;
                return HitAction::kReplace;
            case core::Answer::kNo:
                return HitAction::kKeep;
            case core::Answer::kNoToAll:
                m_s.standing = StandingAnswer::kKeepAll;
                return HitAction::kKeep;
            case core::Answer::kCancel:
            case core::Answer::kOk:
                break;
        }
        // Cancel and Ok both end up here. The flag is what FindInFiles looks at after the scan,
        // while kStop tells the scan itself to go no further.
        m_s.stopped = true;
        return HitAction::kStop;
    }

    // Decides without a question. A standing No to All counts only while asking is switched on;
    // with ask off, a replace run replaces every hit even if kKeepAll was handed in.
    [[nodiscard]] HitAction Unasked() const {
        if (!m_s.options.replaceMode)
            return HitAction::kKeep;
        return m_s.ask && m_s.standing == StandingAnswer::kKeepAll ? HitAction::kKeep
                                                                   : HitAction::kReplace;
    }

    // Shows the status, then lets the control handle events and say whether to go on. Up to
    // kProgressAfter only the hit count is shown, after that the full progress. With 2 files of
    // 1000 bytes in all done and 250 bytes searched in the third, it shows 2 files and 1250 bytes;
    // once the third is scanned, 3 files.
    void LetEventsRun(int64_t hits) {
        const Clock::time_point now = m_s.clock();
        const Tally& tally = m_s.tally;
        if (now - tally.started >= Engine::kProgressAfter) {
            m_s.display.ShowStatus(
                RunProgress{hits, tally.filesDone + (m_scanned ? 1 : 0), tally.filesTotal,
                            tally.bytesBefore + m_bytesSearched,
                            std::chrono::duration<double>(now - tally.started).count()},
                false);
        } else {
            m_s.display.ShowStatus(HitsSoFar{hits}, false);
        }
        if (!m_s.control.KeepGoing())
            m_s.stopped = true;
        // The clock is read again instead of reusing now, so that time spent in the display and
        // the control does not count towards the next interval.
        m_s.lastEvents = m_s.clock();
    }

    // A reference, so the Setup must outlive the sink. The Setup is const, but what its reference
    // members point to can still be changed through it.
    const Setup& m_s;
    size_t m_fileIndex;
    std::string_view m_shownPath;
    int64_t m_fileLength;
    int64_t m_hits = 0;
    int64_t m_bytesSearched = 0;  ///< of this file, so far
    bool m_scanned = false;       ///< the whole file has been searched
    bool m_eventsDue = false;
    std::string m_text;
    std::string m_written;  // the bytes a replaced hit was given
};

}  // namespace

// Turns the typed texts into what the scan compares. When case is ignored, the find bytes must
// leave here in upper case, as the search compares them with upper-cased file bytes.
ScanOptions MakeScanOptions(std::string_view findText, std::string_view replaceText, bool matchCase,
                            bool replaceMode, bool convertAngleCodes, bool wildcards) {
    ScanOptions options;
    options.replaceMode = replaceMode;
    if (wildcards) {
        const core::BytePattern find = core::DecodeTypedPattern(findText, convertAngleCodes);
        const core::BytePattern replace = core::DecodeTypedPattern(replaceText, convertAngleCodes);
        options.find = find.bytes;
        options.findMasks = find.masks;
        options.replace = replace.bytes;
        options.replaceMasks = replace.masks;
        // Only codes that name a byte make the search exact; the letters typed are folded,
        // the wildcards never are.
        options.matchCase = matchCase || find.codesDecoded;
        // Folds byte by byte and skips masked ones. A wildcard with mask 0xF0 and byte 0x70 stands
        // for 0x70 to 0x7F; upper-casing would turn 0x70 (the letter p) into 0x50 and make it
        // match 0x50 to 0x5F instead.
        if (!options.matchCase) {
            for (size_t i = 0; i < options.find.size(); ++i) {
                if (options.findMasks.empty() ||
                    static_cast<unsigned char>(options.findMasks[i]) == 0xFF)
                    options.find[i] = core::UpperCaseAscii(options.find.substr(i, 1))[0];
            }
        }
        return options;
    }
    options.find = core::DecodeTypedText(findText, convertAngleCodes);
    // If decoding changed the text, it held at least one code, and then the whole search is exact,
    // typed letters included.
    options.matchCase = matchCase || options.find != findText;
    if (!options.matchCase)
        options.find = core::UpperCaseAscii(options.find);
    options.replace = core::DecodeTypedText(replaceText, convertAngleCodes);
    return options;
}

// Yields the two counts only when the replace text has more wildcards than the find text. Two in
// find and three in replace are returned as a mismatch; three in find and two in replace give
// nullopt.
std::optional<WildcardCounts> WildcardMismatch(std::string_view findText,
                                               std::string_view replaceText, bool convertAngleCodes,
                                               bool wildcards) {
    if (!wildcards)
        return std::nullopt;
    const WildcardCounts counts{
        core::DecodeTypedPattern(findText, convertAngleCodes).WildcardCount(),
        core::DecodeTypedPattern(replaceText, convertAngleCodes).WildcardCount()};
    if (counts.replace <= counts.find)
        return std::nullopt;
    return counts;
}

// Checks the inputs, prepares one set of options, then takes the files in list order, each with
// its own sink, and gathers the results in the summary.
RunSummary Engine::FindInFiles(const RunInputs& inputs, RunDisplay& display,
                               core::RunControl& control) {
    RunSummary summary;
    // Guards against a second call while a run is letting events through. It comes before
    // ClearResults so that a refused call leaves the running one's results in place.
    if (m_running) {
        display.ShowStatus(RunRefused{}, true);
        summary.outcome = RunSummary::Outcome::kRefused;
        return summary;
    }
    display.ClearResults();
    display.ShowStatus(NothingFound{}, false);
    if (inputs.findText.empty())
        return summary;
    if (inputs.replaceMode) {
        summary.mismatch = WildcardMismatch(inputs.findText, inputs.replaceText,
                                            m_state.convertAngleCodes, inputs.wildcards);
        if (summary.mismatch) {
            summary.outcome = RunSummary::Outcome::kRefused;
            return summary;
        }
    }

    // Clears m_running on every way out of the function. The busy state has no such guard, so each
    // return below this point has to call SetBusy(false) itself.
    struct RunningFlag {
        bool& flag;
        explicit RunningFlag(bool& f) : flag(f) { flag = true; }
        ~RunningFlag() { flag = false; }
    } running(m_running);
    control.SetBusy(true);
    m_state.lastFind = inputs.findText;
    m_state.lastFindWildcards = inputs.wildcards;

    // Made once for the whole run and shared by all files. The thread count set below is kept at 1
    // or more because hardware_concurrency may return 0 when it cannot tell.
    ScanOptions options =
        MakeScanOptions(inputs.findText, inputs.replaceText, inputs.matchCase, inputs.replaceMode,
                        m_state.convertAngleCodes, inputs.wildcards);
    // Worker threads only look for candidates in a large file; every hit is still handled here,
    // in file order, between the same event points.
    options.threads = std::max(1u, std::thread::hardware_concurrency());
    RunLog log(m_state.logPath);
    // Logs the find bytes as decoded, and thus in upper case when case is ignored, not as they
    // were typed.
    if ((m_state.logMask & core::kLogFinds) != 0)
        log.WriteLine(HeaderLogLine(kLogFindLabel, options.find, options.findMasks));
    if (inputs.replaceMode && (m_state.logMask & core::kLogReplaces) != 0)
        log.WriteLine(HeaderLogLine(kLogReplaceWithLabel, options.replace, options.replaceMasks));

    bool anySelected = false;
    for (const FileItem& item : inputs.files)
        anySelected = anySelected || item.selected;

    // The program's own files are never edited by its runs, wherever they lie.
    platform::SameFileIndex sameFiles;
    sameFiles.LeaveOut(m_state.iniPath);
    sameFiles.LeaveOut(m_state.logPath);
    int splitFiles = 0;
    int filesWithNotes = 0;
    Tally tally;
    // The condition as a whole picks 1 or 0: of five files with two selected, the total is 2; with
    // none selected, it is 5. Later names of the same file are included, and they count as done
    // too.
    for (const FileItem& item : inputs.files)
        tally.filesTotal += !anySelected || item.selected ? 1 : 0;
    tally.started = m_clock();
    Clock::time_point lastEvents = tally.started;
    summary.standingAnswer = inputs.standingAnswer;
    bool stopped = false;
    // Binds to locals of this function, so it must come after them. The sinks write stopped, the
    // result line count, the time of the last events and the standing answer through it.
    const WindowSink::Setup setup{m_state,
                                  display,
                                  control,
                                  stopped,
                                  log,
                                  options,
                                  inputs.ask,
                                  m_eventInterval,
                                  summary.resultLines,
                                  lastEvents,
                                  summary.standingAnswer,
                                  m_clock,
                                  tally};
    for (size_t index = 0; index < inputs.files.size(); ++index) {
        const FileItem& item = inputs.files[index];
        if (anySelected && !item.selected)
            continue;
        // Counted as done whatever becomes of it: opened or not, rewritten or not.
        struct Done {
            // Its destructor runs at each continue, return or normal end of the loop body, so it
            // has to be declared before the first of the skips below. The length stays 0 for a
            // file that is skipped or cannot be opened.
            Tally& tally;
            int64_t length = 0;
            ~Done() {
                ++tally.filesDone;
                tally.bytesBefore += length;
            }
        } done{tally};
        // Directory and name are joined as they are, with no separator added. The sink keeps only
        // a view of this string, which lives until the end of the loop body.
        const std::string shownPath = inputs.directory + item.name;
        const std::string& path = item.path.empty() ? shownPath : item.path;
        // A later name of a file met before (a link to it) is that file, already done: a
        // second pass would replace in the new bytes again.
        if (sameFiles.Add(path, index))
            continue;
        display.ShowStatus(OpeningFile{shownPath}, true);
        auto file = platform::File::Open(path, platform::File::Access::kRead);
        if (!file) {
            FileOutcome failed;
            failed.kind = FileOutcome::Kind::kOpenFailed;
            failed.error = file.error();
            display.ReportFile(shownPath, failed);
            continue;
        }
        const Result<int64_t> length = file->Length();
        done.length = length.ok() ? *length : 0;
        WindowSink sink(setup, index, shownPath, done.length);
        FileOutcome outcome;
        if (inputs.replaceMode) {
            outcome = ReplaceInFile(*file, path, options, sink, inputs.workFolder, std::string(),
                                    inputs.journal);
        } else if (auto scan = ScanFile(*file, options, sink, nullptr)) {
            outcome.scan = *scan;
        } else {
            outcome.kind = FileOutcome::Kind::kReadFailed;
            outcome.error = scan.error();
        }
        // Added before the stop is looked at, so a cancelled run still reports the hits of the
        // file it ended in.
        summary.hits += outcome.scan.hits;
        summary.lengthDelta = outcome.scan.lengthDelta;
        if (stopped) {
            control.SetBusy(false);
            summary.outcome = RunSummary::Outcome::kCancelled;
            return summary;
        }
        if (outcome.kind == FileOutcome::Kind::kReadFailed) {
            display.ReportFile(shownPath, outcome);
            continue;
        }
        // A find-only run has shown its hits through the sink already, and the steps below deal
        // only with the outcome of a replacement.
        if (!inputs.replaceMode || outcome.scan.hits == 0)
            continue;
        filesWithNotes += outcome.notes.empty() ? 0 : 1;
        switch (outcome.kind) {
            case FileOutcome::Kind::kRewritten:
                ++summary.filesRewritten;
                splitFiles += outcome.splitLinks ? 1 : 0;
                display.MarkReplaced(index, outcome.newLength);
                break;
            case FileOutcome::Kind::kLengthMismatch:
                display.ReportFile(shownPath, outcome);
                break;
            case FileOutcome::Kind::kNotWritable:
            case FileOutcome::Kind::kCommitFailed:
                display.MarkReplaced(index, outcome.newLength);
                display.ReportFile(shownPath, outcome);
                break;
            case FileOutcome::Kind::kOpenFailed:
            case FileOutcome::Kind::kReadFailed:
            case FileOutcome::Kind::kNoHits:
            case FileOutcome::Kind::kStopped:
            case FileOutcome::Kind::kBackupFailed:  // the window makes no backups
                break;
        }
    }
    display.ShowStatus(RunEnded{summary.resultLines, splitFiles, filesWithNotes}, false);
    control.SetBusy(false);
    summary.outcome = RunSummary::Outcome::kCompleted;
    return summary;
}

}  // namespace zentrask::engine
