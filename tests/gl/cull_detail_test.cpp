// Culling and detail in real frames at the window's size (640 x 480, drawn
// into a framebuffer object): trees outside the view are not sent to GL
// and come back when the camera turns to them or they move into view, full
// detail is pixel for pixel the frame drawn without culling, a ring takes
// ever fewer triangles as it shrinks on screen, detail changes at most
// 0.5 % of the sample scenes' pixels and none of their picks on nodes 4
// pixels across or more, and the point batch marks every node it stands for.
//
// Trees planned on several threads draw the frame one thread plans.
//
// Sections (in this order): the fixture, culling (a tree turned away, a tree
// moving into view), the forms by size, the point batch, planning threads,
// the sample scenes.
#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>
#include <gtest/gtest.h>
#include <sched.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "anim/node_update.h"
#include "app/frame.h"
#include "app/frame_pipeline.h"
#include "gl/primitives_sent.h"
#include "gl/scene_gl_fixture.h"
#include "io/file_path.h"
#include "io/table_file.h"
#include "platform/parallel.h"
#include "render/pin_plan.h"
#include "scene/commands.h"
#include "scene/node_store.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr NPdrawDetail kBothOff{0, 0, kNPdetailPixelsDefault, kNPpointPixels};
constexpr NPdrawDetail kCullOnly{1, 0, kNPdetailPixelsDefault, kNPpointPixels};
// The program's own settings, with every form in use.
const NPdrawDetail kCullAndDetail = npDrawDetailFromSettings(nullptr, nullptr);

const std::filesystem::path kSamples =
    std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "assets" / "samples";

using Image = std::vector<GLubyte>;

int idAt(const Image& image, int x, int y) {
    const size_t i = (size_t(y) * kWidth + size_t(x)) * 3;
    return image[i] * 65536 + image[i + 1] * 256 + image[i + 2];
}

int differingPixels(const Image& a, const Image& b) {
    int n = 0;
    for (size_t i = 0; i < a.size(); i += 3) n += a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2];
    return n;
}

class CullDetailTest : public SceneGlTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(SceneGlTest::SetUp());
        glGenFramebuffers(1, &framebuffer_);
        glGenRenderbuffers(2, renderbuffers_);
        glBindRenderbuffer(GL_RENDERBUFFER, renderbuffers_[0]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kWidth, kHeight);
        glBindRenderbuffer(GL_RENDERBUFFER, renderbuffers_[1]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, kWidth, kHeight);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffers_[0]);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, renderbuffers_[1]);
        ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
        state->width = kWidth;
        state->height = kHeight;
        // The plain path's projection, as the reshape sets it.
        const NPcamera* lens = npCameraData(state->root_list[1]);
        glViewport(0, 0, kWidth, kHeight);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        gluPerspective(lens->fov, double(kWidth) / kHeight, lens->clip_near, lens->clip_far);
        glMatrixMode(GL_MODELVIEW);
        camera()->proximity.x = 0.0f;
    }
    void TearDown() override {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteRenderbuffers(2, renderbuffers_);
        glDeleteFramebuffers(1, &framebuffer_);
        glViewport(0, 0, 256, 256);
        SceneGlTest::TearDown();
    }
    NPnode* camera() const { return state->root_list[1]; }
    // The camera at `at`, level, looking along `heading` degrees.
    void look(NPfloatXYZ at, float heading, float tilt = 90.0f) {
        camera()->translate = at;
        camera()->rotate = {tilt, heading, 0.0f};
        camera()->translate_rate = {0, 0, 0};
        camera()->rotate_rate = {0, 0, 0};
        // One update turns the angles into the view vector.
        state->active_node = camera();
        npFrameUpdate(state);
    }
    // No ground: neither its map nor its lines, which lie over everything.
    void noGround() {
        state->root_list[2]->hide = 1;
        state->root_list[2]->texture_id = 0;
    }
    NPnode* pinTree(NPfloatXYZ at, NPubyteRGBA color) {
        NPnode* root = nullptr;
        npCaptureStdout([&] {
            root = npNodeNew(state, nullptr, kNPnodePin);
            npNodeNew(state, root, kNPnodePin);
        });
        root->translate = at;
        root->color = color;
        state->active_root_index = 1;  // no marks of an active tree
        state->active_pin = nullptr;
        return root;
    }
    // One scene pass under the camera, with these settings, read back.
    Image frame(const NPdrawDetail& settings, bool pick = false) {
        state->draw_detail = settings;
        state->pick_pass = pick;
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        npCameraView(state, 1.0f);
        npScenePass(state);
        state->pick_pass = 0;
        Image rgb(size_t(kWidth) * kHeight * 3);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, kWidth, kHeight, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
        return rgb;
    }
    // Primitives the scene pass sends to GL, before any clipping.
    GLuint primitives(const NPdrawDetail& settings) {
        return npPrimitivesSent([&] { frame(settings); });
    }

    GLuint framebuffer_ = 0;
    GLuint renderbuffers_[2] = {};
};

