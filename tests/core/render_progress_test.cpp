// Film progress line: counts, bar, rate and time left.
#include <gtest/gtest.h>

#include "app/render_progress.h"

// Checks the progress text built from frames done, total frames and elapsed seconds. For 100 of
// 1440 after 10 seconds the rate is 10, and the remaining 1340 frames take 134 seconds, shown as
// 2:14.
TEST(RenderProgress, LineShowsCountsRateAndTimeLeft) {
    EXPECT_EQ(npProgressLine(0, 240, 0.0), "frame 0 of 240 [..............................] 0.0 fps, 0:00 left");
    EXPECT_EQ(npProgressLine(120, 240, 2.0), "frame 120 of 240 [###############...............] 60.0 fps, 0:02 left");
    EXPECT_EQ(npProgressLine(100, 1440, 10.0),
              "frame 100 of 1440 [##............................] 10.0 fps, 2:14 left");
    EXPECT_EQ(npProgressLine(1440, 1440, 60.0),
              "frame 1440 of 1440 [##############################] 24.0 fps, 0:00 left");
}
