// The programs the fault tests drive.
#include "programs.h"

namespace zentrask::reliability {
namespace {

// The folder goes unused: each path becomes its own argument after the two texts, so the run
// covers exactly the files listed beforehand.
std::vector<std::string> EngineRun(const std::string&, const std::vector<TrackedFile>& files) {
    std::vector<std::string> argv{ZENTRASK_ENGINE_DRIVER, kFindText, kReplaceText};
    for (const auto& file : files)
        argv.push_back(file.path);
    return argv;
}

// Passes only the folder, since this program lists the files itself; the unused parameter keeps
// the signature that Program::command needs.
std::vector<std::string> BatchRun(const std::string& folder, const std::vector<TrackedFile>&) {
    return {ZENTRASK_BATCH_PROGRAM,
            "replace",
            "--subdirs",
            "--no-progress",
            "--quiet",
            folder,
            kFindText,
            kReplaceText};
}

}  // namespace

std::vector<Program> ReplacePrograms() {
    // The flags follow the field order in Program, so reordering those fields silently changes
    // their meaning here.
    return {{"engine", &EngineRun, true, true, false, false},
            {"batch", &BatchRun, false, false, true, true}};
}

std::vector<Program> ProgramsThat(bool Program::*property) {
    std::vector<Program> chosen;
    for (const Program& program : ReplacePrograms()) {
        // With &Program::stopsOnInterrupt, for example, only "batch" passes.
        if (program.*property)
            chosen.push_back(program);
    }
    return chosen;
}

bool Mentions(const std::string& err, const std::string& path) {
    if (err.find(path) != std::string::npos)
        return true;
    // Without a slash, npos + 1 wraps to 0 and the whole path is the name.
    const std::string name = path.substr(path.find_last_of('/') + 1);
    return err.find(name) != std::string::npos;
}

}  // namespace zentrask::reliability