TEST_F(CullDetailTest, TreeOutsideTheViewIsNotDrawnUntilTheCameraTurnsToIt) {
    NPnode* tree = pinTree({0, 0, 0}, {255, 40, 40, 255});
    look({0, -100, 10}, 180.0f);  // facing away
    tree->hide = 1;
    const GLuint without_tree = primitives(kBothOff);
    tree->hide = 0;
    EXPECT_GT(primitives(kBothOff), without_tree) << "without culling the tree is sent, then clipped";
    EXPECT_EQ(primitives(kCullOnly), without_tree) << "culled: not one primitive of it is sent";
    EXPECT_EQ(primitives(kCullAndDetail), without_tree);

    look({0, -100, 10}, 0.0f);  // turned to it
    const Image exact = frame(kBothOff);
    EXPECT_GT(primitives(kCullOnly), without_tree);
    EXPECT_EQ(frame(kCullOnly), exact);
    tree->hide = 1;
    EXPECT_NE(frame(kBothOff), exact) << "the tree shows in the frame";
}

// One frame of the node update with one of the node's rates set, as a held
// key gives: the writer the bounds learn of changes from.
void rateFrame(NPstate* state, NPnode* node, NPfloatXYZ NPnode::*rate, NPfloatXYZ value) {
    node->*rate = value;
    npNodesUpdate(state);
    node->*rate = {0, 0, 0};
}

// Changes that bring a tree out of view into it, as a move, a growth, a
// new node or a moving child would.
TEST_F(CullDetailTest, TreeThatMovesIntoViewIsDrawn) {
    using Change = void (*)(NPstate * state, NPnode * root);
    const struct {
        const char* what;
        Change setup;  // before the tree is first drawn; may be none
        Change change;
    } cases[] = {
        {"root moves in front of the camera", nullptr,
         [](NPstate* state, NPnode* root) {
             rateFrame(state, root, &NPnode::translate_rate, {100, 0, 0});  // to the origin
         }},
        {"root turns its stack of children into view",
         [](NPstate*, NPnode* root) {
             root->topo = 4;
             root->child_list_id[0]->translate = {0, 100, 0};
         },
         [](NPstate* state, NPnode* root) {
             rateFrame(state, root, &NPnode::rotate_rate, {0, 90.0f - root->rotate.y, 0});
         }},
        {"root lying along x grows until it reaches the view",
         [](NPstate*, NPnode* root) {
             root->rotate = {90, 90, 0};
         },
         [](NPstate* state, NPnode* root) {
             rateFrame(state, root, &NPnode::scale_rate, {39, 39, 39});  // from 1 to 40
         }},
        {"a child slides into view", [](NPstate*, NPnode* root) { root->topo = 4; },
         [](NPstate* state, NPnode* root) {
             NPnode* child = root->child_list_id[0];
             const NPfloatXYZ t = child->translate;
             rateFrame(state, child, &NPnode::translate_rate, {100 - t.x, -t.y, -t.z});  // to (100, 0, 0)
         }},
        {"a new child is placed in view", nullptr,
         [](NPstate* state, NPnode* root) {
             root->topo = 4;
             NPnode* child = nullptr;
             npCaptureStdout([&] { child = npNodeNew(state, root, kNPnodePin); });
             child->translate = {100, 0, 0};
             state->active_root_index = 1;
             state->active_pin = nullptr;
         }},
    };
    for (const auto& c : cases) {
        for (int i = state->root_count - 1; i >= 3; --i)
            npCaptureStdout([&] { npNodeDelete(state, state->root_list[i]); });
        noGround();
        // Left of the view: 100 ahead, its edge is some 42 to the left.
        NPnode* root = pinTree({-100, 0, 0}, {40, 255, 40, 255});
        if (c.setup != nullptr) c.setup(state, root);
        look({0, -100, 10}, 0.0f);
        const Image before = frame(kBothOff);
        ASSERT_EQ(frame(kCullOnly), before) << c.what;
        c.change(state, root);
        const Image after = frame(kBothOff);
        EXPECT_NE(after, before) << c.what << ": the change brings the tree into the frame";
        EXPECT_EQ(frame(kCullOnly), after) << c.what;
    }
}

