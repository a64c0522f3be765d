// Node store: creation limits and ids, pin and grid placement, deletion of
// roots and subtrees with their console lines and the selection left behind,
// and the checked attach.
//
// Sections (in this order): the initial scene, ids, limits, placement of
// pins and grids, deletion, the null node and the attach, deep chains,
// camera presets, pin trees in a batch.
#include <gtest/gtest.h>
#include <pthread.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/startup.h"
#include "console_capture.h"
#include "io/table_writer.h"
#include "scene/change_marks.h"
#include "scene/node_pool.h"
#include "scene/node_store.h"

namespace {

class NodeStore : public ::testing::Test {
protected:
    void SetUp() override {
        startup = npCaptureStdout([&] { state = npStateNew(); });
        ASSERT_NE(state, nullptr);
    }
    void TearDown() override { npStateFree(state); }

    NPnode* root(int index) const { return state->root_list[index]; }

    // A successful creation prints nothing.
    NPnode* make(NPnode* parent, int kind) { return npNodeNew(state, parent, kind); }

    // Every active field and root entry must name a live node.
    void expectNoStaleReference() const {
        auto live = [&](const NPnode* node) {
            return node == nullptr || (node->id > 0 && node->id < kNPnodeMax && state->node_by_id[node->id] == node);
        };
        EXPECT_TRUE(live(state->active_node));
        EXPECT_TRUE(live(state->active_camera));
        EXPECT_TRUE(live(state->active_grid));
        EXPECT_TRUE(live(state->active_pin));
        for (int i = 0; i < state->root_count; ++i) EXPECT_TRUE(live(root(i))) << "root " << i;
        EXPECT_EQ(root(state->root_count), nullptr);
    }

