// Where the viewer window goes beside the main window, and how its controls follow a resize.
#include "viewer/window_layout.h"

#include <algorithm>

namespace zentrask::viewer {
namespace {

constexpr int kScreenMargin = 25;
constexpr int kTextWidthMargin = 150;
constexpr int kTextHeightMargin = 710;

std::optional<int> Positive(int value) {
    return value > 0 ? std::optional<int>(value) : std::nullopt;
}

}  // namespace

WindowPlace PlaceViewer(const WindowPlace& mainWindow, int screenWidth) {
    WindowPlace place{mainWindow.left + mainWindow.width, mainWindow.top, 0, mainWindow.height};
    place.width = screenWidth - place.left - kScreenMargin;
    if (place.width < kMinimumViewerWidth) {
        place.width = kMinimumViewerWidth;
        place.left = std::max(screenWidth - kMinimumViewerWidth - kScreenMargin, 0);
    }
    return place;
}

ViewerLayout LayoutViewer(int width, int height, int textTop, int frameWidth) {
    ViewerLayout layout;
    layout.textWidth = Positive(width - kTextWidthMargin);
    layout.textHeight = Positive(height - textTop - kTextHeightMargin);
    layout.frameLeft = width - frameWidth;
    return layout;
}

}  // namespace zentrask::viewer
