// What the viewer shows and keeps between two openings of its window.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/app_state.h"

namespace zentrask::viewer {

/// One instance is owned by the application and passed by reference: the viewer window keeps
/// it when it is closed and opened again, and the main window names in it the file and the
/// position to open. File positions and sizes are 64-bit so that files over 2 GiB work; the
/// other widths are those the user can see the limits of.
struct ViewerState {
    std::string viewPath;
    int64_t viewStart = 0;
    int64_t viewLength = 0;
    int16_t viewWidth = 0;
    int16_t viewMode = 0;  ///< a core::ViewMode
    int16_t viewPageSize = 0;
    std::string viewLoaded;
    /// The file as the page was read from it (nothing when the read failed); a save checks
    /// that the file is still the same.
    std::optional<core::FileStamp> viewStamp;
    int64_t foundOffset = 0;
};

}  // namespace zentrask::viewer