    NPstate* state = nullptr;
    std::string startup;  // console lines of npStateNew
};

TEST_F(NodeStore, InitialSceneHoldsSevenNodesInThreeRoots) {
    ASSERT_EQ(state->root_count, 3);
    EXPECT_EQ(state->node_count, 7);
    const int kinds[] = {kNPnodeNull,   kNPnodeCamera, kNPnodeCamera, kNPnodeCamera,
                         kNPnodeCamera, kNPnodeCamera, kNPnodeGrid};
    for (int id = 1; id <= 7; ++id) {
        ASSERT_NE(state->node_by_id[id], nullptr) << id;
        EXPECT_EQ(state->node_by_id[id]->id, id);
        EXPECT_EQ(state->node_by_id[id]->type, kinds[id - 1]) << id;
    }
    EXPECT_EQ(root(0)->id, 1);
    EXPECT_EQ(root(1)->id, 2);
    EXPECT_EQ(root(2)->id, 7);
    EXPECT_EQ(root(2)->texture_id, 1);

    // The root camera carries the four preset cameras, slots 0 to 3.
    NPnode* camera = root(1);
    ASSERT_EQ(camera->child_count, 4);
    const NPfloatXYZ translate[] = {{-27, -25, 9}, {-0.5f, 0, 571.75f}, {0, -90, 7}, {85, 0, 7}};
    const NPfloatXYZ rotate[] = {{75, 30, 0}, {0, 0, 0}, {90, 0, 0}, {90, -90, 0}};
    for (int slot = 0; slot < 4; ++slot) {
        const NPnode* preset = camera->child_list_id[slot];
        EXPECT_EQ(preset->id, 3 + slot);
        EXPECT_EQ(preset->branch_level, 1);
        EXPECT_EQ(preset->parent_id, camera);
        EXPECT_FLOAT_EQ(preset->translate.x, translate[slot].x) << slot;
        EXPECT_FLOAT_EQ(preset->translate.y, translate[slot].y) << slot;
        EXPECT_FLOAT_EQ(preset->translate.z, translate[slot].z) << slot;
        EXPECT_FLOAT_EQ(preset->rotate.x, rotate[slot].x) << slot;
        EXPECT_FLOAT_EQ(preset->rotate.y, rotate[slot].y) << slot;
        EXPECT_FLOAT_EQ(preset->rotate.z, rotate[slot].z) << slot;
        ASSERT_NE(npCameraData(preset), nullptr);
        EXPECT_EQ(npCameraData(preset)->id, preset->id);
    }
    EXPECT_FLOAT_EQ(camera->translate.x, -27.0f);
    EXPECT_FLOAT_EQ(camera->rotate.y, 30.0f);

    // Both camera selections step back to the root camera.
    EXPECT_EQ(startup, "Starting...\ncamera id: 2\ncamera id: 2\n");
    EXPECT_EQ(state->active_root_index, 1);
    EXPECT_EQ(state->active_node, camera);
    EXPECT_EQ(state->active_camera, camera);
    EXPECT_EQ(camera->child_index, 0);
    EXPECT_EQ(state->active_grid, root(2));
    EXPECT_EQ(state->active_pin_root_index, 2);
    EXPECT_EQ(state->active_pin, root(2));

    EXPECT_EQ(make(nullptr, kNPnodePin)->id, 8);
}

TEST_F(NodeStore, IdsAreNotReusedWhileTheCounterLasts) {
    NPnode* first = make(nullptr, kNPnodePin);
    ASSERT_EQ(first->id, 8);
    npCaptureStdout([&] { npNodeDelete(state, first); });
    EXPECT_EQ(state->node_by_id[8], nullptr);
    EXPECT_EQ(make(nullptr, kNPnodePin)->id, 9);
}

// Regression: once the counter was used up every new node took id 262143,
// so two live nodes shared one id and node_by_id lost the first of them.
TEST_F(NodeStore, UsedUpCounterHandsOutAFreeIdNeverALiveOne) {
    NPnode* freed = make(nullptr, kNPnodePin);  // id 8
    npCaptureStdout([&] { npNodeDelete(state, freed); });
    state->last_id = kNPnodeMax - 2;  // as after 262142 nodes were made

    NPnode* last = make(nullptr, kNPnodePin);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->id, kNPnodeMax - 1);
    NPnode* reused = make(nullptr, kNPnodePin);
    ASSERT_NE(reused, nullptr);
    EXPECT_EQ(reused->id, 8);
    EXPECT_EQ(state->node_by_id[kNPnodeMax - 1], last);
    EXPECT_EQ(state->node_by_id[8], reused);

    // With every id live the node is refused and nothing changes.
    static NPnode occupant;
    std::vector<int> filled;
    for (int id = 1; id < kNPnodeMax; ++id)
        if (!state->node_by_id[id]) {
            state->node_by_id[id] = &occupant;
            filled.push_back(id);
        }
    const int nodes = state->node_count;
    const int roots = state->root_count;
    NPnode* refused = reinterpret_cast<NPnode*>(1);
    const std::string out = npCaptureStdout([&] { refused = npNodeNew(state, nullptr, kNPnodePin); });
    for (int id : filled) state->node_by_id[id] = nullptr;
    EXPECT_EQ(refused, nullptr);
    EXPECT_EQ(out, "err 4487 - kNPnodeMax hit, max new nodes hit limit\n");
    EXPECT_EQ(state->node_count, nodes);
    EXPECT_EQ(state->root_count, roots);
}

