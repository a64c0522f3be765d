// On-screen overlay under a real GL context: the status line follows the
// active node through N, Tab, C and a click; the help covers the window and
// Esc closes it; labels never overlap and the nearest tree keeps its label;
// the picking pass reads the same ids with every overlay part on as with
// all off; text reaches both eyes of the stereo path; a glyph the font
// lacks is drawn as a box.
#include <GL/freeglut.h>
#include <GL/glu.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "anim/node_update.h"
#include "app/feature_keys.h"
#include "app/frame_pipeline.h"
#include "app/gl_scene.h"
#include "app/overlay.h"
#include "app/pick_gl.h"
#include "app/stereo_path.h"
#include "core/console_capture.h"
#include "gl/scene_gl_fixture.h"
#include "input/keymap.h"
#include "input/mouse.h"
#include "render/text_gl.h"
#include "scene/geometry_ids.h"
#include "scene/node_store.h"
#include "scene/scene_key.h"
#include "stereo/head_tracking.h"
#include "stereo/lib/stereo_gl.h"

namespace {

constexpr int kWindow = 256;  // the shared test window's size

struct Image {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    const unsigned char* at(int x, int y) const { return &rgb[3 * (static_cast<size_t>(y) * width + x)]; }
};

Image readBack(int x, int y, int width, int height) {
    Image image{width, height, std::vector<unsigned char>(3 * static_cast<size_t>(width) * height)};
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, width, height, GL_RGB, GL_UNSIGNED_BYTE, image.rgb.data());
    return image;
}

// Pixels where every channel is at least `level`: white text on a dark strip.
int brightPixels(const Image& image, int level) {
    int count = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const unsigned char* p = image.at(x, y);
            count += p[0] >= level && p[1] >= level && p[2] >= level;
        }
    return count;
}

class OverlayGlTest : public SceneGlTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(SceneGlTest::SetUp());
        ASSERT_NE(npFontGet(12), nullptr) << "no font at " << kNPfontPath;
        glDrawBuffer(GL_BACK);
        state->stereo_3d = 0;
        npCaptureStdout([&] { npReshape(kWindow, kWindow); });
        npPickInstall(state);
        while (glGetError() != GL_NO_ERROR) {
        }
    }
    void TearDown() override {
        state->hooks.pick = nullptr;
        SceneGlTest::TearDown();
    }

    // One shown frame as the plain display draws it, without the swap.
    void frame() {
        npCaptureStdout([&] {
            npSceneRender(state);
            npOverlayDraw(state, kWindow, kWindow);
        });
    }

    void key(int key, int kind) {
        npCaptureStdout([&] {
            if (!npFeatureKeyEvent(state, 0, key, kind)) npKeyEvent(state, 0, key, kind);
        });
    }

    // The camera south of the origin looking north from a height of 8.
    void cameraSet() {
        NPnode* camera = state->root_list[1];
        state->active_camera = camera;
        camera->translate = {0, -20, 8};
        camera->rotate = {90, 0, 0};
        camera->translate_rate = {0, 0, 0};
        camera->rotate_rate = {0, 0, 0};
        camera->proximity.x = 0;
        npNodesUpdate(state);
    }

    // Window column and row from the top of scene point p.
    void project(const NPfloatXYZ& p, int& x, int& y) {
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        npCameraView(state, 1.0f);
        GLdouble model[16], projection[16];
        GLint viewport[4];
        glGetDoublev(GL_MODELVIEW_MATRIX, model);
        glGetDoublev(GL_PROJECTION_MATRIX, projection);
        glGetIntegerv(GL_VIEWPORT, viewport);
        GLdouble wx = 0, wy = 0, wz = 0;
        ASSERT_TRUE(gluProject(p.x, p.y, p.z, model, projection, viewport, &wx, &wy, &wz));
        x = static_cast<int>(std::lround(wx));
        y = kWindow - 1 - static_cast<int>(std::lround(wy));
    }

    NPnode* pinAt(float x, float y) {
        NPnode* root = nullptr;
        npCaptureStdout([&] { root = npNodeNew(state, nullptr, kNPnodePin); });
        root->translate = {x, y, 0};
        root->translate_rate = {0, 0, 0};
        return root;
    }

    void overlayAll(bool on) {
        state->overlay.help_shown = on;
        state->overlay.status_hidden = !on;
        state->overlay.labels = on ? kNPlabelsTreesAndRings : kNPlabelsOff;
        state->overlay.legend_hidden = !on;
    }

    // The status strip at the bottom of the window.
    Image statusStrip() { return readBack(0, 0, kWindow, 18); }
};

}  // namespace

