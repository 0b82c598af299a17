// Path rules of the platform the program runs on, and the program's own places.
#include "platform/paths.h"

#include <dirent.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <optional>
#include <vector>

#include "core/text_helpers.h"

namespace zentrask::platform {
namespace {

bool Exists(const std::string& path) {
    struct stat st {};
    // lstat does not follow a link, so a link whose target is missing still counts as an entry.
    // Any failure, a refused permission included, counts as absent.
    return ::lstat(path.c_str(), &st) == 0;
}

// Every name in folder (hidden ones too: a typed path may name them), in byte order.
std::vector<std::string> NamesIn(const std::string& folder) {
    std::vector<std::string> names;
    // An empty folder is the start of a relative path, and opendir would fail on an empty name.
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (dir == nullptr)
        return names;
    while (const dirent* entry = ::readdir(dir))
        names.emplace_back(entry->d_name);
    ::closedir(dir);
    // readdir promises no order. Sorting makes the choice between several case variants the same
    // on every run: README is tried before Readme, and that before readme.
    std::sort(names.begin(), names.end());
    return names;
}

// Resolves parts[index...] below prefix. Tries the exact name first, then the others that differ
// only in letter case, and backs out of a choice that leads nowhere deeper down.
std::optional<std::string> ResolveFrom(const std::string& prefix,
                                       const std::vector<std::string>& parts, size_t index) {
    if (index == parts.size())
        return prefix;
    const std::string& part = parts[index];
    const std::string exact = JoinPath(prefix, part);
    // An exact match is only the first candidate. With docs/b.txt and Docs/a.txt on disk,
    // docs/A.TXT enters docs, finds nothing there, and falls through to the loop below, which
    // resolves it to Docs/a.txt.
    if (Exists(exact)) {
        if (auto resolved = ResolveFrom(exact, parts, index + 1))
            return resolved;
    }
    // These two have no other letter case, so listing the folder could not help.
    if (part == "." || part == "..")
        return std::nullopt;
    const std::string folded = core::LowerCaseAscii(part);
    for (const std::string& name : NamesIn(prefix)) {
        // The exact spelling is passed over because it was tried above.
        if (name != part && core::LowerCaseAscii(name) == folded) {
            if (auto resolved = ResolveFrom(JoinPath(prefix, name), parts, index + 1))
                return resolved;
        }
    }
    return std::nullopt;
}

}  // namespace

bool IsSeparator(char c) {
    return c == kSeparator;
}

std::string JoinPath(std::string_view dir, std::string_view name) {
    // Leading separators of name are dropped even when dir is empty, so the result for an empty
    // dir is always relative: "" and "/a" give "a".
    while (!name.empty() && IsSeparator(name.front()))
        name.remove_prefix(1);
    if (dir.empty())
        return std::string(name);
    // Stops at one character so that the root stays: "/" and "etc" give "/etc", while "a//" and
    // "b" give "a/b".
    while (dir.size() > 1 && IsSeparator(dir.back()))
        dir.remove_suffix(1);
    std::string joined(dir);
    if (!IsSeparator(joined.back()))
        joined += kSeparator;
    joined += name;
    return joined;
}

std::string ProgramFolder() {
    std::vector<char> buffer(PATH_MAX + 1);
    const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (n <= 0)
        return CurrentDirectory();
    // readlink writes no terminating null, so the length has to come from its result.
    std::string path(buffer.data(), static_cast<size_t>(n));
    const size_t cut = path.find_last_of(kSeparator);
    // A program lying directly in the root has its only separator at 0, where substr would give an
    // empty folder.
    return cut == 0 ? std::string(kSeparatorText) : path.substr(0, cut);
}

std::string EditorName() {
    const std::string scrivlet = JoinPath(ProgramFolder(), "scrivlet");
    struct stat st {};
    // stat follows links, so a link to a regular file will do. The type is checked as well because
    // folders usually carry the execute permission too.
    if (::stat(scrivlet.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
        ::access(scrivlet.c_str(), X_OK) == 0)
        return "scrivlet";
    const char* editor = std::getenv("ZENTRASK_EDITOR");
    return editor != nullptr && *editor != '\0' ? editor : "xdg-open";
}

std::string ExpandTilde(std::string_view path) {
    if (!path.starts_with('~'))
        return std::string(path);
    // Without a separator, find gives npos and min turns that into the whole length. For "~ann/x"
    // end is 4, user is "ann" and "/x" is appended to the home folder; for "~" alone user is empty
    // and nothing is appended.
    const size_t end = std::min(path.find(kSeparator), path.size());
    const std::string user(path.substr(1, end - 1));
    std::string home;
    if (user.empty()) {
        if (const char* variable = std::getenv("HOME"); variable != nullptr && *variable != 0)
            home = variable;
        else if (const passwd* entry = ::getpwuid(::getuid()); entry != nullptr && entry->pw_dir)
            home = entry->pw_dir;
    } else if (const passwd* entry = ::getpwnam(user.c_str()); entry != nullptr && entry->pw_dir) {
        home = entry->pw_dir;
    }
    if (home.empty())
        return std::string(path);
    return home + std::string(path.substr(end));
}

std::string CurrentDirectory() {
    std::vector<char> buffer(PATH_MAX + 1);
    // ERANGE means the buffer is too small for the path, so it doubles and the call is repeated;
    // any other error gives the empty string.
    while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE)
            return std::string();
        buffer.resize(buffer.size() * 2);
    }
    return buffer.data();
}

std::string ResolveCaseInsensitive(std::string_view path) {
    const std::string asWritten(path);
    if (path.empty() || Exists(asWritten))
        return asWritten;
    std::vector<std::string> parts;
    for (size_t start = 0; start < path.size();) {
        const size_t end = std::min(path.find(kSeparator, start), path.size());
        // Empty parts from leading, doubled or trailing separators are skipped: "/usr//Lib/" gives
        // "usr" and "Lib". The leading and trailing separators are put back from path further
        // down.
        if (end > start)
            parts.emplace_back(path.substr(start, end - start));
        start = end + 1;
    }
    // An empty root keeps a relative path relative: ResolveFrom then begins in the current
    // directory without adding it to the result.
    const std::string root = IsSeparator(path.front()) ? std::string(kSeparatorText) : "";
    auto resolved = ResolveFrom(root, parts, 0);
    if (!resolved)
        return asWritten;
    if (IsSeparator(path.back()) && !IsSeparator(resolved->back()))
        *resolved += kSeparator;
    return *resolved;
}

}  // namespace zentrask::platform
