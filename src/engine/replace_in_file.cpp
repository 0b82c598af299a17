// Puts the rewritten bytes of one file in place of the old ones, or leaves the file as it was.
#include "engine/replace_in_file.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <optional>
#include <thread>
#include <vector>

#include "platform/error.h"

namespace zentrask::engine {
namespace {

// Runs of unchanged bytes that the scan no longer holds are copied within the system in steps
// of this size, each handed to the disk as it is done.
constexpr int64_t kCopyStep = int64_t{8} << 20;
// How often the path may be found replaced by another file while its lock is awaited before
// the file is given up, and how long each wait for the lock is.
constexpr int kReopenAttempts = 16;
constexpr auto kLockPoll = std::chrono::milliseconds(2);

// Creates the new file at the first bytes, so that a file without hits costs nothing; the
// backup, when one is asked for, is made from the file being read just before. Each piece is
// written before the call returns, from the scan's own buffer while the processor's cache
// still holds it: handing pieces to a writer thread was measured to cost more time and CPU,
// even where the scan is slow at producing them.
class ReplacementOutput : public ByteOutput {
  public:
    ReplacementOutput(const platform::File& source, const std::string& target,
                      const std::string& workFolder, const std::string& backupPath)
        : m_source(source), m_target(target), m_workFolder(workFolder), m_backupPath(backupPath) {}

    bool Write(std::string_view bytes) override { return Start() && WriteNow(bytes); }

    // The scan hands its own bytes only with a run that holds a hole of a sparse file, which
    // the copy within the system keeps: the run is copied like any other.
    bool Keep(int64_t offset, int64_t length, std::string_view) override {
        return Start() && CopyNow(offset, length);
    }

    bool Start() {
        if (m_replacement)
            return true;
        if (m_startError)
            return false;
        if (!m_backupPath.empty()) {
            std::vector<std::string> notes;
            auto kept = platform::WriteBackup(m_source, m_backupPath, notes);
            for (const std::string& note : notes)
                m_notes.push_back("the backup " + note);
            if (!kept) {
                m_startError = kept.error();
                m_backupFailed = true;
                return false;
            }
        }
        auto beside = platform::FileReplacement::Begin(m_target);
        if (beside) {
            m_replacement.emplace(std::move(beside.value()));
            return true;
        }
        if (beside.error().kind == Error::Kind::kNoRoomBeside && !m_workFolder.empty()) {
            m_usedWorkFolder = true;
            auto elsewhere = platform::FileReplacement::BeginInFolder(m_target, m_workFolder);
            if (elsewhere) {
                m_replacement.emplace(std::move(elsewhere.value()));
                return true;
            }
            m_startError = elsewhere.error();
        } else {
            m_startError = beside.error();
        }
        return false;
    }

    std::optional<platform::FileReplacement>& replacement() { return m_replacement; }
    [[nodiscard]] const std::optional<Error>& startError() const { return m_startError; }
    [[nodiscard]] bool usedWorkFolder() const { return m_usedWorkFolder; }
    [[nodiscard]] bool backupFailed() const { return m_backupFailed; }
    /// The first write the system refused.
    [[nodiscard]] const std::optional<Error>& writeError() const { return m_writeError; }
    /// What the backup could not carry over.
    [[nodiscard]] std::vector<std::string>& notes() { return m_notes; }

  private:
    bool Failed(const Error& error) {
        if (!m_writeError)
            m_writeError = error;
        return false;
    }

    bool WriteNow(std::string_view bytes) {
        if (auto written = m_replacement->Write(bytes); !written)
            return Failed(written.error());
        // The disk starts writing what has been handed over while the rest is still being
        // scanned, so that the flush before the rename finds little left to do.
        m_replacement->StartWriteback();
        return true;
    }

    bool CopyNow(int64_t offset, int64_t length) {
        for (int64_t done = 0; done < length; done += kCopyStep) {
            const int64_t step = std::min(kCopyStep, length - done);
            if (auto copied = m_replacement->CopyRange(m_source, offset + done, step); !copied)
                return Failed(copied.error());
            m_replacement->StartWriteback();
        }
        return true;
    }

