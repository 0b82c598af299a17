// Puts the rewritten bytes of one file in place of the old ones, or leaves the file as it was.
#include <fcntl.h>
#include <unistd.h>

#include <optional>

#include "engine/scan.h"
#include "platform/error.h"

namespace zentrask::engine {
namespace {

// Creates the new file at the first bytes, so that a file without hits costs nothing.
class ReplacementOutput : public ByteOutput {
  public:
    ReplacementOutput(const std::string& target, const std::string& workFolder)
        : m_target(target), m_workFolder(workFolder) {}

    ~ReplacementOutput() override {
        if (m_writebackFd >= 0)
            ::close(m_writebackFd);
    }

    bool Write(std::string_view bytes) override {
        if (!Start())
            return false;
        if (!m_replacement->Write(bytes).ok())
            return false;
        StartWriteback();
        return true;
    }

    bool Start() {
        if (m_replacement)
            return true;
        if (m_startError)
            return false;
        auto beside = platform::FileReplacement::Begin(m_target);
        if (beside) {
            m_replacement.emplace(std::move(beside.value()));
            return true;
        }
        if (beside.error().code == platform::kNoRoomBeside && !m_workFolder.empty()) {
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

  private:
    // The disk starts writing what has been handed over while the rest is still being
    // scanned, so that the flush before the rename finds little left to do.
    void StartWriteback() {
        const int64_t handedOver = m_replacement->Length() - kWritebackStep;
        if (handedOver - m_writebackFrom < kWritebackStep)
            return;
        if (m_writebackFd < 0)
            m_writebackFd = ::open(m_replacement->temporaryPath().c_str(), O_RDONLY | O_CLOEXEC);
        if (m_writebackFd >= 0)
            (void)::sync_file_range(m_writebackFd, m_writebackFrom, handedOver - m_writebackFrom,
                                    SYNC_FILE_RANGE_WRITE);
        m_writebackFrom = handedOver;
    }

    static constexpr int64_t kWritebackStep = int64_t{8} << 20;
    int m_writebackFd = -1;
    int64_t m_writebackFrom = 0;
    const std::string& m_target;
    const std::string& m_workFolder;
    std::optional<platform::FileReplacement> m_replacement;
    std::optional<Error> m_startError;
    bool m_usedWorkFolder = false;
};

}  // namespace

FileOutcome ReplaceInFile(const platform::File& file, const std::string& path,
                          const ScanOptions& options, HitSink& sink,
                          const std::string& workFolder) {
    ScanOptions replacing = options;
    replacing.replaceMode = true;
    ReplacementOutput output(path, workFolder);
    FileOutcome outcome;
    auto scan = ScanFile(file, replacing, sink, &output);
    if (!scan) {
        outcome.kind = FileOutcome::Kind::kReadFailed;
        outcome.error = scan.error();
        return outcome;
    }
    outcome.scan = *scan;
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
    outcome.usedWorkFolder = output.usedWorkFolder();
    if (output.replacement())
        outcome.temporaryPath = output.replacement()->temporaryPath();
    auto oldLength = platform::FileLength(path);
    outcome.newLength = oldLength ? *oldLength : 0;
    if (!started || scan->writeFailed || !oldLength ||
        scan->bytesWritten - *oldLength != scan->lengthDelta) {
        outcome.kind = FileOutcome::Kind::kLengthMismatch;
        if (output.startError())
            outcome.error = *output.startError();
        return outcome;
    }
    // Renaming would replace a file that its permissions keep from being written: refuse as
    // a copy over it would fail.
    if (auto writable = platform::File::Open(path, platform::File::Access::kReadWrite); !writable) {
        outcome.kind = FileOutcome::Kind::kNotWritable;
        outcome.error = writable.error();
        return outcome;
    }
    if (auto committed = output.replacement()->Commit(); !committed) {
        outcome.kind = FileOutcome::Kind::kCommitFailed;
        outcome.error = committed.error();
        if (auto length = platform::FileLength(path))
            outcome.newLength = *length;
        return outcome;
    }
    outcome.kind = FileOutcome::Kind::kRewritten;
    if (auto length = platform::FileLength(path))
        outcome.newLength = *length;
    return outcome;
}

}  // namespace zentrask::engine