TEST_F(NodeStore, LimitsRefuseWithTheirLinesAndChangeNothing) {
    // Children: the 267th child of one node.
    NPnode* parent = make(nullptr, kNPnodePin);
    for (int i = 0; i < kNPnodeChildMax; ++i) ASSERT_NE(make(parent, kNPnodePin), nullptr);
    NPnode* child = parent->child_list_id[0];
    NPnode* got = nullptr;
    std::string out = npCaptureStdout([&] { got = npNodeNew(state, parent, kNPnodePin); });
    EXPECT_EQ(got, nullptr);
    EXPECT_EQ(out, "err 4488 - kNPnodeChildMax hit, cannot create child node\n");
    EXPECT_EQ(parent->child_count, kNPnodeChildMax);
    // The limit counts children, not descendants.
    EXPECT_NE(make(child, kNPnodePin), nullptr);

    // Roots.
    while (state->root_count < kNPnodeRootMax) ASSERT_NE(make(nullptr, kNPnodePin), nullptr);
    const int nodes = state->node_count;
    out = npCaptureStdout([&] { got = npNodeNew(state, nullptr, kNPnodePin); });
    EXPECT_EQ(got, nullptr);
    EXPECT_EQ(out, "err 4489 - kNPnodeRootMax - max root nodes hit limit\n");
    EXPECT_EQ(state->root_count, kNPnodeRootMax);
    EXPECT_EQ(state->node_count, nodes);

    // Live nodes: the count is checked before anything else.
    const int saved = state->node_count;
    state->node_count = kNPnodeMax;
    out = npCaptureStdout([&] { got = npNodeNew(state, child, kNPnodePin); });
    state->node_count = saved;
    EXPECT_EQ(got, nullptr);
    EXPECT_EQ(out, "err 4487 - kNPnodeMax hit, max new nodes hit limit\n");
    EXPECT_EQ(child->child_count, 1);
}

TEST_F(NodeStore, PinRootsFillRingsOf24) {
    struct Case {
        int nth;
        float x, y;
    };
    const Case cases[] = {
        {1, 0, 0},     {13, -180, 0},  {14, 165, 0}, {25, 0, 15},    {168, 15, 90},
        {169, 0, -15}, {312, 15, -90}, {313, 0, 0},  {320, -105, 0},
    };
    std::vector<NPnode*> pins;
    for (int i = 0; i < 320; ++i) pins.push_back(make(nullptr, kNPnodePin));
    for (const Case& c : cases) {
        const NPnode* pin = pins[c.nth - 1];
        EXPECT_FLOAT_EQ(pin->translate.x, c.x) << "pin root " << c.nth;
        EXPECT_FLOAT_EQ(pin->translate.y, c.y) << "pin root " << c.nth;
        EXPECT_EQ(pin->topo, 0);
        EXPECT_EQ(pin->geometry, 16);
    }
    EXPECT_EQ(state->active_root_index, 322);
    EXPECT_EQ(state->active_pin_root_index, 322);
    EXPECT_EQ(state->active_node, pins.back());
    EXPECT_EQ(state->active_pin, pins.back());
}

TEST_F(NodeStore, ChildPinsFillRingsOnTheirParent) {
    NPnode* parent = make(nullptr, kNPnodePin);
    std::vector<NPnode*> children;
    for (int i = 0; i < kNPnodeChildMax; ++i) children.push_back(make(parent, kNPnodePin));
    struct Case {
        int nth;
        float x, y;
    };
    const Case cases[] = {{1, 0, 0},    {2, -15, 0},   {13, -180, 0},   {14, 165, 0}, {25, 0, 15},
                          {145, 0, 90}, {146, 0, -15}, {147, -15, -15}, {266, 0, -90}};
    for (const Case& c : cases) {
        const NPnode* child = children[c.nth - 1];
        EXPECT_FLOAT_EQ(child->translate.x, c.x) << "child " << c.nth;
        EXPECT_FLOAT_EQ(child->translate.y, c.y) << "child " << c.nth;
        EXPECT_EQ(child->topo, kNPtopoTorus);
        EXPECT_EQ(child->geometry, 7);
        EXPECT_EQ(child->branch_level, 1);
    }
    EXPECT_EQ(parent->child_index, kNPnodeChildMax - 1);

    // Under a cube the child is a pin and keeps the pin shape.
    parent->child_list_id[0]->topo = kNPtopoCube;
    NPnode* on_cube = make(parent->child_list_id[0], kNPnodePin);
    EXPECT_EQ(on_cube->topo, kNPtopoPin);
    EXPECT_EQ(on_cube->geometry, 16);
    EXPECT_EQ(on_cube->branch_level, 2);
}

