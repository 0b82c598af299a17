// The batch program's listing: the Dir command's normalisation and walk, with the real letter
// case of every name kept and the excluded names dropped.
#include "cli/file_selection.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <unordered_set>

#include "cli/stop_signal.h"
#include "core/run_control.h"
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

// The listing shows a folder as the lines do, relative to the caption as typed; the batch
// program names files as they are on disk. The real path ends in the relative folder in its
// real case (the case-insensitive resolution keeps every length), so the real name is the
// tail of the real path as long as the shown one.
std::string RealRelativeFolder(std::string_view shown, std::string_view realFolder) {
    const std::string real = platform::JoinPath(realFolder, std::string_view());
    if (real.size() >= shown.size()) {
        const std::string tail = real.substr(real.size() - shown.size());
        if (core::LowerCaseAscii(tail) == core::LowerCaseAscii(shown)) {
            return tail;
        }
    }
    return std::string(shown);
}

class Collector : public listing::ListingClient, public core::RunControl {
  public:
    Collector(const WalkRules& rules, bool applyGlobs, FileFeed& feed,
              const std::function<void(int64_t)>& onFile)
        : m_rules(rules), m_applyGlobs(applyGlobs), m_feed(feed), m_onFile(onFile) {
        for (const std::string& path : rules.ownFiles) {
            m_sameFiles.LeaveOut(path);
        }
    }

    void AddFile(const listing::FoundFile& found) override {
        ++m_matched;
        if (found.realFolder != m_folderPath) {
            EnterFolder(found);
        }
        const bool filtered = !m_rules.excludes.empty() || m_applyGlobs;
        const std::string name = filtered ? m_folderName + std::string(found.name) : std::string();
        if (filtered && (IsExcluded(name, m_rules.excludes) ||
                         (m_applyGlobs && !m_rules.globs.TakesFile(name)))) {
            return;
        }
        if (IsBackup(found.name)) {
            return;
        }
        std::optional<size_t> sameAs;
        if (found.isLink) {
            // The file it leads to may be among the files not yet handed over.
            HandOver();
            sameAs = m_sameFiles.AddLink(
                platform::JoinPath(found.realFolder, found.name), m_count,
                [this](const std::string& realPath) { return m_feed.IndexOf(realPath); });
        } else {
            sameAs = m_sameFiles.AddPlain(found.realFolder, found.name);
        }
        if (sameAs == platform::SameFileIndex::kLeftOut) {
            return;
        }
        if (m_folderIndex == kNoFolder) {
            m_folderIndex = m_feed.AddFolder(m_rules.namePrefix + m_folderName, m_folderPath);
        }
        m_onFile(found.length);
        m_pending.push_back(
            FileFeed::NewFile{m_folderIndex, std::string(found.name), found.length, sameAs});
        ++m_count;
        if (m_pending.size() >= kFilesPerHandOver) {
            HandOver();
        }
    }
    bool KeepGoing() override {
        // A walk through many entries that match little still hands on what it found.
        if (!m_pending.empty() && ++m_entriesSinceFound >= kEntriesPerHandOver) {
            HandOver();
        }
        return !StopRequested();
    }
    // Leaving the busy state ends the walk, however it ends.
    void SetBusy(bool busy) override {
        if (!busy) {
            HandOver();
        }
    }

    [[nodiscard]] size_t count() const { return m_count; }
    /// The files the pattern matched, those left out included.
    [[nodiscard]] size_t matched() const { return m_matched; }

  private:
    static constexpr size_t kNoFolder = static_cast<size_t>(-1);

    // A folder goes into the feed with its first file: most folders of a filtered walk have
    // none.
    void EnterFolder(const listing::FoundFile& found) {
        HandOver();
        m_folderPath = std::string(found.realFolder);
        m_folderName = RealRelativeFolder(found.relDir, found.realFolder);
        m_folderIndex = kNoFolder;
        m_namesInFolder.clear();
    }

    // A folder's files come one after another in byte order, so NAME is listed before
    // NAME+SUFFIX: the names listed in the current folder are enough to know a backup.
    bool IsBackup(std::string_view name) {
        const std::string& suffix = m_rules.backupSuffix;
        if (suffix.empty()) {
            return false;
        }
        const bool backup =
            name.size() > suffix.size() && name.ends_with(suffix) &&
            m_namesInFolder.contains(std::string(name.substr(0, name.size() - suffix.size())));
        m_namesInFolder.emplace(name);
        return backup;
    }

    // The files go to the workers a few at a time: each hand-over takes the feed's lock, which
    // the workers keep taking, and may wake one of them, and both would slow the walk down.
    static constexpr size_t kFilesPerHandOver = 32;
    static constexpr int kEntriesPerHandOver = 64;

    void HandOver() {
        if (!m_pending.empty()) {
            m_feed.Add(m_pending);
        }
        m_entriesSinceFound = 0;
    }

