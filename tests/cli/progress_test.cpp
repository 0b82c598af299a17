// The progress bar's text and its delay, without a terminal.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "cli/progress_meter.h"

namespace zentrask::cli {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Checks the progress line and the moment it is drawn through plain strings and a callback.
// ProgressText is called directly with made-up states and widths. ProgressMeter is given a delay
// of a minute or of nothing, so that a run ends either before its first drawing or after it.
TEST(ProgressText, FitsTheWidthAndTellsTheTimeLeftOnceTheTotalIsKnown) {
    ProgressState listing;
    // Half of 1 GiB done in one second makes 50%, a rate of 512 MiB/s and one more second to go.
    listing.done = 512 << 20;
    listing.total = 1 << 30;
    listing.files = 12;
    listing.seconds = 1.0;
    const std::string early = ProgressText(listing, 100);
    EXPECT_EQ(early, "512.0 MiB of 1.0 GiB in 12 files listed so far  512.0 MiB/s");

    ProgressState known = listing;
    known.totalKnown = true;
    const std::string late = ProgressText(known, 100);
    EXPECT_THAT(late, HasSubstr(" 50%  512.0 MiB / 1.0 GiB  512.0 MiB/s  0:01 left"));
    EXPECT_EQ(late.front(), '[');

    for (int width : {20, 40, 60, 80, 200}) {
        SCOPED_TRACE(width);
        // The text must stay a column short of the width: at most 19 characters for 20.
        EXPECT_LE(ProgressText(known, width).size(), static_cast<size_t>(width - 1));
        EXPECT_LE(ProgressText(listing, width).size(), static_cast<size_t>(width - 1));
    }
    // A narrow terminal gives up the bar before the numbers.
    EXPECT_THAT(ProgressText(known, 50), Not(HasSubstr("[")));
    EXPECT_THAT(ProgressText(known, 50), HasSubstr("50%"));
}

TEST(ProgressMeter, AShortRunDrawsNothing) {
    std::atomic<int> draws{0};
    {
        ProgressMeter meter([&draws](const std::string&) { ++draws; },
                            std::chrono::milliseconds(60'000));
        meter.Add(10);
    }
    EXPECT_EQ(draws.load(), 0);

    std::atomic<int> shown{0};
    std::atomic<int> cleared{0};
    {
        // An empty line is the request to clear, so the callback counts it apart from the drawn
        // ones.
        ProgressMeter meter([&](const std::string& line) { ++(line.empty() ? cleared : shown); },
                            std::chrono::milliseconds(0));
        // The meter must not go out of scope before it has drawn, or there might be nothing to
        // clear. The counters are atomic because the drawing happens while this thread waits.
        while (shown.load() == 0) {
            std::this_thread::yield();
        }
    }
    EXPECT_EQ(cleared.load(), 1);
}

}  // namespace
}  // namespace zentrask::cli
