// Where the viewer window goes beside the main window, and how its controls follow a resize.
#pragma once

#include <optional>

namespace zentrask::viewer {

/// A window's place in twips.
struct WindowPlace {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

/// The narrowest viewer placed beside the main window: wide enough that Frame1, kept at the
/// right edge, stays clear of the labels on the left (its design right edge).
inline constexpr int kMinimumViewerWidth = 4440 + 4575;

/// Opening: the viewer's top and height are the main window's; it starts at the main window's
/// right edge and reaches 25 twips short of the screen's right edge. When that leaves less than
/// kMinimumViewerWidth (the main window reaches or passes the screen's right edge), the viewer
/// is that wide instead and ends 25 twips short of the screen's edge (at least at 0), over the
/// main window.
[[nodiscard]] WindowPlace PlaceViewer(const WindowPlace& mainWindow, int screenWidth);

/// The controls after a resize to the outer size width x height; a member left empty is a
/// size the toolkit would refuse (not positive), and that control stays as it was.
struct ViewerLayout {
    std::optional<int> textWidth;   ///< Text1: width - 150
    std::optional<int> textHeight;  ///< Text1: height - its top - 710
    int textLeft = 10;
    int frameLeft = 0;  ///< Frame1 kept at the right edge: width - its width
};

[[nodiscard]] ViewerLayout LayoutViewer(int width, int height, int textTop, int frameWidth);

}  // namespace zentrask::viewer
