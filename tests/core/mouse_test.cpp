// Mouse: drag modes, picking and selection, returning to the tree that was
// active, the orbit and its glide, node drags and their clamps. The picking
// pass is replaced by a fake hook that reports a chosen id.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "core/scene_fixture.h"
#include "input/mouse.h"
#include "scene/selection.h"

namespace {

constexpr int kLeft = 0, kMiddle = 1, kRight = 2;
constexpr int kDown = 0, kUp = 1;

int g_fake_pick_id = 0;
int g_pick_calls = 0;
int npFakePick(NPstate*, int, int) {
    ++g_pick_calls;
    return g_fake_pick_id;
}

class NPmouseTest : public NPsceneTest {
protected:
    void SetUp() override {
        NPsceneTest::SetUp();
        ASSERT_EQ(npStateGet(), state);
        state->hooks.pick = npFakePick;
        g_fake_pick_id = 0;
        g_pick_calls = 0;
    }

    // One button event at (100, 100); returns what it printed.
    std::string button(int which, int up_or_down, int picks = 0) {
        g_fake_pick_id = picks;
        return npCaptureStdout([&] { npMouseButton(which, up_or_down, 100, 100); });
    }

    // A pin root of its own tree, made the tree the user works in.
    NPnode* pinTree() {
        NPnode* root = pin();
        pin(root);
        state->active_root_index = state->root_count - 1;
        state->active_pin_root_index = state->active_root_index;
        state->active_node = state->active_pin = root;
        return root;
    }

};

// ---------------------------------------------------------------------------
// Drag modes
// ---------------------------------------------------------------------------

TEST_F(NPmouseTest, DragModeTable) {
    struct Event {
        int button, up_or_down;
    };
    struct Case {
        const char* name;
        bool on_node;
        std::vector<Event> events;
        int mode;
        int picks;
    } const cases[] = {
        {"left on a node drags", true, {{kLeft, kDown}}, 7, 1},
        {"right on a node lifts", true, {{kRight, kDown}}, 6, 1},
        {"left in space looks", false, {{kLeft, kDown}}, 5, 1},
        {"right in space flies", false, {{kRight, kDown}}, 2, 1},
        {"both in space zoom, one pick", false, {{kLeft, kDown}, {kRight, kDown}}, 4, 1},
        {"left on a node then right keeps the pick", true, {{kLeft, kDown}, {kRight, kDown}}, 7, 1},
        {"right on a node then left", true, {{kRight, kDown}, {kLeft, kDown}}, 7, 1},
        {"both, left let go: fly", false, {{kLeft, kDown}, {kRight, kDown}, {kLeft, kUp}}, 2, 1},
        {"both, right let go: look", false, {{kLeft, kDown}, {kRight, kDown}, {kRight, kUp}}, 5, 1},
        {"both on a node, right let go: look", true,
         {{kLeft, kDown}, {kRight, kDown}, {kRight, kUp}}, 5, 1},
        {"middle on a node picks, mode stays 0", true, {{kMiddle, kDown}}, 0, 1},
        {"any other button acts as the middle one", true, {{5, kDown}}, 0, 1},
        {"left click ends at 0", true, {{kLeft, kDown}, {kLeft, kUp}}, 0, 1},
        {"a second left press after a release picks again", false,
         {{kLeft, kDown}, {kLeft, kUp}, {kLeft, kDown}}, 5, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NPnode* root = pinTree();
        state->mouse_left = state->mouse_right = 0;
        state->mouse_mode = 0;
        g_pick_calls = 0;
        for (const Event& e : c.events) button(e.button, e.up_or_down, c.on_node ? root->id : 0);
        EXPECT_EQ(state->mouse_mode, c.mode);
        EXPECT_EQ(g_pick_calls, c.picks);
        for (const Event& e : c.events) button(e.button, kUp);  // let go of everything
    }
}

TEST_F(NPmouseTest, MiddlePressPicksAndSetsTheOrbit) {
    NPnode* root = pinTree();
    root->translate = {10, 20, 1};
    root->scale = {1, 1, 2};
    NPnode* cam = camera();
    cam->translate = {10, 0, 11};
    cam->proximity.x = 0;
    state->active_camera = cam;
    const std::string out = button(kMiddle, kDown, root->id);
    EXPECT_EQ(out, "id: " + std::to_string(root->id) + " \n");
    EXPECT_EQ(state->mouse_mode, 0);
    EXPECT_EQ(state->picked_id, root->id);
    EXPECT_EQ(state->active_node, root);
    EXPECT_FLOAT_EQ(state->orbit_target.z, 11);  // the pin's head: z + 5 scale z
    EXPECT_FLOAT_EQ(cam->proximity.x, 20);       // radius taken from the distance
    EXPECT_EQ(state->orbit_glide, 1);
}

TEST_F(NPmouseTest, PickedIdWithoutANodeStillDragsAndSelectsNothing) {
    NPnode* root = pinTree();
    const std::string out = button(kLeft, kDown, 99999);
    EXPECT_EQ(out, "");
    EXPECT_EQ(state->picked_id, 99999);
    EXPECT_EQ(state->mouse_mode, 7);
    EXPECT_EQ(state->active_node, root);  // no camera select either
}

// ---------------------------------------------------------------------------
// Selection
// ---------------------------------------------------------------------------

TEST_F(NPmouseTest, RightPressTogglesTheSelectionAndActivates) {
    NPnode* a = pinTree();
    NPnode* b = pinTree();
    a->selected = 1;
    b->selected = 1;
    button(kRight, kDown, a->id);
    EXPECT_EQ(a->selected, 0);
    EXPECT_EQ(b->selected, 1);
    EXPECT_EQ(state->active_node, a);
    EXPECT_EQ(state->active_pin, a);
    button(kRight, kUp);
    button(kRight, kDown, a->id);
    EXPECT_EQ(a->selected, 1);
}

TEST_F(NPmouseTest, LeftClickSelectsOnlyAnUnselectedNode) {
    NPnode* a = pinTree();
    NPnode* b = pinTree();
    NPnode* c = pinTree();
    a->selected = b->selected = 1;
    button(kLeft, kDown, a->id);  // already selected: the others stay
    EXPECT_EQ(b->selected, 1);
    button(kLeft, kUp);
    button(kLeft, kDown, c->id);  // not selected: it becomes the only one
    EXPECT_EQ(a->selected, 0);
    EXPECT_EQ(b->selected, 0);
    EXPECT_EQ(c->selected, 1);
    EXPECT_EQ(state->active_node, c);
}

TEST_F(NPmouseTest, PickLineNamesTheRecordIdWhenThereIsOne) {
    NPnode* root = pinTree();
    EXPECT_EQ(button(kLeft, kDown, root->id), "id: " + std::to_string(root->id) + " \n");
    button(kLeft, kUp);
    root->record_id = 4711;
    EXPECT_EQ(button(kLeft, kDown, root->id), "recordID: 4711 \n");
}

TEST_F(NPmouseTest, ActivateFindsTheTreeOfTheNode) {
    NPnode* root = pinTree();
    NPnode* child = root->child_list_id[0];
    NPnode* cam = nullptr;
    NPnode* grid = nullptr;
    NPnode* loose = nullptr;  // under the null node, in no child list
    npCaptureStdout([&] {
        cam = npNodeNew(camera(), state, kNPnodeCamera);
        grid = npNodeNew(mainGrid(), state, kNPnodeGrid);
        loose = npNodeNew(state->root_list[0], state, kNPnodePin);
    });
    const int pin_index = state->root_count - 1;
    struct Case {
        NPnode* node;
        int index;
        NPnode* NPstate::*field;  // the active field the node lands in, if any
    } const cases[] = {
        {child, pin_index, &NPstate::active_pin},
        {cam, 1, &NPstate::active_camera},
        {grid, 2, &NPstate::active_grid},
        {loose, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "root index " << c.index);
        state->active_pin_root_index = 77;
        npNodeActivate(state, c.node);
        EXPECT_EQ(state->active_root_index, c.index);
        EXPECT_EQ(state->active_node, c.node);
        if (c.field) {
            EXPECT_EQ(state->*c.field, c.node);
        }
        EXPECT_EQ(state->active_pin_root_index, c.index >= 3 ? pin_index : 77);
    }
}

// ---------------------------------------------------------------------------
// Release rules
// ---------------------------------------------------------------------------

TEST_F(NPmouseTest, ClickInSpaceUsesTheCameraAndReturnsToThePinTree) {
    NPnode* root = pinTree();
    button(kLeft, kDown);
    EXPECT_EQ(state->active_root_index, 1);  // the camera tree for the drag
    EXPECT_EQ(state->mouse_mode, 5);
    EXPECT_EQ(button(kLeft, kUp), "pin id: " + std::to_string(root->id) + "\n");
    EXPECT_EQ(state->active_root_index, state->root_count - 1);
    EXPECT_EQ(state->active_node, root);
    EXPECT_EQ(state->mouse_mode, 0);
}

TEST_F(NPmouseTest, ClickInSpaceReturnsToTheGridTreeOrStaysOnTheCamera) {
    // From the grid tree: back to the active grid, without a line.
    state->active_root_index = 2;
    state->active_node = state->active_grid = mainGrid();
    button(kRight, kDown);
    EXPECT_EQ(state->active_root_index, 1);
    EXPECT_EQ(button(kRight, kUp), "");
    EXPECT_EQ(state->active_node, mainGrid());
    EXPECT_EQ(state->active_root_index, 2);

    // From the camera tree: nothing to return to.
    state->active_root_index = 1;
    state->active_node = camera();
    EXPECT_EQ(button(kLeft, kDown), "");  // no camera select: already there
    EXPECT_EQ(button(kLeft, kUp), "");
    EXPECT_EQ(state->active_node, camera());
}

TEST_F(NPmouseTest, ReleaseOfAFlyEndsTheOrbit) {
    pinTree();
    state->active_camera = camera();
    camera()->proximity.x = 0;
    button(kRight, kDown);
    EXPECT_EQ(state->mouse_mode, 2);
    EXPECT_GT(camera()->proximity.x, 0);  // the press set a radius
    button(kRight, kUp);
    EXPECT_EQ(camera()->proximity.x, 0);
    EXPECT_EQ(state->picked_id, 0);
}

TEST_F(NPmouseTest, MotionAccumulatesFromTheLastPosition) {
    button(kLeft, kDown);  // mouse_last = (100, 100)
    npMouseMotion(105, 90);
    npMouseMotion(107, 95);
    EXPECT_FLOAT_EQ(state->mouse_delta.x, 7);
    EXPECT_FLOAT_EQ(state->mouse_delta.y, -5);
    EXPECT_EQ(state->mouse_last.x, 107);
    EXPECT_EQ(state->mouse_last.y, 95);
}

// ---------------------------------------------------------------------------
// Per-frame effects
// ---------------------------------------------------------------------------

TEST_F(NPmouseTest, OrbitGlidesToItsGoalAndEndsWithinATenth) {
    NPnode* root = pinTree();
    root->translate = {0, 0, 0};
    root->scale = {1, 1, 1};
    NPnode* cam = camera();
    state->active_camera = cam;
    cam->translate = {30, -40, 5};
    cam->rotate = {90, 0, 0};  // level, looking along +y
    cam->proximity.x = 0;
    npCameraOrbitSet(state);
    const float radius = cam->proximity.x;
    EXPECT_FLOAT_EQ(radius, 50);
    const NPfloatXYZ goal = {0, -radius, 5};  // radius behind the pin's head

    auto distance = [&] {
        return std::hypot(cam->translate.x - goal.x, cam->translate.y - goal.y,
                          cam->translate.z - goal.z);
    };
    float before = distance();
    frames(1);
    EXPECT_NEAR(distance(), 0.95f * before, 1e-3);  // 5% of the way per frame
    int frame = 1;
    for (; state->orbit_glide && frame < 1000; ++frame) {
        before = distance();
        frames(1);
    }
    EXPECT_EQ(state->orbit_glide, 0);
    EXPECT_LT(before, 0.1f);  // the glide ended on the frame it came within 0.1
    EXPECT_NEAR(cam->translate.y, goal.y, 1e-4);  // then the camera sits on the goal
    EXPECT_NEAR(cam->translate.x, goal.x, 1e-4);
    EXPECT_NEAR(cam->translate.z, goal.z, 1e-4);
}

TEST_F(NPmouseTest, DragsOfChildrenStayWithinTheirBounds) {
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
        root->topo = c.pin_parent ? kNPtopoPin : kNPtopoSphere;
        NPnode* child = root->child_list_id[0];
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
        child->selected = 0;
    }
}

TEST_F(NPmouseTest, DragScalesOnlyTheFlaggedAxes) {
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

TEST_F(NPmouseTest, RootDragMovesInTheCameraFrameAndStandsStillWithoutARadius) {
    struct Case {
        float radius, heading;
        int mode;
        NPfloatXY avg;
        NPfloatXYZ moved;
    } const cases[] = {
        {10, 0, 7, {10, 0}, {0.12f, 0, 0}},     // sideways with the cursor
        {10, 0, 7, {0, 10}, {0, -0.22f, 0}},    // vertical: back
        {10, 90, 7, {0, 10}, {-0.22f, 0, 0}},   // in the camera's heading frame
        {10, 0, 6, {0, 10}, {0, 0, -0.22f}},    // mode 6: down
        {0, 0, 7, {10, 10}, {0, 0, 0}},         // no orbit radius: no move
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "radius " << c.radius << " mode " << c.mode);
        NPnode* root = pinTree();
        root->translate = {0, 0, 5};
        state->active_camera = camera();
        camera()->proximity.x = c.radius;
        camera()->rotate.y = c.heading;
        npCaptureStdout([&] {
            state->mouse_mode = c.mode;
            state->mouse_delta_avg = c.avg;
            npNodeDrag(root, state);
        });
        EXPECT_NEAR(root->translate.x, c.moved.x, 1e-5);
        EXPECT_NEAR(root->translate.y, c.moved.y, 1e-5);
        EXPECT_NEAR(root->translate.z, 5 + c.moved.z, 1e-5);
    }
}

TEST_F(NPmouseTest, ChildWithoutParentIsReportedAndNotMoved) {
    NPnode* root = pinTree();
    NPnode* child = root->child_list_id[0];
    child->parent_id = nullptr;
    child->translate = {1, 2, 3};
    state->mouse_mode = 7;
    state->mouse_delta_avg = {5, 5};
    const std::string out = npCaptureStdout([&] { npNodeDrag(child, state); });
    child->parent_id = root;
    EXPECT_EQ(out, "err 2458 - id: " + std::to_string(child->id) + " parent node is NULL\n");
    EXPECT_FLOAT_EQ(child->translate.x, 1);
}

// ---------------------------------------------------------------------------
// Id colours
// ---------------------------------------------------------------------------

TEST(NPpickId, PixelDecodesToTheIdOrToNothing) {
    struct Case {
        uint8_t r, g, b;
        int id;
    } const cases[] = {
        {0, 0, 1, 1},     {0, 0, 255, 255},      {0, 1, 0, 256}, {0, 255, 255, 65535},
        {1, 0, 0, 65536}, {3, 255, 255, 262143}, {0, 0, 0, 0},   {4, 0, 0, 0},  // 262144
        {255, 255, 255, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(npPickDecode(c.r, c.g, c.b), c.id) << int(c.r) << "," << int(c.g) << "," << int(c.b);
    }
}

}  // namespace
