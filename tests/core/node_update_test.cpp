// Node update: rates, limits, angle clamps and wraps, moves over a cube
// parent's faces, the walk order with freezing, the camera and the main grid.
//
// Sections: angles of a general node, position limits and scale, surfaces,
// the walk, cameras and grids.
#include <gtest/gtest.h>
#include <pthread.h>

#include <functional>
#include <random>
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

float& npAxis(NPfloatXYZ& v, int axis) { return axis == 0 ? v.x : (axis == 1 ? v.y : v.z); }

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
        node->rotate = {90, 0, 0};
        npAxis(node->rotate, c.axis) = c.start;
        npAxis(node->rotate_rate, c.axis) = c.rate;
        for (size_t frame = 0; frame < c.after.size(); ++frame) {
            frames(1);
            EXPECT_FLOAT_EQ(npAxis(node->rotate, c.axis), c.after[frame]) << "frame " << frame + 1;
        }
        node->rotate_rate = {0, 0, 0};
    }
}

// ---------------------------------------------------------------------------
// Position limits and scale
// ---------------------------------------------------------------------------

TEST_F(NPupdateTest, LowerLimitHoldsAndHighLimitWinsWhenTheyCross) {
    NPnode* stopped = pin();
    stopped->translate = {-8, 0, 0};
    stopped->translate_rate = {-1, 0, 0};
    stopped->trigger_lo.x = 1;
    stopped->limit_lo.x = -10;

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
    frames(1);
    EXPECT_FLOAT_EQ(node->scale.y, 1.21f);
    EXPECT_FLOAT_EQ(camera()->scale.z, 1.2f);
}

// ---------------------------------------------------------------------------
// Surfaces
// ---------------------------------------------------------------------------

struct NPfaceCase {
    int facet;
    float x, dx, y, dy;
    int expected_facet;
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
        {kNPtopoPin, kNPtopoCube, true},       // a pin parent wraps any child
        {kNPtopoDefault, kNPtopoDefault, true},
        {kNPtopoDefault, kNPtopoSphere, true},
        {kNPtopoDefault, kNPtopoTorus, true},
        {kNPtopoDefault, kNPtopoCube, false},
        {kNPtopoSphere, kNPtopoPin, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "parent topo " << c.parent_topo << " topo " << c.topo);
        NPnode* parent = pin();
        parent->topo = c.parent_topo;
        NPnode* node = pin(parent);
        node->topo = c.topo;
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
// The walk
// ---------------------------------------------------------------------------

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
        {"the state built again", [&] {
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

// ---------------------------------------------------------------------------
// Cameras and grids
// ---------------------------------------------------------------------------

TEST_F(NPupdateTest, CameraFliesInItsHeadingFrame) {
    struct Case {
        float heading;
        NPfloatXYZ rate;
        NPfloatXYZ moved;
    } const cases[] = {
        {90, {0, 1, 0}, {1, 0, 0}},   // forward along heading 90 is +x
        {0, {0, 1, 0}, {0, 1, 0}},
        {0, {1, 0, 0}, {1, 0, 0}},    // sideways
        {90, {1, 0, 0}, {0, -1, 0}},
        {0, {0, 0, 2}, {0, 0, 1}},    // climbs at half the rate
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
        EXPECT_NEAR(cam->translate_vec.x, c.moved.x, 1e-6);
    }
}

TEST_F(NPupdateTest, CameraViewVector) {
    struct Case {
        float tilt, heading, roll;
        NPfloatXYZS view;
    } const cases[] = {
        {0, 0, 0, {0, 0, -1, 0}},      // straight down
        {90, 0, 0, {0, 1, 0, 0}},      // level, north
        {90, 90, 5, {1, 0, 0, 5}},     // level, east; s carries the roll
        {180, 0, 0, {0, 0, 1, 0}},     // straight up
    };
    NPnode* cam = camera();
    cam->proximity.x = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "tilt " << c.tilt << " heading " << c.heading);
        cam->rotate = {c.tilt, c.heading, c.roll};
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
    cam->translate_rate = {0, 0, -4};
    cam->trigger_lo = {1, 1, 1};
    cam->limit_lo = {500, 500, 0};
    frames(1);
    EXPECT_FLOAT_EQ(cam->translate.x, 179);  // x limit 500 not applied
    EXPECT_FLOAT_EQ(cam->translate.z, 0);    // z limit held
}

TEST_F(NPupdateTest, MainGridOnlyScalesOtherGridsMove) {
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
