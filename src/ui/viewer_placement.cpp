// Where the viewer window goes: beside the main window, up to the screen's right edge.
#include "ui/viewer_placement.h"

#include <algorithm>

namespace zentrask::ui {

namespace {

constexpr int kEdgeMargin = 2;  // 25 twips

}  // namespace

QRect PlaceViewer(const QRect& host, const QRect& screen) {
    const int screenRight = screen.x() + screen.width();
    const int left = host.x() + host.width();
    const int width = screenRight - left - kEdgeMargin;
    if (width >= kViewerMinimumWidth) {
        return {left, host.y(), width, host.height()};
    }
    const int fallbackWidth = std::min(kViewerMinimumWidth, screen.width() - kEdgeMargin);
    const int fallbackLeft = std::max(screen.x(), screenRight - kEdgeMargin - fallbackWidth);
    return {fallbackLeft, host.y(), fallbackWidth, host.height()};
}

}  // namespace zentrask::ui
