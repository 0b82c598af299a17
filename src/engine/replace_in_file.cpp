// Puts the rewritten bytes of one file in place of the old ones, or leaves the file as it was.
#include "engine/replace_in_file.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "platform/error.h"

namespace zentrask::engine {
namespace {

// How many pieces may wait for the helper thread; the scan waits while that many do.
constexpr size_t kPiecesWaiting = 3;
// Runs of unchanged bytes that the scan no longer holds are copied within the system in steps
// of this size, each handed to the disk as it is done.
constexpr int64_t kCopyStep = int64_t{8} << 20;
// How often the path may be found replaced by another file while its lock is awaited before
// the file is given up, and how long each wait for the lock is.
constexpr int kReopenAttempts = 16;
constexpr auto kLockPoll = std::chrono::milliseconds(2);

// Creates the new file at the first bytes, so that a file without hits costs nothing; the
// backup, when one is asked for, is made from the file being read just before. Whole pieces
// of new bytes are written by a helper thread, so that the scan and the system's copying of
// the bytes run side by side; they are the scan's own buffers, passed on and given back,
// never copied.
class ReplacementOutput : public ByteOutput {
  public:
    ReplacementOutput(const platform::File& source, const std::string& target,
                      const std::string& workFolder, const std::string& backupPath)
        : m_source(source), m_target(target), m_workFolder(workFolder), m_backupPath(backupPath) {}

    ~ReplacementOutput() override { StopWriter(); }

    bool Write(std::vector<char>& piece, size_t length) override {
        if (!Start())
            return false;
        // Whole pieces come from hits whose new bytes take the scan a while to produce (one at
        // a time): a helper thread writes them meanwhile. Everything else is written at once,
        // from the scan's own buffers: a hand-over would cost more than it saves.
        if (length < kPieceHandedOn)
            return WaitForWriter() && WriteNow(std::string_view(piece.data(), length));
        Piece handed{std::move(piece), length};
        piece.clear();
        return HandOver(std::move(handed), piece);
    }

    bool Keep(int64_t offset, int64_t length, std::string_view held) override {
        if (!Start() || !WaitForWriter())
            return false;
        if (held.empty())
            return CopyNow(offset, length);
        if (auto written = m_replacement->WriteKept(m_source, offset, held); !written)
            return Failed(written.error());
        m_replacement->StartWriteback();
        return true;
    }

    /// Waits until every byte written is with the new file; false when some could not be.
    bool Finish() {
        StopWriter();
        return !m_writerFailed;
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
    /// The first write the system refused (valid after Finish).
    [[nodiscard]] const std::optional<Error>& writeError() const { return m_writeError; }
    /// What the backup could not carry over.
    [[nodiscard]] std::vector<std::string>& notes() { return m_notes; }

  private:
    struct Piece {
        std::vector<char> bytes;
        size_t length = 0;  ///< of bytes, the part that is the new file's
    };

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

    // Queues piece for the writer once fewer than kPiecesWaiting wait; a buffer the writer is
    // done with goes back into spare.
    bool HandOver(Piece piece, std::vector<char>& spare) {
        std::unique_lock lock(m_mutex);
        if (!m_writer.joinable())
            m_writer = std::thread([this] { WriterLoop(); });
        m_changed.wait(lock,
                       [this] { return m_waiting.size() < kPiecesWaiting || m_writerFailed; });
        if (m_writerFailed)
            return false;
        m_waiting.push_back(std::move(piece));
        if (!m_spare.empty()) {
            spare = std::move(m_spare.back());
            m_spare.pop_back();
        }
        lock.unlock();
        m_changed.notify_all();
        return true;
    }

    // Waits until the writer has written every piece handed to it, so that what comes next
    // may be written at once; false when it could not write one.
    bool WaitForWriter() {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock,
                       [this] { return (m_waiting.empty() && !m_writing) || m_writerFailed; });
        return !m_writerFailed;
    }

    void WriterLoop() {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_changed.wait(lock, [this] { return !m_waiting.empty() || m_stop; });
            if (m_waiting.empty())
                return;
            Piece piece = std::move(m_waiting.front());
            m_waiting.pop_front();
            m_writing = true;
            lock.unlock();
            const bool written =
                !m_writerFailed && WriteNow(std::string_view(piece.bytes.data(), piece.length));
            lock.lock();
            m_writing = false;
            if (!written)
                m_writerFailed = true;
            m_spare.push_back(std::move(piece.bytes));
            m_changed.notify_all();
        }
    }

    void StopWriter() {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_changed.notify_all();
        if (m_writer.joinable())
            m_writer.join();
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
    std::optional<Error> m_writeError;  ///< set by whoever writes: the scan or the writer

    // The helper thread, the pieces waiting for it, and the buffers it has written.
    std::thread m_writer;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Piece> m_waiting;
    std::vector<std::vector<char>> m_spare;
    bool m_writing = false;  ///< the writer holds a piece that is not written yet
    bool m_stop = false;
    std::atomic<bool> m_writerFailed = false;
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
    const bool allWritten = output.Finish();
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
    if (!started || !allWritten || scan->writeFailed || !oldLength ||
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
