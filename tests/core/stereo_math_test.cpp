// Stereo math: the per-eye matrices of the physical display model, checked by
// what a viewer sees (points on the screen plane stay put, far points show
// the eye separation) rather than by restating the formulas.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "stereo/lib/stereo_math.h"

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr StereoMatrix kIdentity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

StereoMatrix poseAt(float x, float y, float z, float yaw_degrees = 0) {
    const float a = yaw_degrees / 57.29578f;
    StereoMatrix m = kIdentity;
    m[0] = std::cos(a);
    m[2] = -std::sin(a);
    m[8] = std::sin(a);
    m[10] = std::cos(a);
    m[12] = x;
    m[13] = y;
    m[14] = z;
    return m;
}

struct Ndc {
    float x, y;
};

// Where a point in the camera's frame (the default head at the origin,
// looking down -z) lands on the screen for one eye, in normalised coordinates.
Ndc project(const StereoDisplayModel& display, StereoScreenArea area, const StereoMatrix& pose, int eye,
            StereoVec3 point) {
    const StereoVec3 offset = stereoEyeOffset(pose, display.eye_separation, eye);
    const StereoMatrix v = stereoEyeView(offset);
    const StereoMatrix p = stereoEyeProjection(display, area, offset);
    const float in[4] = {point.x, point.y, point.z, 1};
    float eye_space[4] = {};
    float clip[4] = {};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) eye_space[r] += v[c * 4 + r] * in[c];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) clip[r] += p[c * 4 + r] * eye_space[c];
    return {clip[0] / clip[3], clip[1] / clip[3]};
}

const StereoDisplayModel& kDisplay = kStereoDisplayDefault;

}  // namespace

TEST(StereoMath, PrintedValuesComeFromTheDisplayModel) {
    EXPECT_NEAR(stereoLevel(kDisplay), 0.065f / 0.6f, 1e-6f);
    // 0.065 m on a 16:9 picture 0.29 m high (0.5156 m wide) across 1920 pixels.
    EXPECT_NEAR(stereoParallax(kDisplay), 242.07f, 0.01f);
}

TEST(StereoMath, ScreenAreaKeepsTheWindowAspectWithinTheDisplay) {
    struct Case {
        int width, height;
        float width_m, height_m;
    };
    const Case cases[] = {
        {1920, 1080, 0.29f * 16 / 9, 0.29f}, {640, 480, 0.29f * 4 / 3, 0.29f},
        {3000, 100, 0.52f, 0.52f / 30},      {0, 0, 0.29f, 0.29f},  // no window yet: one pixel square
        {640, 0, 0.52f, 0.52f / 640},
    };
    for (const Case& c : cases) {
        const StereoScreenArea area = stereoScreenArea(kDisplay, c.width, c.height);
        EXPECT_NEAR(area.width_m, c.width_m, 1e-5f) << c.width << "x" << c.height;
        EXPECT_NEAR(area.height_m, c.height_m, 1e-5f) << c.width << "x" << c.height;
    }
}

TEST(StereoMath, DefaultHeadGivesMirroredOffAxisEyesHalfTheSeparationApart) {
    const StereoScreenArea area = stereoScreenArea(kDisplay, 1920, 1080);
    const StereoVec3 left = stereoEyeOffset(kIdentity, kDisplay.eye_separation, kStereoEyeLeft);
    const StereoVec3 right = stereoEyeOffset(kIdentity, kDisplay.eye_separation, kStereoEyeRight);
    EXPECT_FLOAT_EQ(left.x, -0.0325f);
    EXPECT_FLOAT_EQ(right.x, 0.0325f);
    const StereoMatrix lv = stereoEyeView(left), rv = stereoEyeView(right);
    const StereoMatrix lp = stereoEyeProjection(kDisplay, area, left);
    const StereoMatrix rp = stereoEyeProjection(kDisplay, area, right);
    ASSERT_TRUE(stereoMatrixFinite(lv) && stereoMatrixFinite(rv));
    ASSERT_TRUE(stereoMatrixFinite(lp) && stereoMatrixFinite(rp));
    // Mirror images: only the x shift of the view and the x skew of the frustum change sign.
    for (int i = 0; i < 16; ++i) {
        const float sign = (i == 12 || i == 8) ? -1.0f : 1.0f;
        EXPECT_FLOAT_EQ(lv[i], sign * rv[i]) << "view element " << i;
        EXPECT_FLOAT_EQ(lp[i], sign * rp[i]) << "projection element " << i;
    }
    EXPECT_FLOAT_EQ(lv[12], 0.0325f);
    EXPECT_GT(lp[8], 0.1f);  // off-axis, not a toe-in of two symmetric frustums
    // The screen subtends its true angle: 0.29 m high at 0.6 m.
    EXPECT_NEAR(lp[5], 2 * 0.6f / 0.29f, 1e-4f);
}