// A ring drawn ever farther off goes through every form, each of fewer
// triangles than the one before: full, middle, cheap, tiny, point (a ring
// once went from full detail straight to the cheap form).
TEST_F(CullDetailTest, RingTakesFewerTrianglesAsItShrinksOnScreen) {
    noGround();
    NPnode* ring = pinTree({0, 0, 0}, {40, 255, 40, 255})->child_list_id[0];
    ASSERT_EQ(ring->geometry, kNPgeoTorus);
    std::vector<GLuint> counts;
    for (float distance = 20.0f; distance < 1900.0f; distance *= 1.08f) {
        look({0, -distance, 5.0f}, 0.0f);
        // The ring's primitives: the frame's with it less the frame's without.
        ring->hide = 1;
        const GLuint without = primitives(kCullAndDetail), without_full = primitives(kCullOnly);
        ring->hide = 0;
        const GLuint with = primitives(kCullAndDetail);
        ASSERT_EQ(primitives(kCullOnly) - without_full, GLuint(224)) << distance << ": full detail, 7 x 16 x 2";
        if (counts.empty() || counts.back() != with - without) counts.push_back(with - without);
    }
    // Full 7 x 16 x 2, middle 4 x 8 x 2, cheap 3 x 4 x 2, the tiny form's
    // two faces, one point.
    EXPECT_EQ(counts, (std::vector<GLuint>{224, 64, 24, 2, 1}));
}

// Far trees of one pin each, too small for a shape: each is a point of its
// colour, and in the picking pass of its id, where its head is.
TEST_F(CullDetailTest, PointBatchMarksEveryNodeItStandsFor) {
    noGround();
    look({0, -100, 10}, 0.0f);  // the far plane is 2000 away
    std::vector<NPnode*> roots;
    for (int i = 0; i < 60; ++i) {
        NPnode* root = nullptr;
        npCaptureStdout([&] { root = npNodeNew(state, nullptr, kNPnodePin); });
        root->translate = {float(i % 12) * 60.0f - 330.0f, 1500.0f, float(i / 12) * 60.0f - 100.0f};
        root->color = {uint8_t(100 + i), 200, uint8_t(255 - i), 255};
        root->scale = {0.1f, 0.1f, 0.1f};  // within the far plane, below 2 pixels
        roots.push_back(root);
    }
    state->active_root_index = 1;
    state->active_pin = nullptr;
    const Image colors = frame(kCullAndDetail);
    const Image ids = frame(kCullAndDetail, true);
    GLdouble model[16], projection[16];
    GLint viewport[4];
    glLoadIdentity();
    npCameraView(state, 1.0f);
    glGetDoublev(GL_MODELVIEW_MATRIX, model);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);
    for (const NPnode* root : roots) {
        GLdouble x, y, z;
        gluProject(root->translate.x, root->translate.y, root->translate.z + 0.1 * kNPpinHeight, model, projection,
                   viewport, &x, &y, &z);
        const int px = int(x), py = int(y);
        ASSERT_TRUE(px >= 0 && px < kWidth && py >= 0 && py < kHeight) << root->id;
        EXPECT_EQ(idAt(ids, px, py), root->id) << "id " << root->id << " at " << px << ", " << py;
        const size_t i = (size_t(py) * kWidth + size_t(px)) * 3;
        EXPECT_EQ(colors[i], root->color.r) << root->id;
        EXPECT_EQ(colors[i + 1], root->color.g) << root->id;
        EXPECT_EQ(colors[i + 2], root->color.b) << root->id;
    }
}

// A whole subtree below 2 pixels is one point, of its top node; under a
// hidden top each topmost shown node below gives one (a far forest once cost
// a point, and a visit, for every node in it). The subtree is a far child
// with two children of its own under a root in front of the camera.
TEST_F(CullDetailTest, SmallSubtreeIsOnePointPerTopmostShownNode) {
    noGround();
    NPnode* root = pinTree({0, 0, 0}, {40, 255, 40, 255});
    root->topo = 4;
    NPnode* far = root->child_list_id[0];
    far->translate = {0.0f, 14000.0f, 0.0f};  // 1400 ahead at scale 0.1
    far->scale = {0.1f, 0.1f, 0.1f};
    npCaptureStdout([&] {
        for (int k = 0; k < 2; ++k) npNodeNew(state, far, kNPnodePin);
    });
    state->active_root_index = 1;
    state->active_pin = nullptr;
    look({0, -100, 10}, 0.0f);
    auto hideFar = [&](bool top, bool below) {
        far->hide = top;
        for (int k = 0; k < 2; ++k) far->child_list_id[k]->hide = below;
    };
    hideFar(true, true);
    const GLuint none_shown = primitives(kCullAndDetail);
    const struct {
        const char* what;
        bool top_hidden, below_hidden;
        GLuint points;
    } cases[] = {
        {"all shown: the top's point alone", false, false, 1},
        {"top shown, its children hidden", false, true, 1},
        {"top hidden: a point per child", true, false, 2},
    };
    for (const auto& c : cases) {
        hideFar(c.top_hidden, c.below_hidden);
        EXPECT_EQ(primitives(kCullAndDetail), none_shown + c.points) << c.what;
    }
}

