// Node and selection command tests: creation by the active node's kind,
// stepping through the pin, grid and camera trees, the camera reset, select
// all, and the axis cycle, each with its console lines.
#include "core/command_fixture.h"

namespace {

// One command makes two nodes, the root pin 8 and its first child 9, but prints a line for the
// root only. Start-up has used the ids up to 7 and the root indexes 0 to 2, so the new tree is at
// index 3.
TEST_F(NPcommandTest, NewNodeAfterStartUpIsAPinTree) {
    EXPECT_EQ(run(kNPcmdNodeNew), "New pin id: 8   branchLevel: 0\n");
    NPnode* root8 = byId(8);
    ASSERT_NE(root8, nullptr);
    EXPECT_EQ(root(3), root8);
    EXPECT_EQ(root8->translate.x, 0.0f);
    EXPECT_EQ(root8->translate.y, 0.0f);
    ASSERT_EQ(root8->child_count, 1);
    EXPECT_EQ(root8->child_list_id[0]->id, 9);
    EXPECT_EQ(state->active_node, root8);
    EXPECT_EQ(state->active_root_index, 3);
}

// On a root that has children, a plain press makes another tree (10 with its child 11), and shift
// adds a child to the active root instead (12). The bare root made directly is 13, and there a
// plain press adds a child, 14, rather than a tree.
TEST_F(NPcommandTest, NewNodeOnAPinRootByItsChildrenAndShift) {
    run(kNPcmdNodeNew);  // root 8 with child 9
    EXPECT_EQ(run(kNPcmdNodeNew), "New pin id: 10   branchLevel: 0\n");
    EXPECT_EQ(state->active_root_index, 4);
    EXPECT_EQ(run(kNPcmdNodeNew, true), "New pin id: 12   branchLevel: 1\n");
    EXPECT_EQ(byId(10)->child_count, 2);
    EXPECT_EQ(state->active_node, byId(10));  // a new child pin does not become active

    NPnode* bare = pin(nullptr);  // a root without children gets its first child
    EXPECT_EQ(run(kNPcmdNodeNew), "New pin id: 14   branchLevel: 1\n");
    EXPECT_EQ(bare->child_count, 1);
}

// A plain press on a child camera adds beside it, under the root camera, and shift adds below it.
// The new camera becomes active each time, unlike a new child pin, so the shift press builds under
// 9 and gives level 2.
TEST_F(NPcommandTest, NewNodeOnAChildCameraAddsASibling) {
    pin(nullptr);  // id 8: with no pin tree the camera tree would make one
    // This press only enters the camera tree from the pin tree; the one after it steps to the
    // first child.
    run(kNPcmdCameraSelect);
    EXPECT_EQ(run(kNPcmdCameraSelect), "camera id: 3\n");
    EXPECT_EQ(run(kNPcmdNodeNew), "New camera id: 9   branchLevel: 1\n");
    EXPECT_EQ(root(1)->child_count, 5);
    EXPECT_EQ(state->active_camera, byId(9));
    EXPECT_EQ(state->active_node, byId(9));
    EXPECT_EQ(run(kNPcmdNodeNew, true), "New camera id: 10   branchLevel: 2\n");
    EXPECT_EQ(run(kNPcmdCameraSelect), "camera id: 2\n");                   // a lone child steps back to the root
    EXPECT_EQ(run(kNPcmdNodeNew), "New camera id: 11   branchLevel: 1\n");  // the root camera's child
}

TEST_F(NPcommandTest, NewNodeOnTheRootGridAddsAChildGrid) {
    run(kNPcmdNodeNew);  // a pin tree exists, so the grid tree is not skipped
    EXPECT_EQ(run(kNPcmdGridSelect), "grid id: 7\n");
    // The id is 10 because the pin tree made first took 8 and 9.
    EXPECT_EQ(run(kNPcmdNodeNew), "New grid id: 10   branchLevel: 1\n");
    EXPECT_EQ(state->active_grid, byId(10));
}

TEST_F(NPcommandTest, PinNextWithoutPinTreesGoesToTheCameraTreeSilently) {
    // Leaves the camera tree first, so that ending at root index 1 shows a real move.
    run(kNPcmdGridSelect);
    EXPECT_EQ(run(kNPcmdPinNext), "");
    EXPECT_EQ(state->active_root_index, 1);
    EXPECT_EQ(state->active_node, root(1));
}

// The roots have indexes 3, 4 and 5 and ids 8, 9 and 10, and the last one made is active. Next
// wraps from 5 to 3, shift wraps from 3 back to 5, and shift again reaches 4.
TEST_F(NPcommandTest, PinNextWrapsAtBothEndsAndReturnsToTheLastPlace) {
    NPnode* r3 = pin(nullptr);
    NPnode* r4 = pin(nullptr);
    NPnode* r5 = pin(nullptr);
    r4->record_id = 42;
    EXPECT_EQ(run(kNPcmdPinNext), "pin id: " + std::to_string(r3->id) + "\n");
    EXPECT_EQ(state->active_root_index, 3);
    EXPECT_EQ(run(kNPcmdPinNext, true), "pin id: " + std::to_string(r5->id) + "\n");
    EXPECT_EQ(run(kNPcmdPinNext, true), "pin id: 9   recordID: 42\n");
    EXPECT_EQ(state->active_pin_root_index, 4);
    EXPECT_EQ(state->active_pin, r4);

    run(kNPcmdCameraSelect);
    EXPECT_EQ(state->active_root_index, 1);
    // Coming from another tree, the command returns to the remembered pin root without stepping
    // on, so it is r4 again and not r5.
    EXPECT_EQ(run(kNPcmdPinNext), "pin id: 9   recordID: 42\n");
    EXPECT_EQ(state->active_root_index, 4);
    EXPECT_EQ(state->active_node, r4);
}

// Among siblings the step is taken on the parent's child_index and wraps within its list of three:
// back from 0 gives 2, and forward from 2 gives 0.
TEST_F(NPcommandTest, PinNextStepsThroughSiblings) {
    NPnode* r = pin(nullptr);
    NPnode* c0 = pin(r);
    pin(r);
    NPnode* c2 = pin(r);
    state->active_node = c0;
    // Must agree with active_node, because the step starts from this index.
    r->child_index = 0;
    EXPECT_EQ(run(kNPcmdPinNext, true), "pin id: " + std::to_string(c2->id) + "\n");
    EXPECT_EQ(r->child_index, 2);
    run(kNPcmdPinNext);
    EXPECT_EQ(state->active_node, c0);
    EXPECT_EQ(state->active_pin, c0);
}

// A press that cannot move, up from a root or down from a leaf, still prints the current node's
// line. Making the child left r active, so the first press starts at the root.
TEST_F(NPcommandTest, ChildParentGoesDownAndUp) {
    NPnode* r = pin(nullptr);  // id 8
    NPnode* c = pin(r);        // id 9
    c->record_id = 7;
    EXPECT_EQ(run(kNPcmdChildParent, true), "pin id: 8   branchLevel: 0\n");  // a root stays
    EXPECT_EQ(state->active_node, r);
    EXPECT_EQ(run(kNPcmdChildParent), "pin id: 9   branchLevel: 1   recordID: 7\n");
    EXPECT_EQ(state->active_pin, c);
    EXPECT_EQ(run(kNPcmdChildParent), "pin id: 9   branchLevel: 1   recordID: 7\n");  // no child
    EXPECT_EQ(run(kNPcmdChildParent, true), "pin id: 8   branchLevel: 0\n");
    EXPECT_EQ(state->active_node, r);
}

TEST_F(NPcommandTest, ChildParentReportsAChildWithoutParent) {
    NPnode* r = pin(nullptr);
    NPnode* c = pin(r);
    state->active_node = c;
    c->parent_id = nullptr;  // as a damaged tree would leave it
    // The error is printed first, then the usual line for the node, which stays active because
    // there is nowhere to go up to.
    EXPECT_EQ(run(kNPcmdChildParent, true), "err 3582 - child node has NULL parent\npin id: 9   branchLevel: 1\n");
    EXPECT_EQ(state->active_node, c);
    // The link is put back so that the tree is whole again when the test ends.
    c->parent_id = r;
}

// The first press comes from the camera tree and only returns to the active grid, 7. The next two
// visit the children in the order they were made, and the fourth goes from the last child to the
// root, not to the first child.
TEST_F(NPcommandTest, GridSelectVisitsRootThenChildrenThenRoot) {
    NPnode* grid = root(2);
    NPnode* g1 = nullptr;
    NPnode* g2 = nullptr;
    npCaptureStdout([&] {
        g1 = npNodeNew(state, grid, kNPnodeGrid);
        g2 = npNodeNew(state, grid, kNPnodeGrid);
    });
    run(kNPcmdCameraSelect);
    state->active_grid = grid;
    const std::string g1_line = "grid id: " + std::to_string(g1->id) + "\n";
    const std::string g2_line = "grid id: " + std::to_string(g2->id) + "\n";
    std::string printed;
    for (int press = 0; press < 4; ++press) printed += run(kNPcmdGridSelect);
    EXPECT_EQ(printed, "grid id: 7\n" + g1_line + g2_line + "grid id: 7\n");
    EXPECT_EQ(state->active_root_index, 2);
    EXPECT_EQ(state->active_grid, grid);
}

// The root camera is active from the start, so the first press already steps to child 3. After the
// last child, 6, comes the root, 2.
TEST_F(NPcommandTest, CameraSelectStepsThroughTheChildCameras) {
    std::string printed;
    for (int press = 0; press < 5; ++press) printed += run(kNPcmdCameraSelect);
    EXPECT_EQ(printed, "camera id: 3\ncamera id: 4\ncamera id: 5\ncamera id: 6\ncamera id: 2\n");
    EXPECT_EQ(state->active_camera, root(1));
}

// The field of view is in the camera's data record, apart from the node's position and rotation.
// All three are changed first, to show that the reset restores both places.
TEST_F(NPcommandTest, CameraResetPutsASlotCameraBackAtItsPreset) {
    run(kNPcmdCameraSelect);
    run(kNPcmdCameraSelect);
    NPnode* camera = state->active_node;
    ASSERT_EQ(camera->id, 4);
    camera->translate = {1.0f, 2.0f, 3.0f};
    camera->rotate = {4.0f, 5.0f, 6.0f};
    npCameraData(camera)->fov = 90.0f;
    EXPECT_EQ(run(kNPcmdCameraSelect, true), "Reset camera id: 4\n");
    EXPECT_EQ(camera->translate.x, -0.5f);
    EXPECT_EQ(camera->translate.y, 0.0f);
    EXPECT_EQ(camera->translate.z, 571.75f);
    EXPECT_EQ(camera->rotate.x + camera->rotate.y + camera->rotate.z, 0.0f);
    EXPECT_EQ(npCameraData(camera)->fov, 35.0f);
    EXPECT_EQ(state->active_node, camera);
}

TEST_F(NPcommandTest, CameraResetFromAPinTreeLeavesThePinTreeActive) {
    NPnode* r = pin(nullptr);
    NPnode* camera = root(1);
    // Zeroed so that the preset values below can come only from the reset.
    camera->translate = {0.0f, 0.0f, 0.0f};
    camera->rotate = {0.0f, 0.0f, 0.0f};
    // From a pin tree, shift resets the active camera instead of the active node and prints the
    // plain camera line, without "Reset".
    EXPECT_EQ(run(kNPcmdCameraSelect, true), "camera id: 2\n");
    EXPECT_EQ(camera->translate.x, -27.0f);
    EXPECT_EQ(camera->translate.y, -25.0f);
    EXPECT_EQ(camera->translate.z, 9.0f);
    EXPECT_EQ(camera->rotate.x, 75.0f);
    EXPECT_EQ(camera->rotate.y, 30.0f);
    EXPECT_EQ(state->active_node, r);
    EXPECT_EQ(state->active_root_index, 3);
}

// Covers the pins of all trees, children included, but no cameras. The active node is a child in a
// tree that is not the last one made, and it must stay active through both presses.
TEST_F(NPcommandTest, SelectAllTwiceLeavesEverythingUnselected) {
    NPnode* r = pin(nullptr);
    NPnode* c = pin(r);
    NPnode* r2 = pin(nullptr);
    state->active_node = c;
    // Creating r2 made its tree the active one, so the index is set back to match c.
    state->active_root_index = 3;
    run(kNPcmdSelectAll);
    EXPECT_EQ(state->select_all, 1);
    for (NPnode* node : {r, c, r2}) EXPECT_EQ(node->selected, 1);
    EXPECT_EQ(root(1)->selected, 0);
    EXPECT_EQ(state->active_node, c);
    run(kNPcmdSelectAll);
    EXPECT_EQ(state->select_all, 0);
    for (NPnode* node : {r, c, r2}) EXPECT_EQ(node->selected, 0);
    EXPECT_EQ(state->active_node, c);
}

// Select all started outside the pin trees first moves into one, which prints that pin's line, and
// then selects. Deselect all clears both the nodes' flags and the select_all flag.
TEST_F(NPcommandTest, SelectAllFromTheCameraTreeEntersThePinTrees) {
    NPnode* r = pin(nullptr);
    run(kNPcmdCameraSelect);
    EXPECT_EQ(run(kNPcmdSelectAll), "pin id: 8\n");
    EXPECT_EQ(state->active_root_index, 3);
    EXPECT_EQ(r->selected, 1);
    run(kNPcmdDeselectAll);
    EXPECT_EQ(r->selected, 0);
    EXPECT_EQ(state->select_all, 0);
}

// The camera is active at first, so the toggle does nothing. Making a pin moves the active node
// into a pin tree, where the same command flips its flag.
TEST_F(NPcommandTest, SelectToggleWorksOnlyInPinTrees) {
    EXPECT_EQ(run(kNPcmdSelectToggle), "");
    EXPECT_EQ(root(1)->selected, 0);
    NPnode* r = pin(nullptr);
    run(kNPcmdSelectToggle);
    EXPECT_EQ(r->selected, 1);
    run(kNPcmdSelectToggle);
    EXPECT_EQ(r->selected, 0);
}

// The cycle starts from XYZ, so the first press gives XY and the fifth comes back to XYZ.
TEST_F(NPcommandTest, AxesCycleThroughFiveSets) {
    const struct {
        uint8_t x, y, z;
        const char* printed;
    } steps[] = {{1, 1, 0, "axes: XY\n"},
                 {1, 0, 0, "axes: X\n"},
                 {0, 1, 0, "axes: Y\n"},
                 {0, 0, 1, "axes: Z\n"},
                 {1, 1, 1, "axes: XYZ\n"}};
    for (const auto& step : steps) {
        EXPECT_EQ(run(kNPcmdAxes), step.printed);
        EXPECT_EQ(state->axis_x, step.x);
        EXPECT_EQ(state->axis_y, step.y);
        EXPECT_EQ(state->axis_z, step.z);
    }
    // X and Z without Y is none of the five sets, so the cycle has no next step: the press prints
    // nothing and leaves the axes as they are.
    state->axis_x = 1;
    state->axis_y = 0;
    state->axis_z = 1;
    EXPECT_EQ(run(kNPcmdAxes), "");
    EXPECT_EQ(state->axis_x + state->axis_y + state->axis_z, 2);
}

TEST_F(NPcommandTest, DeleteOfTheActivePinTreeReturnsToTheCamera) {
    run(kNPcmdNodeNew);
    // The child is deleted before its root. Each line names the node that becomes active next: the
    // parent 8 after the child, then the root camera 2 once the tree is gone.
    EXPECT_EQ(run(kNPcmdNodeDelete), "Delete id: 9   Select id: 8\nDelete id: 8   Select id: 2\n");
    EXPECT_EQ(state->root_count, 3);
    EXPECT_EQ(state->active_root_index, 1);
    EXPECT_EQ(run(kNPcmdNodeDelete), "Root id: 2 Locked - Delete Disabled\n");
}

}  // namespace

