// What the main window sets before it shows the viewer: from a file line, or at the hit of a
// results line.
#include "viewer/opening.h"

#include <algorithm>

#include "core/app_state.h"
#include "core/number_reader.h"
#include "core/text_helpers.h"

namespace zentrask::viewer {

ResultsLineParts SplitResultsLine(std::string_view line) {
    std::string rest(line);
    ResultsLineParts parts;
    parts.name = core::PopToken(rest, "\t");
    parts.position = core::RoundToInt64(core::ReadNumber(rest)).value_or(0);
    return parts;
}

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
