// The directory walk that fills the file list.
#include "listing/list_directory.h"

#include <sys/stat.h>

#include <algorithm>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <utility>
#include <vector>

#include "core/text_helpers.h"
#include "listing/path_parts.h"
#include "platform/directory.h"
#include "platform/paths.h"

namespace zentrask::listing {
namespace {

Error Named(const std::string& path, Error error) {
    error.message = path + ": " + error.message;
    return error;
}

// One folder as it is read: its files and the subfolders to enter, or why it could not be
// read. Read by the walk when it enters the folder, or ahead of it by the read-ahead threads.
struct FolderJob {
    std::string realFolder;
    std::string relDir;
    std::string pattern;
    /// The folder's place in the walk (the indexes of the subfolders on the way to it), so
    /// that the read-ahead reads first what the walk needs first.
    std::vector<uint32_t> order;
    enum class State { kWaiting, kReading, kRead } state = State::kWaiting;
    bool counted = false;  ///< read ahead: its entries count against the read-ahead's limit

    std::optional<Error> error;
    std::vector<platform::DirEntry> files;
    /// Read ahead with the lengths: one per file. A walk without read-ahead reads each length
    /// as it comes to the file, through the folder kept open meanwhile.
    std::vector<platform::FileFacts> facts;
    std::optional<platform::OpenFolder> open;
    /// A file vanished before its length was read (its path and the system's reason); files
    /// ends there.
    std::optional<Error> lengthFailure;
    size_t entries = 0;  ///< of the enumeration, the subfolders left out included
    std::vector<std::shared_ptr<FolderJob>> subfolders;
};

// Reads folders ahead of the walk on threads of its own, nearest to the walk's place first,
// up to a limit of entries read but not yet walked. The walk never waits for a folder that no
// thread has started: it reads that one itself. Without threads it reads every folder itself.
class ReadAhead {
  public:
    using Reader = std::function<void(FolderJob&)>;

    ReadAhead(unsigned threads, Reader read) : m_read(std::move(read)) {
        for (unsigned i = 0; i < threads; ++i)
            m_threads.emplace_back([this] { Run(); });
    }
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;
    ~ReadAhead() {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_work.notify_all();
        for (std::thread& thread : m_threads)
            thread.join();
    }

    [[nodiscard]] size_t threads() const { return m_threads.size(); }

    /// Makes job ready to walk: read, its subfolders waiting to be read.
    void Take(const std::shared_ptr<FolderJob>& job) {
        std::unique_lock lock(m_mutex);
        if (job->state == FolderJob::State::kWaiting) {
            m_waiting.erase(job->order);
            job->state = FolderJob::State::kReading;
            lock.unlock();
            m_read(*job);
            lock.lock();
            Done(job);
        }
        m_readDone.wait(lock, [&] { return job->state == FolderJob::State::kRead; });
        if (job->counted) {
            job->counted = false;
            m_aheadEntries -= Entries(*job);
            m_work.notify_all();
        }
    }

  private:
    // Entries read ahead but not yet walked, at most: enough to keep the walk fed from many
    // folders, few enough to keep the memory small however wide the tree.
    static constexpr size_t kAheadEntries = size_t{1} << 16;

    static size_t Entries(const FolderJob& job) {
        return job.files.size() + job.subfolders.size() + 1;
    }

    void Run() {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_work.wait(lock, [&] {
                return m_stop || (!m_waiting.empty() && m_aheadEntries < kAheadEntries);
            });
            if (m_stop)
                return;
            const auto first = m_waiting.begin();
            std::shared_ptr<FolderJob> job = first->second;
            m_waiting.erase(first);
            job->state = FolderJob::State::kReading;
            lock.unlock();
            m_read(*job);
            lock.lock();
            job->counted = true;
            m_aheadEntries += Entries(*job);
            Done(job);
        }
    }

    // Called with the lock held.
    void Done(const std::shared_ptr<FolderJob>& job) {
        job->state = FolderJob::State::kRead;
        if (!m_threads.empty()) {
            for (const std::shared_ptr<FolderJob>& sub : job->subfolders)
                m_waiting.emplace(sub->order, sub);
            if (!job->subfolders.empty())
                m_work.notify_all();
        }
        m_readDone.notify_all();
    }

