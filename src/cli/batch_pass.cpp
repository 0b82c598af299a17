// The workers of a pass: each takes the next file of the listing, scans or rewrites it
// through the engine, and hands its report to the ordered output.
#include "cli/batch_pass.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include <algorithm>
#include <mutex>
#include <optional>
#include <thread>

#include "cli/ordered_output.h"
#include "cli/outcome_text.h"
#include "cli/output_channels.h"
#include "cli/progress_meter.h"
#include "cli/report_format.h"
#include "cli/stop_signal.h"
#include "cli/unified_diff.h"
#include "core/text_helpers.h"
#include "engine/hit_report.h"
#include "engine/replace_in_file.h"
#include "platform/directory.h"
#include "platform/error.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace zentrask::cli {
namespace {

// A worker's report is handed on in pieces of about this size.
constexpr size_t kPieceSize = size_t{64} << 10;

// A name as the plain lines show it: a line break or a terminal control in a file's name must
// not make a line of its own.
std::string Shown(const std::string& name) {
    return engine::EscapedName(name, engine::NameBytes::kText);
}

// The viewer's rule for a file that is not text. readAtOpen: the file's first bytes read as
// it was opened, enough where they reach far enough or are the whole file.
bool LooksBinary(const platform::File& file, std::string_view readAtOpen = {}) {
    if (readAtOpen.size() >= core::kBinarySniffBytes ||
        static_cast<int64_t>(readAtOpen.size()) == file.openedLength()) {
        return core::HeadLooksBinary(readAtOpen);
    }
    Result<std::string> head = file.ReadStringAt(0, core::kBinarySniffBytes);
    return head && core::HeadLooksBinary(*head);
}

// Reports one file: collects its hit lines and log lines and hands them on in pieces.
class FileReporter : public engine::HitSink {
  public:
    FileReporter(size_t index, const ListedFile& file, const PassSettings& settings,
                 OrderedOutput& ordered, ProgressMeter* progress)
        : m_index(index),
          m_file(file),
          m_settings(settings),
          m_ordered(ordered),
          m_progress(progress) {}

    engine::HitAction OnHit(const engine::Hit& hit) override {
        if (!m_settings.quiet) {
            const bool replaces = m_settings.mode != PassMode::kFind;
            const std::string replacement =
                replaces && (m_settings.json || m_settings.diff)
                    ? engine::ReplacementFor(m_settings.scan, hit.matched)
                    : std::string();
            if (m_settings.diff && replacement != hit.matched) {
                m_changes.push_back({hit.position - 1, std::string(hit.matched), replacement});
            }
            if (m_settings.json) {
                std::string fromHit(hit.matched);
                fromHit.append(hit.after);
                m_text[0] +=
                    HitJson(m_file.name, hit.position, fromHit, hit.before, m_settings.entryName,
                            hit.matched, replaces ? &replacement : nullptr);
            } else {
                std::string line;
                if (m_settings.rawNames) {
                    line = m_file.name;
                    line += '\0';
                    line += core::ZeroPadded(hit.position, 9);
                } else {
                    engine::AppendResultsLine(line, Shown(m_file.name), hit.position);
                }
                m_text[0] += m_settings.diff
                                 ? ChangeRows(line, hit.before, hit.matched, replacement, hit.after)
                                 : line + '\n';
            }
        }
        if (m_settings.log) {
            LogHit(hit);
        }
        Advance(hit.position - 1);
        if (m_text[0].size() >= kPieceSize || m_text[1].size() >= kPieceSize) {
            HandOn();
        }
        if (StopRequested() || m_settings.firstHit == PassSettings::FirstHit::kEndsFile) {
            return engine::HitAction::kStop;
        }
        if (m_settings.firstHit == PassSettings::FirstHit::kEndsCommand) {
            RequestStop();
            return engine::HitAction::kStop;
        }
        // When nothing is shown of a single hit, the engine counts and replaces the rest of the
        // file without calling back for each one; OnProgress still sees a stop request.
        if (m_settings.quiet && !m_settings.log && m_progress == nullptr) {
            return m_settings.mode == PassMode::kReplace ? engine::HitAction::kReplaceRest
                                                         : engine::HitAction::kKeepRest;
        }
        return engine::HitAction::kReplace;
    }

    bool OnProgress(int64_t, int64_t bytesSearched) override {
        Advance(bytesSearched);
        return !StopRequested();
    }

    /// Reports a failure of this file on standard error.
    void Fail(FileResult& record, const std::string& text) {
        record.failed = true;
        Note(text);
    }

