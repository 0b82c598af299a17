// Naming, finding and pruning the journals in the work folder.
#include "journal/run_journals.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <vector>

namespace zentrask::journal {
namespace {

// Gives a replace run its own journal file in the work folder and finds the newest one again for
// undo. The names are the only index: their UTC time has a fixed width, so plain text order is
// order of age, and both pruning and the search for the last journal rest on that sort. The writer
// that StartRunJournal returns goes back to EndRunJournal when the run is over.
constexpr std::string_view kPrefix = "replace-";
constexpr std::string_view kSuffix = ".journal";
constexpr long kTries = 1000;

// The journals' names in workFolder, oldest first.
std::vector<std::string> JournalNames(const std::string& workFolder) {
    std::vector<std::string> names;
    DIR* folder = ::opendir(workFolder.c_str());
    // A folder that cannot be opened looks the same to callers as one without journals.
    if (folder == nullptr)
        return names;
    while (const dirent* entry = ::readdir(folder)) {
        const std::string_view name = entry->d_name;
        if (name.starts_with(kPrefix) && name.ends_with(kSuffix))
            names.emplace_back(name);
    }
    ::closedir(folder);
    std::sort(names.begin(), names.end());
    return names;
}

std::string Join(const std::string& folder, std::string_view name) {
    return folder + "/" + std::string(name);
}

}  // namespace

Result<std::unique_ptr<JournalWriter>> StartRunJournal(const std::string& workFolder,
                                                       std::string_view note) {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    std::tm utc{};
    ::gmtime_r(&now.tv_sec, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &utc);
    // The nanoseconds order runs of the same second; a name taken already is passed over.
    for (long nanoseconds = now.tv_nsec;; ++nanoseconds) {
        char fraction[16];
        std::snprintf(fraction, sizeof fraction, ".%09ld", nanoseconds % 1000000000L);
        const std::string path =
            Join(workFolder, std::string(kPrefix) + stamp + fraction + std::string(kSuffix));
        auto created = JournalWriter::Create(path, note);
        // Only a taken name leads to another try. Any other error is returned at once, and after
        // 1001 names (steps 0 to 1000) so is EEXIST, which keeps the loop finite.
        if (created || created.error().code != EEXIST || nanoseconds - now.tv_nsec >= kTries)
            return created;
    }
}

void EndRunJournal(std::unique_ptr<JournalWriter> journal, const std::string& workFolder) {
    if (journal && journal->records() == 0) {
        // A copy, because path() refers to a string inside the writer that reset() destroys.
        const std::string path = journal->path();
        journal.reset();
        ::unlink(path.c_str());
    }
    journal.reset();
    const std::vector<std::string> names = JournalNames(workFolder);
    // Adding on the left avoids unsigned wrap-around when there are fewer names than are kept.
    // With 23 names, i takes 0, 1 and 2: the three oldest.
    for (size_t i = 0; i + kKeptRunJournals < names.size(); ++i)
        ::unlink(Join(workFolder, names[i]).c_str());
}

std::optional<std::string> LastRunJournal(const std::string& workFolder) {
    const std::vector<std::string> names = JournalNames(workFolder);
    if (names.empty())
        return std::nullopt;
    return Join(workFolder, names.back());
}

}  // namespace zentrask::journal
