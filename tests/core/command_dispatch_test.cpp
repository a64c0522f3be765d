// Dispatcher tests: routing, the selection walk over every tree (children
// before parents, the user's place restored) and codes that do nothing.
#include <memory>
#include <vector>

#include "core/command_fixture.h"

namespace {

std::string colorLine(int index, int r, int g, int b) {
    return "color index: " + std::to_string(index) + "   r: " + std::to_string(r) + "   g: " + std::to_string(g) +
           "   b: " + std::to_string(b) + "\n";
}

class NPdispatchTest : public NPcommandTest {
protected:
    // Two pin trees: A (8) with a1 (9) holding a11 (10) and a2 (11); B (12)
    // with b1 (13). B is the active node, in pin tree 4.
    void SetUp() override {
        NPcommandTest::SetUp();
        a = pin(nullptr);
        a1 = pin(a);
        a11 = pin(a1);
        a2 = pin(a);
        b = pin(nullptr);
        b1 = pin(b);
        ASSERT_EQ(b1->id, 13);
        ASSERT_EQ(state->active_node, b);
        ASSERT_EQ(state->active_root_index, 4);
    }
    NPnode *a, *a1, *a11, *a2, *b, *b1;
};

TEST_F(NPdispatchTest, WalkReachesEverySelectedNodeChildrenFirstAndRestoresThePlace) {
    NPnode* camera3 = byId(3);  // a selected camera, as a loaded table can leave it
    const struct {
        NPnode* node;
        int index;
    } marked[] = {{camera3, 5}, {a11, 1}, {a1, 2}, {b1, 3}, {b, 4}};
    for (const auto& m : marked) {
        m.node->selected = 1;
        m.node->color_index = m.index;
    }
    // a1 is selected under its unselected root A; a2 and A stay as they are.
    EXPECT_EQ(run(kNPcmdColorNext), colorLine(6, 255, 168, 0) + colorLine(2, 255, 0, 0) + colorLine(3, 0, 0, 255) +
                                        colorLine(4, 255, 255, 0) + colorLine(5, 152, 0, 255));
    EXPECT_EQ(state->active_node, b);
    EXPECT_EQ(state->active_root_index, 4);
    EXPECT_EQ(a->color_index, 0);
    EXPECT_EQ(a2->color_index, 0);
}

TEST_F(NPdispatchTest, UnselectedActiveNodeIsTheOnlyOneChanged) {
    a1->selected = a11->selected = b1->selected = 1;
    EXPECT_EQ(run(kNPcmdColorNext), colorLine(1, 0, 255, 0));
    EXPECT_EQ(b->color_index, 1);
    EXPECT_EQ(a1->color_index, 0);
}

TEST_F(NPdispatchTest, SelectedActiveNodeInTheCameraTreeIsChangedAlone) {
    b1->selected = 1;
    NPnode* camera = root(1);
    camera->selected = 1;
    state->active_root_index = 1;
    state->active_node = camera;
    EXPECT_EQ(run(kNPcmdAlphaDown), "alpha: 245\n");
    EXPECT_EQ(b1->color.a, 255);
}

TEST_F(NPdispatchTest, MovementStartAndStopReachEverySelectedNode) {
    a11->selected = b->selected = b1->selected = 1;
    run(kNPcmdMoveYPos);
    for (NPnode* node : {a11, b, b1}) EXPECT_FLOAT_EQ(node->translate_rate.y, 0.05f);
    EXPECT_EQ(a1->translate_rate.y, 0.0f);
    run(kNPcmdMoveYPosStop);
    for (NPnode* node : {a11, b, b1}) EXPECT_EQ(node->translate_rate.y, 0.0f);
}

TEST_F(NPdispatchTest, CodesWithoutAHandlerDoNothing) {
    b->selected = b1->selected = 1;
    for (int code :
         {0, -1, 108, 109, 4243, 4247, 4249, 4298, 4305, 4306, 4308, 4311, 4314, 4319, 4320, 4327, 4333, 100000}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(run(code), "");
        EXPECT_EQ(state->active_node, b);
        EXPECT_EQ(state->active_root_index, 4);
    }
    EXPECT_EQ(b->color_index, 0);
    EXPECT_EQ(b->color.a, 255);
}

// The walk must not recurse: a table can chain nodes 262,143 levels deep.
TEST_F(NPcommandTest, TreeWalkSurvivesTheDeepestChain) {
    constexpr int kDepth = kNPnodeMax - 1;
    auto chain = std::make_unique<NPnode[]>(kDepth);
    std::vector<NPnode*> links(kDepth, nullptr);
    for (int i = 0; i < kDepth; ++i) {
        chain[i].selected = 1;
        chain[i].child_list_id = &links[i];
        if (i + 1 < kDepth) {
            links[i] = &chain[i + 1];
            chain[i].child_count = 1;
        }
    }
    npCommandTree(state, kNPcmdPointSize, &chain[0]);
    EXPECT_EQ(chain[0].point_size, 1.0f);
    EXPECT_EQ(chain[kDepth - 1].point_size, 1.0f);
    EXPECT_EQ(state->active_node, &chain[0]);  // the root comes last
}

TEST_F(NPdispatchTest, SelectAndDeselectReachUnselectedNodesToo) {
    state->active_node = a;
    npCommandTree(state, kNPcmdSelect, a);
    for (NPnode* node : {a, a1, a11, a2}) EXPECT_EQ(node->selected, 1);
    EXPECT_EQ(b->selected, 0);
    npCommandTree(state, kNPcmdDeselect, a);
    for (NPnode* node : {a, a1, a11, a2}) EXPECT_EQ(node->selected, 0);
}

}  // namespace
