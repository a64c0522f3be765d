// Node update: rates, limits, angle clamps and wraps, moves over a cube
// parent's faces, the camera and the main grid. The walk's order and
// freezing: walk_order_test.cpp.
//
// Sections: angles of a general node, position limits and scale, surfaces,
// cameras and grids.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/scene_fixture.h"

namespace {

using NPupdateTest = NPsceneTest;

// ---------------------------------------------------------------------------
// Angles of a general node
// ---------------------------------------------------------------------------

struct NPangleCase {
    const char* name;
    int axis;  // 0 tilt (x), 1 heading (y), 2 roll (z)
    float start;
    float rate;
    std::vector<float> after;  // value after each frame
};

// Returns a reference, so one helper both sets the start and rate and reads the result. An axis
// other than 0 or 1 means z.
float& npAxis(NPfloatXYZ& v, int axis) { return axis == 0 ? v.x : (axis == 1 ? v.y : v.z); }

// Heading and roll are corrected by at most one turn of 360 a frame: 10 + 725 = 735 becomes 375,
// then 375 + 725 = 1100 becomes 740. A heading of exactly 360 and a roll of exactly 180 count as
// in range and wrap only once passed. Tilt stops at its ends instead.
TEST_F(NPupdateTest, AnglesClampAndWrapOncePerFrame) {
    const NPangleCase cases[] = {
        {"heading 360 stays one frame, 361 wraps to 1", 1, 359, 1, {360, 1, 2}},
        {"heading below 0 wraps up", 1, 1, -2, {359, 357}},
        {"heading rate above a turn stays out of range", 1, 10, 725, {375, 740}},
        {"tilt 179 + 5 clamps at 180", 0, 179, 5, {180, 180}},
        {"tilt below 0 clamps at 0", 0, 2, -5, {0, 0}},
        {"roll above 180 wraps to negative", 2, 179, 2, {-179, -177}},
        {"roll below -180 wraps to positive", 2, -179, -2, {179, 177}},
        {"roll exactly 180 stays", 2, 178, 2, {180, -178}},
    };
    for (const NPangleCase& c : cases) {
        SCOPED_TRACE(c.name);
        NPnode* node = pin();
        // Puts all three angles in range first; the next line then overwrites the one under test,
        // which may be the tilt of 90.
        node->rotate = {90, 0, 0};
        npAxis(node->rotate, c.axis) = c.start;
        npAxis(node->rotate_rate, c.axis) = c.rate;
        for (size_t frame = 0; frame < c.after.size(); ++frame) {
            frames(1);
            EXPECT_FLOAT_EQ(npAxis(node->rotate, c.axis), c.after[frame]) << "frame " << frame + 1;
        }
        // Stops this node, so it does not go on turning while later cases run their frames.
        node->rotate_rate = {0, 0, 0};
    }
}

// ---------------------------------------------------------------------------
// Position limits and scale
// ---------------------------------------------------------------------------

TEST_F(NPupdateTest, LowerLimitHoldsAndHighLimitWinsWhenTheyCross) {
    // The trigger turns the limit on. From -8 at -1 a frame, x reaches -10 in the second frame and
    // is held there in the later ones.
    NPnode* stopped = pin();
    stopped->translate = {-8, 0, 0};
    stopped->translate_rate = {-1, 0, 0};
    stopped->trigger_lo.x = 1;
    stopped->limit_lo.x = -10;

    // With no rate, y is moved by the limits alone: the lower one raises 0 to 5, then the upper
    // one brings it down to 3. Applying them in the other order would leave 5.
    NPnode* crossed = pin();
    crossed->translate = {0, 0, 0};
    crossed->trigger_lo.y = crossed->trigger_hi.y = 1;
    crossed->limit_lo.y = 5;
    crossed->limit_hi.y = 3;

    NPnode* high = pin();
    high->translate = {0, 0, 9.5f};
    high->translate_rate = {0, 0, 1};
    high->trigger_hi.z = 1;
    high->limit_hi.z = 10;

    const float expected_x[] = {-9, -10, -10, -10};
    for (float x : expected_x) {
        frames(1);
        EXPECT_FLOAT_EQ(stopped->translate.x, x);
    }
    EXPECT_FLOAT_EQ(crossed->translate.y, 3);
    EXPECT_FLOAT_EQ(high->translate.z, 10);
}

TEST_F(NPupdateTest, ScaleGrowsForNodesAndAddsForCameras) {
    NPnode* node = pin();
    node->scale = {1, 1, 1};
    node->scale_rate = {0.1f, 0.1f, 0.1f};
    camera()->scale = {1, 1, 1};
    camera()->scale_rate = {0.1f, 0.1f, 0.1f};
    frames(1);
    EXPECT_FLOAT_EQ(node->scale.x, 1.1f);
    EXPECT_FLOAT_EQ(camera()->scale.z, 1.1f);
    // From a scale of 1 both rules give 1.1, so a second frame is needed to tell them apart: the
    // pin multiplies, 1.1 * 1.1 = 1.21, while the camera adds, 1.1 + 0.1 = 1.2.
    frames(1);
    EXPECT_FLOAT_EQ(node->scale.y, 1.21f);
    EXPECT_FLOAT_EQ(camera()->scale.z, 1.2f);
}

// ---------------------------------------------------------------------------
// Surfaces
// ---------------------------------------------------------------------------

struct NPfaceCase {
    // Facet before the frame. The rows for 0 and 9, which lie outside the faces 1 to 6, leave
    // along x for the same faces as 1 does.
    int facet;
    float x, dx, y, dy;
    int expected_facet;
    // A face spans -180 to 180 on both axes, and a step past one end comes in at the other: 179 +
    // 2 = 181 becomes -179.
    float expected_x, expected_y;
    std::vector<int> lines;  // faces printed, in order
};

TEST_F(NPupdateTest, CubeFaceTable) {
    const NPfaceCase cases[] = {
        {1, 179, 2, 0, 0, 3, -179, 0, {3}},
        {1, -179, -2, 0, 0, 4, 179, 0, {4}},
        {2, 179, 2, 0, 0, 4, -179, 0, {4}},
        {2, -179, -2, 0, 0, 3, 179, 0, {3}},
        {3, 179, 2, 0, 0, 2, -179, 0, {2}},
        {3, -179, -2, 0, 0, 1, 179, 0, {1}},
        {4, 179, 2, 0, 0, 1, -179, 0, {1}},
        {4, -179, -2, 0, 0, 2, 179, 0, {2}},
        {5, 179, 2, 0, 0, 1, -179, 0, {1}},
        {5, -179, -2, 0, 0, 2, 179, 0, {2}},
        {6, 179, 2, 0, 0, 2, -179, 0, {2}},
        {6, -179, -2, 0, 0, 1, 179, 0, {1}},
        {0, 179, 2, 0, 0, 3, -179, 0, {3}},
        {9, -179, -2, 0, 0, 4, 179, 0, {4}},
        {2, 0, 0, 179, 2, 5, 0, -179, {5}},
        {6, 0, 0, 179, 2, 3, 0, -179, {3}},
        {1, 0, 0, -179, -2, 6, 0, 179, {6}},
        {5, 0, 0, -179, -2, 4, 0, 179, {4}},
        {0, 0, 0, 179, 2, 5, 0, -179, {5}},
        // x first, then y from the face x moved to.
        {5, 179, 2, 179, 2, 5, -179, -179, {1, 5}},
        {1, 100, 1, 100, 1, 1, 101, 101, {}},
    };
    for (const NPfaceCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "facet " << c.facet << " x " << c.x << " y " << c.y);
        NPnode* cube = pin();
        cube->topo = kNPtopoCube;
        NPnode* node = pin(cube);
        node->facet = c.facet;
        node->translate = {c.x, c.y, 0};
        node->translate_rate = {c.dx, c.dy, 0};
        // One line is expected per edge crossed. The row that starts on 5 with x and y at 179
        // prints 1 for the x step, then 5 for the y step; the row at 100 crosses nothing and
        // expects empty output.
        std::string expected;
        for (int face : c.lines)
            expected += "id: " + std::to_string(node->id) + "   facet: " + std::to_string(face) + "\n";
        EXPECT_EQ(frames(1), expected);
        EXPECT_EQ(node->facet, c.expected_facet);
        EXPECT_FLOAT_EQ(node->translate.x, c.expected_x);
        EXPECT_FLOAT_EQ(node->translate.y, c.expected_y);
        node->translate_rate = {0, 0, 0};
    }
}

