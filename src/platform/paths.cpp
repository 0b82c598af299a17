// Path rules of the platform the program runs on, and the program's own places.
#include "platform/paths.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <vector>

namespace zentrask::platform {

bool IsSeparator(char c) {
    return c == kSeparator;
}

std::string JoinPath(std::string_view dir, std::string_view name) {
    while (!name.empty() && IsSeparator(name.front()))
        name.remove_prefix(1);
    if (dir.empty())
        return std::string(name);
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
    std::string path(buffer.data(), static_cast<size_t>(n));
    const size_t cut = path.find_last_of(kSeparator);
    return cut == 0 ? std::string(kSeparatorText) : path.substr(0, cut);
}

std::string CurrentDirectory() {
    std::vector<char> buffer(PATH_MAX + 1);
    while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE)
            return std::string();
        buffer.resize(buffer.size() * 2);
    }
    return buffer.data();
}

}  // namespace zentrask::platform
