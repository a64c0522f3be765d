// Sample scene tests: the nodes each command adds, where they stand, their
// colours after the colour refresh, the console lines, and the closing
// camera select.
#include "core/command_fixture.h"
#include "scene/palette.h"

namespace {

// Runs the sample scene commands and checks the trees they build, the text they print and the
// selection they leave behind. The fixture scene holds seven nodes in three roots, so new nodes
// start at id 8 and new roots at index 3. The tree, spin and chain samples refresh their colours
// from the palette, the array does not, and a finished command ends by selecting the camera root.
// The last tests cover unnamed codes, a refresh under select all, and a root limit reached midway.
std::string colorLine(int index, int r, int g, int b) {
    return "color index: " + std::to_string(index) + "   r: " + std::to_string(r) + "   g: " + std::to_string(g) +
           "   b: " + std::to_string(b) + "\n";
}

// Looks up the node's own index and compares the colour with the result. The index is copied first
// because the lookup writes to it, and alpha is left out because the palette does not supply it.
void expectPaletteColor(const NPnode* node) {
    int index = node->color_index;
    NPubyteRGBA expected{};
    npPaletteLookup(&index, &expected);
    EXPECT_EQ(node->color.r, expected.r) << "id " << node->id;
    EXPECT_EQ(node->color.g, expected.g) << "id " << node->id;
    EXPECT_EQ(node->color.b, expected.b) << "id " << node->id;
}

using NPsampleTest = NPcommandTest;

TEST_F(NPsampleTest, TreeAddsNineNodesWithTheirPaletteColours) {
    const std::string printed = run(kNPcmdSampleTree);
    // The refresh walks the new tree children first: b c d f h g e a R.
    const std::string up = colorLine(2, 255, 0, 0) + colorLine(15, 127, 127, 127) + colorLine(2, 255, 0, 0) +
                           colorLine(2, 255, 0, 0) + colorLine(5, 152, 0, 255) + colorLine(4, 255, 255, 0) +
                           colorLine(3, 0, 0, 255) + colorLine(15, 127, 127, 127) + colorLine(1, 0, 255, 0);
    // The refresh steps each colour up and then down again, so an index ends where it began but
    // its colour is now looked up. Node b goes from 1 to 2 and back to 1, and the root from 0 to 1
    // to 0.
    const std::string down = colorLine(1, 0, 255, 0) + colorLine(14, 152, 0, 0) + colorLine(1, 0, 255, 0) +
                             colorLine(1, 0, 255, 0) + colorLine(4, 255, 255, 0) + colorLine(3, 0, 0, 255) +
                             colorLine(2, 255, 0, 0) + colorLine(14, 152, 0, 0) + colorLine(0, 50, 101, 101);
    EXPECT_EQ(printed, up + down + "camera id: 2\n");

    // Seven fixture nodes and nine new ones.
    EXPECT_EQ(state->node_count, 16);
    NPnode* r = byId(8);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(root(3), r);
    EXPECT_EQ(r->translate.x, 0.0f);
    EXPECT_EQ(r->translate.y, 0.0f);
    // The expected tree by id, with parent 0 standing for the root, which has none. The colour
    // indices are those from before the refresh.
    const struct {
        int id, parent, color_index;
    } shape[] = {{8, 0, 0},  {9, 8, 14},  {10, 9, 1},  {11, 9, 14}, {12, 9, 1},
                 {13, 9, 2}, {14, 13, 1}, {15, 13, 3}, {16, 15, 4}};
    for (const auto& s : shape) {
        const NPnode* node = byId(s.id);
        ASSERT_NE(node, nullptr) << s.id;
        EXPECT_EQ(node->parent_id ? node->parent_id->id : 0, s.parent) << s.id;
        EXPECT_EQ(node->color_index, s.color_index) << s.id;
        // The refresh must leave no selection behind on the new nodes.
        EXPECT_EQ(node->selected, 0) << s.id;
        expectPaletteColor(node);
    }
    EXPECT_EQ(state->select_all, 0);
    // The closing camera select makes root 1 active again, while the active pin stays on the new
    // tree.
    EXPECT_EQ(state->active_root_index, 1);
    EXPECT_EQ(state->active_node, root(1));
    EXPECT_EQ(state->active_pin_root_index, 3);
    EXPECT_EQ(state->active_pin, r);
}

// The grid is placed around the active root's position, except with alt held or when root 3 is the
// active one; then it is placed around the origin.
TEST_F(NPsampleTest, ArrayCentresOnTheActiveRootUnlessAltOrRoot3) {
    const struct {
        const char* name;
        bool alt;
        bool from_root3;
        float x, y, z;  // the centre
    } cases[] = {{"camera", false, false, -27.0f, -25.0f, 9.0f},
                 {"alt", true, false, 0.0f, 0.0f, 0.0f},
                 {"root3", false, true, 0.0f, 0.0f, 0.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Rebuilds the scene for each row. Otherwise the 36 roots of the row before would remain
        // and shift the root indices.
        TearDown();
        SetUp();
        int roots_before = state->root_count;
        int nodes_before = state->node_count;
        // The extra pin becomes root 3 and the active node. It is moved to 50, 50, 50 so that a
        // grid wrongly centred on it would show, and the counts taken above grow by one to include
        // it.
        if (c.from_root3) {
            NPnode* r3 = pin(nullptr);
            r3->translate = {50.0f, 50.0f, 50.0f};
            roots_before += 1;
            nodes_before += 1;
        }
        state->key_alt = c.alt ? 1 : 0;
        EXPECT_EQ(run(kNPcmdSampleArray), "camera id: 2\n");
        EXPECT_EQ(state->root_count - roots_before, 36);
        // 36 trees of nine nodes each.
        EXPECT_EQ(state->node_count - nodes_before, 324);
        const NPnode* first = root(roots_before);
        const NPnode* last = root(state->root_count - 1);
        // The grid is six by six with a spacing of 15, starting 45 below the centre and ending at
        // -45 + 5 * 15 = 30 above it. In the camera row, x runs from -72 to 3.
        EXPECT_FLOAT_EQ(first->translate.x, c.x - 45.0f);
        EXPECT_FLOAT_EQ(first->translate.y, c.y - 45.0f);
        EXPECT_FLOAT_EQ(first->translate.z, c.z);
        EXPECT_FLOAT_EQ(root(roots_before + 1)->translate.y, c.y - 30.0f);  // j runs inside i
        EXPECT_FLOAT_EQ(last->translate.x, c.x + 30.0f);
        EXPECT_FLOAT_EQ(last->translate.y, c.y + 30.0f);
        // No colour refresh: the branch keeps the default colour.
        const NPnode* a = first->child_list_id[0];
        EXPECT_EQ(a->color_index, 14);
        // Index 14 has red 152 in the palette, so 50 shows that no lookup took place.
        EXPECT_EQ(a->color.r, 50);
        EXPECT_EQ(state->active_root_index, 1);
        EXPECT_EQ(state->active_pin, last);
    }
}

TEST_F(NPsampleTest, SpinAddsFiveTreesOfWhichFourTurn) {
    const std::string printed = run(kNPcmdSampleSpin);
    const std::string tail = "pin id: 8\npin id: 17\npin id: 26\npin id: 35\ncamera id: 2\n";
    ASSERT_GE(printed.size(), tail.size());
    // Just the end of the output is compared, since the colour lines of the refresh come before
    // it.
    EXPECT_EQ(printed.substr(printed.size() - tail.size()), tail);
    EXPECT_EQ(state->root_count, 8);
    // Five trees of nine nodes on top of the seven.
    EXPECT_EQ(state->node_count, 7 + 45);

    // Spin about z for the five roots in order. The third root stands still, and its nodes e and g
    // turn about x instead.
    const float turns[] = {0.001f, -0.001f, 0.0f, 0.005f, 0.001f};
    for (int tree = 0; tree < 5; ++tree) {
        SCOPED_TRACE(tree);
        const NPnode* r = root(3 + tree);
        EXPECT_EQ(r->rotate_rate.z, turns[tree]);
        const NPnode* a = r->child_list_id[0];
        // Node e is the fourth child of a, and f and g are the first two children of e.
        const NPnode* e = a->child_list_id[3];
        const NPnode* f = e->child_list_id[0];
        const NPnode* g = e->child_list_id[1];
        EXPECT_EQ(a->color_index, tree == 2 ? 0 : 14);
        EXPECT_EQ(f->color_index, tree == 3 ? 2 : 1);
        EXPECT_EQ(e->rotate_rate.x, tree == 2 ? 0.001f : 0.0f);
        EXPECT_EQ(g->rotate_rate.x, tree == 2 ? 0.005f : 0.0f);
        expectPaletteColor(a);
        expectPaletteColor(f);
    }
    // Four pin steps from the last root wrap round to the fourth tree.
    EXPECT_EQ(state->active_pin_root_index, 6);
    EXPECT_EQ(state->active_pin, root(6));
    EXPECT_EQ(state->active_root_index, 1);
}

// Seven nodes form the small tree, ids 8 to 14, and five more hang below it one under another, ids
// 15 to 19.
TEST_F(NPsampleTest, ChainHangsABentChainUnderASmallTree) {
    run(kNPcmdSampleChain);
    EXPECT_EQ(state->node_count, 7 + 12);
    const NPnode* r = byId(8);
    EXPECT_EQ(r->rotate.z, 1.7f);
    EXPECT_EQ(r->scale.x, 1.5f);
    EXPECT_EQ(r->scale.z, 1.5f);
    EXPECT_EQ(r->translate.x, -3.0f);
    EXPECT_EQ(r->translate.y, -22.0f);
    // Each link has the one before it as parent, so the level rises by one from 4 to 8. The tilt
    // is compared exactly because it is stored as given, not computed.
    const struct {
        int id, parent, color_index;
        float tilt;
        int level;
    } chain[] = {
        {15, 14, 3, -0.7f, 4}, {16, 15, 3, 0.7f, 5}, {17, 16, 4, 0.7f, 6}, {18, 17, 2, 0.7f, 7}, {19, 18, 1, 1.5f, 8}};
    // The chain starts under node 14, so its own place in the small tree is checked first.
    EXPECT_EQ(byId(14)->parent_id, byId(12));
    for (const auto& c : chain) {
        const NPnode* node = byId(c.id);
        ASSERT_NE(node, nullptr) << c.id;
        EXPECT_EQ(node->parent_id, byId(c.parent)) << c.id;
        EXPECT_EQ(node->color_index, c.color_index) << c.id;
        EXPECT_EQ(node->rotate.x, c.tilt) << c.id;
        EXPECT_EQ(node->branch_level, c.level) << c.id;
        expectPaletteColor(node);
    }
    EXPECT_EQ(state->active_root_index, 1);
}

// These four codes build nothing. Each run steps to the next camera, and with shift the current
// camera is reset without moving on.
TEST_F(NPsampleTest, UnnamedSampleCodesActAsCameraSelect) {
    for (int code = 4265; code <= 4268; ++code) {
        SCOPED_TRACE(code);
        TearDown();
        SetUp();
        // Moves the active node off the cameras, so the first run has to return to camera 2 before
        // the second can step to 3.
        pin(nullptr);
        EXPECT_EQ(run(code), "camera id: 2\n");
        EXPECT_EQ(run(code), "camera id: 3\n");
        EXPECT_EQ(run(code, true), "Reset camera id: 3\n");
        // The seven fixture nodes and the pin, so no sample was added.
        EXPECT_EQ(state->node_count, 8);
        EXPECT_EQ(state->active_camera, byId(3));
    }
}

// With select all already on, the refresh must not reach the older nodes. One step up and one step
// down are printed, both for the new root.
TEST_F(NPsampleTest, RefreshWithSelectAllSetColoursOnlyTheNewRoot) {
    NPnode* old_root = pin(nullptr);
    run(kNPcmdSelectAll);
    ASSERT_EQ(state->select_all, 1);
    // Changes the index without a lookup, so the colour is still the default. Had the refresh
    // reached this node, its red would become 255.
    old_root->color_index = 2;
    EXPECT_EQ(run(kNPcmdSampleTree), colorLine(1, 0, 255, 0) + colorLine(0, 50, 101, 101) + "camera id: 2\n");
    EXPECT_EQ(old_root->color.r, 50);  // not refreshed
    EXPECT_EQ(old_root->selected, 1);
    // The old root took id 8, so the new one is 9, and it is left selected because select all was
    // on before the command.
    EXPECT_EQ(byId(9)->selected, 1);
}

TEST_F(NPsampleTest, RefusedRootEndsTheCommandAndKeepsWhatWasMade) {
    // Fills the scene to one root short of the limit; the capture keeps anything printed on the
    // way out of the test output.
    npCaptureStdout([&] {
        while (state->root_count < kNPnodeRootMax - 1) npNodeNew(state, nullptr, kNPnodePin);
    });
    const int nodes_before = state->node_count;
    const std::string refused = "err 4489 - kNPnodeRootMax - max root nodes hit limit\n";
    // The first tree of the array takes the last free root and is kept whole with its nine nodes.
    // The second root is refused, which ends the command before the closing camera select, so the
    // error is all that is printed.
    EXPECT_EQ(run(kNPcmdSampleArray), refused);
    EXPECT_EQ(state->root_count, kNPnodeRootMax);
    EXPECT_EQ(state->node_count, nodes_before + 9);
    // No root is free now, so the tree command stops at its first node and the count stays the
    // same.
    EXPECT_EQ(run(kNPcmdSampleTree), refused);
    EXPECT_EQ(state->node_count, nodes_before + 9);
}

}  // namespace