TEST_F(NodeStore, ChildGridsAreTurnedByTheirPosition) {
    struct Row {
        NPfloatXYZ rotate, translate;
    };
    const Row rows[] = {
        {{90, 90, 180}, {0, 0, 0}},   {{90, 0, 180}, {0, 0, 0}},  {{90, 90, 180}, {90, 0, 0}},
        {{90, 90, 180}, {-90, 0, 0}}, {{90, 0, 180}, {0, 90, 0}}, {{90, 0, 180}, {0, -90, 0}},
        {{0, 0, 0}, {0, 0, 90}},      {{0, 0, 0}, {0, 0, -90}},   {{0, 0, 0}, {0, 0, 0}},
    };
    NPnode* main_grid = root(2);
    for (int c = 1; c <= 9; ++c) {
        const NPnode* grid = make(main_grid, kNPnodeGrid);
        const Row& row = rows[c - 1];
        EXPECT_FLOAT_EQ(grid->rotate.x, row.rotate.x) << "grid " << c;
        EXPECT_FLOAT_EQ(grid->rotate.y, row.rotate.y) << "grid " << c;
        EXPECT_FLOAT_EQ(grid->rotate.z, row.rotate.z) << "grid " << c;
        EXPECT_FLOAT_EQ(grid->translate.x, row.translate.x) << "grid " << c;
        EXPECT_FLOAT_EQ(grid->translate.y, row.translate.y) << "grid " << c;
        EXPECT_FLOAT_EQ(grid->translate.z, row.translate.z) << "grid " << c;
        EXPECT_EQ(state->active_grid, grid);
        EXPECT_EQ(state->active_node, grid);
    }
    // A root grid gets no placement.
    const NPnode* grid_root = make(nullptr, kNPnodeGrid);
    EXPECT_FLOAT_EQ(grid_root->rotate.x, 0.0f);
    EXPECT_FLOAT_EQ(grid_root->translate.x, 0.0f);
}

TEST_F(NodeStore, LockedRootsAreNotDeleted) {
    for (int index = 0; index < 3; ++index) {
        NPnode* locked = root(index);
        const std::string out = npCaptureStdout([&] { npNodeDelete(state, locked); });
        EXPECT_EQ(out, "Root id: " + std::to_string(locked->id) + " Locked - Delete Disabled\n");
        EXPECT_EQ(root(index), locked);
    }
    EXPECT_EQ(state->root_count, 3);
    EXPECT_EQ(state->node_count, 7);
    EXPECT_EQ(root(1)->child_count, 4);
    npNodeDelete(state, nullptr);  // no node: nothing happens
}

TEST_F(NodeStore, DeletingTheOnlyPinTreeGoesDeepestAndLastFirst) {
    // 8 has children 9 and 10; 9 has 11 and 12; 10 has 13. The current child
    // of 8 is its first, so the walk cannot rely on child_index.
    NPnode* top = make(nullptr, kNPnodePin);
    NPnode* a = make(top, kNPnodePin);
    NPnode* b = make(top, kNPnodePin);
    make(a, kNPnodePin);
    make(a, kNPnodePin);
    make(b, kNPnodePin);
    top->child_index = 0;

    const std::string out = npCaptureStdout([&] { npNodeDelete(state, top); });
    EXPECT_EQ(out,
              "Delete id: 13   Select id: 10\n"
              "Delete id: 10   Select id: 9\n"
              "Delete id: 12   Select id: 11\n"
              "Delete id: 11   Select id: 9\n"
              "Delete id: 9   Select id: 8\n"
              "Delete id: 8   Select id: 2\n");
    EXPECT_EQ(state->node_count, 7);
    EXPECT_EQ(state->root_count, 3);
    for (int id = 8; id <= 13; ++id) EXPECT_EQ(state->node_by_id[id], nullptr) << id;
    // No pin tree left: the root camera is active.
    EXPECT_EQ(state->active_root_index, 1);
    EXPECT_EQ(state->active_node, root(1));
    EXPECT_EQ(state->active_camera, root(1));
    EXPECT_EQ(state->active_pin, nullptr);
    EXPECT_EQ(state->active_pin_root_index, 0);
    expectNoStaleReference();
}