    const WalkRules& m_rules;
    bool m_applyGlobs;
    FileFeed& m_feed;
    const std::function<void(int64_t)>& m_onFile;
    std::vector<FileFeed::NewFile> m_pending;
    platform::SameFileIndex m_sameFiles;
    std::string m_folderPath;
    std::string m_folderName;
    size_t m_folderIndex = kNoFolder;
    std::unordered_set<std::string> m_namesInFolder;
    int m_entriesSinceFound = 0;
    size_t m_count = 0;
    size_t m_matched = 0;
};

// Patterns from other tools that SPEC does not take, named where they explain an empty listing.
std::string ForeignSyntaxHint(const std::string& spec) {
    std::string hint;
    if (spec.find(';') != std::string::npos) {
        hint += " (\";\" does not separate patterns in SPEC: give one -g GLOB for each)";
    }
    if (spec.find("**") != std::string::npos) {
        hint += " (\"**\" is no SPEC syntax: -s takes in the subfolders, -g GLOB chooses paths)";
    }
    return hint;
}

Error PathError(const std::string& path, int code) {
    Error error = platform::SystemError(code);
    error.message = path + ": " + error.message + ForeignSyntaxHint(path);
    return error;
}

}  // namespace

// Waking a waiting worker costs more than searching a small file, so a sleeping worker is
// woken only when a few files wait for it, or when every worker sleeps; the workers that are
// awake take the files on their own.
constexpr size_t kFilesPerWakeUp = 64;

size_t FileFeed::AddFolder(std::string name, std::string path) {
    std::lock_guard lock(m_mutex);
    Folder& folder = m_folders.emplace_back();
    folder.name = std::move(name);
    folder.path = std::move(path);
    folder.first = folder.end = m_files.size();
    return m_folders.size() - 1;
}

void FileFeed::Add(std::vector<NewFile>& files) {
    bool wake = false;
    {
        std::lock_guard lock(m_mutex);
        for (NewFile& file : files) {
            const size_t index = m_files.size();
            Folder& folder = m_folders[file.folder];
            m_files.push_back(Slot{static_cast<uint32_t>(file.folder),
                                   static_cast<uint32_t>(folder.names.size())});
            folder.names += file.name;
            folder.names += '\0';
            folder.end = index + 1;
            if (file.size != 0) {
                m_sizes.resize(index, 0);
                m_sizes.push_back(file.size);
            }
            if (file.sameAs) {
                m_sameAs.emplace(index, *file.sameAs);
            }
        }
        const size_t waitingFiles = m_files.size() - m_taken;
        wake = m_waiting > 0 && (waitingFiles >= kFilesPerWakeUp || m_waiting >= m_workers);
    }
    files.clear();
    if (wake) {
        m_grown.notify_one();
    }
}

std::string_view FileFeed::NameLocked(const Slot& slot) const {
    return m_folders[slot.folder].names.c_str() + slot.nameAt;
}

ListedFile FileFeed::FileLocked(size_t index) const {
    const Slot& slot = m_files[index];
    const Folder& folder = m_folders[slot.folder];
    const std::string_view name = NameLocked(slot);
    ListedFile file;
    file.name.reserve(folder.name.size() + name.size());
    file.name.append(folder.name).append(name);
    file.path = platform::JoinPath(folder.path, name);
    file.size = index < m_sizes.size() ? m_sizes[index] : 0;
    if (const auto same = m_sameAs.find(index); same != m_sameAs.end()) {
        file.sameAs = same->second;
    }
    // Holding a folder open costs an open of its own: worth it where several files are opened
    // in it.
    constexpr size_t kManyFiles = 4;
    file.folder = slot.folder;
    file.manyInFolder = folder.end - folder.first >= kManyFiles;
    return file;
}

void FileFeed::Close() {
    {
        std::lock_guard lock(m_mutex);
        m_closed = true;
    }
    m_grown.notify_all();
}

std::optional<FileFeed::Claim> FileFeed::Next() {
    std::vector<Claim> claims = NextFew(1);
    if (claims.empty()) {
        return std::nullopt;
    }
    return std::move(claims.front());
}

std::vector<FileFeed::Claim> FileFeed::NextFew(size_t most) {
    std::vector<Claim> claims;
    std::unique_lock lock(m_mutex);
    ++m_waiting;
    m_grown.wait(lock, [&] { return m_taken < m_files.size() || m_closed; });
    --m_waiting;
    // A share of what waits, so that the files go round all the workers while the walk is
    // ahead; one at a time where it is not.
    const size_t waiting = m_files.size() - m_taken;
    const size_t count = std::min({most, waiting, std::max<size_t>(1, waiting / (2 * m_workers))});
    claims.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        const size_t index = m_taken++;
        claims.push_back(Claim{index, FileLocked(index)});
    }
    return claims;
}

void FileFeed::Rewind(size_t workers) {
    std::lock_guard lock(m_mutex);
    m_taken = 0;
    m_workers = workers;
}

std::optional<ListedFile> FileFeed::At(size_t index) {
    std::lock_guard lock(m_mutex);
    if (index >= m_files.size()) {
        return std::nullopt;
    }
    return FileLocked(index);
}

size_t FileFeed::size() {
    std::lock_guard lock(m_mutex);
    return m_files.size();
}