TEST_F(OverlayGlTest, StatusLineShowsTheActiveNodeAfterKeysAndAClick) {
    state->overlay.key_pressed = 1;
    const std::string camera_line = npOverlayStatusText(state);
    EXPECT_EQ(camera_line.rfind("camera 2 | camera tree | 0 selected", 0), 0u) << camera_line;

    key('n', kNPkeyDown);
    NPnode* first = state->active_node;
    ASSERT_EQ(first->type, kNPnodePin);
    key('n', kNPkeyDown);
    NPnode* second = state->active_node;
    EXPECT_EQ(npOverlayStatusText(state).rfind("pin " + std::to_string(second->id) + " | tree 2 of 2", 0), 0u);
    key('\t', kNPkeyDown);
    EXPECT_EQ(npOverlayStatusText(state).rfind("pin " + std::to_string(first->id) + " | tree 1 of 2", 0), 0u);
    frame();
    const Image pin_strip = statusStrip();
    EXPECT_GT(brightPixels(pin_strip, 200), 40) << "no text in the status strip";

    key('c', kNPkeyDown);
    EXPECT_EQ(npOverlayStatusText(state).rfind("camera 2 | camera tree", 0), 0u);
    frame();
    EXPECT_NE(statusStrip().rgb, pin_strip.rgb) << "the drawn status line did not change with the node";

    // A click on the first pin makes it active and the line says so.
    for (NPnode* pin : {first, second}) pin->translate_rate = {0, 0, 0};
    first->translate = {0, 0, 0};
    second->translate = {40, 40, 0};
    cameraSet();
    int x = 0, y = 0;
    project({0, 0, 4}, x, y);
    npCaptureStdout([&] { npMouseButtonEvent(state, 0, 0, x, y); });
    npCaptureStdout([&] { npMouseButtonEvent(state, 0, 1, x, y); });
    ASSERT_EQ(state->active_node, first);
    EXPECT_EQ(npOverlayStatusText(state).rfind("pin " + std::to_string(first->id) + " | tree 1 of 2", 0), 0u)
        << npOverlayStatusText(state);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(OverlayGlTest, HelpCoversTheWindowAndEscClosesItWithoutFullScreen) {
    int toggles = 0;
    static int* counter = nullptr;
    counter = &toggles;
    state->hooks.full_screen_toggle = [](NPstate*) { ++*counter; };
    state->overlay.key_pressed = 1;
    frame();
    const Image before = readBack(0, 20, kWindow, kWindow - 20);
    key(kNPkeyF1, kNPspecialDown);
    frame();
    const Image help = readBack(0, 20, kWindow, kWindow - 20);
    EXPECT_NE(help.rgb, before.rgb);
    EXPECT_GT(brightPixels(help, 200), 300) << "no help text drawn";
    // The panel darkens the scene everywhere under it.
    long sum_before = 0, sum_help = 0;
    for (const unsigned char v : before.rgb) sum_before += v;
    for (const unsigned char v : help.rgb) sum_help += v;
    EXPECT_LT(sum_help, sum_before / 2);
    key(27, kNPkeyDown);
    key(27, kNPkeyUp);
    EXPECT_FALSE(state->overlay.help_shown);
    EXPECT_EQ(toggles, 0);
    frame();
    EXPECT_EQ(readBack(0, 20, kWindow, kWindow - 20).rgb, before.rgb);
    state->hooks.full_screen_toggle = nullptr;
}

TEST_F(OverlayGlTest, LabelsNeverOverlapAndTheNearestTreeKeepsItsLabel) {
    // A 20 x 15 field of trees, so close on screen that most labels collide.
    for (int i = 0; i < 20; ++i)
        for (int j = 0; j < 15; ++j) pinAt(-30.0f + 3.0f * i, 5.0f + 4.0f * j);
    cameraSet();
    state->overlay.labels = kNPlabelsTreesAndRings;
    frame();  // the depth sort the labels read
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    npCameraView(state, 1.0f);
    std::vector<std::string> texts;
    const std::vector<NPlabelPlaced> placed = npOverlayLabels(state, kWindow, kWindow, &texts);
    ASSERT_GT(placed.size(), 5u);
    EXPECT_LE(placed.size(), static_cast<size_t>(kNPlabelMax));
    for (size_t a = 0; a < placed.size(); ++a)
        for (size_t b = a + 1; b < placed.size(); ++b) {
            const NPlabelBox &p = placed[a].box, &q = placed[b].box;
            ASSERT_FALSE(p.x0 < q.x1 && q.x0 < p.x1 && p.y0 < q.y1 && q.y0 < p.y1)
                << texts[placed[a].key] << " overlaps " << texts[placed[b].key];
        }
    // The nearest data root, on screen, is the first label kept.
    const NPnode* nearest = nullptr;
    for (int i = 3; i < state->root_count; ++i) {
        const NPnode* root = state->root_list[i];
        if (root->translate.y > 5.5f || std::fabs(root->translate.x) > 1.5f) continue;
        nearest = root;
    }
    ASSERT_NE(nearest, nullptr);
    EXPECT_EQ(texts[placed.front().key], "node " + std::to_string(nearest->id));
}

// Regression: ring labels were placed from the pin's foot, not its head, so
// they hung below the ground instead of beside their rings.
TEST_F(OverlayGlTest, RingLabelsSitBesideTheirRings) {
    NPnode* root = pinAt(0, 0);
    NPnode* ring = nullptr;
    npCaptureStdout([&] { ring = npNodeNew(state, root, kNPnodePin); });
    ASSERT_NE(ring, nullptr);
    cameraSet();
    state->overlay.labels = kNPlabelsTreesAndRings;
    frame();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    npCameraView(state, 1.0f);
    std::vector<std::string> texts;
    const std::vector<NPlabelPlaced> placed = npOverlayLabels(state, kWindow, kWindow, &texts);
    const NPlabelPlaced* label = nullptr;
    for (const NPlabelPlaced& p : placed)
        if (texts[p.key] == "node " + std::to_string(ring->id)) label = &p;
    ASSERT_NE(label, nullptr) << "no ring label";
    // The first ring sits at the pin's head: its label spans the head's row
    // (rows counted up from the bottom), well clear of the foot.
    int x = 0, head_row = 0, foot_row = 0;
    project({0, 0, kNPpinHeight}, x, head_row);
    project({0, 0, 0}, x, foot_row);
    const float head_y = static_cast<float>(kWindow - 1 - head_row),
                foot_y = static_cast<float>(kWindow - 1 - foot_row);
    ASSERT_GT(head_y - foot_y, 20.0f) << "the pin must stand tall on screen";
    EXPECT_LE(label->box.y0, head_y);
    EXPECT_GE(label->box.y1, head_y);
}

TEST_F(OverlayGlTest, PickingReadsTheSameIdsWithTheOverlayOnAndOff) {
    for (int i = 0; i < 5; ++i) pinAt(-8.0f + 4.0f * i, 0.0f);
    cameraSet();
    NPsceneKey key;
    NPkeyRole color;
    color.role = "color", color.column = "rain", color.min = 0, color.max = 10;
    key.roles = {color};
    state->scene_key = &key;

    auto idsUnderGrid = [&] {
        std::vector<int> ids;
        for (int y = 4; y < kWindow; y += 21)
            for (int x = 4; x < kWindow; x += 21) {
                frame();  // a shown frame first, overlay and all
                ids.push_back(npPickPass(state, x, y));
            }
        return ids;
    };
    overlayAll(false);
    const std::vector<int> off = idsUnderGrid();
    overlayAll(true);
    const std::vector<int> on = idsUnderGrid();
    EXPECT_EQ(on, off);
    int hits = 0;
    for (const int id : on) hits += id != 0;
    EXPECT_GT(hits, 3) << "the grid should cross the pins";
    // And the id image itself, pixel for pixel.
    state->pick_pass = 1;
    npCaptureStdout([&] { npSceneRender(state); });
    npOverlayDraw(state, kWindow, kWindow);  // refused during the pass
    const Image with = readBack(0, 0, kWindow, kWindow);
    npCaptureStdout([&] { npSceneRender(state); });
    const Image without = readBack(0, 0, kWindow, kWindow);
    state->pick_pass = 0;
    EXPECT_EQ(with.rgb, without.rgb);
    state->scene_key = nullptr;
}

TEST_F(OverlayGlTest, AMissingGlyphDrawsAsABox) {
    NPfont* font = npFontGet(24);
    ASSERT_NE(font, nullptr);
    // U+E000 (private use) is not in the font; a lone 0xFF is no character.
    for (const char* text : {"\xee\x80\x80", "\xff"}) {
        EXPECT_GT(npTextWidth(font, text), 5.0f);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        npTextBegin(kWindow, kWindow);
        npTextColor(1, 1, 1, 1);
        npTextDraw(font, 10, 10, text);
        npTextEnd();
        const Image image = readBack(0, 0, 40, 40);
        // The box's bottom edge is a run of lit pixels along the baseline row.
        int lit = 0;
        for (int x = 0; x < 40; ++x) lit += image.at(x, 10)[0] > 100;
        EXPECT_GE(lit, 8) << "no box for " << text;
        // Its inside stays dark.
        EXPECT_LT(image.at(17, 18)[0], 60);
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// The stereo path's eye passes with a red/cyan anaglyph: the left eye writes
// red only, the right eye green and blue only, so white status text comes
// out white only where both eyes drew it.
TEST_F(OverlayGlTest, StereoDrawsTheTextInBothEyes) {
    const auto folder = std::filesystem::temp_directory_path() / ("quor_overlay_stereo_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    npStereoRelease();  // a fresh head-tracking object starts the library anew
    StereoGl::options() = StereoOptions{};
    StereoGl::options().anaglyph = true;
    int status = 1;
    npCaptureStdout([&] { status = npStereoStartup(); });
    ASSERT_EQ(status, 0);
    state->overlay.key_pressed = 1;
    npCaptureStdout([&] { npStereoReshape(kWindow, kWindow); });
    // Both eye passes as the stereo display runs them, without its swap, so
    // the back buffer can be read.
    auto stereoFrame = [&] {
        npCaptureStdout([&] {
            npStereoIdle();
            NPheadTracking* head = npHeadTrackingGet();
            for (int eye = 0; eye < 2; ++eye) {
                npEyeSetup(head->stereo, eye);
                head->stereo->window->getBuffer()->selectEyeBuffer(eye == 0 ? GL_BACK_LEFT : GL_BACK_RIGHT);
                npStereoEyePass(head);
                npEyeClear(head->stereo);
            }
            head->stereo->window->getBuffer()->endFrame();
        });
        return statusStrip();
    };
    state->overlay.status_hidden = 1;
    const Image scene = stereoFrame();
    state->overlay.status_hidden = 0;
    const Image strip = stereoFrame();
    int white = 0, one_eye = 0;
    for (int y = 0; y < strip.height; ++y)
        for (int x = 0; x < strip.width; ++x) {
            const unsigned char *p = strip.at(x, y), *q = scene.at(x, y);
            if (p[0] == q[0] && p[1] == q[1] && p[2] == q[2]) continue;  // not the overlay's
            white += p[0] > 200 && p[1] > 200 && p[2] > 200;
            one_eye += (p[0] > 200) != (p[1] > 200 || p[2] > 200);
        }
    EXPECT_GT(white, 40) << "no text where both eyes see it";
    EXPECT_LT(one_eye, white / 10) << "text drawn in one eye only";

    NPheadTracking* head = npHeadTrackingGet();
    delete head->scene;
    head->scene = nullptr;
    npStereoRelease();
    Log::close();
    StereoGl::options() = StereoOptions{};
    std::filesystem::current_path(previous);
    std::filesystem::remove_all(folder);
}