TEST_F(NodeStore, DeletingAChildSelectsItsSiblingOrParent) {
    NPnode* top = make(nullptr, kNPnodePin);
    NPnode* first = make(top, kNPnodePin);
    NPnode* second = make(top, kNPnodePin);
    NPnode* third = make(top, kNPnodePin);
    // The current child is the last: after removing the middle one it is
    // clamped to the new last entry.
    std::string out = npCaptureStdout([&] { npNodeDelete(state, second); });
    EXPECT_EQ(out, "Delete id: 10   Select id: 11\n");
    ASSERT_EQ(top->child_count, 2);
    EXPECT_EQ(top->child_list_id[0], first);
    EXPECT_EQ(top->child_list_id[1], third);
    EXPECT_EQ(top->child_list_id[2], nullptr);
    EXPECT_EQ(top->child_index, 1);
    EXPECT_EQ(state->active_pin, third);

    npCaptureStdout([&] { npNodeDelete(state, third); });
    out = npCaptureStdout([&] { npNodeDelete(state, first); });
    EXPECT_EQ(out, "Delete id: 9   Select id: 8\n");
    EXPECT_EQ(top->child_count, 0);
    EXPECT_EQ(state->active_node, top);
    expectNoStaleReference();
}

// Regression: deleting a root removed the entry at active_root_index, which
// need not be the root's own, leaving the freed root in root_list.
TEST_F(NodeStore, DeletingARootRemovesItsOwnEntry) {
    NPnode* p1 = make(nullptr, kNPnodePin);
    NPnode* p2 = make(nullptr, kNPnodePin);
    NPnode* p3 = make(nullptr, kNPnodePin);
    ASSERT_EQ(state->active_root_index, 5);

    const std::string out = npCaptureStdout([&] { npNodeDelete(state, p1); });
    EXPECT_EQ(out, "Delete id: 8   Select id: 9\n");
    ASSERT_EQ(state->root_count, 5);
    EXPECT_EQ(root(3), p2);
    EXPECT_EQ(root(4), p3);
    EXPECT_EQ(state->active_root_index, 3);
    EXPECT_EQ(state->active_pin_root_index, 3);
    EXPECT_EQ(state->active_node, p2);
    expectNoStaleReference();

    // The last root: the selection moves back to the one before it.
    npCaptureStdout([&] { npNodeDelete(state, p3); });
    EXPECT_EQ(state->root_count, 4);
    EXPECT_EQ(state->active_root_index, 3);
    EXPECT_EQ(state->active_node, p2);
    expectNoStaleReference();
}

// Regression: a deleted subtree could hold the active camera or grid, which
// then named a freed node.
TEST_F(NodeStore, NoActiveFieldKeepsAFreedNode) {
    NPnode* top = make(nullptr, kNPnodePin);
    NPnode* child = make(top, kNPnodePin);
    NPnode* grid = make(child, kNPnodeGrid);
    NPnode* camera = make(child, kNPnodeCamera);
    ASSERT_EQ(state->active_grid, grid);
    ASSERT_EQ(state->active_camera, camera);
    npCaptureStdout([&] { npNodeDelete(state, child); });
    EXPECT_EQ(state->active_node, top);
    EXPECT_EQ(state->active_pin, top);
    expectNoStaleReference();
}

TEST_F(NodeStore, NodeUnderTheNullNodeIsNotListedByIt) {
    NPnode* null_node = root(0);
    NPnode* orphan = make(null_node, kNPnodePin);
    EXPECT_EQ(orphan->parent_id, null_node);
    EXPECT_EQ(orphan->branch_level, 1);
    EXPECT_EQ(null_node->child_count, 0);

    const std::string out = npCaptureStdout([&] { npNodeDelete(state, orphan); });
    EXPECT_EQ(out, "Delete id: 8   Select id: 1\n");
    EXPECT_EQ(null_node->child_count, 0);
    EXPECT_EQ(state->active_node, null_node);
    EXPECT_EQ(state->node_count, 7);
}