    /// Tells what became of this file, in record and on standard error.
    void Tell(FileResult& record, const OutcomeText& text) {
        if (!text.skipReason.empty()) {
            record.skipReason = text.skipReason;
        }
        record.failed = record.failed || text.failed;
        if (!text.message.empty()) {
            Note(text.message);
        }
    }

    /// Hands on what is left and counts the rest of the file as done.
    void Done(int64_t length) {
        HandOn();
        Advance(std::max(length, m_file.size));
    }

    /// Puts out the unified diff of the changes listed, old being the file as it was scanned.
    void ShowDiff(const platform::File& old) {
        if (m_changes.empty()) {
            return;
        }
        const std::string name = m_settings.rawNames ? m_file.name : Shown(m_file.name);
        // With skipBinary the same head of this file was read before the scan and found text.
        if (!m_settings.skipBinary && LooksBinary(old)) {
            m_text[0] += m_settings.json ? DiffJson(m_file.name, nullptr) : BinaryDiffLine(name);
        } else {
            Result<UnifiedDiff> diff = DiffOfChanges(
                [&old](int64_t offset, size_t count) { return old.ReadStringAt(offset, count); },
                m_changes, m_settings.diffLines);
            if (!diff) {
                Note("no diff of " + Shown(m_file.name) + ": " + diff.error().message);
                return;
            }
            m_text[0] += m_settings.json ? DiffJson(m_file.name, &*diff)
                                         : DiffText(name, *diff, m_settings.diffLines);
        }
        m_changes.clear();
    }

    /// Writes a note about this file on standard error.
    void Note(const std::string& text) {
        HandOn();
        m_ordered.Append(m_index, Stream::kErr, "zentrask-batch: " + text + "\n");
    }

  private:
    void LogHit(const engine::Hit& hit) {
        std::string fromHit(hit.matched);
        fromHit.append(hit.after);
        m_text[1] += engine::LogLine(engine::kLogFoundLabel, m_file.path, hit.position, fromHit);
        const engine::ScanOptions& scan = m_settings.scan;
        if (m_settings.mode != PassMode::kReplace) {
            return;
        }
        std::string written = engine::ReplacementFor(scan, hit.matched);
        // With wildcards a hit may already hold the bytes it would be given.
        const bool changes = scan.findMasks.empty() && scan.replaceMasks.empty()
                                 ? scan.replace != scan.find
                                 : written != hit.matched;
        if (changes) {
            written.append(hit.after);
            m_text[1] +=
                engine::LogLine(engine::kLogReplacedLabel, m_file.path, hit.position, written);
        }
    }

    void Advance(int64_t done) {
        if (m_progress != nullptr && done > m_done) {
            m_progress->Add(done - m_done);
            m_done = done;
        }
    }

    void HandOn() {
        m_ordered.Append(m_index, Stream::kOut, m_text[0]);
        m_ordered.Append(m_index, Stream::kLog, m_text[1]);
        m_text[0].clear();
        m_text[1].clear();
    }

