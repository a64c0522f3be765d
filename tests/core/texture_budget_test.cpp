// Texture memory budget: the cost of a map counts more than its decoded
// pixels, so a map whose pixels alone fit the budget can still be refused.
#include <gtest/gtest.h>

#include "io/texture_budget.h"
#include "io/textures.h"

namespace {

// Regression: a 16384 x 16384 greyscale JPEG decodes to exactly the 256 MiB
// budget and was loaded, taking about a gigabyte while it was made.
TEST(TextureBudget, AHugeGreyMapIsOverTheBudgetThoughItsPixelsAreNot) {
    for (bool dxt : {true, false}) {
        const NPtextureCost cost = npTextureCost(16384, 16384, 1, dxt);
        EXPECT_LE(int64_t{16384} * 16384, kNPtextureBudgetBytes);
        EXPECT_GT(cost.peak, kNPtextureBudgetBytes) << dxt;
        EXPECT_GT(cost.peak, 3 * int64_t{16384} * 16384) << dxt;
        EXPECT_LT(cost.kept, cost.peak);
    }
}

TEST(TextureBudget, TheShippedMapsFitWithRoomToSpare) {
    struct Map {
        int side;
        int count;
    };
    const Map shipped[] = {{2048, 1}, {512, 3}, {256, 2}};
    for (bool dxt : {true, false}) {
        int64_t kept = 0, worst = 0;
        for (const Map& map : shipped) {
            const NPtextureCost cost = npTextureCost(map.side, map.side, 3, dxt);
            for (int i = 0; i < map.count; ++i) {
                worst = std::max(worst, kept + cost.peak);
                kept += cost.kept;
            }
        }
        EXPECT_LT(worst, kNPtextureBudgetBytes / 4) << dxt;
    }
}

// Sides that are not powers of two are resized up before mipmaps are made,
// and the resized copy counts; a compressed chain keeps less than a plain one.
TEST(TextureBudget, ResizingAndCompressionChangeTheCost) {
    EXPECT_GT(npTextureCost(1025, 1024, 3, true).peak, 2 * npTextureCost(1024, 1024, 3, true).peak);
    EXPECT_EQ(npTextureCost(1024, 1024, 3, false).kept, int64_t{1024} * 1024 * 4 * 4 / 3);
    EXPECT_EQ(npTextureCost(1024, 1024, 3, true).kept, int64_t{1024} * 1024 / 2 * 4 / 3);
    EXPECT_EQ(npTextureCost(1024, 1024, 4, true).kept, int64_t{1024} * 1024 * 4 / 3);
}

}  // namespace
