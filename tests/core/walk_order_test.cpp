// Walk order of the node update: children before parents, freezing, the
// order against a plain recursive walk on seeded random forests, the order
// kept and rebuilt as the trees change, steps that must keep the walk's order
// (printing nodes, drags and the orbit), the null node, and a chain as deep
// as the store walked without recursion.
//
// Sections (in this order): children first and freezing, against a recursive
// walk, the order kept and rebuilt, steps in the walk's order, the null node,
// deep chains.
#include <gtest/gtest.h>
#include <pthread.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "core/scene_fixture.h"

namespace {

using NPupdateTest = NPsceneTest;

TEST_F(NPupdateTest, ChildrenBeforeParentsAndFreezeStopsOnlyTheNode) {
    // Every node sits on a cube and crosses an edge this frame, so the face
    // lines show the order the walk visits them in.
    NPnode* root = pin();
    root->topo = kNPtopoCube;
    root->freeze = 1;
    root->translate_rate = {1, 0, 0};
    NPnode* a = pin(root);
    NPnode* b = pin(a);
    NPnode* c = pin(a);
    NPnode* d = pin(root);
    a->topo = kNPtopoCube;
    a->freeze = 1;
    for (NPnode* node : {a, b, c, d}) {
        node->facet = 1;
        node->translate = {180, 0, 0};
        node->translate_rate = {1, 0, 0};
    }
    const std::string out = frames(1);
    auto line = [](const NPnode* n) { return "id: " + std::to_string(n->id) + "   facet: 3\n"; };
    EXPECT_EQ(out, line(b) + line(c) + line(d));
    EXPECT_FLOAT_EQ(root->translate.x, 0);  // the frozen root did not move
    EXPECT_FLOAT_EQ(a->translate.x, 180);   // nor the frozen child
    EXPECT_FLOAT_EQ(b->translate.x, -179);  // but the frozen child's children did
}

// The children-first order a plain recursive walk gives, as face lines.
void npExpectedOrder(const NPnode* node, std::string& out) {
    for (int i = 0; i < node->child_count; ++i) {
        const NPnode* child = node->child_list_id[i];
        npExpectedOrder(child, out);
        out += "id: " + std::to_string(child->id) + "   facet: 3\n";
    }
}

TEST_F(NPupdateTest, OrderMatchesARecursiveWalkOnSeededRandomForests) {
    // Every node sits on a cube and crosses an edge, so each prints its face
    // line when updated; the forest spans several of the walk's batches.
    std::mt19937 random(5);
    std::vector<NPnode*> roots;
    npCaptureStdout([&] {
        for (int r = 0; r < 60; ++r) {
            std::vector<NPnode*> tree{npNodeNew(state, nullptr, kNPnodeNull)};
            const int size = 1 + static_cast<int>(random() % 200);
            for (int n = 1; n < size; ++n) {
                NPnode* parent = tree[random() % tree.size()];
                if (parent->child_count >= kNPnodeChildMax) continue;
                tree.push_back(npNodeNew(state, parent, kNPnodeNull));
            }
            for (NPnode* node : tree) {
                node->topo = kNPtopoCube;
                node->facet = 1;
                node->translate = {180, 0, 0};
                node->translate_rate = {1, 0, 0};
            }
            roots.push_back(tree[0]);
        }
    });
    std::string expected;
    for (const NPnode* root : roots) npExpectedOrder(root, expected);
    EXPECT_EQ(frames(1), expected);
}

// The ids in the face lines of one frame, in the order printed.
std::vector<int> npUpdatedIds(const std::string& out) {
    std::vector<int> ids;
    for (size_t at = out.find("id: "); at != std::string::npos; at = out.find("id: ", at + 1))
        ids.push_back(std::stoi(out.substr(at + 4)));
    return ids;
}

void npExpectedIds(const NPnode* node, std::vector<int>& ids) {
    for (int i = 0; i < node->child_count; ++i) {
        npExpectedIds(node->child_list_id[i], ids);
        ids.push_back(node->child_list_id[i]->id);
    }
}

// The scene's order is kept from frame to frame, so every change to the
// trees must show in the next frame, and a deleted node must not be visited
// (the address sanitizer reports a stale one).
TEST_F(NPupdateTest, OrderFollowsEveryChangeToTheTrees) {
    // A node that crosses its cube parent's edge, and prints its face line,
    // every frame.
    auto cubeNode = [&](NPnode* parent) {
        NPnode* node = quietNode(parent, kNPnodeNull);
        node->topo = kNPtopoCube;
        node->facet = 1;
        node->translate = {180, 0, 0};
        node->translate_rate = {360, 0, 0};
        return node;
    };
    auto expected = [&] {
        std::vector<int> ids;
        for (int r = 3; r < state->root_count; ++r) npExpectedIds(state->root_list[r], ids);
        return ids;
    };
    NPnode* a = cubeNode(nullptr);
    NPnode* b = cubeNode(a);
    NPnode* c = cubeNode(b);
    cubeNode(a);
    const struct {
        const char* name;
        std::function<void()> change;
    } changes[] = {
        {"nothing changed", [] {}},
        {"a child added", [&] { cubeNode(c); }},
        {"a subtree deleted", [&] { npCaptureStdout([&] { npNodeDelete(state, b); }); }},
        {"a tree added", [&] { cubeNode(cubeNode(nullptr)); }},
        {"one subtree walked on its own", [&] { npCaptureStdout([&] { npChildrenUpdate(state, a); }); }},
        {"a tree deleted", [&] { npCaptureStdout([&] { npNodeDelete(state, a); }); }},
        {"the state built again",
         [&] {
             npStateFree(state);
             npCaptureStdout([&] { state = npStateNew(); });
             cubeNode(cubeNode(cubeNode(nullptr)));
         }},
    };
    ASSERT_EQ(npUpdatedIds(frames(1)), expected());
    for (const auto& step : changes) {
        SCOPED_TRACE(step.name);
        step.change();
        const std::vector<int> ids = expected();
        EXPECT_FALSE(ids.empty());
        EXPECT_EQ(npUpdatedIds(frames(1)), ids);
    }
}

// Trees grown in random order lie scattered over memory, so the order the
// records lie in is far from the walk's. Each node must still take exactly
// one step a frame, and the nodes that print (here those on a cube) must
// print in the walk's order, among dragged, frozen and grid nodes.
TEST_F(NPupdateTest, EveryNodeStepsOnceAndPrintingNodesKeepTheWalkOrder) {
    std::mt19937 random(11);
    std::vector<std::vector<NPnode*>> trees(40);
    npCaptureStdout([&] {
        for (auto& tree : trees) tree.push_back(npNodeNew(state, nullptr, kNPnodeNull));
        for (int n = 0; n < 4000; ++n) {
            auto& tree = trees[random() % trees.size()];
            NPnode* parent = tree[random() % tree.size()];
            if (parent->child_count >= kNPnodeChildMax) continue;
            tree.push_back(npNodeNew(state, parent, random() % 9 == 0 ? kNPnodeGrid : kNPnodeNull));
        }
    });
    std::vector<NPnode*> nodes;
    for (const auto& tree : trees) nodes.insert(nodes.end(), tree.begin(), tree.end());
    for (NPnode* node : nodes) {
        node->translate = {0, 0, 0};
        node->rotate = {90, 0, 0};
        node->translate_rate = {0, 0, 1};
        node->topo = random() % 5 == 0 ? kNPtopoCube : kNPtopoDefault;
        node->selected = random() % 7 == 0;
        node->freeze = random() % 11 == 0;
    }
    std::vector<int> printing;  // ids of the nodes on a cube, in the walk's order
    std::function<void(const NPnode*)> walk = [&](const NPnode* node) {
        for (int i = 0; i < node->child_count; ++i) {
            NPnode* child = node->child_list_id[i];
            walk(child);
            if (node->topo == kNPtopoCube && !child->freeze) {
                // Crosses the cube's edge every frame.
                child->facet = 1;
                child->translate.x = 180;
                child->translate_rate.x = 360;
                printing.push_back(child->id);
            }
        }
    };
    for (const auto& tree : trees) walk(tree[0]);
    ASSERT_GT(printing.size(), 100u);

    for (int frame = 0; frame < 3; ++frame) EXPECT_EQ(npUpdatedIds(frames(1)), printing) << "frame " << frame + 1;
    for (const NPnode* node : nodes) EXPECT_EQ(node->translate.z, node->freeze ? 0.0f : 3.0f) << node->id;
}

// A dragged root reads the active camera's heading and the orbit reads the
// root it follows: each must see the other as the walk's order leaves it,
// wherever the camera hangs.
TEST_F(NPupdateTest, DragAndOrbitSeeEachOtherInTheWalksOrder) {
    enum Hang { kCameraTree, kEarlierPinTree, kLaterPinTree };
    const struct {
        const char* name;
        Hang hang;
        bool dragged;
        bool camera_first;  // the camera steps before the root
    } cases[] = {
        {"camera in the camera tree", kCameraTree, true, true},
        {"camera on an earlier pin tree", kEarlierPinTree, true, true},
        {"camera on a later pin tree", kLaterPinTree, true, false},
        {"orbit only, camera on an earlier pin tree", kEarlierPinTree, false, true},
        {"orbit only, camera on a later pin tree", kLaterPinTree, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        npCaptureStdout([&] { state = (npStateFree(state), npStateNew()); });
        NPnode* earlier = pin();
        NPnode* root = pin();
        NPnode* later = pin();
        NPnode* camera = c.hang == kCameraTree ? this->camera()
                                               : quietNode(c.hang == kEarlierPinTree ? earlier : later, kNPnodeCamera);
        camera->rotate = {90, 0, 0};
        camera->rotate_rate = {0, 90, 0};
        camera->proximity.x = 10;
        for (NPnode* other : {earlier, later}) other->freeze = 1;
        root->translate = {0, 0, 5};
        root->translate_rate = {0, 0, 1};
        root->selected = c.dragged;
        state->active_camera = camera;
        state->active_node = c.dragged ? root : earlier;
        // The orbit follows the root only when it is not dragged, so that
        // each case shows one of the two readings.
        state->active_root_index = 4;
        state->active_pin_root_index = c.dragged ? 3 : 4;
        ASSERT_EQ(state->root_list[4], root);
        state->mouse_mode = 7;
        state->mouse_delta_avg = {0, 10};

        frames(1);
        // Heading 0 drags the root back along y; heading 90 along -x.
        NPfloatXYZ drag = c.camera_first ? NPfloatXYZ{-0.22f, 0, 0} : NPfloatXYZ{0, -0.22f, 0};
        if (!c.dragged) drag = {0, 0, 0};
        EXPECT_NEAR(root->translate.x, drag.x, 1e-5);
        EXPECT_NEAR(root->translate.y, drag.y, 1e-5);
        EXPECT_FLOAT_EQ(root->translate.z, 6);
        // The orbit aims at the root as it stood when the camera stepped.
        if (c.dragged) continue;
        const float head = 5 * root->scale.z;
        EXPECT_FLOAT_EQ(state->orbit_target.x, 0);
        EXPECT_FLOAT_EQ(state->orbit_target.y, 0);
        EXPECT_FLOAT_EQ(state->orbit_target.z, (c.camera_first ? 5 : 6) + head);
    }
}

TEST_F(NPupdateTest, NullNodeIsNeverMoved) {
    NPnode* null_node = state->root_list[0];
    null_node->translate = {1, 2, 3};
    null_node->translate_rate = {1, 1, 1};
    null_node->rotate_rate = {1, 1, 1};
    frames(3);
    EXPECT_FLOAT_EQ(null_node->translate.x, 1);
    EXPECT_FLOAT_EQ(null_node->translate.z, 3);
    EXPECT_FLOAT_EQ(null_node->rotate.y, 0);
}

// Runs work on a thread with a small stack, so a walk that recursed once per
// tree level would overflow it at a depth a test can afford to build.
void npRunOnSmallStack(void (*work)(void*), void* argument) {
    struct Call {
        void (*work)(void*);
        void* argument;
    } call{work, argument};
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, 256 * 1024);
    pthread_t thread;
    ASSERT_EQ(pthread_create(
                  &thread, &attributes,
                  [](void* raw) -> void* {
                      auto* c = static_cast<Call*>(raw);
                      c->work(c->argument);
                      return nullptr;
                  },
                  &call),
              0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
}

TEST_F(NPupdateTest, DeepChainIsWalkedWithoutRecursion) {
    constexpr int kDepth = 20000;
    NPnode* root = pin();
    NPnode* node = root;
    npCaptureStdout([&] {
        for (int i = 0; i < kDepth && node; ++i) node = npNodeNew(state, node, kNPnodeNull);
    });
    ASSERT_NE(node, nullptr);
    node->translate_rate = {0, 0, 2};
    root->translate_rate = {0, 0, 2};
    npRunOnSmallStack([](void* s) { npNodesUpdate(static_cast<NPstate*>(s)); }, state);
    EXPECT_FLOAT_EQ(node->translate.z, 2);
    EXPECT_FLOAT_EQ(root->translate.z, 2);
}

}  // namespace
