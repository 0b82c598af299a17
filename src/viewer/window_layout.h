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
/// The lowest viewer placed below the main window: its controls and a page of the design's
/// height (the top of Text1, its height and the margin below it).
inline constexpr int kMinimumViewerHeight = 840 + 1845 + 710;

/// Where the viewer's outer frame goes (all in twips, on the desktop), from the main window's
/// outer frame mainFrame and the usable area of its screen; titleBar is the height of a
/// window's title bar (its top frame margin). The first of these that has room:
/// 1. beside the main window on its right: its top and height, from its right edge to 25 twips
///    short of the screen's right edge, at least kMinimumViewerWidth wide;
/// 2. beside it on its left: from 25 twips after the screen's left edge up to it;
/// 3. below it: from its bottom to 25 twips short of the screen's bottom, at least
///    kMinimumViewerHeight high, from its left edge to 25 twips short of the screen's right
///    edge (moved left to be kMinimumViewerWidth wide when that is too narrow);
/// 4. none has room: kMinimumViewerWidth wide, 25 twips short of the screen's right edge, with
///    the main window's top and height, over the main window.
/// In every case the frame is kept on the screen where it fits, and its title bar always is.
[[nodiscard]] WindowPlace PlaceViewer(const WindowPlace& mainFrame, const WindowPlace& screen,
                                      int titleBar);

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