// The checked attach: each refusal leaves every link and the links count as
// they were; a loop is found through a subtree linked after the sets were
// built, and through a parent deep in a long chain.
TEST_F(NodeStore, AttachRefusesLoopsFullListsAndNodesNotWaiting) {
    NPnode* null_node = root(0);
    NPnode* waiting = make(null_node, kNPnodePin);
    NPnode* below = make(waiting, kNPnodePin);
    NPnode* pin = make(nullptr, kNPnodePin);
    NPnode* chain = pin;
    for (int i = 0; i < 200; ++i) chain = make(chain, kNPnodePin);
    NPnode* full = make(nullptr, kNPnodePin);
    while (full->child_count < kNPnodeChildMax) make(full, kNPnodePin);
    NPnode* other = make(null_node, kNPnodePin);

    NPattachSets sets;
    ASSERT_TRUE(npAttachSetsBuild(state, &sets));
    // `other` goes under `below` first, so a loop back to it runs through
    // an attach the sets learnt, not a link they were built from.
    ASSERT_EQ(npNodeAttach(state, &sets, other, below), kNPattached);
    struct Case {
        const char* what;
        NPnode* node;
        NPnode* parent;
        NPattachResult result;
    };
    const Case cases[] = {
        {"no node", nullptr, pin, kNPattachRefused},
        {"no parent", waiting, nullptr, kNPattachRefused},
        {"the null node as parent", waiting, null_node, kNPattachRefused},
        {"a node in a tree", below, pin, kNPattachRefused},
        {"its own child", waiting, waiting, kNPattachLoop},
        {"under its own subtree", waiting, other, kNPattachLoop},
        {"a full list", waiting, full, kNPattachFull},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const uint64_t version = npNodeLinksVersion(state);
        const int children = c.parent ? c.parent->child_count : 0;
        EXPECT_EQ(npNodeAttach(state, &sets, c.node, c.parent), c.result);
        EXPECT_EQ(npNodeLinksVersion(state), version);
        if (c.parent) {
            EXPECT_EQ(c.parent->child_count, children);
        }
        EXPECT_EQ(waiting->parent_id, null_node);
    }

    const uint64_t version = npNodeLinksVersion(state);
    const int child_index = chain->child_index;
    ASSERT_EQ(npNodeAttach(state, &sets, waiting, chain), kNPattached);
    EXPECT_GT(npNodeLinksVersion(state), version);
    EXPECT_EQ(waiting->parent_id, chain);
    EXPECT_EQ(chain->child_list_id[chain->child_count - 1], waiting);
    EXPECT_EQ(chain->child_index, child_index);  // left to the loader
    EXPECT_EQ(waiting->branch_level, 1);         // likewise
}

TEST_F(NodeStore, ChildWithoutParentIsReportedAndReleased) {
    NPnode* top = make(nullptr, kNPnodePin);
    NPnode* child = make(top, kNPnodePin);
    top->child_count = 0;  // as if the link had been lost
    top->child_list_id[0] = nullptr;
    child->parent_id = nullptr;
    const std::string out = npCaptureStdout([&] { npNodeDelete(state, child); });
    EXPECT_EQ(out, "err 3464 - id: 9 branchLevel: 1 parent is NULL\nDelete id: 9   Select id: 8\n");
    EXPECT_EQ(state->node_by_id[9], nullptr);
    expectNoStaleReference();
}