    const platform::File& m_source;
    const std::string& m_target;
    const std::string& m_workFolder;
    const std::string& m_backupPath;
    std::optional<platform::FileReplacement> m_replacement;
    std::optional<Error> m_startError;
    bool m_usedWorkFolder = false;
    bool m_backupFailed = false;
    std::vector<std::string> m_notes;
    std::optional<Error> m_writeError;
};

// Waits for the lock of the file that path names, so that two runs never both rewrite a file
// from the same old bytes, and makes sure that path still names it once the lock is won. The
// run that held the lock may have replaced the file meanwhile: as nothing of it has been read
// yet, the path is then opened again (into reopened). Returns the file to read, or, with
// outcome set, nothing: stopped while waiting, or the path could not be opened again.
const platform::File* LockTheFile(const platform::File& given, const std::string& path,
                                  HitSink& sink, std::optional<platform::File>& reopened,
                                  FileOutcome& outcome) {
    const platform::File* file = &given;
    for (int attempt = 0;; ++attempt) {
        for (;;) {
            auto locked = file->TryLock();
            // A file system without such locks (some network ones) is read unlocked.
            if (!locked || *locked)
                break;
            if (!sink.OnProgress(0, 0)) {
                outcome.kind = FileOutcome::Kind::kStopped;
                return nullptr;
            }
            std::this_thread::sleep_for(kLockPoll);
        }
        auto same = platform::CheckPathNames(path, *file);
        if (same)
            return file;
        outcome.error = same.error();
        if (same.error().code != ESTALE || attempt == kReopenAttempts) {
            outcome.kind = same.error().code == ESTALE ? FileOutcome::Kind::kLengthMismatch
                                                       : FileOutcome::Kind::kReadFailed;
            return nullptr;
        }
        auto opened = platform::File::Open(path, platform::File::Access::kRead);
        if (!opened) {
            outcome.kind = FileOutcome::Kind::kReadFailed;
            outcome.error = opened.error();
            return nullptr;
        }
        reopened.emplace(std::move(opened.value()));
        file = &*reopened;
    }
}

// Tells the observer of the rewrite about to be renamed over file.
Result<void> TellObserver(RewriteObserver& observer, RewriteDigest& digest,
                          const platform::File& file, const std::string& path,
                          const platform::FileReplacement& replacement) {
    Rewrite rewrite;
    rewrite.path = path;
    auto oldStamp = file.Stamp();
    if (!oldStamp)
        return oldStamp.error();
    auto newStamp = replacement.Stamp();
    if (!newStamp)
        return newStamp.error();
    rewrite.oldFile = *oldStamp;
    rewrite.newFile = *newStamp;
    digest.Complete(rewrite);
    return observer.BeforeRename(rewrite);
}

}  // namespace

FileOutcome ReplaceInFile(const platform::File& given, const std::string& path,
                          const ScanOptions& options, HitSink& sink, const std::string& workFolder,
                          const std::string& backupPath, RewriteObserver* observer) {
    FileOutcome outcome;
    std::optional<platform::File> reopened;
    const platform::File* locked = LockTheFile(given, path, sink, reopened, outcome);
    if (locked == nullptr)
        return outcome;
    const platform::File& file = *locked;
    ScanOptions replacing = options;
    replacing.replaceMode = true;
    ReplacementOutput output(file, path, workFolder, backupPath);
    RewriteDigest digest(replacing.find);
    auto scan = ScanFile(file, replacing, sink, &output, observer != nullptr ? &digest : nullptr);
    outcome.notes = std::move(output.notes());
    if (!scan) {
        outcome.kind = FileOutcome::Kind::kReadFailed;
        outcome.error = scan.error();
        return outcome;
    }
    outcome.scan = *scan;
    outcome.newLength = scan->fileLength;
    if (scan->stopped) {
        outcome.kind = FileOutcome::Kind::kStopped;
        return outcome;
    }
    if (scan->hits == 0) {
        outcome.kind = FileOutcome::Kind::kNoHits;
        return outcome;
    }
    // Every hit deleted from a file that held nothing else writes no byte: start anyway.
    const bool started = output.Start();
    if (output.backupFailed()) {
        outcome.kind = FileOutcome::Kind::kBackupFailed;
        outcome.error = *output.startError();
        return outcome;
    }
    outcome.usedWorkFolder = output.usedWorkFolder();
    if (output.replacement())
        outcome.temporaryPath = output.replacement()->temporaryPath();
    auto oldLength = platform::FileLength(path);
    outcome.newLength = oldLength ? *oldLength : 0;
    // The platform refuses to start replacing a file its permissions keep from being written;
    // that is the failed copy back of a read-only file, not a fault of the new file.
    if (!started) {
        if (auto writable = platform::File::Open(path, platform::File::Access::kReadWrite);
            !writable) {
            outcome.kind = FileOutcome::Kind::kNotWritable;
            outcome.error = writable.error();
            return outcome;
        }
    }
    if (!started || scan->writeFailed || !oldLength ||
        scan->bytesWritten - *oldLength != scan->lengthDelta) {
        outcome.kind = FileOutcome::Kind::kLengthMismatch;
        if (output.startError())
            outcome.error = *output.startError();
        else if (output.writeError())
            outcome.error = *output.writeError();
        else if (!oldLength)
            outcome.error = oldLength.error();
        return outcome;
    }
    // Renaming would replace a file that its permissions keep from being written: refuse as
    // a copy over it would fail.
    if (auto writable = platform::File::Open(path, platform::File::Access::kReadWrite); !writable) {
        outcome.kind = FileOutcome::Kind::kNotWritable;
        outcome.error = writable.error();
        return outcome;
    }
    // The commit checks, just before its rename, that the path still names the file that was
    // read: the new bytes belong to that file and to no other.
    platform::FileReplacement& replacement = *output.replacement();
    if (observer != nullptr) {
        if (auto told = TellObserver(*observer, digest, file, path, replacement); !told) {
            outcome.kind = FileOutcome::Kind::kCommitFailed;
            outcome.error = told.error();
            return outcome;
        }
    }
    auto committed = replacement.Commit(&file);
    outcome.notes.insert(outcome.notes.end(), replacement.notes().begin(),
                         replacement.notes().end());
    if (!committed) {
        outcome.kind = committed.error().code == ESTALE ? FileOutcome::Kind::kLengthMismatch
                                                        : FileOutcome::Kind::kCommitFailed;
        outcome.error = committed.error();
        if (auto length = platform::FileLength(path))
            outcome.newLength = *length;
        return outcome;
    }
    outcome.kind = FileOutcome::Kind::kRewritten;
    outcome.splitLinks = replacement.splitLinks();
    if (auto length = platform::FileLength(path))
        outcome.newLength = *length;
    return outcome;
}

}  // namespace zentrask::engine
