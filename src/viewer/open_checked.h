// Opening the viewed file, with the failure told to the user as the engine tells it.
#pragma once

#include <optional>
#include <string>

#include "core/dialogs.h"
#include "platform/files.h"

namespace zentrask::viewer::detail {

/// Opens an existing file; on failure shows "Error opening " path ":" CR LF and the system's
/// text (OK button, the program's title) and gives nothing.
[[nodiscard]] std::optional<platform::File> OpenChecked(const std::string& path,
                                                        platform::File::Access access,
                                                        core::Dialogs& dialogs);

}  // namespace zentrask::viewer::detail
