// Tests of the viewer window's placement and of its controls after a resize.
#include "viewer/window_layout.h"

#include <gtest/gtest.h>

namespace zentrask::viewer {
namespace {

TEST(PlaceViewer, BesideTheMainWindow) {
    const WindowPlace main{300, 600, 7000, 5000};
    const WindowPlace place = PlaceViewer(main, 19200);
    EXPECT_EQ(place.left, 7300);
    EXPECT_EQ(place.top, 600);
    EXPECT_EQ(place.width, 19200 - 7300 - 25);
    EXPECT_EQ(place.height, 5000);
}

TEST(PlaceViewer, OverTheMainWindowWhenNoRoomIsLeft) {
    const WindowPlace main{9000, 0, 10200, 5000};
    const WindowPlace place = PlaceViewer(main, 19200);
    EXPECT_EQ(place.width, kMinimumViewerWidth);
    EXPECT_EQ(place.left, 19200 - kMinimumViewerWidth - 25);
    EXPECT_EQ(PlaceViewer(main, 3000).left, 0);
}

TEST(LayoutViewer, FollowsTheWindowAndSkipsRefusedSizes) {
    ViewerLayout layout = LayoutViewer(9000, 6000, 840, 4575);
    EXPECT_EQ(layout.textWidth, 8850);
    EXPECT_EQ(layout.textHeight, 6000 - 840 - 710);
    EXPECT_EQ(layout.textLeft, 10);
    EXPECT_EQ(layout.frameLeft, 9000 - 4575);

    layout = LayoutViewer(100, 1000, 840, 4575);
    EXPECT_EQ(layout.textWidth, std::nullopt);
    EXPECT_EQ(layout.textHeight, std::nullopt);
    EXPECT_EQ(layout.frameLeft, 100 - 4575);
}

}  // namespace
}  // namespace zentrask::viewer
