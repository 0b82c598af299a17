// What the main window sets before it shows the viewer: for a listed file, or at a hit.
#include "viewer/opening.h"

#include <algorithm>

#include "core/app_state.h"

namespace zentrask::viewer {

void PrepareFileOpening(ViewerState& state, std::string path) {
    state.viewPath = std::move(path);
    if (state.viewWidth == 0) {
        state.viewWidth = kFileListWidth;
    }
    state.viewStart = 1;
}

void PrepareHitOpening(ViewerState& state, std::string path, int64_t position) {
    state.viewPath = std::move(path);
    if (state.viewWidth == 0) {
        state.viewWidth = kHitWidth;
    }
    state.foundOffset = position;
    state.viewStart = std::max<int64_t>(position - 2 * int64_t{state.viewWidth}, 1);
}

}  // namespace zentrask::viewer