    size_t m_index;
    const ListedFile& m_file;
    const PassSettings& m_settings;
    OrderedOutput& m_ordered;
    ProgressMeter* m_progress;
    std::string m_text[2];              ///< hit lines, log lines
    std::vector<ByteChange> m_changes;  ///< with diff: the hits that change bytes
    int64_t m_done = 0;
};

// Where the old bytes of a file are kept in this pass; empty: nowhere. A file that an earlier
// pass of the command rewrote already has its backup of the bytes the command started from.
std::string BackupPath(const ListedFile& file, const PassSettings& settings, bool rewrittenBefore) {
    if (settings.backupSuffix.empty() || rewrittenBefore) {
        return std::string();
    }
    return file.path + settings.backupSuffix;
}

// Opens the file by its name in folder where that is given (its folder held open). A scan
// without output reads the file's first bytes into scanner's buffer as it opens it, where
// the folder's reads tell a file's end; headLength: how many.
Result<platform::File> OpenListed(const ListedFile& file, const platform::FolderHandle* folder,
                                  engine::FileScanner* scanner, size_t& headLength) {
    headLength = 0;
    if (folder == nullptr) {
        return platform::File::Open(file.path, platform::File::Access::kRead);
    }
    const std::string name = file.path.substr(file.path.rfind(platform::kSeparator) + 1);
    if (scanner != nullptr && folder->shortReadIsEnd()) {
        return platform::File::OpenInWithHead(folder->descriptor(), name,
                                              platform::File::Access::kRead, scanner->head(),
                                              scanner->headCapacity(), headLength);
    }
    return platform::File::OpenIn(folder->descriptor(), name, platform::File::Access::kRead);
}

// scanner: the worker's scans for a pass without output (find, dry run); null for a replace.
FileResult ProcessFile(size_t index, const ListedFile& file, const platform::FolderHandle* folder,
                       engine::FileScanner* scanner, const PassSettings& settings,
                       bool rewrittenBefore, OrderedOutput& ordered, ProgressMeter* progress) {
    FileResult record;
    FileReporter reporter(index, file, settings, ordered, progress);
    if (file.sameAs) {
        record.sameAs = file.sameAs;
        reporter.Done(0);
        return record;
    }
    size_t headLength = 0;
    Result<platform::File> opened = OpenListed(file, folder, scanner, headLength);
    if (!opened) {
        engine::FileOutcome failed;
        failed.kind = engine::FileOutcome::Kind::kOpenFailed;
        failed.error = opened.error();
        reporter.Tell(record, TextOfOutcome(failed, Shown(file.path)));
        reporter.Done(0);
        return record;
    }
    const std::string_view readAtOpen =
        headLength > 0 ? std::string_view(scanner->head(), headLength) : std::string_view();
    if (settings.skipBinary && LooksBinary(*opened, readAtOpen)) {
        record.skipReason = "looks binary";
        reporter.Done(0);
        return record;
    }
    record.searched = true;

    if (scanner != nullptr) {
        // A dry run scans as a replace does (hits never overlap) with nowhere to write to.
        Result<engine::ScanResult> scanned = scanner->Scan(*opened, reporter, headLength);
        if (!scanned) {
            engine::FileOutcome failed;
            failed.kind = engine::FileOutcome::Kind::kReadFailed;
            failed.error = scanned.error();
            reporter.Tell(record, TextOfOutcome(failed, Shown(file.path)));
        } else {
            record.hits = scanned->hits;
            if (!scanned->stopped) {
                reporter.ShowDiff(*opened);
            }
        }
        reporter.Done(scanned ? scanned->fileLength : 0);
        return record;
    }

    // No fallback through the work folder: a copy over the file is not one step, and a stop
    // in the middle of it would leave the file neither old nor new.
    struct stat before {};
    const bool keepMtime = settings.keepMtime && ::fstat(opened->descriptor(), &before) == 0;
    const std::string backup = BackupPath(file, settings, rewrittenBefore);
    const engine::FileOutcome outcome = engine::ReplaceInFile(
        *opened, file.path, settings.scan, reporter, std::string(), backup, settings.journal);
    record.hits = outcome.scan.hits;
    for (const std::string& note : outcome.notes) {
        reporter.Note(Shown(file.path) + ": " + note);
    }
    if (outcome.kind == engine::FileOutcome::Kind::kRewritten) {
        record.rewritten = true;
        record.splitLinks = outcome.splitLinks;
        // The old file is still open: its bytes are the ones the hits were found in.
        reporter.ShowDiff(*opened);
    }
    reporter.Tell(record, TextOfOutcome(outcome, Shown(file.path), Shown(backup)));
    if (outcome.kind == engine::FileOutcome::Kind::kRewritten && keepMtime) {
        const struct timespec times[2] = {{0, UTIME_OMIT}, before.st_mtim};
        if (::utimensat(AT_FDCWD, file.path.c_str(), times, 0) != 0) {
            reporter.Fail(record, "cannot keep the modification time of " + Shown(file.path) +
                                      ": " + platform::SystemError(errno).message);
        }
    }
    reporter.Done(outcome.scan.fileLength);
    return record;
}

// The folder a worker holds open while it works on the files of a folder of many: opened by
// the worker itself, as its descriptors may be its own.
class HeldFolder {
  public:
    const platform::FolderHandle* For(const ListedFile& file) {
        if (!file.manyInFolder) {
            return nullptr;
        }
        if (file.folder != m_folder) {
            m_folder = file.folder;
            m_handle.reset();
            const size_t cut = file.path.rfind(platform::kSeparator);
            // A folder that cannot be held open is left to the full paths, which tell why.
            Result<platform::FolderHandle> opened = platform::FolderHandle::Open(
                cut == 0 ? std::string(platform::kSeparatorText) : file.path.substr(0, cut));
            if (opened) {
                m_handle.emplace(std::move(opened).value());
            }
        }
        return m_handle ? &*m_handle : nullptr;
    }

