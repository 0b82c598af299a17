// The directory walk that fills the file list.
#include "listing/list_directory.h"

#include <algorithm>
#include <vector>

#include "core/app_state.h"
#include "core/text_helpers.h"
#include "listing/file_line.h"
#include "listing/path_parts.h"
#include "platform/directory.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace zentrask::listing {
namespace {

// The walk carries the real path of each folder it enters beside the relative name it shows,
// so a folder is found once, by its real name, however the typed spec was cased.
class Walk {
  public:
    Walk(const ListingOptions& options, std::string pattern, core::AppState& state,
         ListingClient& client)
        : m_includeSubs(options.includeSubs),
          m_pattern(std::move(pattern)),
          m_state(state),
          m_client(client) {}

    WalkEnd Folder(const std::string& realFolder, std::string_view filePattern,
                   const std::string& relDir) {
        const auto files =
            platform::ListEntries(realFolder, filePattern, platform::EntryKinds::kFilesOnly);
        if (!files)
            return WalkEnd::kFailed;
        for (const platform::DirEntry& entry : *files) {
            if (CancelSeen())
                return WalkEnd::kCancelled;
            const std::string path = platform::JoinPath(realFolder, entry.name);
            const auto length = platform::FileLength(path);
            if (!length)
                return WalkEnd::kFailed;
            m_client.AddLine(FileLineText(relDir, entry.name, *length), path);
        }
        if (!m_includeSubs)
            return WalkEnd::kFinished;

        // Every entry of this folder is read before any subfolder is entered. The enumeration
        // never returns hidden entries nor a link to a folder as a folder, so no loop is
        // entered.
        const auto entries =
            platform::ListEntries(realFolder, "*.*", platform::EntryKinds::kFilesAndDirectories);
        if (!entries)
            return WalkEnd::kFailed;
        std::vector<std::string> pending;
        for (const platform::DirEntry& entry : *entries) {
            if (CancelSeen())
                return WalkEnd::kCancelled;
            if (entry.isDirectory)
                pending.push_back(entry.name);
        }
        for (const std::string& name : pending) {
            const WalkEnd end = Folder(platform::JoinPath(realFolder, name), m_pattern,
                                       relDir + name + platform::kSeparator);
            if (end != WalkEnd::kFinished)
                return end;
        }
        return WalkEnd::kFinished;
    }

  private:
    bool CancelSeen() {
        m_client.ProcessEvents();
        return m_state.cancelRequested;
    }

    bool m_includeSubs;
    std::string m_pattern;
    core::AppState& m_state;
    ListingClient& m_client;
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

WalkEnd ListDirectory(std::string_view spec, const ListingOptions& options, core::AppState& state,
                      ListingClient& client) {
    state.cancelRequested = false;
    client.SetBusy(true);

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

    Walk walk(options, FileNamePart(spec), state, client);
    const WalkEnd end = walk.Folder(platform::ResolveCaseInsensitive(folder), filePattern,
                                    RelativeFolder(spec, options.dirCaption));
    client.SetBusy(false);
    return end;
}

}  // namespace zentrask::listing