TEST_F(NPupdateTest, SurfaceWrapsByTopology) {
    struct Case {
        int parent_topo, topo;
        bool wraps;
    } const cases[] = {
        {kNPtopoPin, kNPtopoCube, true},  // a pin parent wraps any child
        {kNPtopoDefault, kNPtopoDefault, true}, {kNPtopoDefault, kNPtopoSphere, true},
        {kNPtopoDefault, kNPtopoTorus, true},   {kNPtopoDefault, kNPtopoCube, false},
        {kNPtopoSphere, kNPtopoPin, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "parent topo " << c.parent_topo << " topo " << c.topo);
        NPnode* parent = pin();
        parent->topo = c.parent_topo;
        NPnode* node = pin(parent);
        node->topo = c.topo;
        // The two axes leave by opposite ends: with a wrap 181 becomes -179 and -181 becomes 179,
        // without one both stay past the end.
        node->translate = {179, -179, 0};
        node->translate_rate = {2, -2, 0};
        frames(1);
        EXPECT_FLOAT_EQ(node->translate.x, c.wraps ? -179 : 181);
        EXPECT_FLOAT_EQ(node->translate.y, c.wraps ? 179 : -181);
        node->translate_rate = {0, 0, 0};
    }
    // A root has no surface.
    NPnode* root = pin();
    root->translate = {179, 0, 0};
    root->translate_rate = {2, 0, 0};
    frames(1);
    EXPECT_FLOAT_EQ(root->translate.x, 181);
}

