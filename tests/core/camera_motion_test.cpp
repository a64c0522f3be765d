// Camera motion: the orbit and its glide, node drags and their clamps, and
// root drags in the camera's frame, run through frames of the node update or
// one drag step.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "anim/camera_motion.h"
#include "core/scene_fixture.h"

namespace {

using NPcameraMotionTest = NPsceneTest;

// Runs the glide frame by frame from its first step to its end. The camera starts 30 across and 40
// back from the pin at the goal's height of 5, which makes the orbit radius exactly 50.
TEST_F(NPcameraMotionTest, OrbitGlidesToItsGoalAndEndsWithinATenth) {
    NPnode* root = pinTree();
    root->translate = {0, 0, 0};
    root->scale = {1, 1, 1};
    NPnode* cam = camera();
    state->active_camera = cam;
    cam->translate = {30, -40, 5};
    cam->rotate = {90, 0, 0};  // level, looking along +y
    // Cleared so that the radius read below must have been worked out by npCameraOrbitSet.
    cam->proximity.x = 0;
    npCameraOrbitSet(state);
    const float radius = cam->proximity.x;
    EXPECT_FLOAT_EQ(radius, 50);
    const NPfloatXYZ goal = {0, -radius, 5};  // radius behind the pin's head

    // Reads the camera afresh at each call. At the start it is hypot(30, 10), about 31.62, and
    // after one frame about 30.04.
    auto distance = [&] {
        return std::hypot(cam->translate.x - goal.x, cam->translate.y - goal.y, cam->translate.z - goal.z);
    };
    float before = distance();
    frames(1);
    EXPECT_NEAR(distance(), 0.95f * before, 1e-3);  // 5% of the way per frame
    int frame = 1;
    // At 5% per frame the glide needs a little over 110 frames. The limit of 1000 turns a glide
    // that never ends into a failed check instead of a hang.
    for (; state->orbit_glide && frame < 1000; ++frame) {
        before = distance();
        frames(1);
    }
    EXPECT_EQ(state->orbit_glide, 0);
    // before holds the distance at the start of the last frame, not after it, so this shows that
    // the camera was already within 0.1 when the glide ended.
    EXPECT_LT(before, 0.1f);                      // the glide ended on the frame it came within 0.1
    EXPECT_NEAR(cam->translate.y, goal.y, 1e-4);  // then the camera sits on the goal
    EXPECT_NEAR(cam->translate.x, goal.x, 1e-4);
    EXPECT_NEAR(cam->translate.z, goal.z, 1e-4);
}

// One frame of dragging per row, with mouse movement far beyond what is needed to reach a bound.
// Upward movement is negative, so -1000 ends at +180. The last row moves by only 1 and shows the
// unclamped step, 0.6.
TEST_F(NPcameraMotionTest, DragsOfChildrenStayWithinTheirBounds) {
    struct Case {
        const char* name;
        bool pin_parent;
        int mode;
        NPfloatXY avg;
        float x, ratio;  // expected after one frame
    } const cases[] = {
        {"along a pin, clamped at 180", true, 7, {0, -1000}, 180, 0.1f},
        {"along a pin, clamped at -180", true, 7, {0, 1000}, -180, 0.1f},
        {"ratio up to 1 on a pin", true, 6, {10000, 0}, 0, 1},
        {"ratio down to 0.01 on a pin", true, 0, {-10000, 0}, 0, 0.01f},
        {"ratio up to 1 elsewhere", false, 6, {10000, 0}, 0, 1},
        {"ratio down to 0.01 elsewhere", false, 5, {-10000, 0}, 0, 0.01f},
        {"moves freely elsewhere", false, 7, {1, 0}, 0.6f, 0.1f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NPnode* root = pinTree();
        root->freeze = 1;
        // The parent's shape decides which bounds hold for the child, so the same child is tried
        // under a pin and under a sphere.
        root->topo = c.pin_parent ? kNPtopoPin : kNPtopoSphere;
        NPnode* child = root->child_list_id[0];
        // Each row starts from position 0 and ratio 0.1. Rows that move the child expect the ratio
        // back unchanged, and rows that change the ratio expect x still at 0, so a drag that
        // touches both fields fails.
        child->translate = {0, 0, 0};
        child->ratio = 0.1f;
        child->selected = 1;
        camera()->proximity.x = 10;
        state->active_camera = camera();
        state->mouse_mode = c.mode;
        state->mouse_delta_avg = c.avg;
        frames(1);
        EXPECT_FLOAT_EQ(child->translate.x, c.x);
        EXPECT_FLOAT_EQ(child->ratio, c.ratio);
        // Deselected so that this child does not stay selected while the next row runs its frame.
        child->selected = 0;
    }
}

// With the y flag off, the same drag halves x and z but leaves y at 1. The x and z flags are not
// set here, so the test relies on the fixture having them on.
TEST_F(NPcameraMotionTest, DragScalesOnlyTheFlaggedAxes) {
    NPnode* root = pinTree();
    root->freeze = 1;
    NPnode* child = root->child_list_id[0];
    child->scale = {1, 1, 1};
    child->selected = 1;
    state->axis_y = 0;
    state->mouse_mode = 6;
    state->mouse_delta_avg = {0, 100};
    frames(1);
    EXPECT_FLOAT_EQ(child->scale.x, 0.5f);
    EXPECT_FLOAT_EQ(child->scale.y, 1);
    EXPECT_FLOAT_EQ(child->scale.z, 0.5f);
}

// Calls npNodeDrag directly for a single step, so no other part of the frame update has a share in
// the result. Turning the heading by 90 degrees turns the step from (0, -0.22) to (-0.22, 0).
TEST_F(NPcameraMotionTest, RootDragMovesInTheCameraFrameAndStandsStillWithoutARadius) {
    struct Case {
        float radius, heading;
        int mode;
        NPfloatXY avg;
        NPfloatXYZ moved;
    } const cases[] = {
        {10, 0, 7, {10, 0}, {0.12f, 0, 0}},    // sideways with the cursor
        {10, 0, 7, {0, 10}, {0, -0.22f, 0}},   // vertical: back
        {10, 90, 7, {0, 10}, {-0.22f, 0, 0}},  // in the camera's heading frame
        {10, 0, 6, {0, 10}, {0, 0, -0.22f}},   // mode 6: down
        {0, 0, 7, {10, 10}, {0, 0, 0}},        // no orbit radius: no move
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "radius " << c.radius << " mode " << c.mode);
        NPnode* root = pinTree();
        // The root starts at height 5, so moved is an offset in z: the mode 6 row has to end at
        // 4.78.
        root->translate = {0, 0, 5};
        state->active_camera = camera();
        camera()->proximity.x = c.radius;
        camera()->rotate.y = c.heading;
        // The captured text is dropped; the capture just keeps the drag's console output out of
        // the test log.
        npCaptureStdout([&] {
            state->mouse_mode = c.mode;
            state->mouse_delta_avg = c.avg;
            npNodeDrag(state, root);
        });
        // Compared with a tolerance because the sine and cosine of a 90 degree heading leave small
        // remainders in float.
        EXPECT_NEAR(root->translate.x, c.moved.x, 1e-5);
        EXPECT_NEAR(root->translate.y, c.moved.y, 1e-5);
        EXPECT_NEAR(root->translate.z, 5 + c.moved.z, 1e-5);
    }
}

// A child is dragged relative to its parent, so without one the drag has to print its error and
// leave the position alone.
TEST_F(NPcameraMotionTest, ChildWithoutParentIsReportedAndNotMoved) {
    NPnode* root = pinTree();
    NPnode* child = root->child_list_id[0];
    child->parent_id = nullptr;
    child->translate = {1, 2, 3};
    state->mouse_mode = 7;
    state->mouse_delta_avg = {5, 5};
    const std::string out = npCaptureStdout([&] { npNodeDrag(state, child); });
    // The link is put back before the checks, so the tree is whole again for whatever runs after
    // them, even if one fails.
    child->parent_id = root;
    EXPECT_EQ(out, "err 2458 - id: " + std::to_string(child->id) + " parent node is NULL\n");
    EXPECT_FLOAT_EQ(child->translate.x, 1);
}

}  // namespace
