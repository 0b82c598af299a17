// The program's work folder and the files it keeps there, and the replacement file's place.
#include "platform/work_folder.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "core/text_helpers.h"
#include "platform/directory.h"
#include "platform/error.h"
#include "platform/paths.h"

namespace zentrask::platform {
namespace {

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::string(value) : std::string();
}

std::string HomeFolder() {
    std::string home = Environment("HOME");
    if (!home.empty())
        return home;
    if (const passwd* entry = ::getpwuid(::getuid()); entry != nullptr && entry->pw_dir)
        return entry->pw_dir;
    return "/";
}

// The XDG base folder named by variable, or fallback under the home folder. A relative value is
// invalid by the XDG rules and is ignored.
std::string XdgFolder(const char* variable, std::string_view fallback) {
    std::string base = Environment(variable);
    if (base.empty() || base.front() != kSeparator)
        base = JoinPath(HomeFolder(), fallback);
    return base;
}

std::string WithoutTrailingSeparators(std::string path) {
    while (path.size() > 1 && path.back() == kSeparator)
        path.pop_back();
    return path;
}

}  // namespace

std::string WorkFolderPath() {
    std::string folder = Environment("ZENTRASK_WORKDIR");
    if (folder.empty())
        folder = JoinPath(XdgFolder("XDG_CACHE_HOME", ".cache"), "zentrask");
    return WithoutTrailingSeparators(std::move(folder));
}

Result<std::string> PrepareWorkFolder() {
    const std::string folder = WorkFolderPath();
    // Something else under that name is reported by the checks below.
    if (auto created = CreateDirectories(folder); !created && created.error().code != EEXIST)
        return created.error();
    struct stat st {};
    if (::lstat(folder.c_str(), &st) != 0)
        return LastSystemError();
    // The folder holds files under fixed names; whoever else controls it could plant links there
    // and have our writes land in files of their choosing.
    if (S_ISLNK(st.st_mode))
        return Error{ELOOP, "The work folder is a symbolic link"};
    if (!S_ISDIR(st.st_mode))
        return SystemError(ENOTDIR);
    if (st.st_uid != ::geteuid())
        return Error{EPERM, "The work folder belongs to another user"};
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return Error{EPERM, "The work folder can be written by other users"};
    return folder;
}

std::string LogFilePath(const std::string& workFolder) {
    return JoinPath(workFolder, "zentrask.log.txt");
}

std::string DumpFilePath(const std::string& workFolder, int number) {
    return JoinPath(workFolder, core::ZeroPadded(number, 3) + ".xls");
}

std::string DefaultIniPath() {
    std::string path = Environment("ZENTRASK_INI");
    if (!path.empty())
        return path;
    return JoinPath(JoinPath(XdgFolder("XDG_CONFIG_HOME", ".config"), "zentrask"), "zentrask.ini");
}

}  // namespace zentrask::platform
