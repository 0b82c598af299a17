// Opening the viewed file, with the viewer's message when that fails.
#pragma once

#include <string>

#include "core/dialogs.h"
#include "core/result.h"
#include "platform/files.h"

namespace zentrask::viewer {

/// platform::File::Open; on failure shows "Error opening ", path, ":", CR LF and the system's
/// text, and returns the error.
[[nodiscard]] Result<platform::File> OpenShowingError(const std::string& path,
                                                      platform::File::Access access,
                                                      core::Dialogs& dialogs);

}  // namespace zentrask::viewer
