// The batch program's listing: the Dir command's normalisation and walk, with the real letter
// case of every name kept and the excluded names dropped.
#include "cli/file_selection.h"

#include <sys/stat.h>

#include <cerrno>
#include <unordered_set>

#include "cli/stop_signal.h"
#include "core/app_state.h"
#include "core/text_helpers.h"
#include "listing/dir_command.h"
#include "listing/list_directory.h"
#include "listing/path_parts.h"
#include "platform/error.h"
#include "platform/paths.h"
#include "platform/same_file.h"
#include "platform/wildcard.h"

namespace zentrask::cli {
namespace {

class Collector : public listing::ListingClient {
  public:
    Collector(core::AppState& state, const WalkRules& rules, FileFeed& feed,
              const std::function<void(const listing::FileRecord&)>& onFile)
        : m_state(state), m_rules(rules), m_feed(feed), m_onFile(onFile) {
        for (const std::string& path : rules.ownFiles) {
            m_sameFiles.LeaveOut(path);
        }
    }

    void AddFile(listing::FileRecord file) override {
        if (IsExcluded(file.relativeName, m_rules.excludes) || IsBackup(file.realPath)) {
            return;
        }
        file.sameAs = m_sameFiles.Add(file.realPath, m_count);
        if (file.sameAs == platform::SameFileIndex::kLeftOut) {
            return;
        }
        m_onFile(file);
        m_pending.push_back(std::move(file));
        ++m_count;
        if (m_pending.size() >= kFilesPerHandOver) {
            HandOver();
        }
    }
    void ProcessEvents() override {
        if (StopRequested()) {
            m_state.cancelRequested = true;
        }
        // A walk through many entries that match little still hands on what it found.
        if (!m_pending.empty() && ++m_entriesSinceFound >= kEntriesPerHandOver) {
            HandOver();
        }
    }
    // Leaving the busy state ends the walk, however it ends.
    void SetBusy(bool busy) override {
        if (!busy) {
            HandOver();
        }
    }

    [[nodiscard]] size_t count() const { return m_count; }

  private:
    // A folder's files come one after another in byte order, so NAME is listed before
    // NAME+SUFFIX: the names listed in the current folder are enough to know a backup.
    bool IsBackup(const std::string& path) {
        const std::string& suffix = m_rules.backupSuffix;
        if (suffix.empty()) {
            return false;
        }
        const size_t cut = path.find_last_of(platform::kSeparator);
        const std::string_view folder = std::string_view(path).substr(0, cut);
        if (folder != m_folder) {
            m_folder = std::string(folder);
            m_namesInFolder.clear();
        }
        const std::string name = path.substr(cut + 1);
        const bool backup = name.size() > suffix.size() && name.ends_with(suffix) &&
                            m_namesInFolder.contains(name.substr(0, name.size() - suffix.size()));
        m_namesInFolder.insert(name);
        return backup;
    }

    // The files go to the workers a few at a time: each hand-over takes the feed's lock, which
    // the workers keep taking, and may wake one of them, and both would slow the walk down.
    static constexpr size_t kFilesPerHandOver = 32;
    static constexpr int kEntriesPerHandOver = 64;

    void HandOver() {
        if (!m_pending.empty()) {
            m_feed.Add(m_pending);
            m_pending.clear();
        }
        m_entriesSinceFound = 0;
    }

