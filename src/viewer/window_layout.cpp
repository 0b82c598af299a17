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

WindowPlace PlaceViewer(const WindowPlace& mainFrame, const WindowPlace& screen, int titleBar) {
    const int screenRight = screen.left + screen.width;
    const int screenBottom = screen.top + screen.height;
    const int mainRight = mainFrame.left + mainFrame.width;
    const int mainBottom = mainFrame.top + mainFrame.height;

    WindowPlace place{mainRight, mainFrame.top, screenRight - mainRight - kScreenMargin,
                      mainFrame.height};
    const int roomLeft = mainFrame.left - screen.left - kScreenMargin;
    const int roomBelow = screenBottom - mainBottom - kScreenMargin;
    if (place.width >= kMinimumViewerWidth) {
        // Beside it on the right, as the window was designed to open.
    } else if (roomLeft >= kMinimumViewerWidth) {
        place = {screen.left + kScreenMargin, mainFrame.top, roomLeft, mainFrame.height};
    } else if (roomBelow >= kMinimumViewerHeight) {
        place = {mainFrame.left, mainBottom, screenRight - mainFrame.left - kScreenMargin,
                 roomBelow};
        if (place.width < kMinimumViewerWidth) {
            place.width = kMinimumViewerWidth;
            place.left = screenRight - kMinimumViewerWidth - kScreenMargin;
        }
    } else {
        place.width = kMinimumViewerWidth;
        place.left = screenRight - kMinimumViewerWidth - kScreenMargin;
    }

    // On the screen: a frame that fits is moved onto it whole, a taller one is cut at the
    // screen's bottom; the title bar (and the frame's left edge) never leave it.
    place.left = std::max(std::min(place.left, screenRight - place.width), screen.left);
    place.top = std::max(std::min(place.top, screenBottom - place.height), screen.top);
    place.top = std::min(place.top, std::max(screenBottom - titleBar, screen.top));
    place.height = std::max(std::min(place.height, screenBottom - place.top), titleBar);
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
