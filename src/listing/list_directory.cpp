// The directory walk that fills the file list.
#include "listing/list_directory.h"

#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <set>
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
          m_control(control) {}

    /// Walks one folder and everything below it. kIncomplete: the folder itself could not be
    /// read (it has been reported); a subfolder that could not be read is no reason to stop.
    WalkEnd Folder(const std::string& realFolder, std::string_view filePattern,
                   const std::string& relDir) {
        if (!FirstVisit(realFolder))
            return WalkEnd::kFinished;
        std::vector<std::string> pending;
        if (const WalkEnd end = ReadFolder(realFolder, filePattern, relDir, pending);
            end != WalkEnd::kFinished)
            return end;
        for (const std::string& name : pending) {
            const std::string subDir = relDir + name + platform::kSeparator;
            const std::string realSub = platform::JoinPath(realFolder, name);
            if (m_skipFolder && m_skipFolder(subDir, realSub))
                continue;
            const WalkEnd end = Folder(realSub, m_pattern, subDir);
            if (end == WalkEnd::kCancelled || end == WalkEnd::kFailed)
                return end;
        }
        return WalkEnd::kFinished;
    }

    [[nodiscard]] bool anyUnreadable() const { return m_anyUnreadable; }
    /// Why the walk failed: the first folder that could not be read, or the file that vanished.
    [[nodiscard]] const Error& failure() const { return m_failure; }

  private:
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

    // Lists the files of one folder and notes its subfolders in pending. One read of the
    // folder gives both; the lengths are read relative to the open folder, which is closed
    // again before any subfolder is entered, so a deep tree holds one folder open at a time.
    WalkEnd ReadFolder(const std::string& realFolder, std::string_view filePattern,
                       const std::string& relDir, std::vector<std::string>& pending) {
        const auto folder = platform::OpenFolder::Open(realFolder);
        if (!folder)
            return Unreadable(realFolder, folder.error());
        const auto entries =
            folder->Entries(filePattern,
                            m_includeSubs ? platform::EntryKinds::kMatchingFilesAndAllDirectories
                                          : platform::EntryKinds::kFilesOnly,
                            m_entryRules);
        if (!entries)
            return Unreadable(realFolder, entries.error());
        for (const platform::DirEntry& entry : *entries) {
            if (entry.isDirectory)
                continue;
            if (CancelSeen())
                return WalkEnd::kCancelled;
            FoundFile found;
            found.relDir = relDir;
            found.realFolder = realFolder;
            found.name = entry.name;
            found.isLink = entry.isLink;
            if (m_readLengths) {
                const auto facts = folder->Facts(entry.name);
                if (!facts) {
                    m_failure = Named(platform::JoinPath(realFolder, entry.name), facts.error());
                    return WalkEnd::kFailed;
                }
                found.length = facts->length;
                found.device = facts->device;
                found.inode = facts->inode;
                found.links = facts->links;
            }
            m_client.AddFile(found);
        }
        if (!m_includeSubs)
            return WalkEnd::kFinished;

        // Every entry of this folder is read before any subfolder is entered.
        for (const platform::DirEntry& entry : *entries) {
            if (CancelSeen())
                return WalkEnd::kCancelled;
            if (entry.isDirectory)
                pending.push_back(entry.name);
        }
        return WalkEnd::kFinished;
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
    WalkEnd end = walk.Folder(platform::ResolveCaseInsensitive(folder), filePattern,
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
