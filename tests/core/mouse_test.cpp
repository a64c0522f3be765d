// Mouse: drag modes, picking and selection, returning to the tree that was
// active, and the motion adding up. The picking pass is replaced by a fake
// hook that reports a chosen id.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "core/scene_fixture.h"
#include "input/mouse.h"

namespace {

constexpr int kLeft = 0, kMiddle = 1, kRight = 2;
// A press is 0 and a release is 1, so an up_or_down argument that tests true means the button was
// let go.
constexpr int kDown = 0, kUp = 1;

// The pick hook has no parameter for test data, so the answer it gives and the count of its calls
// live here. SetUp zeroes both, which keeps one test's picks out of the next.
int g_fake_pick_id = 0;
int g_pick_calls = 0;
// Ignores the state and the coordinates: what lies under the cursor is decided by g_fake_pick_id
// alone. Counting the calls lets a test tell a press that picks from one that keeps the earlier
// pick.
int npFakePick(NPstate*, int, int) {
    ++g_pick_calls;
    return g_fake_pick_id;
}

// Feeds button events to the real handler with only the picking pass replaced. A test builds its
// nodes, calls button() with the id that the pick should report, then reads the mode, selection
// and active node back from state.
class NPmouseTest : public NPsceneTest {
protected:
    void SetUp() override {
        NPsceneTest::SetUp();
        // A failed ASSERT in SetUp makes gtest skip the test body, so no test runs unless the
        // global state and the fixture's state are the same object.
        ASSERT_EQ(npStateGet(), state);
        state->hooks.pick = npFakePick;
        g_fake_pick_id = 0;
        g_pick_calls = 0;
    }

    // One button event at (100, 100); returns what it printed.
    std::string button(int which, int up_or_down, int picks = 0) {
        // Set anew on each call, so leaving out `picks` means a press in empty space (id 0), even
        // right after a press on a node.
        g_fake_pick_id = picks;
        return npCaptureStdout([&] { npMouseButtonEvent(state, which, up_or_down, 100, 100); });
    }
};

// ---------------------------------------------------------------------------
// Drag modes
// ---------------------------------------------------------------------------

TEST_F(NPmouseTest, DragModeTable) {
    struct Event {
        int button, up_or_down;
    };
    // `mode` is mouse_mode after the last event, and `picks` counts hook calls over the whole
    // list. For "both in space zoom", the left press picks and gives mode 5, then the right press,
    // with left still held, changes the mode to 4 without a second pick.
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
        {"both on a node, right let go: look", true, {{kLeft, kDown}, {kRight, kDown}, {kRight, kUp}}, 5, 1},
        {"middle on a node picks, mode stays 0", true, {{kMiddle, kDown}}, 0, 1},
        {"any other button acts as the middle one", true, {{5, kDown}}, 0, 1},
        {"left click ends at 0", true, {{kLeft, kDown}, {kLeft, kUp}}, 0, 1},
        {"a second left press after a release picks again",
         false,
         {{kLeft, kDown}, {kLeft, kUp}, {kLeft, kDown}},
         5,
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NPnode* root = pinTree();
        // The rows share one state, so the held buttons and the mode are cleared here. Otherwise a
        // row's first press could be taken as the second button of a pair, which does not pick.
        state->mouse_left = state->mouse_right = 0;
        state->mouse_mode = 0;
        g_pick_calls = 0;
        for (const Event& e : c.events) button(e.button, e.up_or_down, c.on_node ? root->id : 0);
        EXPECT_EQ(state->mouse_mode, c.mode);
        EXPECT_EQ(g_pick_calls, c.picks);
        // Done after the checks, because a release changes mouse_mode itself.
        for (const Event& e : c.events) button(e.button, kUp);  // let go of everything
    }
}

// The pin stands at z 1 with z scale 2, so its head, the orbit target, is at 1 + 5 * 2 = 11. The
// camera at (10, 0, 11) then differs from the target (10, 20, 11) only in y, which makes the
// radius exactly 20.
TEST_F(NPmouseTest, MiddlePressPicksAndSetsTheOrbit) {
    NPnode* root = pinTree();
    root->translate = {10, 20, 1};
    root->scale = {1, 1, 2};
    NPnode* cam = camera();
    cam->translate = {10, 0, 11};
    // Starts at 0 so that the radius of 20 checked below can come only from the press.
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

// The mode follows from the picked id being nonzero, not from finding a node for it: 99999 gives
// the node drag mode 7. Since something was hit, the press does not switch to the camera tree as a
// press in space would.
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
    // Ends the first press, so the next one is a new click that flips the flag back to 1.
    button(kRight, kUp);
    button(kRight, kDown, a->id);
    EXPECT_EQ(a->selected, 1);
}

// Both branches of the left press run in turn: a is selected already, so the group a and b
// survives, while c is not, so a and b are cleared and c alone is selected.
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
    // A nonzero record id takes the place of the node id in the line, label included.
    root->record_id = 4711;
    EXPECT_EQ(button(kLeft, kDown, root->id), "recordID: 4711 \n");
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
    // The pin tree was created last, so its root is the last one in the list.
    EXPECT_EQ(state->active_root_index, state->root_count - 1);
    EXPECT_EQ(state->active_node, root);
    EXPECT_EQ(state->mouse_mode, 0);
}

TEST_F(NPmouseTest, ClickInSpaceReturnsToTheGridTreeOrStaysOnTheCamera) {
    // From the grid tree: back to the active grid, without a line.
    state->active_root_index = 2;
    // Both are set because the release returns to active_grid, while the press replaces
    // active_node with the camera.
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

// A radius above 0 marks a running orbit. It starts at 0 here, the right press in space measures
// one, and the release must put it back to 0.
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

// Each event adds its step from mouse_last and then moves mouse_last along. From (100, 100), the
// steps are (5, -10) and (2, 5), which sum to (7, -5). Measuring each event from the press point
// instead would give (12, -15).
TEST_F(NPmouseTest, MotionAccumulatesFromTheLastPosition) {
    button(kLeft, kDown);  // mouse_last = (100, 100)
    npMouseMotionEvent(state, 105, 90);
    npMouseMotionEvent(state, 107, 95);
    EXPECT_FLOAT_EQ(state->mouse_delta.x, 7);
    EXPECT_FLOAT_EQ(state->mouse_delta.y, -5);
    EXPECT_EQ(state->mouse_last.x, 107);
    EXPECT_EQ(state->mouse_last.y, 95);
}

// ---------------------------------------------------------------------------
// Id colours
// ---------------------------------------------------------------------------

TEST(NPpickId, PixelDecodesToTheIdOrToNothing) {
    // The id is red * 65536 + green * 256 + blue, so (3, 255, 255) is 196608 + 65280 + 255 =
    // 262143, the highest id accepted. One more, (4, 0, 0), is out of range and decodes to 0, the
    // same answer as for a black pixel.
    struct Case {
        uint8_t r, g, b;
        int id;
    } const cases[] = {
        {0, 0, 1, 1},       {0, 0, 255, 255},      {0, 1, 0, 256}, {0, 255, 255, 65535},
        {1, 0, 0, 65536},   {3, 255, 255, 262143}, {0, 0, 0, 0},   {4, 0, 0, 0},  // 262144
        {255, 255, 255, 0},
    };
    for (const Case& c : cases) {
        // The casts make a failure print numbers; a uint8_t would be streamed as a character.
        EXPECT_EQ(npPickDecode(c.r, c.g, c.b), c.id) << int(c.r) << "," << int(c.g) << "," << int(c.b);
    }
}

}  // namespace
