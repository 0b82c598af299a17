// The programs the fault tests drive, each as the command line that replaces kFindText by
// kReplaceText in a tree of files.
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
    /// Runs over a file list made before the run (the window), rather than listing the folder
    /// itself (the batch program): files can change between the listing and the run.
    bool takesFileList = false;
    /// Sends the new bytes through the work folder when the file's folder takes no new file.
    bool usesWorkFolder = false;
    /// Ctrl+C (SIGINT) stops it cleanly: exit status 130, no temporary file left behind.
    bool stopsOnInterrupt = false;
    /// Rewrites several files at once (one worker per processor).
    bool manyWorkers = false;
};

/// Test names show the program's name.
inline void PrintTo(const Program& program, std::ostream* out) {
    *out << program.name;
}

/// Every program that rewrites files.
[[nodiscard]] std::vector<Program> ReplacePrograms();

/// Those of them that have the property.
[[nodiscard]] std::vector<Program> ProgramsThat(bool Program::*property);

/// Whether err names the file (by its path or its name within the tree).
[[nodiscard]] bool Mentions(const std::string& err, const std::string& path);

}  // namespace zentrask::reliability