  private:
    size_t m_folder = static_cast<size_t>(-1);
    std::optional<platform::FolderHandle> m_handle;
};

}  // namespace

std::string PassLogHeader(const PassSettings& settings) {
    const engine::ScanOptions& scan = settings.scan;
    std::string header = engine::HeaderLogLine(engine::kLogFindLabel, scan.find, scan.findMasks);
    if (settings.mode == PassMode::kReplace) {
        header +=
            engine::HeaderLogLine(engine::kLogReplaceWithLabel, scan.replace, scan.replaceMasks);
    }
    return header;
}

void FileTally::Add(size_t index, const FileResult& record) {
    if (m_flags.size() <= index) {
        m_flags.resize(index + 1, 0);
    }
    uint8_t& flags = m_flags[index];
    flags |= (record.searched ? kSearched : 0) | (record.hits > 0 ? kHits : 0) |
             (record.rewritten ? kRewritten : 0) | (record.splitLinks ? kSplitLinks : 0) |
             (record.sameAs ? kSameAs : 0);
    m_totalHits += record.hits;
    if (m_perFileHits && record.hits > 0) {
        if (m_hits.size() <= index) {
            m_hits.resize(index + 1, 0);
        }
        m_hits[index] += record.hits;
    }
    if (!record.skipReason.empty()) {
        m_skipReasons.try_emplace(index, record.skipReason);
    }
    m_anyFailed = m_anyFailed || record.failed;
}

const std::string* FileTally::skipReason(size_t index) const {
    const auto found = m_skipReasons.find(index);
    return found != m_skipReasons.end() ? &found->second : nullptr;
}

PassResult RunPass(FileFeed& feed, const PassSettings& settings, FileTally& tally,
                   OutputChannels& out, ProgressMeter* progress) {
    OrderedOutput ordered(
        [&out](Stream stream, std::string_view text) { out.Write(stream, text); });
    std::mutex tallyMutex;
    const unsigned workers = std::max(settings.jobs, 1u);
    feed.Rewind(workers);
    // Each worker takes a few files at a time and tells of them together: the feed, the tally
    // and the output are shared, and taking their locks for each small file of a large tree
    // would keep the workers waiting on one another.
    constexpr size_t kFilesPerClaim = 16;
    auto work = [&] {
        // Each worker opens and closes a file after another: in a table of descriptors of its
        // own it does not wait for the others' openings and closings, which the system makes
        // one at a time in a shared one. What the workers share (the standard streams, the log,
        // the journal) is open before they start; where the system refuses, the shared table
        // serves.
        if (workers > 1) {
            (void)platform::UseOwnDescriptorTable();
        }
        HeldFolder held;
        std::optional<engine::FileScanner> scanner;
        if (settings.mode != PassMode::kReplace) {
            scanner.emplace(settings.scan);
        }
        std::vector<FileResult> records;
        while (!StopRequested()) {
            const std::vector<FileFeed::Claim> claims = feed.NextFew(kFilesPerClaim);
            if (claims.empty()) {
                return;
            }
            std::vector<char> rewrittenBefore(claims.size(), 0);
            if (!settings.backupSuffix.empty()) {
                std::lock_guard lock(tallyMutex);
                for (size_t i = 0; i < claims.size(); ++i) {
                    rewrittenBefore[i] = tally.rewritten(claims[i].index) ? 1 : 0;
                }
            }
            records.clear();
            for (size_t i = 0; i < claims.size(); ++i) {
                const size_t index = claims[i].index;
                // After a stop the rest are left alone, but their places in the output are
                // given up, so that nothing held behind them waits for them.
                if (records.size() == i && !StopRequested()) {
                    const ListedFile& file = claims[i].file;
                    records.push_back(ProcessFile(index, file, held.For(file),
                                                  scanner ? &*scanner : nullptr, settings,
                                                  rewrittenBefore[i] != 0, ordered, progress));
                }
                ordered.Finish(index);
            }
            std::lock_guard lock(tallyMutex);
            for (size_t i = 0; i < records.size(); ++i) {
                tally.Add(claims[i].index, records[i]);
            }
        }
    };

    if (workers == 1) {
        work();
    } else {
        std::vector<std::thread> threads;
        threads.reserve(workers);
        for (unsigned i = 0; i < workers; ++i) {
            threads.emplace_back(work);
        }
        for (std::thread& thread : threads) {
            thread.join();
        }
    }
    PassResult result;
    result.stopped = StopRequested();
    return result;
}

}  // namespace zentrask::cli
