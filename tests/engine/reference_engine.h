// The find and replace run written step by step after its description, window by window,
// with files held in memory: the model the fast engine is compared against.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/dialogs.h"

namespace zentrask::testing {

struct ReferenceFile {
    std::string line;   ///< the file list's line: name, TAB, size
    std::string bytes;  ///< the file's contents; rewritten by a replace run
    bool selected = false;
};

struct ReferenceRun {
    std::string findText;
    bool replaceMode = false;
    std::string replaceText;
    bool matchCase = false;
    bool ask = false;
    std::string directory;
    bool convertAngleCodes = true;
    int logMask = 0;
};

/// What the window is told, in order, as one text per call.
struct ReferenceHooks {
    std::function<void(const std::string&)> record;
    /// The answer to the replace question (title, prompt).
    std::function<core::Answer(const std::string&, const std::string&)> ask;
    /// Lets events run; returns true when Cancel was pressed meanwhile.
    std::function<bool()> events;
};

struct ReferenceResult {
    std::string log;  ///< the lines the run appended to the log
    bool cancelRequested = false;
    int64_t lengthDelta = 0;
    int64_t hits = 0;  ///< every hit of the run
};

[[nodiscard]] ReferenceResult RunReference(const ReferenceRun& run,
                                           std::vector<ReferenceFile>& files,
                                           const ReferenceHooks& hooks);

}  // namespace zentrask::testing