    Reader m_read;
    std::mutex m_mutex;
    std::condition_variable m_work;
    std::condition_variable m_readDone;
    std::map<std::vector<uint32_t>, std::shared_ptr<FolderJob>> m_waiting;
    size_t m_aheadEntries = 0;
    bool m_stop = false;
    std::vector<std::thread> m_threads;
};

// The walk carries the real path of each folder it enters beside the relative name it shows,
// so a folder is found once, by its real name, however the typed spec was cased.
class Walk {
  public:
    Walk(const ListingOptions& options, std::string pattern, ListingClient& client,
         core::RunControl& control)
        : m_includeSubs(options.includeSubs),
          m_skipFolder(options.skipFolder),
          m_readLengths(options.readLengths),
          m_onUnreadable(options.onUnreadable),
          m_entryRules(options.entryRules),
          m_pattern(std::move(pattern)),
          m_client(client),
          m_control(control),
          // A walk that follows links to folders decides in walking order which folders it
          // enters; it reads them itself.
          m_ahead(options.entryRules.links == platform::EntryRules::Links::kAll
                      ? 0
                      : options.readAheadThreads,
                  [this](FolderJob& job) { ReadFolder(job); }) {}

    /// Walks one folder and everything below it. kIncomplete: the folder itself could not be
    /// read (it has been reported); a subfolder that could not be read is no reason to stop.
    WalkEnd Run(const std::string& realFolder, std::string_view filePattern,
                const std::string& relDir) {
        auto root = std::make_shared<FolderJob>();
        root->realFolder = realFolder;
        root->relDir = relDir;
        root->pattern = std::string(filePattern);
        return Folder(root);
    }

    [[nodiscard]] bool anyUnreadable() const { return m_anyUnreadable; }
    /// Why the walk failed: the first folder that could not be read, or the file that vanished.
    [[nodiscard]] const Error& failure() const { return m_failure; }

  private:
    WalkEnd Folder(const std::shared_ptr<FolderJob>& job) {
        if (!FirstVisit(job->realFolder))
            return WalkEnd::kFinished;
        m_ahead.Take(job);
        if (job->error)
            return Unreadable(job->realFolder, *job->error);
        for (size_t i = 0; i < job->files.size(); ++i) {
            if (CancelSeen())
                return WalkEnd::kCancelled;
            const platform::DirEntry& entry = job->files[i];
            FoundFile found;
            found.relDir = job->relDir;
            found.realFolder = job->realFolder;
            found.name = entry.name;
            found.isLink = entry.isLink;
            platform::FileFacts facts;
            if (job->open) {
                const auto read = job->open->Facts(entry.name);
                if (!read) {
                    m_failure =
                        Named(platform::JoinPath(job->realFolder, entry.name), read.error());
                    return WalkEnd::kFailed;
                }
                facts = *read;
            } else if (m_readLengths) {
                facts = job->facts[i];
            }
            found.length = facts.length;
            found.device = facts.device;
            found.inode = facts.inode;
            found.links = facts.links;
            m_client.AddFile(found);
        }
        if (job->lengthFailure) {
            m_failure = *job->lengthFailure;
            return WalkEnd::kFailed;
        }
        job->open.reset();
        std::vector<platform::DirEntry>().swap(job->files);
        std::vector<platform::FileFacts>().swap(job->facts);
        if (!m_includeSubs)
            return WalkEnd::kFinished;
        // The event points of the window: once before each entry of the enumeration.
        for (size_t i = 0; i < job->entries; ++i) {
            if (CancelSeen())
                return WalkEnd::kCancelled;
        }
        for (std::shared_ptr<FolderJob>& sub : job->subfolders) {
            const WalkEnd end = Folder(sub);
            sub.reset();
            if (end == WalkEnd::kCancelled || end == WalkEnd::kFailed)
                return end;
        }
        return WalkEnd::kFinished;
    }

    // A walk that follows links to folders could run round a loop or walk one folder twice:
    // each folder is known by its device and inode, and entered once.
    bool FirstVisit(const std::string& realFolder) {
        if (m_entryRules.links != platform::EntryRules::Links::kAll)
            return true;
        struct stat st {};
        if (::stat(realFolder.c_str(), &st) != 0)
            return true;  // opening it will tell why it cannot be read
        return m_visited.emplace(st.st_dev, st.st_ino).second;
    }