// The calling thread kept to one processor while it lives, so the draw
// plans its trees on that thread alone.
class OneProcessor {
public:
    OneProcessor() {
        sched_getaffinity(0, sizeof(saved_), &saved_);
        cpu_set_t one;
        CPU_ZERO(&one);
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
            if (CPU_ISSET(cpu, &saved_)) {
                CPU_SET(cpu, &one);
                break;
            }
        sched_setaffinity(0, sizeof(one), &one);
    }
    ~OneProcessor() { sched_setaffinity(0, sizeof(saved_), &saved_); }

private:
    cpu_set_t saved_;
};

// A forest big enough to be planned on several threads, with marks (a
// selected root and child, an active tree and pin), hidden nodes and every
// form; seen from home and from high above, so trees fall on both sides of
// each slice of the draw order and far ones become points.
TEST_F(CullDetailTest, TreesPlannedOnThreadsDrawTheFrameOfOneThread) {
    npCaptureStdout([&] {
        const int codes[] = {kNPcmdSampleChain, kNPcmdSampleArray, kNPcmdSampleSpin, kNPcmdSampleTree};
        while (state->node_count < 20000)
            for (int code : codes) npCommand(state, code);
    });
    state->orbit_glide = 0;
    state->active_camera = camera();
    const int roots = state->root_count;
    state->root_list[roots / 3]->selected = 1;
    NPnode* active_root = state->root_list[roots / 2];
    ASSERT_GT(active_root->child_count, 0);
    NPnode* active_pin = active_root->child_list_id[0];
    state->root_list[roots / 4]->child_list_id[0]->selected = 1;
    state->root_list[roots / 5]->child_list_id[0]->hide = 1;
    {
        OneProcessor one;
        ASSERT_EQ(npPinPlanThreads(state), 1);
    }
    if (npParallelThreads() > 1) {
        EXPECT_GT(npPinPlanThreads(state), 1) << state->node_count << " nodes";
    }

    // Over the field's centre, looking down at 25 degrees from the vertical,
    // near enough for cheap forms and far enough for points.
    float lo[2] = {1e30f, 1e30f}, hi[2] = {-1e30f, -1e30f};
    for (int i = kNProotFirstPin; i < roots; ++i) {
        const NPfloatXYZ& t = state->root_list[i]->translate;
        lo[0] = std::min(lo[0], t.x), hi[0] = std::max(hi[0], t.x);
        lo[1] = std::min(lo[1], t.y), hi[1] = std::max(hi[1], t.y);
    }
    const auto above = [&](float back) {
        return NPfloatXYZ{(lo[0] + hi[0]) / 2, (lo[1] + hi[1]) / 2 - back * 0.42f, back * 0.9f};
    };
    glMatrixMode(GL_PROJECTION);  // a far plane that reaches the field from there
    glLoadIdentity();
    gluPerspective(npCameraData(camera())->fov, double(kWidth) / kHeight, npCameraData(camera())->clip_near, 20000.0);
    glMatrixMode(GL_MODELVIEW);
    const struct {
        const char* name;
        NPfloatXYZ at;
        float tilt;
    } views[] = {{"home", camera()->translate, 90.0f}, {"above", above(400.0f), 25.0f}, {"far", above(4000.0f), 25.0f}};
    for (const auto& view : views) {
        state->active_root_index = 1;  // the camera moves freely
        state->active_pin = nullptr;
        look(view.at, 0.0f, view.tilt);
        camera()->translate = view.at;  // farther back than the update lets the camera go
        // The tree and pin marked, from a camera that does not follow them.
        state->active_root_index = roots / 2;
        state->active_pin = active_pin;
        for (const NPdrawDetail& settings : {kCullAndDetail, kCullOnly, kBothOff})
            for (const bool pick : {false, true}) {
                const Image threaded = frame(settings, pick);
                Image single;
                {
                    OneProcessor one;
                    single = frame(settings, pick);
                }
                EXPECT_EQ(differingPixels(threaded, single), 0)
                    << view.name << ", detail " << settings.detail << ", cull " << settings.cull << ", pick " << pick;
            }
    }
}

