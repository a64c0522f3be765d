// Stereo model without a display: the modes' names, cycle, frame plans and
// pick views; the display model setting and the comfortable separation;
// the CPU composition of two eye pictures.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "stereo/model/display_model.h"
#include "stereo/model/stereo_compose.h"
#include "stereo/model/stereo_mode.h"

namespace {

bool sameRect(const NPstereoRect& a, const NPstereoRect& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

}  // namespace

TEST(StereoModes, EveryModeHasAKeyThatParsesBackAndUnknownWordsAreRefused) {
    for (int m = 0; m < kNPstereoModeCount; ++m) {
        NPstereoMode parsed = kNPstereoModeCount;
        ASSERT_TRUE(npStereoModeParse(npStereoModeKey(static_cast<NPstereoMode>(m)), &parsed)) << m;
        EXPECT_EQ(parsed, m);
        EXPECT_STRNE(npStereoModeName(static_cast<NPstereoMode>(m)), "?");
    }
    NPstereoMode untouched = kNPstereoRows;
    for (const char* bad : {"", "Mono", "side-by-side-full", "anaglyph ", static_cast<const char*>(nullptr)}) {
        EXPECT_FALSE(npStereoModeParse(bad, &untouched)) << (bad ? bad : "null");
        EXPECT_EQ(untouched, kNPstereoRows);
    }
}

TEST(StereoModes, TheKeyCyclesThroughEveryModeAndPassesOverAMissingQuadBuffer) {
    for (bool quad : {true, false}) {
        for (int direction : {1, -1}) {
            NPstereoMode mode = kNPstereoMono;
            int visited = 0, skips = 0;
            do {
                bool skipped = false;
                const NPstereoMode next = npStereoModeNext(mode, direction, quad, &skipped);
                skips += skipped;
                EXPECT_TRUE(quad || next != kNPstereoQuadBuffer);
                mode = next;
                ++visited;
            } while (mode != kNPstereoMono && visited < 20);
            EXPECT_EQ(visited, quad ? kNPstereoModeCount : kNPstereoModeCount - 1) << quad << direction;
            EXPECT_EQ(skips, quad ? 0 : 1);
        }
    }
    bool skipped = true;
    EXPECT_EQ(npStereoModeNext(kNPstereoMono, -1, false, &skipped), kNPstereoRightEye);
    EXPECT_FALSE(skipped);
}

// A 641 x 481 window: odd sizes, so the halves cannot both be exact.
TEST(StereoModes, FramePlansPlaceEachEyeWhereItsModeShowsIt) {
    constexpr int w = 641, h = 481;
    const NPstereoRect whole{0, 0, w, h};
    struct Case {
        NPstereoMode mode;
        int passes;
        int eyes[2];
        NPstereoRect viewports[2];
        int buffers[2];
        int overlay;
        int image_w;
        bool right_pass_red;  // the second pass writes red
    };
    const Case cases[] = {
        {kNPstereoMono, 1, {kNPeyeCentre}, {whole}, {kNPbufferBack}, kNPoverlayNone, w, false},
        {kNPstereoLeftEye, 1, {kNPeyeLeft}, {whole}, {kNPbufferBack}, kNPoverlayNone, w, false},
        {kNPstereoRightEye, 1, {kNPeyeRight}, {whole}, {kNPbufferBack}, kNPoverlayNone, w, false},
        {kNPstereoQuadBuffer,
         2,
         {kNPeyeLeft, kNPeyeRight},
         {whole, whole},
         {kNPbufferBackLeft, kNPbufferBackRight},
         kNPoverlayNone,
         w,
         true},
        {kNPstereoAnaglyph,
         2,
         {kNPeyeLeft, kNPeyeRight},
         {whole, whole},
         {kNPbufferBack, kNPbufferBack},
         kNPoverlayLuminance,
         w,
         false},
        {kNPstereoRows,
         2,
         {kNPeyeLeft, kNPeyeRight},
         {whole, whole},
         {kNPbufferBack, kNPbufferBack},
         kNPoverlayRows,
         w,
         true},
        {kNPstereoSideBySide,
         2,
         {kNPeyeLeft, kNPeyeRight},
         {{0, 0, 320, h}, {320, 0, 321, h}},
         {kNPbufferBack, kNPbufferBack},
         kNPoverlayNone,
         320,
         true},
        {kNPstereoSideBySideHalf,
         2,
         {kNPeyeLeft, kNPeyeRight},
         {{0, 0, 320, h}, {320, 0, 321, h}},
         {kNPbufferBack, kNPbufferBack},
         kNPoverlayNone,
         w,
         true},
        {kNPstereoTopBottom,
         2,
         {kNPeyeLeft, kNPeyeRight},
         {{0, 240, w, 241}, {0, 0, w, 240}},
         {kNPbufferBack, kNPbufferBack},
         kNPoverlayNone,
         w,
         true},
    };
    for (const Case& c : cases) {
        const NPstereoFramePlan plan = npStereoFramePlan(c.mode, w, h, 0);
        const std::string name = npStereoModeKey(c.mode);
        ASSERT_EQ(plan.pass_count, c.passes) << name;
        EXPECT_EQ(plan.overlay, c.overlay) << name;
        EXPECT_EQ(plan.image_width, c.image_w) << name;
        EXPECT_EQ(plan.image_height, h) << name;
        for (int i = 0; i < c.passes; ++i) {
            EXPECT_EQ(plan.passes[i].eye, c.eyes[i]) << name << " pass " << i;
            EXPECT_TRUE(sameRect(plan.passes[i].viewport, c.viewports[i])) << name << " pass " << i;
            EXPECT_EQ(plan.passes[i].buffer, c.buffers[i]) << name << " pass " << i;
            EXPECT_TRUE(plan.passes[i].mask[1] && plan.passes[i].mask[2]) << name;
        }
        if (c.passes == 2) {
            EXPECT_EQ(plan.passes[1].mask[0], c.right_pass_red) << name;
        }
    }
}

TEST(StereoModes, RowsKeepTheLeftEyeOnTheScreensEvenRowsWhereverTheWindowSits) {
    struct Case {
        int height, screen_y, parity;
    };
    // The window's top row is y = height - 1; it shows the left eye when it
    // lies on an even screen row.
    const Case cases[] = {{480, 0, 1}, {480, 1, 0}, {481, 0, 0}, {481, 41, 1}, {480, 40, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(npStereoFramePlan(kNPstereoRows, 640, c.height, c.screen_y).left_row_parity, c.parity)
            << c.height << " at " << c.screen_y;
}

TEST(StereoModes, PickingSeesTheEyeUnderTheCursorOrTheCentreWhereBothOverlap) {
    struct Case {
        NPstereoMode mode;
        int x, y;
        bool hit;
        int eye;
        NPstereoRect viewport;
    };
    const Case cases[] = {
        {kNPstereoMono, 600, 20, true, kNPeyeCentre, {0, 0, 640, 480}},
        {kNPstereoLeftEye, 10, 470, true, kNPeyeLeft, {0, 0, 640, 480}},
        {kNPstereoRightEye, 10, 10, true, kNPeyeRight, {0, 0, 640, 480}},
        {kNPstereoAnaglyph, 500, 100, true, kNPeyeCentre, {0, 0, 640, 480}},
        {kNPstereoRows, 3, 3, true, kNPeyeCentre, {0, 0, 640, 480}},
        {kNPstereoQuadBuffer, 320, 240, true, kNPeyeCentre, {0, 0, 640, 480}},
        {kNPstereoSideBySideHalf, 319, 100, true, kNPeyeLeft, {0, 0, 320, 480}},
        {kNPstereoSideBySideHalf, 320, 100, true, kNPeyeRight, {320, 0, 320, 480}},
        {kNPstereoSideBySide, 639, 479, true, kNPeyeRight, {320, 0, 320, 480}},
        {kNPstereoTopBottom, 100, 240, true, kNPeyeLeft, {0, 240, 640, 240}},
        {kNPstereoTopBottom, 100, 239, true, kNPeyeRight, {0, 0, 640, 240}},
        {kNPstereoSideBySide, 640, 100, false, 0, {}},
        {kNPstereoMono, -1, 100, false, 0, {}},
    };
    for (const Case& c : cases) {
        NPstereoPickView view{-1, {}};
        const bool hit = npStereoPickView(npStereoFramePlan(c.mode, 640, 480, 0), c.x, c.y, &view);
        const std::string name =
            std::string(npStereoModeKey(c.mode)) + " " + std::to_string(c.x) + "," + std::to_string(c.y);
        ASSERT_EQ(hit, c.hit) << name;
        if (!hit) continue;
        EXPECT_EQ(view.eye, c.eye) << name;
        EXPECT_TRUE(sameRect(view.viewport, c.viewport)) << name;
    }
}

TEST(DisplayModel, SettingTakesFourLengthsInMetresAndRefusesTheRest) {
    struct Case {
        const char* text;
        bool good;
    };
    const Case cases[] = {
        {"0.52 0.29 0.6 0.065", true},
        {"  3.0 1.7 4 0.063 ", true},
        {"1 1 1 0", true},
        {"0.52 0.29 0.6", false},
        {"0.52 0.29 0.6 0.065 1", false},
        {"0.52,0.29,0.6,0.065", false},
        {"0 0.29 0.6 0.065", false},
        {"0.52 0.29 -1 0.065", false},
        {"0.52 0.29 0.6 0.5", false},
        {"nan 0.29 0.6 0.065", false},
        {"0.52 0.29 0.6 0.065x", false},
        {"200 0.29 0.6 0.065", false},
        {"", false},
    };
    for (const Case& c : cases) {
        NPdisplayModel model = kNPdisplayDesktop;
        model.width_m = 9.0f;  // a marker: refused settings leave it
        char why[128] = "";
        EXPECT_EQ(npDisplayModelParse(c.text, &model, why, sizeof why), c.good) << c.text;
        if (c.good) {
            EXPECT_NE(model.width_m, 9.0f) << c.text;
        } else {
            EXPECT_EQ(model.width_m, 9.0f) << c.text;
            EXPECT_STRNE(why, "") << c.text;
        }
    }
}

// The separation on screen of a point at infinity: one degree of the
// viewer's sight at scale 1, the same whatever the window's size; the
// frustum separation is that over the image's share of the display.
TEST(DisplayModel, SeparationOnScreenFollowsTheModelNotTheWindowSize) {
    const NPdisplayModel& desk = kNPdisplayDesktop;
    const float one_degree = 0.6f * std::tan(1.0f / 57.29578f);  // 1.047 cm at 60 cm
    for (auto [w, h] : {std::pair{640, 480}, {1920, 1080}, {320, 900}, {1, 1}}) {
        const NPstereoSeparation s = npStereoSeparation(desk, 1920, w, h, 1.0f);
        EXPECT_NEAR(s.screen_m, one_degree, 1e-6f) << w << "x" << h;
        EXPECT_NEAR(s.screen_px, one_degree * 1920 / 0.52f, 1e-3f) << w << "x" << h;
    }
    // A 640 x 480 window on a 1920-pixel screen is a third of the display's
    // width across, but its 4:3 frustum fills the display's height: 480 of
    // the display's 1071 rows of square pixels.
    const NPstereoSeparation small = npStereoSeparation(desk, 1920, 640, 480, 1.0f);
    EXPECT_NEAR(small.frustum_m, one_degree / (480 * (0.52f / 1920) / 0.29f), 1e-5f);
    // Full screen: the frustum separation is the one on screen.
    EXPECT_NEAR(npStereoSeparation(desk, 1920, 1920, 1071, 1.0f).frustum_m, one_degree, 1e-5f);

    // Zero gives identical eyes; the top is the eyes' own separation on screen.
    EXPECT_EQ(npStereoSeparation(desk, 1920, 640, 480, 0.0f).frustum_m, 0.0f);
    EXPECT_NEAR(npStereoSeparation(desk, 1920, 1920, 1071, 100.0f).screen_m, 0.065f, 1e-6f);

    // A projector: 3 m wide, viewed from 4 m, where one degree (7 cm) is
    // wider than the eyes: the eyes' separation is both the default and the top.
    const NPdisplayModel projector{3.0f, 1.69f, 4.0f, 0.065f};
    EXPECT_NEAR(npStereoSeparation(projector, 1920, 1920, 1080, 1.0f).screen_m, 0.065f, 1e-6f);
    EXPECT_NEAR(npStereoScaleMax(projector), 1.0f, 1e-6f);
}

TEST(DisplayModel, SeparationKeyStepsUpToTheEyesAndDownToZero) {
    const NPdisplayModel& desk = kNPdisplayDesktop;
    const float top = npStereoScaleMax(desk);
    ASSERT_NEAR(top, 0.065f / (0.6f * std::tan(1.0f / 57.29578f)), 1e-4f);
    float scale = 1.0f;
    float previous = scale;
    int presses = 0;
    while (scale < top && presses++ < 50) {
        scale = npStereoScaleStep(desk, scale, 1);
        EXPECT_GT(scale, previous);
        previous = scale;
    }
    EXPECT_FLOAT_EQ(scale, top);
    EXPECT_FLOAT_EQ(npStereoScaleStep(desk, top, 1), top) << "no step past the eyes";
    presses = 0;
    while (scale > 0.0f && presses++ < 50) {
        scale = npStereoScaleStep(desk, scale, -1);
        EXPECT_LT(scale, previous);
        previous = scale;
    }
    EXPECT_EQ(scale, 0.0f);
    EXPECT_EQ(npStereoScaleStep(desk, 0.0f, -1), 0.0f);
    EXPECT_FLOAT_EQ(npStereoScaleStep(desk, 0.0f, 1), 0.25f);
    EXPECT_FLOAT_EQ(npStereoScaleStep(desk, 1.1f, -1), 1.0f) << "a scale between steps goes to the step below";
}

namespace {

NPrgbImage solid(int w, int h, uint8_t r, uint8_t g, uint8_t b) {
    NPrgbImage image{w, h, {}};
    for (int i = 0; i < w * h; ++i) image.rgb.insert(image.rgb.end(), {r, g, b});
    return image;
}

// An image whose pixel (x, y) carries x in red and y in green.
NPrgbImage ramp(int w, int h) {
    NPrgbImage image{w, h, {}};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.rgb.insert(image.rgb.end(), {static_cast<uint8_t>(x), static_cast<uint8_t>(y), 7});
    return image;
}

const uint8_t* at(const NPrgbImage& image, int x, int y) { return &image.rgb[(y * image.width + x) * 3]; }

}  // namespace

TEST(StereoCompose, EachModeTakesTheRightEyeImagePixels) {
    const NPrgbImage left = solid(6, 4, 200, 100, 50);
    const NPrgbImage right = solid(6, 4, 10, 220, 240);
    NPrgbImage frame;

    ASSERT_TRUE(npStereoCompose(kNPstereoAnaglyph, left, right, 6, 4, &frame));
    // Half colour: red is the left eye's luminance, green and blue the right eye's.
    EXPECT_EQ(at(frame, 5, 3)[0], (77 * 200 + 150 * 100 + 29 * 50) >> 8);
    EXPECT_EQ(at(frame, 5, 3)[1], 220);
    EXPECT_EQ(at(frame, 5, 3)[2], 240);

    ASSERT_TRUE(npStereoCompose(kNPstereoRows, left, right, 6, 4, &frame));
    for (int y = 0; y < 4; ++y) EXPECT_EQ(at(frame, 2, y)[0], y % 2 == 0 ? 200 : 10) << "row " << y;

    ASSERT_TRUE(npStereoCompose(kNPstereoTopBottom, left, right, 6, 4, &frame));
    EXPECT_EQ(at(frame, 0, 1)[0], 200);
    EXPECT_EQ(at(frame, 0, 2)[0], 10);

    ASSERT_TRUE(npStereoCompose(kNPstereoRightEye, left, right, 6, 4, &frame));
    EXPECT_EQ(frame.rgb, right.rgb);
    ASSERT_TRUE(npStereoCompose(kNPstereoMono, left, NPrgbImage{}, 6, 4, &frame)) << "mono needs no right eye";
    EXPECT_EQ(frame.rgb, left.rgb);
}

TEST(StereoCompose, HalvesAreSqueezedByAveragingOrPlacedWholeAndSizesAreChecked) {
    NPrgbImage frame;
    // Half width: frame column c of the left half averages eye columns 2c and 2c + 1.
    ASSERT_TRUE(npStereoCompose(kNPstereoSideBySideHalf, ramp(8, 2), ramp(8, 2), 8, 2, &frame));
    EXPECT_EQ(at(frame, 1, 1)[0], 3);  // (2 + 3) / 2 rounded
    EXPECT_EQ(at(frame, 1, 1)[1], 1);
    EXPECT_EQ(at(frame, 5, 0)[0], 3);  // the right half starts again at column 0
    // Full width: each eye is half the frame, odd widths give the right eye the extra column.
    int lw = 0, lh = 0, rw = 0, rh = 0;
    npStereoEyeImageSize(kNPstereoSideBySide, 7, 3, kNPeyeLeft, &lw, &lh);
    npStereoEyeImageSize(kNPstereoSideBySide, 7, 3, kNPeyeRight, &rw, &rh);
    EXPECT_EQ(lw, 3);
    EXPECT_EQ(rw, 4);
    EXPECT_EQ(lh, 3);
    ASSERT_TRUE(npStereoCompose(kNPstereoSideBySide, ramp(3, 3), ramp(4, 3), 7, 3, &frame));
    EXPECT_EQ(at(frame, 2, 2)[0], 2);
    EXPECT_EQ(at(frame, 6, 2)[0], 3);

    frame = solid(1, 1, 1, 2, 3);
    EXPECT_FALSE(npStereoCompose(kNPstereoSideBySide, ramp(7, 3), ramp(7, 3), 7, 3, &frame)) << "full-size eyes";
    EXPECT_FALSE(npStereoCompose(kNPstereoAnaglyph, ramp(6, 4), ramp(6, 3), 6, 4, &frame));
    EXPECT_FALSE(npStereoCompose(kNPstereoRows, ramp(6, 4), ramp(6, 4), 0, 4, &frame));
    EXPECT_EQ(frame.width, 1) << "the frame is untouched on failure";
}
