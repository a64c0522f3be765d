// View volume: which spheres lie outside a camera's frustum and which
// wholly inside it, how many pixels a sphere spans on screen, and merged
// spheres that hold both parts.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "scene/view_volume.h"

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// gluPerspective's matrix, column-major.
void perspective(float fov_degrees, float aspect, float near, float far, float m[16]) {
    const float f = 1.0f / std::tan(fov_degrees / 2.0f * 3.14159265f / 180.0f);
    for (int i = 0; i < 16; ++i) m[i] = 0.0f;
    m[0] = f / aspect;
    m[5] = f;
    m[10] = (far + near) / (near - far);
    m[11] = -1.0f;
    m[14] = 2.0f * far * near / (near - far);
}

// A camera at (0, 0, z) looking down -z, seeing the world scaled by s.
void view(float z, float s, float m[16]) {
    for (int i = 0; i < 16; ++i) m[i] = i % 5 == 0 ? 1.0f : 0.0f;
    m[0] = m[5] = m[10] = s;
    m[14] = -z * s;
}

TEST(ViewVolume, SpheresOutsideAndInsideTheFrustum) {
    float projection[16], modelview[16];
    perspective(90.0f, 1.0f, 1.0f, 1000.0f, projection);
    view(100.0f, 1.0f, modelview);  // world z 99 is the near plane, -900 the far one
    const NPviewVolume volume = npViewVolume(projection, modelview, 480);
    const struct {
        NPsphere sphere;
        bool outside, inside;
        const char* what;
    } cases[] = {
        {{0, 0, 0, 1}, false, true, "straight ahead"},
        {{0, 0, 150, 1}, true, false, "behind the camera"},
        {{0, 0, 99.5f, 1}, false, false, "across the near plane"},
        {{0, 0, -905, 4}, true, false, "beyond the far plane"},
        {{0, 0, -902, 4}, false, false, "across the far plane"},
        {{-120, 0, 0, 10}, true, false, "left of the view"},  // the left plane is x = -100 at z 0
        {{-105, 0, 0, 10}, false, false, "reaching into the view from the left"},
        {{-88, 0, 0, 10}, false, false, "reaching out of the view on the left"},  // 8.5 from the plane
        {{-85, 0, 0, 10}, false, true, "within the view near its left edge"},     // 10.6 from it
        {{0, 150, 0, 10}, true, false, "above the view"},
        {{0, -106, 0, 10}, false, false, "reaching in from below"},
        {{kNaN, 0, 0, 1}, false, false, "not a number: drawn, and tested below"},
        {{0, 0, 0, kNaN}, false, false, "radius not a number: drawn, and tested below"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(npSphereOutside(volume, c.sphere), c.outside) << c.what;
        EXPECT_EQ(npSphereInside(volume, c.sphere), c.inside) << c.what;
    }
}

// The pixels between the projections of a sphere's centre and its top,
// doubled: what the sphere spans on a screen `height` pixels tall.
float projectedDiameter(const float projection[16], const float modelview[16], const NPsphere& s, int height) {
    auto screen_y = [&](float y) {
        float eye[4], clip[4];
        for (int r = 0; r < 4; ++r)
            eye[r] = modelview[r] * s.x + modelview[4 + r] * y + modelview[8 + r] * s.z + modelview[12 + r];
        for (int r = 0; r < 4; ++r)
            clip[r] = projection[r] * eye[0] + projection[4 + r] * eye[1] + projection[8 + r] * eye[2] +
                      projection[12 + r] * eye[3];
        return clip[1] / clip[3] * height / 2.0f;
    };
    return 2.0f * (screen_y(s.y + s.r) - screen_y(s.y));
}

TEST(ViewVolume, PixelsOfASphereAgreeWithItsProjection) {
    float projection[16];
    perspective(35.0f, 4.0f / 3.0f, 0.1f, 2000.0f, projection);
    // Scale 0.01 is how the stereo path draws the scene.
    for (const float scale : {1.0f, 0.01f}) {
        float modelview[16];
        view(0.0f, scale, modelview);
        const NPviewVolume volume = npViewVolume(projection, modelview, 480);
        for (const NPsphere s : {NPsphere{0, 0, -50, 0.5f}, NPsphere{0, 0, -800, 2}, NPsphere{0, 0, -20, 0.1f}}) {
            const float expected = projectedDiameter(projection, modelview, s, 480);
            EXPECT_NEAR(npSpherePixels(volume, s), expected, expected * 0.01f)
                << "radius " << s.r << " at " << -s.z << ", view scale " << scale;
        }
        EXPECT_TRUE(std::isinf(npSpherePixels(volume, {0, 0, -1, 2})))
            << "the eye inside the sphere: as large as can be";
        EXPECT_TRUE(std::isinf(npSpherePixels(volume, {0, 0, 5, 1}))) << "behind the eye: never made small";
    }
    // Orthographic, 50 units across 256 pixels: the size does not fall with distance.
    const float ortho[16] = {2.0f / 50, 0, 0, 0, 0, 2.0f / 50, 0, 0, 0, 0, -2.0f / 4999, 0, 0, 0, -5001.0f / 4999, 1};
    float identity[16];
    view(0.0f, 1.0f, identity);
    const NPviewVolume flat = npViewVolume(ortho, identity, 256);
    for (const float z : {-10.0f, -3000.0f}) EXPECT_FLOAT_EQ(npSpherePixels(flat, {0, 0, z, 1}), 2.0f * 256 / 50) << z;
}

TEST(ViewVolume, MergedSpheresHoldBothParts) {
    std::mt19937 random(20261222);
    std::uniform_real_distribution<float> place(-100.0f, 100.0f), size(0.0f, 30.0f);
    for (int i = 0; i < 20000; ++i) {
        const NPsphere a{place(random), place(random), place(random), size(random)};
        const NPsphere b = i % 10 == 0 ? NPsphere{a.x, a.y, a.z, size(random)}  // same centre
                                       : NPsphere{place(random), place(random), place(random), size(random)};
        const NPsphere m = npSphereMerge(a, b);
        for (const NPsphere& part : {a, b}) {
            const float d = std::hypot(part.x - m.x, part.y - m.y, part.z - m.z);
            ASSERT_LE(d + part.r, m.r * 1.00001f + 1e-4f) << "case " << i;
        }
        const float apart = std::hypot(a.x - b.x, a.y - b.y, a.z - b.z);
        ASSERT_LE(m.r, std::max({a.r, b.r, (apart + a.r + b.r) / 2}) * 1.00001f) << "case " << i;
    }
    const NPsphere empty{0, 0, 0, -1};
    const NPsphere s{1, 2, 3, 4};
    const NPsphere m = npSphereMerge(empty, s);
    EXPECT_EQ(m.r, 4.0f);
    EXPECT_EQ(m.x, 1.0f);
}

TEST(ViewVolume, StretchOfAMatrixIsItsLongestAxis) {
    const float m[16] = {0, 2, 0, 0, -3, 0, 0, 0, 0, 0, 0.5f, 0, 7, 8, 9, 1};
    EXPECT_FLOAT_EQ(npMatrixStretch(m), 3.0f);
    const NPsphere s = npSphereUnder(m, 1, 1, 1, 2);
    EXPECT_FLOAT_EQ(s.x, 4.0f);
    EXPECT_FLOAT_EQ(s.y, 10.0f);
    EXPECT_FLOAT_EQ(s.z, 9.5f);
    EXPECT_FLOAT_EQ(s.r, 6.0f);
}

}  // namespace
