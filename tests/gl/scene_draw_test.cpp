// Scene drawing: the depth order of the data roots, hidden trees, the main
// grid drawn last with its children in the right frame, grid line counts,
// the selection marks and deep trees. The picking pass: pick_pass_test.cpp.
#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <limits>
#include <vector>

#include "app/frame_pipeline.h"
#include "gl/draw_fixture.h"
#include "render/grid_draw.h"
#include "render/pin_draw.h"
#include "render/scene_draw.h"

namespace {

TEST(DepthCompare, NullsFirstThenFarToNear) {
    NPnode far_node{}, near_node{}, same{}, nan_node{};
    far_node.camera_distance = 50;
    near_node.camera_distance = 5;
    same.camera_distance = 50;
    nan_node.camera_distance = std::numeric_limits<float>::quiet_NaN();
    NPnode* null_node = nullptr;
    const struct {
        NPnode* p;
        NPnode* q;
        int sign;
    } cases[] = {
        {null_node, null_node, 0},
        {null_node, &near_node, -1},
        {&near_node, null_node, 1},
        {&far_node, &near_node, -1},
        {&near_node, &far_node, 1},
        {&far_node, &same, 0},
        // A distance that is no number counts as the farthest.
        {&nan_node, &far_node, -1},
        {&far_node, &nan_node, 1},
        {&nan_node, &nan_node, 0},
        {null_node, &nan_node, -1},
    };
    for (const auto& c : cases) {
        const int r = npDepthCompare(&c.p, &c.q);
        EXPECT_EQ((r > 0) - (r < 0), c.sign)
            << (c.p ? c.p->camera_distance : -1) << " vs " << (c.q ? c.q->camera_distance : -1);
    }
}

class SceneDrawTest : public DrawTest {
protected:
    bool isMainGridLine(const NPfedPrimitive& p) const {
        const NPubyteRGBA c = mainGrid()->color;
        const NPfedVertex& v = p.vertices[0];
        return p.token == GL_LINE_TOKEN && std::abs(v.r - c.r / 255.0f) < 0.01f &&
               std::abs(v.g - c.g / 255.0f) < 0.01f && std::abs(v.b - c.b / 255.0f) < 0.01f;
    }
};

TEST_F(SceneDrawTest, DepthSortOrdersDataRootsFarToNear) {
    state->active_camera->translate = {0, 0, 0};
    const float xs[] = {30, -300, 10, 200, -0.5f};
    for (float x : xs) pinAt(x, 0, 0);
    state->root_list[3]->translate = {30, 40, 0};  // 50 away
    npRootDepthSort(state);
    const int n = state->root_count;
    ASSERT_EQ(n, 8);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(state->draw_list[i], nullptr);
    const float expected[] = {300, 200, 50, 10, 0.5f};
    for (int i = 3; i < n; ++i) {
        ASSERT_NE(state->draw_list[i], nullptr);
        EXPECT_FLOAT_EQ(state->draw_list[i]->camera_distance, expected[i - 3]);
    }
    // Without an active camera the camera root is the eye.
    state->active_camera = nullptr;
    state->root_list[1]->translate = {-300, 0, 0};
    npRootDepthSort(state);
    EXPECT_FLOAT_EQ(state->draw_list[n - 1]->camera_distance, 0.0f);
    EXPECT_EQ(state->draw_list[n - 1]->translate.x, -300.0f);
}

TEST_F(SceneDrawTest, HiddenTreesAreSkippedWithTheirChildren) {
    NPnode* root = pinAt(0, 0, 0);
    NPnode* child = make(root, kNPnodePin);
    ASSERT_NE(child, nullptr);
    auto polygons = [&] { return npCount(npFeedback([&] { npSceneDraw(state); }), GL_POLYGON_TOKEN); };
    mainGrid()->texture_id = 0;
    noMarks();
    const int shown = polygons();
    root->hide = 1;
    EXPECT_EQ(polygons(), 0);
    root->hide = 0;
    child->hide = 1;
    const int child_hidden = polygons();
    EXPECT_GT(child_hidden, 0);
    EXPECT_LT(child_hidden, shown);
}

// The pin shape rises from the root's origin to its head; any other shape
// floats centred at head height, 5 up.
TEST_F(SceneDrawTest, RootShapesStandOnThePin) {
    NPnode* root = pinAt(0, 0, 0);
    noMarks();
    NPmatrix view = npMatrixIdentity();
    npMatrixScale(&view, 100, 100, 100);
    npMatrixRotate(&view, -90, 1, 0, 0);  // z up the window
    const struct {
        int geometry;
        float low, high;
    } cases[] = {{kNPgeoPin, 0.0f, 5.5f}, {kNPgeoSphere, 4.0f, 6.0f}, {kNPgeoCube, 4.29f, 5.71f}};
    for (const auto& c : cases) {
        root->geometry = c.geometry;
        float low = 1e9f, high = -1e9f;
        for (const auto& p : npFeedback([&] { npPinRootDraw(state, root, false, view); }))
            for (const auto& v : p.vertices) {
                low = std::min(low, npSceneUnits(v.y) / 100);
                high = std::max(high, npSceneUnits(v.y) / 100);
            }
        const float pixel = 2 * kNPviewHalf / kNPviewPixels / 100;
        EXPECT_NEAR(low, c.low, pixel) << c.geometry;
        EXPECT_NEAR(high, c.high, pixel) << c.geometry;
    }
}

TEST_F(SceneDrawTest, MainGridIsDrawnLastAndLeavesTheViewAlone) {
    pinAt(100, 0, 0);
    pinAt(-100, 0, 0);
    NPnode* data_grid = make(nullptr, kNPnodeGrid);
    ASSERT_NE(data_grid, nullptr);
    data_grid->color = {200, 10, 10, 255};
    noMarks();
    glLoadIdentity();
    glRotatef(20, 1, 0, 0);
    GLfloat before[16], after[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, before);
    const auto fed = npFeedback([&] { npSceneDraw(state); });
    glGetFloatv(GL_MODELVIEW_MATRIX, after);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(before[i], after[i]) << i;

    int first_main = -1, last_other = -1, main_lines = 0;
    for (int i = 0; i < int(fed.size()); ++i) {
        if (isMainGridLine(fed[size_t(i)])) {
            ++main_lines;
            if (first_main < 0) first_main = i;
        } else {
            last_other = i;
        }
    }
    EXPECT_EQ(main_lines, 26);  // 13 + 13 lines of a new grid
    // Only the main grid's own texture map lies between the data trees and its
    // lines: everything else was drawn before it.
    EXPECT_EQ(fed[size_t(first_main - 1)].token, GLenum(GL_POLYGON_TOKEN));
    EXPECT_EQ(last_other, first_main - 1);
}

TEST_F(SceneDrawTest, MainGridChildrenIgnoreItsFrameSubGridChildrenFollowTheirs) {
    NPnode* main = mainGrid();
    main->texture_id = 0;
    main->translate = {1000, 0, 0};
    NPnode* child = make(main, kNPnodeGrid);
    NPnode* grandchild = make(child, kNPnodeGrid);
    ASSERT_NE(grandchild, nullptr);
    child->translate = {-500, 600, 0};
    child->rotate = grandchild->rotate = {0, 0, 0};
    child->scale = {2, 2, 2};
    child->texture_id = 0;
    grandchild->translate = {100, 0, 0};
    grandchild->texture_id = 0;
    const NPubyteRGBA marks[3] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}};
    main->color = marks[0];
    child->color = marks[1];
    grandchild->color = marks[2];
    state->active_node = nullptr;

    glLoadIdentity();
    const auto fed = npFeedback([&] { npSceneDraw(state); });
    // Centre and extent of each grid's lines, told apart by colour.
    for (int g = 0; g < 3; ++g) {
        float lo_x = 1e9f, hi_x = -1e9f, lo_y = 1e9f, hi_y = -1e9f;
        int lines = 0;
        for (const auto& p : fed) {
            const NPfedVertex& v0 = p.vertices[0];
            if (p.token != GL_LINE_TOKEN || std::abs(v0.r - marks[g].r / 255.0f) > 0.01f ||
                std::abs(v0.g - marks[g].g / 255.0f) > 0.01f || std::abs(v0.b - marks[g].b / 255.0f) > 0.01f)
                continue;
            ++lines;
            for (const auto& v : p.vertices) {
                lo_x = std::min(lo_x, npSceneUnits(v.x));
                hi_x = std::max(hi_x, npSceneUnits(v.x));
                lo_y = std::min(lo_y, npSceneUnits(v.y));
                hi_y = std::max(hi_y, npSceneUnits(v.y));
            }
        }
        EXPECT_EQ(lines, 26) << "grid " << g;
        const struct {
            float x, y, half;
        } expected[3] = {
            {1000, 0, 180},          // the main grid where it stands
            {-500, 600, 360},        // its child ignores the main grid's translate
            {-500 + 200, 600, 360},  // the grandchild follows its parent's frame
        };
        const float tolerance = 2 * kNPviewHalf / kNPviewPixels;
        EXPECT_NEAR((lo_x + hi_x) / 2, expected[g].x, tolerance) << "grid " << g;
        EXPECT_NEAR((lo_y + hi_y) / 2, expected[g].y, tolerance) << "grid " << g;
        EXPECT_NEAR((hi_x - lo_x) / 2, expected[g].half, tolerance) << "grid " << g;
    }
}