struct NPsampleScene {
    const char* name;
    const char* table;  // a sample table, or none for a sample command
    int command;
};

class SampleSceneDetail : public CullDetailTest, public testing::WithParamInterface<NPsampleScene> {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(CullDetailTest::SetUp());
        const NPsampleScene& scene = GetParam();
        npCaptureStdout([&] {
            if (scene.table != nullptr) {
                const std::filesystem::path file = kSamples / scene.table;
                npFileLoad(state, std::filesystem::relative(file, npAppDirectoryGet()).c_str());
            } else {
                npCommand(state, scene.command);
            }
        });
        ASSERT_GT(state->root_count, 3) << scene.name;
        camera()->proximity.x = 0.0f;
        state->orbit_glide = 0;
        home_ = {camera()->translate, camera()->rotate};
    }
    // The home camera, the camera turned so trees leave the view on one
    // side, and the camera close to the first tree.
    std::vector<std::pair<NPfloatXYZ, NPfloatXYZ>> poses() const {
        const NPfloatXYZ first = state->root_list[3]->translate;
        return {home_,
                {home_.first, {home_.second.x, home_.second.y + 40.0f, 0.0f}},
                {{first.x, first.y - 25.0f, first.z + 15.0f}, {60.0f, 0.0f, 0.0f}}};
    }
    void pose(const std::pair<NPfloatXYZ, NPfloatXYZ>& p) { look(p.first, p.second.y, p.second.x); }
    std::pair<NPfloatXYZ, NPfloatXYZ> home_;
};

TEST_P(SampleSceneDetail, FullDetailIsTheFrameWithoutCulling) {
    for (const auto& p : poses()) {
        pose(p);
        EXPECT_EQ(frame(kCullOnly), frame(kBothOff)) << "camera at " << p.first.x << ", " << p.first.y;
        EXPECT_EQ(frame(kCullOnly, true), frame(kBothOff, true)) << "picking image";
    }
}

TEST_P(SampleSceneDetail, DetailChangesFewPixelsAndNoPickOfANodeFourPixelsAcross) {
    int checked = 0;
    for (const auto& p : poses()) {
        pose(p);
        const std::string where = "camera at " + std::to_string(p.first.x) + ", " + std::to_string(p.first.y);
        const int changed = differingPixels(frame(kCullAndDetail), frame(kBothOff));
        EXPECT_LE(changed, kWidth * kHeight / 200) << where;

        const Image exact = frame(kBothOff, true);
        const Image detailed = frame(kCullAndDetail, true);
        // Each node's pixels in the exact picking image: their box and centre.
        struct Extent {
            int x0 = kWidth, y0 = kHeight, x1 = -1, y1 = -1;
            double sx = 0, sy = 0;
            int n = 0;
        };
        std::map<int, Extent> nodes;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                if (const int id = idAt(exact, x, y)) {
                    Extent& e = nodes[id];
                    e.x0 = std::min(e.x0, x), e.x1 = std::max(e.x1, x);
                    e.y0 = std::min(e.y0, y), e.y1 = std::max(e.y1, y);
                    e.sx += x, e.sy += y, ++e.n;
                }
        for (const auto& [id, e] : nodes) {
            if (e.x1 - e.x0 + 1 < 4 && e.y1 - e.y0 + 1 < 4) continue;
            // The node's pixel nearest the centre of its pixels.
            const double cx = e.sx / e.n, cy = e.sy / e.n;
            int bx = -1, by = -1;
            double best = 1e30;
            for (int y = e.y0; y <= e.y1; ++y)
                for (int x = e.x0; x <= e.x1; ++x)
                    if (idAt(exact, x, y) == id && (x - cx) * (x - cx) + (y - cy) * (y - cy) < best)
                        best = (x - cx) * (x - cx) + (y - cy) * (y - cy), bx = x, by = y;
            EXPECT_EQ(idAt(detailed, bx, by), id) << where << ", pick at " << bx << ", " << by;
            ++checked;
        }
    }
    EXPECT_GT(checked, 0) << "some node is 4 pixels across";
}

INSTANTIATE_TEST_SUITE_P(SampleScenes, SampleSceneDetail,
                         testing::Values(NPsampleScene{"stations", "stations.csv", 0},
                                         NPsampleScene{"globe", "globe.csv", 0}, NPsampleScene{"waves", "waves.csv", 0},
                                         NPsampleScene{"chain", nullptr, kNPcmdSampleChain},
                                         NPsampleScene{"array", nullptr, kNPcmdSampleArray},
                                         NPsampleScene{"spin", nullptr, kNPcmdSampleSpin}),
                         [](const testing::TestParamInfo<NPsampleScene>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
