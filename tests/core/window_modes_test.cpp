// Window mode tests: the stereo decision on entering game mode.
#include <gtest/gtest.h>

#include <string>

#include "app/window.h"

namespace {

TEST(GameModeStereo, NeedsNinetyNineHertzAndStereoBuffers) {
    struct Case {
        float refresh;
        bool buffers;
        int stereo_3d;
        const char* line;
    };
    const Case cases[] = {
        {121.0f, true, 1, "Stereo 3D enabled\n"},
        {99.0f, true, 1, "Stereo 3D enabled\n"},  // exactly 99 is enough
        {98.0f, true, 0, "Stereo 3D disabled, low refresh rate\n"},
        {60.0f, false, 0, "Stereo 3D disabled, low refresh rate\n"},
        // Regression: a fast mono mode must not set stereo_3d, or every plain
        // frame selects GL_BACK_RIGHT on a context that has none.
        {120.0f, false, 0, "Stereo 3D disabled, no stereo buffers\n"},
    };
    for (const Case& c : cases) {
        const NPgameModeStereo got = npGameModeStereo(c.refresh, c.buffers);
        EXPECT_EQ(got.stereo_3d, c.stereo_3d) << c.refresh << " " << c.buffers;
        EXPECT_EQ(std::string(got.line), c.line) << c.refresh << " " << c.buffers;
    }
}

}  // namespace