// ---------------------------------------------------------------------------
// Cameras and grids
// ---------------------------------------------------------------------------

TEST_F(NPupdateTest, CameraFliesInItsHeadingFrame) {
    // rate is in the camera's own axes, x sideways, y forward and z up, while moved is in the
    // scene's. For heading h, forward is (sin h, cos h) and sideways is (cos h, -sin h), so at 90
    // a sideways rate of 1 moves y by -1.
    struct Case {
        float heading;
        NPfloatXYZ rate;
        NPfloatXYZ moved;
    } const cases[] = {
        {90, {0, 1, 0}, {1, 0, 0}},                              // forward along heading 90 is +x
        {0, {0, 1, 0}, {0, 1, 0}},   {0, {1, 0, 0}, {1, 0, 0}},  // sideways
        {90, {1, 0, 0}, {0, -1, 0}}, {0, {0, 0, 2}, {0, 0, 1}},  // climbs at half the rate
    };
    NPnode* cam = camera();
    cam->proximity.x = 0;  // no orbit
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "heading " << c.heading);
        cam->translate = {0, 0, 0};
        cam->rotate = {90, c.heading, 0};
        cam->translate_rate = c.rate;
        frames(1);
        EXPECT_NEAR(cam->translate.x, c.moved.x, 1e-6);
        EXPECT_NEAR(cam->translate.y, c.moved.y, 1e-6);
        EXPECT_NEAR(cam->translate.z, c.moved.z, 1e-6);
        // translate_vec follows the move in scene axes, not the rate: in the first case its x is 1
        // although the rate's x is 0.
        EXPECT_NEAR(cam->translate_vec.x, c.moved.x, 1e-6);
    }
}

TEST_F(NPupdateTest, CameraViewVector) {
    struct Case {
        float tilt, heading, roll;
        // The rows fit x = sin(tilt) * sin(heading), y = sin(tilt) * cos(heading) and z =
        // -cos(tilt), with tilt counted from straight down.
        NPfloatXYZS view;
    } const cases[] = {
        {0, 0, 0, {0, 0, -1, 0}},   // straight down
        {90, 0, 0, {0, 1, 0, 0}},   // level, north
        {90, 90, 5, {1, 0, 0, 5}},  // level, east; s carries the roll
        {180, 0, 0, {0, 0, 1, 0}},  // straight up
    };
    NPnode* cam = camera();
    cam->proximity.x = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "tilt " << c.tilt << " heading " << c.heading);
        cam->rotate = {c.tilt, c.heading, c.roll};
        // rotate_vec is worked out from rotate during the update, so a frame must run before it is
        // read.
        frames(1);
        EXPECT_NEAR(cam->rotate_vec.x, c.view.x, 1e-6);
        EXPECT_NEAR(cam->rotate_vec.y, c.view.y, 1e-6);
        EXPECT_NEAR(cam->rotate_vec.z, c.view.z, 1e-6);
        EXPECT_FLOAT_EQ(cam->rotate_vec.s, c.view.s);
    }
}

TEST_F(NPupdateTest, CameraHasZLimitsOnlyAndNoSurface) {
    NPnode* cam = camera();
    cam->proximity.x = 0;
    cam->rotate = {90, 0, 0};
    cam->translate = {179, 0, 1};
    // Cameras climb at half the rate, so -4 moves z by -2: without the limit it would go from 1 to
    // -1.
    cam->translate_rate = {0, 0, -4};
    cam->trigger_lo = {1, 1, 1};
    cam->limit_lo = {500, 500, 0};
    frames(1);
    EXPECT_FLOAT_EQ(cam->translate.x, 179);  // x limit 500 not applied
    EXPECT_FLOAT_EQ(cam->translate.z, 0);    // z limit held
}

TEST_F(NPupdateTest, MainGridOnlyScalesOtherGridsMove) {
    // The main grid's position and angles ignore their rates, but its scale does not: 1 becomes
    // 1.5 in one frame. The grid created under it does follow its translate_rate, from 0 to 1.
    NPnode* grid = mainGrid();
    grid->translate = {0, 0, 0};
    grid->translate_rate = {1, 1, 1};
    grid->rotate_rate = {1, 1, 1};
    grid->scale = {1, 1, 1};
    grid->scale_rate = {0.5f, 0.5f, 0.5f};
    NPnode* sub = nullptr;
    npCaptureStdout([&] { sub = npNodeNew(state, grid, kNPnodeGrid); });
    ASSERT_NE(sub, nullptr);
    sub->translate = {0, 0, 0};
    sub->translate_rate = {1, 0, 0};
    frames(1);
    EXPECT_FLOAT_EQ(grid->translate.x, 0);
    EXPECT_FLOAT_EQ(grid->rotate.x, 0);
    EXPECT_FLOAT_EQ(grid->scale.x, 1.5f);
    EXPECT_FLOAT_EQ(sub->translate.x, 1);
}

}  // namespace