TEST_F(SceneDrawTest, GridLineCounts) {
    NPnode* grid = mainGrid();
    grid->texture_id = 0;
    const struct {
        NPintXYZ segments;
        bool active;
        bool hidden;
        int lines;
    } cases[] = {
        {{12, 12, 0}, false, false, 26},
        {{12, 12, 0}, true, false, 32},  // outline and centre cross
        {{3, 4, 2}, false, false, 27},   // (4 + 5) per layer, 3 layers
        {{3, 4, 2}, true, false, 45},
        {{-1, 12, 0}, false, false, 13},  // no lines along x
        {{12, -1, 0}, false, false, 13},
        {{-1, -1, 0}, true, false, 6},
        {{12, 12, -1}, false, false, 0},  // no layer at all
        {{-5, 12, 0}, false, false, 13},  // below -1 counts as -1
        {{12, 12, 0}, false, true, 0},    // hidden: no lines
        // Counts past the cap draw the capped lattice.
        {{2147483647, 1, 0}, false, false, kNPgridSegmentMax + 3},
        {{1, 1, 2147483647}, false, false, 4 * (kNPgridSegmentMax + 1)},
    };
    grid->scale = {0.05f, 0.05f, 0.05f};  // so the capped lattice fits the view
    for (const auto& c : cases) {
        grid->segments = c.segments;
        grid->hide = c.hidden;
        state->active_node = c.active ? grid : nullptr;
        glLoadIdentity();
        const auto fed = npFeedback([&] { npGridDraw(state, grid, npMatrixIdentity()); });
        EXPECT_EQ(npCount(fed, GL_LINE_TOKEN), c.lines) << c.segments.x << "," << c.segments.y << "," << c.segments.z;
    }
    // A hidden grid still draws its map; the picking pass draws nothing.
    grid->segments = {12, 12, 0};
    grid->texture_id = 1;
    grid->hide = 1;
    const auto hidden = npFeedback([&] { npGridDraw(state, grid, npMatrixIdentity()); });
    EXPECT_GT(npCount(hidden, GL_POLYGON_TOKEN), 0);
    EXPECT_EQ(npCount(hidden, GL_LINE_TOKEN), 0);
    grid->hide = 0;
    state->pick_pass = 1;
    EXPECT_TRUE(npFeedback([&] { npGridDraw(state, grid, npMatrixIdentity()); }).empty());
    state->pick_pass = 0;
}

