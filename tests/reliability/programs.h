// The programs the fault tests drive, each as the command line that replaces kFindText by
// kReplaceText in a tree of files. Programs that are not in this build are left out.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "fault_support.h"

namespace zentrask::reliability {

struct Program {
    std::string name;
    /// The command line for a replace run over files, which all lie under folder.
    std::vector<std::string> (*command)(const std::string& folder,
                                        const std::vector<TrackedFile>& files);
};

/// Test names show the program's name.
inline void PrintTo(const Program& program, std::ostream* out) {
    *out << program.name;
}

/// Every program of this build that rewrites files.
[[nodiscard]] std::vector<Program> ReplacePrograms();

}  // namespace zentrask::reliability
