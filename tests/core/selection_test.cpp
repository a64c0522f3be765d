// Selection: activating a node finds its tree and moves that tree's field.
#include <gtest/gtest.h>

#include "core/scene_fixture.h"
#include "scene/selection.h"

namespace {

using NPselectionTest = NPsceneTest;

TEST_F(NPselectionTest, ActivateFindsTheTreeOfTheNode) {
    NPnode* root = pinTree();
    NPnode* child = root->child_list_id[0];
    NPnode* cam = nullptr;
    NPnode* grid = nullptr;
    NPnode* loose = nullptr;  // under the null node, in no child list
    npCaptureStdout([&] {
        cam = npNodeNew(state, camera(), kNPnodeCamera);
        grid = npNodeNew(state, mainGrid(), kNPnodeGrid);
        loose = npNodeNew(state, state->root_list[0], kNPnodePin);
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

}  // namespace