// A table file can nest 262,143 levels; the delete walk must not recurse per
// level. It runs on a thread with a small stack that a recursive walk of this
// depth overflows.
TEST_F(NodeStore, DeepChainIsDeletedWithoutDeepRecursion) {
    constexpr int kDepth = 20000;
    NPnode* top = make(nullptr, kNPnodePin);
    NPnode* tip = top;
    for (int i = 1; i < kDepth; ++i) tip = make(tip, kNPnodePin);
    ASSERT_EQ(tip->branch_level, kDepth - 1);

    struct Job {
        NPstate* state;
        NPnode* top;
        std::string out;
    } job{state, top, {}};
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, 256 * 1024);
    pthread_t thread;
    ASSERT_EQ(pthread_create(
                  &thread, &attr,
                  [](void* arg) -> void* {
                      auto* j = static_cast<Job*>(arg);
                      j->out = npCaptureStdout([&] { npNodeDelete(j->state, j->top); });
                      return nullptr;
                  },
                  &job),
              0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);

    const int deepest = 8 + kDepth - 1;
    const std::string first =
        "Delete id: " + std::to_string(deepest) + "   Select id: " + std::to_string(deepest - 1) + "\n";
    EXPECT_EQ(job.out.compare(0, first.size(), first), 0);
    const std::string last = "Delete id: 9   Select id: 8\nDelete id: 8   Select id: 2\n";
    ASSERT_GE(job.out.size(), last.size());
    EXPECT_EQ(job.out.substr(job.out.size() - last.size()), last);
    EXPECT_EQ(std::count(job.out.begin(), job.out.end(), '\n'), kDepth);
    EXPECT_EQ(state->node_count, 7);
}

TEST_F(NodeStore, CameraPresetResetsTheRecordAndPlacesTheCamera) {
    NPnode* camera = root(1)->child_list_id[1];
    NPcamera* record = npCameraData(camera);
    record->fov = 70.0f;
    camera->translate = {1, 2, 3};
    struct Case {
        int slot;
        NPfloatXYZ translate, rotate;
    };
    const Case cases[] = {{0, {-27, -25, 9}, {75, 30, 0}}, {1, {-0.5f, 0, 571.75f}, {0, 0, 0}},
                          {2, {0, -90, 7}, {90, 0, 0}},    {3, {85, 0, 7}, {90, -90, 0}},
                          {4, {-27, -25, 9}, {75, 15, 0}}, {-1, {-27, -25, 9}, {75, 15, 0}}};
    for (const Case& c : cases) {
        npCameraPreset(camera, c.slot);
        EXPECT_EQ(npCameraData(camera), record) << c.slot;
        EXPECT_FLOAT_EQ(record->fov, 35.0f);
        EXPECT_FLOAT_EQ(camera->translate.x, c.translate.x) << c.slot;
        EXPECT_FLOAT_EQ(camera->translate.y, c.translate.y) << c.slot;
        EXPECT_FLOAT_EQ(camera->translate.z, c.translate.z) << c.slot;
        EXPECT_FLOAT_EQ(camera->rotate.x, c.rotate.x) << c.slot;
        EXPECT_FLOAT_EQ(camera->rotate.y, c.rotate.y) << c.slot;
        EXPECT_FLOAT_EQ(camera->rotate.z, c.rotate.z) << c.slot;
    }
}

// ------------------------------------------------------------ pin trees in a batch

// What a caller writes into new nodes: roots of every seventh tree turn to a
// cube, so their rings are placed as pins of a cube.
void batchDress(int tree, int ring, NPnode* node) {
    node->record_id = tree * 1000 + ring;
    if (ring < 0 && tree % 7 == 0) node->topo = kNPtopoCube;
    if (ring >= 0) node->color.g = static_cast<uint8_t>(ring);
}

// The node as far as it can be compared across stores: its saved row, its
// links by id and its pin record.
std::string nodeImage(const NPnode* node) {
    NPtextBuffer row{};
    npNodeWriteRow(node, &row);
    std::string image(row.data, row.length);
    npTextBufferFree(&row);
    image += " parent " + std::to_string(node->parent_id ? node->parent_id->id : 0);
    for (int c = 0; c < node->child_count; ++c) image += " " + std::to_string(node->child_list_id[c]->id);
    image += " distance " + std::to_string(node->camera_distance);
    if (const NPpin* pin = npPinData(node))
        image += " pin " + std::string(reinterpret_cast<const char*>(pin), sizeof *pin);
    return image;
}

