// What the main window sets before it shows the viewer: for a listed file, or at a hit.
#pragma once

#include <cstdint>
#include <string>

#include "viewer/viewer_state.h"

namespace zentrask::viewer {

/// Bytes per row of a viewer first opened from the file list, and first opened at a hit.
inline constexpr int16_t kFileListWidth = 8;
inline constexpr int16_t kHitWidth = 10;

/// Opening from the file list: viewPath = path, viewWidth 8 when it is still 0, viewStart 1;
/// foundOffset keeps its value.
void PrepareFileOpening(ViewerState& state, std::string path);

/// Opening at a hit: viewPath = path, viewWidth 10 when it is still 0, foundOffset = position,
/// and the page starts two rows before the hit (at 1 when that is not after the start).
void PrepareHitOpening(ViewerState& state, std::string path, int64_t position);

}  // namespace zentrask::viewer