TEST_F(SceneDrawTest, GridWithoutItsRecordDrawsOnlyItsChildren) {
    NPnode* main = mainGrid();
    main->texture_id = 0;
    NPnode* child = make(main, kNPnodeGrid);
    NPnode* grandchild = make(child, kNPnodeGrid);
    ASSERT_NE(grandchild, nullptr);
    state->active_node = nullptr;
    void* record = child->data;
    child->data = nullptr;  // as after a failed allocation
    const auto fed = npFeedback([&] { npGridDraw(state, main, npMatrixIdentity()); });
    child->data = record;
    EXPECT_EQ(npCount(fed, GL_LINE_TOKEN), 26 + 26);
}

// The mark colours (RGB) a tree shows, drawn side-on and large enough to
// see, with the depth test off so nothing drawn hides a mark entirely.
struct MarkCase {
    bool active_tree, root_selected, child_selected, child_active, child_frozen, child_hidden;
    std::vector<std::array<GLubyte, 3>> colors;
};

TEST_F(SceneDrawTest, MarksOfRootsAndChildren) {
    NPnode* root = pinAt(0, 0, 0);
    NPnode* child = make(root, kNPnodePin);
    ASSERT_NE(child, nullptr);
    root->geometry = kNPgeoPin;
    child->geometry = kNPgeoTorus;
    root->color = child->color = {40, 40, 40, 255};
    using C = std::array<GLubyte, 3>;
    const C yellow{255, 255, 0}, red{255, 0, 0}, ring{204, 204, 0}, cyan{0, 255, 255};
    const C all[] = {yellow, red, ring, cyan};
    const MarkCase cases[] = {
        {false, false, false, false, false, false, {}},
        {true, true, false, false, false, false, {yellow}},
        {true, false, false, false, false, false, {red}},
        {false, true, false, false, false, false, {yellow}},
        {false, false, true, false, false, false, {ring}},
        {false, false, false, true, false, false, {red}},
        {false, false, false, true, true, false, {cyan}},
        {false, false, true, true, false, true, {red, ring}},  // hidden: marks stay
    };
    NPmatrix view = npMatrixIdentity();
    npMatrixScale(&view, 100, 100, 100);
    npMatrixRotate(&view, -60, 1, 0, 0);
    glDisable(GL_DEPTH_TEST);
    for (const MarkCase& c : cases) {
        root->selected = c.root_selected;
        child->selected = c.child_selected;
        child->freeze = c.child_frozen;
        child->hide = c.child_hidden;
        state->active_pin = c.child_active ? child : nullptr;
        const NPpixels image = npPixels([&] { npPinRootDraw(state, root, c.active_tree, view); });
        for (const C& color : all) {
            const bool expected = std::find(c.colors.begin(), c.colors.end(), color) != c.colors.end();
            EXPECT_EQ(image.has(color[0], color[1], color[2]), expected)
                << "case " << (&c - cases) << " colour " << int(color[0]) << "," << int(color[1]) << ","
                << int(color[2]);
        }
    }
    // In the picking pass the marks keep the id colour: every pixel is the id.
    root->selected = child->selected = 1;
    state->active_pin = child;
    state->pick_pass = 1;
    const NPpixels ids = npPixels([&] { npPinRootDraw(state, root, true, view); });
    state->pick_pass = 0;
    glEnable(GL_DEPTH_TEST);
    const NPubyteRGBA root_id = npPickColor(root->id), child_id = npPickColor(child->id);
    int others = 0;
    for (size_t i = 0; i < ids.rgb.size(); i += 3) {
        const GLubyte* p = &ids.rgb[i];
        const bool black = !p[0] && !p[1] && !p[2];
        const bool is_root = p[0] == root_id.r && p[1] == root_id.g && p[2] == root_id.b;
        const bool is_child = p[0] == child_id.r && p[1] == child_id.g && p[2] == child_id.b;
        others += !(black || is_root || is_child);
    }
    EXPECT_EQ(others, 0);
    EXPECT_TRUE(ids.has(root_id.r, root_id.g, root_id.b));
    EXPECT_TRUE(ids.has(child_id.r, child_id.g, child_id.b));
}