TEST_F(NodeStore, PinTreesInABatchAreTheNodesMadeOneByOne) {
    // Enough nodes for several threads; every band of root and child
    // placement, a tree without rings and a full one.
    std::vector<int> rings;
    for (int t = 0; t < 1200; ++t) rings.push_back(t == 5 ? 0 : t == 9 ? kNPnodeChildMax : (t * 37) % 70);
    NPstate* one_by_one = nullptr;
    npCaptureStdout([&] { one_by_one = npStateNew(); });
    for (int t = 0; t < static_cast<int>(rings.size()); ++t) {
        NPnode* root = npNodeNew(one_by_one, nullptr, kNPnodePin);
        batchDress(t, -1, root);
        for (int k = 0; k < rings[static_cast<size_t>(t)]; ++k)
            batchDress(t, k, npNodeNew(one_by_one, root, kNPnodePin));
    }
    const uint64_t links = npNodeLinksVersion(state);
    std::string console;
    bool made = false;
    console = npCaptureStdout([&] { made = npNodeNewPinTrees(state, rings, batchDress); });
    ASSERT_TRUE(made);
    EXPECT_EQ(console, "");

    EXPECT_EQ(state->node_count, one_by_one->node_count);
    EXPECT_EQ(state->root_count, one_by_one->root_count);
    EXPECT_EQ(state->last_id, one_by_one->last_id);
    EXPECT_EQ(state->id_reuse_next, one_by_one->id_reuse_next);
    EXPECT_EQ(npNodeLinksVersion(state) - links, static_cast<uint64_t>(state->node_count - 7));
    EXPECT_EQ(state->active_node->id, one_by_one->active_node->id);
    EXPECT_EQ(state->active_pin->id, one_by_one->active_pin->id);
    EXPECT_EQ(state->active_root_index, one_by_one->active_root_index);
    EXPECT_EQ(state->active_pin_root_index, one_by_one->active_pin_root_index);
    for (int i = 0; i < state->root_count; ++i) EXPECT_EQ(root(i)->id, one_by_one->root_list[i]->id) << i;
    int marks = 0, marks_one_by_one = 0;
    const int* marked = npChangeMarks(state, &marks);
    const int* marked_one_by_one = npChangeMarks(one_by_one, &marks_one_by_one);
    EXPECT_EQ(std::vector<int>(marked, marked + marks),
              std::vector<int>(marked_one_by_one, marked_one_by_one + marks_one_by_one));
    for (int id = 1; id <= state->last_id; ++id) {
        ASSERT_NE(state->node_by_id[id], nullptr) << id;
        ASSERT_EQ(nodeImage(state->node_by_id[id]), nodeImage(one_by_one->node_by_id[id])) << "node " << id;
    }
    expectNoStaleReference();
    npStateFree(one_by_one);
}

TEST_F(NodeStore, PinTreesInABatchThatWouldBeRefusedAreNotMade) {
    const struct {
        const char* what;
        std::vector<int> rings;
        int last_id;  // the id counter before, 0 to keep it
    } cases[] = {
        {"more rings than a pin holds", {3, kNPnodeChildMax + 1}, 0},
        {"more trees than the root list holds", std::vector<int>(kNPnodeRootMax, 0), 0},
        {"the id counter runs out", {4, 4}, kNPnodeMax - 1 - 9},
    };
    for (const auto& c : cases) {
        const int nodes = state->node_count, records = npNodePoolLiveCount();
        if (c.last_id > 0) state->last_id = c.last_id;
        std::string console;
        bool made = true;
        console = npCaptureStdout([&] { made = npNodeNewPinTrees(state, c.rings, batchDress); });
        EXPECT_FALSE(made) << c.what;
        EXPECT_EQ(console, "") << c.what;
        EXPECT_EQ(state->node_count, nodes) << c.what;
        EXPECT_EQ(state->root_count, 3) << c.what;
        EXPECT_EQ(npNodePoolLiveCount(), records) << c.what;
    }
}

}  // namespace
