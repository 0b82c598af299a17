// Tests of the viewer window's placement and of its controls after a resize.
#include "viewer/window_layout.h"

#include <gtest/gtest.h>

#include <string_view>

namespace zentrask::viewer {
namespace {

// Checks the viewer's geometry as plain arithmetic on rectangles, without opening a window. The
// first test compares PlaceViewer with a table of screens and main windows, then checks that the
// title bar fits on the screen. The second checks the control sizes that LayoutViewer derives from
// a window size.
TEST(PlaceViewer, BesideOrBelowTheMainWindowAndOnTheScreen) {
    // Screens of 1280 x 1024, 1024 x 768 and 800 x 600 pixels, in twips.
    const WindowPlace large{0, 0, 19200, 15360};
    // At 15 twips a pixel, 1024 x 768 becomes 15360 x 11520.
    const WindowPlace medium{0, 0, 15360, 11520};
    const WindowPlace small{0, 0, 12000, 9000};
    constexpr int kTitleBar = 300;
    struct Case {
        std::string_view name;
        WindowPlace screen;
        WindowPlace main;
        WindowPlace expected;
    };
    // Fields run left, top, width, height, and the expected places keep a gap of 25 twips at the
    // screen's edge. In the first row the main window ends at 300 + 7000 = 7300, leaving 19200 -
    // 7300 - 25 = 11875 for the width. In the last row a top of 8900 would push the viewer off a
    // 9000 high screen, so it rises to 9000 - 7800 = 1200.
    const Case cases[] = {
        {"room on the right", large, {300, 600, 7000, 5000}, {7300, 600, 11875, 5000}},
        {"room on the left only", large, {12000, 600, 7000, 7800}, {25, 600, 11975, 7800}},
        {"main window past the right edge", large, {18000, 0, 7000, 7800}, {25, 0, 17975, 7800}},
        {"room below only", medium, {0, 0, 7000, 7800}, {0, 7800, 15335, 3695}},
        {"below, moved left to be wide enough",
         medium,
         {9000, 0, 7000, 7800},
         {15360 - kMinimumViewerWidth - 25, 7800, kMinimumViewerWidth, 3695}},
        {"no room: over the main window",
         small,
         {0, 150, 6855, 7800},
         {12000 - kMinimumViewerWidth - 25, 150, kMinimumViewerWidth, 7800}},
        {"screen narrower than the viewer",
         {0, 0, 6000, 9000},
         {0, 0, 5000, 7800},
         {0, 0, kMinimumViewerWidth, 7800}},
        {"title bar above the screen", large, {0, -600, 7000, 7800}, {7000, 0, 12175, 7800}},
        {"taller than the screen", large, {0, 0, 7000, 20000}, {7000, 0, 12175, 15360}},
        {"screen below a panel",
         {0, 450, 19200, 14910},
         {0, 450, 7000, 7800},
         {7000, 450, 12175, 7800}},
        {"second screen on the right",
         {19200, 0, 19200, 15360},
         {19200, 0, 7000, 7800},
         {26200, 0, 12175, 7800}},
        {"main window below the screen", small, {0, 8900, 2000, 7800}, {2000, 1200, 9975, 7800}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The main window goes first here, although Case lists the screen first; both are
        // WindowPlace, so swapped arguments would still compile.
        const WindowPlace place = PlaceViewer(c.main, c.screen, kTitleBar);
        EXPECT_EQ(place.left, c.expected.left);
        EXPECT_EQ(place.top, c.expected.top);
        EXPECT_EQ(place.width, c.expected.width);
        EXPECT_EQ(place.height, c.expected.height);
        // The title bar lies on the screen.
        EXPECT_GE(place.top, c.screen.top);
        EXPECT_LE(place.top + kTitleBar, c.screen.top + c.screen.height);
    }
}

TEST(LayoutViewer, FollowsTheWindowAndSkipsRefusedSizes) {
    ViewerLayout layout = LayoutViewer(9000, 6000, 840, 4575);
    // The text is 150 narrower than the window: 9000 - 150 = 8850.
    EXPECT_EQ(layout.textWidth, 8850);
    EXPECT_EQ(layout.textHeight, 6000 - 840 - 710);
    EXPECT_EQ(layout.textLeft, 10);
    EXPECT_EQ(layout.frameLeft, 9000 - 4575);

    // Here the same sums give 100 - 150 = -50 and 1000 - 840 - 710 = -550, so both text sizes stay
    // unset. The frame's left edge is still given, even as a negative number.
    layout = LayoutViewer(100, 1000, 840, 4575);
    EXPECT_EQ(layout.textWidth, std::nullopt);
    EXPECT_EQ(layout.textHeight, std::nullopt);
    EXPECT_EQ(layout.frameLeft, 100 - 4575);
}

}  // namespace
}  // namespace zentrask::viewer
