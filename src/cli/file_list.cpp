// The batch program's list of names to work on.
#include "cli/file_list.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>
#include <unordered_set>

#include "cli/stop_signal.h"
#include "platform/error.h"
#include "platform/same_file.h"

namespace zentrask::cli {
namespace {

// The names go to the workers a few at a time, as the walk hands them on.
constexpr size_t kFilesPerHandOver = 32;
constexpr size_t kReadSize = size_t{64} << 10;
constexpr int kStopCheckMs = 100;

class ListCollector {
  public:
    ListCollector(const FileListRules& rules, FileFeed& feed, const FileListHooks& hooks)
        : m_rules(rules), m_feed(feed), m_hooks(hooks) {
        for (const std::string& path : rules.ownFiles) {
            m_sameFiles.LeaveOut(path);
        }
    }

    void AddName(std::string_view given) {
        if (given.empty()) {
            return;
        }
        std::string name(given);
        struct stat st {};
        if (::stat(name.c_str(), &st) != 0) {
            if (m_badNames.insert(name).second) {
                Bad(name, platform::LastSystemError());
            }
            return;
        }
        if (!S_ISREG(st.st_mode)) {
            if (m_badNames.insert(name).second) {
                Bad(name, S_ISDIR(st.st_mode) ? platform::SystemError(EISDIR)
                                              : Error{0, "not a regular file"});
            }
            return;
        }
        const std::optional<size_t> sameAs = m_sameFiles.Add(name, m_count);
        if (sameAs == platform::SameFileIndex::kLeftOut) {
            return;
        }
        if (sameAs) {
            // The same name again is passed over without a word; another name of the file is
            // named as a walk names it. The earlier name may still wait to be handed over.
            HandOver();
            if (const std::optional<ListedFile> earlier = m_feed.At(*sameAs);
                earlier && earlier->name == name) {
                return;
            }
        }
        // The feed keeps each file as its folder and its name in it; consecutive names in one
        // folder share it.
        const size_t cut = name.rfind('/');
        const std::string folder =
            cut == std::string::npos ? std::string() : name.substr(0, cut + 1);
        if (m_folderIndex == kNoFolder || folder != m_folderName) {
            HandOver();
            m_folderName = folder;
            const std::string path =
                folder.size() > 1 ? folder.substr(0, folder.size() - 1) : folder;
            m_folderIndex = m_feed.AddFolder(folder, path);
        }
        const int64_t size = m_rules.readSizes ? static_cast<int64_t>(st.st_size) : 0;
        m_hooks.onFile(size);
        m_pending.push_back(
            FileFeed::NewFile{m_folderIndex, name.substr(folder.size()), size, sameAs});
        ++m_count;
        if (m_pending.size() >= kFilesPerHandOver) {
            HandOver();
        }
    }

    void HandOver() {
        if (!m_pending.empty()) {
            m_feed.Add(m_pending);
            m_pending.clear();
        }
    }

    [[nodiscard]] bool anyBad() const { return m_anyBad; }

  private:
    static constexpr size_t kNoFolder = static_cast<size_t>(-1);

    void Bad(const std::string& name, const Error& error) {
        m_anyBad = true;
        m_hooks.onBadName(name, error);
    }

    const FileListRules& m_rules;
    FileFeed& m_feed;
    const FileListHooks& m_hooks;
    platform::SameFileIndex m_sameFiles;
    std::unordered_set<std::string> m_badNames;  ///< each reported once
    std::vector<FileFeed::NewFile> m_pending;
    std::string m_folderName;
    size_t m_folderIndex = kNoFolder;
    size_t m_count = 0;
    bool m_anyBad = false;
};

}  // namespace

WalkOutcome FeedFileList(const std::string& listPath, const FileListRules& rules, FileFeed& feed,
                         const FileListHooks& hooks) {
    WalkOutcome outcome;
    const bool standardInput = listPath == "-";
    const int fd = standardInput ? STDIN_FILENO : ::open(listPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        const Error error = platform::LastSystemError();
        outcome.error =
            Error{error.code, "cannot open the list " + listPath + ": " + error.message};
        feed.Close();
        return outcome;
    }
    ListCollector collector(rules, feed, hooks);
    const char separator = rules.nulSeparated ? '\0' : '\n';
    std::string buffer;
    std::vector<char> chunk(kReadSize);
    for (;;) {
        if (StopRequested()) {
            outcome.stopped = true;
            break;
        }
        // A list down a pipe may be slow to come, and the signal of a stop may be taken by
        // another thread than this one: the read waits a little at a time, looking for a stop
        // in between.
        // A stop that lands in this thread cuts the wait short (EINTR): it must be looked at
        // before a read, which would wait for the list with nothing to end it.
        pollfd ready{fd, POLLIN, 0};
        const int polled = ::poll(&ready, 1, kStopCheckMs);
        if (polled == 0 || (polled < 0 && errno == EINTR)) {
            continue;
        }
        const ssize_t got = polled < 0 ? -1 : ::read(fd, chunk.data(), chunk.size());
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            const Error error = platform::LastSystemError();
            outcome.error =
                Error{error.code, "cannot read the list " + listPath + ": " + error.message};
            break;
        }
        if (got == 0) {
            collector.AddName(buffer);  // the last name needs no separator after it
            break;
        }
        buffer.append(chunk.data(), static_cast<size_t>(got));
        size_t start = 0;
        for (size_t end; (end = buffer.find(separator, start)) != std::string::npos;
             start = end + 1) {
            collector.AddName(std::string_view(buffer).substr(start, end - start));
        }
        buffer.erase(0, start);
        // Whatever was read goes to the workers now: the list may come slowly down a pipe.
        collector.HandOver();
    }
    collector.HandOver();
    if (!standardInput) {
        ::close(fd);
    }
    feed.Close();
    outcome.incomplete = collector.anyBad();
    return outcome;
}

}  // namespace zentrask::cli