    core::AppState& m_state;
    const WalkRules& m_rules;
    FileFeed& m_feed;
    const std::function<void(const listing::FileRecord&)>& m_onFile;
    std::vector<listing::FileRecord> m_pending;
    platform::SameFileIndex m_sameFiles;
    std::string m_folder;
    std::unordered_set<std::string> m_namesInFolder;
    int m_entriesSinceFound = 0;
    size_t m_count = 0;
};

Error PathError(const std::string& path, int code) {
    Error error = platform::SystemError(code);
    error.message = path + ": " + error.message;
    return error;
}

}  // namespace

// Waking a waiting worker costs more than searching a small file, so a sleeping worker is
// woken only when a few files wait for it, or when every worker sleeps; the workers that are
// awake take the files on their own.
constexpr size_t kFilesPerWakeUp = 64;

void FileFeed::Add(std::vector<listing::FileRecord>& files) {
    bool wake = false;
    {
        std::lock_guard lock(m_mutex);
        for (listing::FileRecord& file : files) {
            m_files.push_back(std::move(file));
        }
        const size_t waitingFiles = m_files.size() - m_taken;
        wake = m_waiting > 0 && (waitingFiles >= kFilesPerWakeUp || m_waiting >= m_workers);
    }
    if (wake) {
        m_grown.notify_one();
    }
}

void FileFeed::Close() {
    {
        std::lock_guard lock(m_mutex);
        m_closed = true;
    }
    m_grown.notify_all();
}

std::optional<FileFeed::Claim> FileFeed::Next() {
    std::unique_lock lock(m_mutex);
    ++m_waiting;
    m_grown.wait(lock, [&] { return m_taken < m_files.size() || m_closed; });
    --m_waiting;
    if (m_taken >= m_files.size()) {
        return std::nullopt;
    }
    const size_t index = m_taken++;
    return Claim{index, &m_files[index]};
}

void FileFeed::Rewind(size_t workers) {
    std::lock_guard lock(m_mutex);
    m_taken = 0;
    m_workers = workers;
}

const listing::FileRecord* FileFeed::At(size_t index) {
    std::lock_guard lock(m_mutex);
    return index < m_files.size() ? &m_files[index] : nullptr;
}

size_t FileFeed::size() {
    std::lock_guard lock(m_mutex);
    return m_files.size();
}

bool IsExcluded(const std::string& relativeName, const std::vector<std::string>& globs) {
    if (globs.empty()) {
        return false;
    }
    size_t start = 0;
    for (;;) {
        const size_t end = relativeName.find(platform::kSeparator, start);
        const std::string_view component =
            std::string_view(relativeName)
                .substr(start, end == std::string::npos ? end : end - start);
        const std::string_view prefix = std::string_view(relativeName).substr(0, end);
        for (const std::string& glob : globs) {
            if (platform::MatchesWildcard(glob, component) ||
                platform::MatchesWildcard(glob, prefix)) {
                return true;
            }
        }
        if (end == std::string::npos) {
            return false;
        }
        start = end + 1;
    }
}

Result<listing::DirSelection> PrepareSelection(const std::string& spec) {
    listing::DirSelection selection =
        listing::PrepareDirCommand(spec, platform::CurrentDirectory());
    const std::string folderPart = listing::DirectoryPart(selection.spec);
    const std::string folder = platform::ResolveCaseInsensitive(
        folderPart.empty() ? platform::kSeparatorText : folderPart);
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0) {
        return PathError(spec, errno);
    }
    if (!S_ISDIR(st.st_mode)) {
        return PathError(spec, ENOTDIR);
    }
    return selection;
}

WalkOutcome WalkSelection(const listing::DirSelection& selection, const std::string& spec,
                          const WalkRules& rules, FileFeed& feed, const WalkHooks& hooks) {
    core::AppState state;
    Collector collector(state, rules, feed, hooks.onFile);
    listing::ListingOptions options{rules.includeSubdirs, selection.dirCaption};
    options.readLengths = rules.readSizes;
    bool anyUnreadable = false;
    options.onUnreadable = [&](const std::string& realPath, const Error& error) {
        anyUnreadable = true;
        hooks.onUnreadable(realPath, error);
    };
    if (!rules.excludes.empty()) {
        // A folder that is left out leaves out every file in it: it is not read at all.
        options.skipFolder = [&rules](const std::string& relDir, const std::string&) {
            return IsExcluded(relDir.substr(0, relDir.size() - 1), rules.excludes);
        };
    }
    const listing::WalkEnd end = listing::ListDirectory(selection.spec, options, state, collector);
    feed.Close();

    WalkOutcome outcome;
    outcome.incomplete = anyUnreadable;
    if (end == listing::WalkEnd::kCancelled) {
        outcome.stopped = true;
    } else if (end == listing::WalkEnd::kFailed && !anyUnreadable) {
        outcome.error = Error{0, spec +
                                     ": the listing ended early: a file vanished while it "
                                     "was listed"};
    } else if (end == listing::WalkEnd::kFinished && collector.count() == 0 &&
               listing::FileNamePart(selection.spec).find_first_of("*?") == std::string::npos) {
        // A name without wildcards that lists nothing is a file that is not there: say why.
        const std::string path = platform::ResolveCaseInsensitive(selection.spec);
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0) {
            outcome.error = PathError(spec, errno);
        } else if (!S_ISREG(st.st_mode)) {
            outcome.error = PathError(spec, EINVAL);
        }
    }
    return outcome;
}

}  // namespace zentrask::cli