std::optional<size_t> FileFeed::IndexOf(const std::string& realPath) {
    const size_t cut = realPath.find_last_of(platform::kSeparator);
    if (cut == std::string::npos) {
        return std::nullopt;
    }
    const std::string folderPath =
        cut == 0 ? std::string(platform::kSeparatorText) : realPath.substr(0, cut);
    const std::string_view name = std::string_view(realPath).substr(cut + 1);
    std::lock_guard lock(m_mutex);
    // Only a link asks, and links are few: the folders' real paths are resolved then, once.
    for (; m_foldersResolved < m_folders.size(); ++m_foldersResolved) {
        m_foldersByRealPath.emplace(platform::CanonicalPath(m_folders[m_foldersResolved].path),
                                    m_foldersResolved);
    }
    const auto found = m_foldersByRealPath.find(folderPath);
    if (found == m_foldersByRealPath.end()) {
        return std::nullopt;
    }
    const Folder& folder = m_folders[found->second];
    // A folder's files are in byte order of their names.
    size_t low = folder.first;
    size_t high = folder.end;
    while (low < high) {
        const size_t middle = low + (high - low) / 2;
        if (NameLocked(m_files[middle]) < name) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    if (low == folder.end || NameLocked(m_files[low]) != name) {
        return std::nullopt;
    }
    const auto earlier = m_sameAs.find(low);
    return earlier != m_sameAs.end() ? earlier->second : low;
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

std::string TypedFolder(const std::string& spec, const listing::DirSelection& selection) {
    const std::string typed = core::TrimSpaces(spec);
    // The Dir command gave a folder its "*.*": SPEC named the folder itself.
    const std::string allFiles = std::string(platform::kSeparatorText) + "*.*";
    if (selection.spec.ends_with(allFiles) && !typed.ends_with("*.*")) {
        return typed.empty() || platform::IsSeparator(typed.back()) ? typed
                                                                    : typed + platform::kSeparator;
    }
    const size_t cut = typed.find_last_of(platform::kSeparator);
    return cut == std::string::npos ? std::string() : typed.substr(0, cut + 1);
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

bool NamesOneFile(const listing::DirSelection& selection, const WalkRules& rules) {
    return !rules.includeSubdirs &&
           listing::FileNamePart(selection.spec).find_first_of("*?") == std::string::npos;
}

WalkOutcome WalkSelection(const listing::DirSelection& selection, const std::string& spec,
                          const WalkRules& rules, FileFeed& feed, const WalkHooks& hooks) {
    Collector collector(rules, !NamesOneFile(selection, rules), feed, hooks.onFile);
    listing::ListingOptions options{rules.includeSubdirs, selection.dirCaption};
    options.readLengths = rules.readSizes;
    options.readAheadThreads = rules.readAheadThreads;
    options.entryRules.hidden = rules.hidden;
    options.entryRules.links =
        rules.followLinks ? platform::EntryRules::Links::kAll : platform::EntryRules::Links::kNone;
    options.entryRules.namedTaken = true;
    bool anyUnreadable = false;
    options.onUnreadable = [&](const std::string& realPath, const Error& error) {
        anyUnreadable = true;
        hooks.onUnreadable(realPath, error);
    };
    if (!rules.excludes.empty() || !rules.globs.empty()) {
        // A folder that is left out leaves out every file in it: it is not read at all.
        options.skipFolder = [&rules](const std::string& relDir, const std::string& realPath) {
            const std::string real = RealRelativeFolder(relDir, realPath);
            const std::string name = real.substr(0, real.size() - 1);
            return IsExcluded(name, rules.excludes) || !rules.globs.EntersFolder(name);
        };
    }
    const listing::WalkResult walked =
        listing::ListDirectory(selection.spec, options, collector, collector);
    const listing::WalkEnd end = walked.end;
    feed.Close();

    WalkOutcome outcome;
    outcome.incomplete = anyUnreadable;
    if (end == listing::WalkEnd::kCancelled) {
        outcome.stopped = true;
    } else if (end == listing::WalkEnd::kFailed && !anyUnreadable) {
        outcome.error =
            Error{walked.reason.code, spec + ": the listing ended early: " + walked.reason.message};
    } else if (end == listing::WalkEnd::kFinished && collector.count() == 0) {
        if (listing::FileNamePart(selection.spec).find_first_of("*?") == std::string::npos) {
            // A name without wildcards that lists nothing is a file that is not there: say why.
            const std::string path = platform::ResolveCaseInsensitive(selection.spec);
            struct stat st {};
            if (::stat(path.c_str(), &st) != 0) {
                outcome.error = PathError(spec, errno);
            } else if (!S_ISREG(st.st_mode)) {
                outcome.error = PathError(spec, EINVAL);
            }
        } else if (collector.matched() == 0) {
            outcome.nothingListed = spec + ": no file matches" + ForeignSyntaxHint(spec);
        } else {
            outcome.nothingListed = spec +
                                    ": every file that matches is left out (by --exclude or "
                                    "-g, as a backup, or as the run's own script or log)";
        }
    }
    return outcome;
}

}  // namespace zentrask::cli
