// What the main window sets before it shows the viewer, for a listed file or at a hit.
#include "viewer/opening.h"

#include <gtest/gtest.h>

#include <string_view>

#include "core/app_state.h"

namespace zentrask::viewer {
namespace {

TEST(OpeningTest, HitOpensTwoRowsBeforeTheHit) {
    struct Case {
        std::string_view name;
        int16_t widthBefore;
        int64_t position;
        int16_t width;
        int64_t viewStart;
    };
    // The start is the hit less two rows, raised to 1 if it falls below: 1234-20 = 1214, 21-20 =
    // 1, and 15-20 goes up to 1. A width of 0 counts as not set and becomes kHitWidth; a width of
    // 8 stays, giving 1234-16 = 1218.
    const Case cases[] = {
        {"first opening at a hit near the start", 0, 15, kHitWidth, 1},
        {"first opening at a hit further in", 0, 1234, kHitWidth, 1214},
        {"exactly two rows in", 0, 21, kHitWidth, 1},
        {"a width set before stays", 8, 1234, 8, 1218},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ViewerState state;
        state.viewWidth = c.widthBefore;
        // This leftover start must be overwritten in each case.
        state.viewStart = 99;
        PrepareHitOpening(state, "/d/a.bin", c.position);
        EXPECT_EQ(state.viewPath, "/d/a.bin");
        EXPECT_EQ(state.viewWidth, c.width);
        EXPECT_EQ(state.foundOffset, c.position);
        EXPECT_EQ(state.viewStart, c.viewStart);
    }
}

TEST(OpeningTest, FileLineOpensFromTheStartAndKeepsTheTarget) {
    ViewerState state;
    state.foundOffset = 77;
    state.viewStart = 500;
    PrepareFileOpening(state, "/d/a.txt");
    EXPECT_EQ(state.viewPath, "/d/a.txt");
    EXPECT_EQ(state.viewWidth, kFileListWidth);
    EXPECT_EQ(state.viewStart, 1);
    // Opening a listed file resets the view start but not the last target.
    EXPECT_EQ(state.foundOffset, 77);

    // Once a width is set, opening another file does not replace it with kFileListWidth.
    state.viewWidth = 10;
    PrepareFileOpening(state, "/d/b.txt");
    EXPECT_EQ(state.viewWidth, 10);
}

}  // namespace
}  // namespace zentrask::viewer
