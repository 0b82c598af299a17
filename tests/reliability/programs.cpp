// The programs the fault tests drive.
#include "programs.h"

namespace zentrask::reliability {
namespace {

std::vector<std::string> RewriteDriver(const std::string&, const std::vector<TrackedFile>& files) {
    std::vector<std::string> argv{ZENTRASK_REWRITE_DRIVER, kFindText, kReplaceText};
    for (const auto& file : files)
        argv.push_back(file.path);
    return argv;
}

}  // namespace

std::vector<Program> ReplacePrograms() {
    return {{"rewrite_driver", &RewriteDriver}};
}

}  // namespace zentrask::reliability