// A file can nest a chain as deep as the store holds nodes; drawing it must
// neither recurse nor run GL's matrix stack over.
TEST_F(SceneDrawTest, ChainAsDeepAsTheStoreDrawsSafely) {
    constexpr int depth = kNPnodeMax - 1;
    for (int kind : {kNPnodePin, kNPnodeGrid}) {
        std::vector<NPnode> chain(depth);
        std::vector<NPnode*> links(depth);
        for (int i = 0; i < depth; ++i) {
            NPnode& n = chain[size_t(i)];
            n.id = i + 1;
            n.type = kind;
            n.branch_level = i;
            n.scale = {2, 2, 2};  // halved along a pin parent: the size stays
            n.topo = kNPtopoPin;
            n.hide = i > 0;
            n.geometry = kNPgeoTorus;
            n.line_width = 1;
            n.parent_id = i > 0 ? &chain[size_t(i - 1)] : nullptr;
            if (i + 1 < depth) {
                links[size_t(i)] = &chain[size_t(i + 1)];
                n.child_list_id = &links[size_t(i)];
                n.child_count = 1;
            }
        }
        state->root_list[state->root_count++] = &chain[0];
        glLoadIdentity();
        npSceneDraw(state);
        state->root_list[--state->root_count] = nullptr;
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << kind;
        GLfloat m[16];
        glGetFloatv(GL_MODELVIEW_MATRIX, m);
        EXPECT_EQ(m[0], 1.0f);
        EXPECT_EQ(m[12], 0.0f);
    }
}

// A file may hold any line width; GL refuses one that is not positive.
TEST_F(SceneDrawTest, LineWidthsThatAreNotPositiveRaiseNoGlError) {
    NPnode* root = pinAt(0, 0, 0);
    for (float width : {0.0f, -3.0f, std::numeric_limits<float>::quiet_NaN()}) {
        root->line_width = width;
        mainGrid()->line_width = width;
        npSceneDraw(state);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << width;
    }
}

}  // namespace