namespace {

// Regression: Tab on a node left under the null node (which lists no
// children) read an empty child list.
TEST_F(NPcommandTest, PinNextOnANodeUnderTheNullNodeStays) {
    // Some pin tree must exist, or the command would go to the camera tree and never try to step
    // among siblings.
    pin(nullptr);
    NPnode* stray = pin(root(0));
    state->active_node = stray;
    EXPECT_EQ(run(kNPcmdPinNext), "pin id: " + std::to_string(stray->id) + "\n");
    EXPECT_EQ(state->active_node, stray);
}

// Regression: a child_index loaded below 0 stepped to a place before the list.
TEST_F(NPcommandTest, GridSelectWithALoadedNegativeChildIndexReturnsToTheRoot) {
    NPnode* grid = root(2);
    NPnode* child = nullptr;
    npCaptureStdout([&] { child = npNodeNew(state, grid, kNPnodeGrid); });
    state->active_root_index = 2;
    state->active_node = child;
    // An index below 0 must end as a step past a lone child does, at the root grid with the index
    // back at 0.
    grid->child_index = -5;
    EXPECT_EQ(run(kNPcmdGridSelect), "grid id: 7\n");
    EXPECT_EQ(grid->child_index, 0);
}

// Regression: the camera reset turned any node of the camera tree into a
// camera, over the kind record it owns.
TEST_F(NPcommandTest, CameraResetLeavesANonCameraAlone) {
    NPnode* stray = pin(root(1));
    // Kept only to compare addresses: a reset that gave the node a camera record would change the
    // pointer.
    const void* record = stray->data;
    // Makes the camera tree the active one, so the reset looks at the active node itself, which
    // here is a pin.
    state->active_root_index = 1;
    state->active_node = stray;
    EXPECT_EQ(run(kNPcmdCameraSelect, true), "");
    EXPECT_EQ(stray->type, kNPnodePin);
    EXPECT_EQ(stray->data, record);
}

}  // namespace