TEST(StereoMath, ScreenPlanePointsStayPutForEveryHeadPoseAndEye) {
    const StereoScreenArea area = stereoScreenArea(kDisplay, 1920, 1080);
    const StereoMatrix poses[] = {kIdentity, poseAt(0.1f, -0.05f, 0.2f), poseAt(-0.2f, 0.1f, -0.3f, 30),
                                  poseAt(0, 0, 0, -45)};
    const StereoVec3 points[] = {{0, 0, -0.6f}, {0.2f, 0.1f, -0.6f}, {-0.25f, -0.14f, -0.6f}};
    for (const StereoVec3& point : points) {
        // A point on the screen is seen where it is: x / half width in NDC.
        const Ndc expected{point.x / (0.5f * area.width_m), point.y / (0.5f * area.height_m)};
        for (const StereoMatrix& pose : poses)
            for (int eye : {kStereoEyeLeft, kStereoEyeRight}) {
                const Ndc seen = project(kDisplay, area, pose, eye, point);
                EXPECT_NEAR(seen.x, expected.x, 1e-4f) << "point x " << point.x << " eye " << eye;
                EXPECT_NEAR(seen.y, expected.y, 1e-4f) << "point y " << point.y << " eye " << eye;
            }
    }
}

TEST(StereoMath, FarPointsShowTheFullSeparationUncrossed) {
    const StereoScreenArea area = stereoScreenArea(kDisplay, 1920, 1080);
    const StereoVec3 far_point{0.5f, 0.2f, -5000.0f};
    const Ndc left = project(kDisplay, area, kIdentity, kStereoEyeLeft, far_point);
    const Ndc right = project(kDisplay, area, kIdentity, kStereoEyeRight, far_point);
    EXPECT_LT(left.x, right.x);  // behind the screen: the left image lies left
    EXPECT_NEAR((right.x - left.x) * 0.5f * 1920, stereoParallax(kDisplay), 0.5f);
    EXPECT_NEAR(left.y, right.y, 1e-6f);
    // A point halfway to the screen pops out: crossed parallax.
    const Ndc near_left = project(kDisplay, area, kIdentity, kStereoEyeLeft, {0, 0, -0.3f});
    const Ndc near_right = project(kDisplay, area, kIdentity, kStereoEyeRight, {0, 0, -0.3f});
    EXPECT_GT(near_left.x, near_right.x);
}

TEST(StereoMath, NothingNonFiniteLeavesTheMath) {
    struct Case {
        const char* name;
        StereoMatrix pose;
        int width, height;
    };
    StereoMatrix nan_pose = poseAt(0.1f, 0, 0);
    nan_pose[13] = kNaN;
    StereoMatrix inf_pose = kIdentity;
    inf_pose[0] = kInf;
    const Case cases[] = {
        {"nan in the pose", nan_pose, 1920, 1080},
        {"infinite axis", inf_pose, 1920, 1080},
        {"head on the screen", poseAt(0, 0, -0.6f), 1920, 1080},
        {"head behind the screen", poseAt(0, 0, -2), 1920, 1080},
        {"window of no size", kIdentity, 0, 0},
        {"window of no height", poseAt(0.05f, 0, 0), 640, 0},
        {"far away head", poseAt(1e30f, -1e30f, 1e30f), 1920, 1080},
    };
    for (const Case& c : cases)
        for (int eye : {kStereoEyeLeft, kStereoEyeRight}) {
            const StereoVec3 offset = stereoEyeOffset(c.pose, kDisplay.eye_separation, eye);
            const StereoScreenArea area = stereoScreenArea(kDisplay, c.width, c.height);
            EXPECT_TRUE(stereoMatrixFinite(stereoEyeView(offset))) << c.name;
            EXPECT_TRUE(stereoMatrixFinite(stereoEyeProjection(kDisplay, area, offset))) << c.name;
        }
    // A broken pose counts as the default head, not as a jump of the picture.
    EXPECT_EQ(stereoPoseSanitize(nan_pose), kIdentity);
}

TEST(StereoMath, EyePlanRoutesEachEyeAsTheWindowAllows) {
    struct Case {
        bool quad, anaglyph;
        unsigned buffer;
        StereoEyePlan plan;
    };
    const Case cases[] = {
        {true, false, kStereoBufferBackLeft, {kStereoBufferBackLeft, {true, true, true, true}}},
        {true, true, kStereoBufferBackRight, {kStereoBufferBackRight, {true, true, true, true}}},
        {false, false, kStereoBufferBackLeft, {kStereoBufferBack, {true, true, true, true}}},
        {false, false, kStereoBufferBackRight, {kStereoBufferBack, {false, false, false, false}}},
        {false, true, kStereoBufferBackLeft, {kStereoBufferBack, {true, false, false, true}}},
        {false, true, kStereoBufferBackRight, {kStereoBufferBack, {false, true, true, false}}},
        {true, false, kStereoBufferBack, {kStereoBufferBack, {true, true, true, true}}},
        {false, true, 0, {kStereoBufferBack, {true, true, true, true}}},
    };
    for (const Case& c : cases) {
        const StereoEyePlan plan = stereoEyePlan(c.quad, c.anaglyph, c.buffer);
        EXPECT_EQ(plan.draw_buffer, c.plan.draw_buffer) << c.quad << c.anaglyph << " " << c.buffer;
        for (int i = 0; i < 4; ++i) EXPECT_EQ(plan.mask[i], c.plan.mask[i]) << c.quad << c.anaglyph << " " << c.buffer;
    }
}