    // Reads one folder: its files (with their lengths when asked) and the subfolders to enter.
    // One read of the folder gives both; the lengths are read relative to the open folder,
    // which is closed again before any subfolder is read, so a deep tree holds one folder
    // open at a time for each reader.
    void ReadFolder(FolderJob& job) const {
        auto folder = platform::OpenFolder::Open(job.realFolder);
        if (!folder) {
            job.error = folder.error();
            return;
        }
        auto entries =
            folder->Entries(job.pattern,
                            m_includeSubs ? platform::EntryKinds::kMatchingFilesAndAllDirectories
                                          : platform::EntryKinds::kFilesOnly,
                            m_entryRules);
        if (!entries) {
            job.error = entries.error();
            return;
        }
        job.entries = entries->size();
        uint32_t subIndex = 0;
        for (platform::DirEntry& entry : *entries) {
            if (!entry.isDirectory) {
                if (m_readLengths && m_ahead.threads() > 0) {
                    const auto read = folder->Facts(entry.name);
                    if (!read) {
                        job.lengthFailure =
                            Named(platform::JoinPath(job.realFolder, entry.name), read.error());
                        return;
                    }
                    job.facts.push_back(*read);
                }
                job.files.push_back(std::move(entry));
                continue;
            }
            // The enumeration returns no hidden entries and no link to a folder as a folder
            // unless its rules say so, and then the walk enters each folder once.
            auto sub = std::make_shared<FolderJob>();
            sub->relDir = job.relDir + entry.name + platform::kSeparator;
            sub->realFolder = platform::JoinPath(job.realFolder, entry.name);
            if (m_skipFolder && m_skipFolder(sub->relDir, sub->realFolder))
                continue;
            sub->pattern = m_pattern;
            sub->order = job.order;
            sub->order.push_back(subIndex++);
            job.subfolders.push_back(std::move(sub));
        }
        if (m_readLengths && m_ahead.threads() == 0)
            job.open = std::move(folder).value();
    }

    WalkEnd Unreadable(const std::string& realFolder, const Error& error) {
        if (!m_anyUnreadable)
            m_failure = Named(realFolder, error);
        m_anyUnreadable = true;
        if (m_onUnreadable)
            m_onUnreadable(realFolder, error);
        return WalkEnd::kIncomplete;
    }

    bool CancelSeen() { return !m_control.KeepGoing(); }

    bool m_includeSubs;
    const std::function<bool(const std::string&, const std::string&)>& m_skipFolder;
    bool m_readLengths;
    const std::function<void(const std::string&, const Error&)>& m_onUnreadable;
    const platform::EntryRules& m_entryRules;
    std::set<std::pair<dev_t, ino_t>> m_visited;
    bool m_anyUnreadable = false;
    Error m_failure;
    std::string m_pattern;
    ListingClient& m_client;
    core::RunControl& m_control;
    ReadAhead m_ahead;
};

// The lines are relative to the caption: the part of the folder below it, or the whole folder
// when the file spec lies elsewhere. Only a leading caption is taken off (removing it wherever it
// occurs would also cut a subfolder that repeats the caption's text, "/d/s/d/" with "/d/").
std::string RelativeFolder(std::string_view spec, std::string_view dirCaption) {
    const std::string dir = DirectoryPart(spec) + platform::kSeparator;
    if (core::LowerCaseAscii(dir).starts_with(core::LowerCaseAscii(dirCaption)))
        return dir.substr(dirCaption.size());
    return dir;
}

}  // namespace

WalkResult ListDirectory(std::string_view spec, const ListingOptions& options,
                         ListingClient& client, core::RunControl& control) {
    control.SetBusy(true);

    const std::string s = core::TrimSpaces(spec);
    const auto separator = std::find_if(s.rbegin(), s.rend(), platform::IsSeparator);
    std::string folder;
    std::string_view filePattern = s;
    if (separator == s.rend()) {
        folder = platform::CurrentDirectory();
    } else {
        // The enumeration takes the last component as typed, spaces and all; only the deeper
        // levels use the space-free pattern.
        const size_t last = static_cast<size_t>(s.rend() - separator) - 1;
        folder = s.substr(0, last == 0 ? 1 : last);
        filePattern = std::string_view(s).substr(last + 1);
    }

    Walk walk(options, FileNamePart(spec), client, control);
    WalkEnd end = walk.Run(platform::ResolveCaseInsensitive(folder), filePattern,
                           RelativeFolder(spec, options.dirCaption));
    if (end == WalkEnd::kIncomplete)
        end = WalkEnd::kFailed;  // nothing of the named folder itself could be read
    else if (end == WalkEnd::kFinished && walk.anyUnreadable())
        end = WalkEnd::kIncomplete;
    control.SetBusy(false);
    WalkResult result;
    result.end = end;
    if (end == WalkEnd::kFailed)
        result.reason = walk.failure();
    return result;
}

}  // namespace zentrask::listing
