// Picking under a real GL context: a press draws the picking pass through the
// installed hook and finds the pin under the cursor, with rows counted from
// the top as the window library reports them and all three id bytes read
// back exactly; a press beside it, or outside the window, finds nothing.
#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "anim/node_update.h"
#include "app/frame_pipeline.h"
#include "app/pick_gl.h"
#include "core/console_capture.h"
#include "gl/scene_gl_fixture.h"
#include "input/mouse.h"
#include "render/display_lists.h"
#include "scene/node_store.h"

namespace {

constexpr int kWindow = 256;  // the shared test window's size

class PickTest : public SceneGlTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(SceneGlTest::SetUp());
        glDrawBuffer(GL_BACK);
        state->stereo_3d = 0;
        npCaptureStdout([&] { npReshape(kWindow, kWindow); });
        npPickInstall(state);
        while (glGetError() != GL_NO_ERROR) {
        }
    }

    // A pin root at the origin under an id that uses all three colour bytes.
    NPnode* pinWithWideId() {
        NPnode* root = nullptr;
        npCaptureStdout([&] { root = npNodeNew(state, nullptr, kNPnodePin); });
        state->node_by_id[root->id] = nullptr;
        root->id = 0x02A5C3;
        state->node_by_id[root->id] = root;
        root->translate = {0, 0, 0};
        return root;
    }

    // The camera 20 units south of the pin, looking level (north) from a
    // height of 8, so the pin's upper half lies below the middle row and a
    // row counted the wrong way would land on empty background.
    void cameraSet() {
        NPnode* camera = state->root_list[1];
        state->active_camera = camera;
        camera->translate = {0, -20, 8};
        camera->rotate = {90, 0, 0};
        camera->translate_rate = {0, 0, 0};
        camera->rotate_rate = {0, 0, 0};
        camera->proximity.x = 0;  // no orbit moves it between passes
        npNodesUpdate(state);     // its view vector
    }

    // Window column and row from the top of scene point p, as the camera sees it.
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

    std::string press(int x, int y) {
        return npCaptureStdout([&] { npMouseButtonEvent(state, 0, 0, x, y); });
    }
    void release(int x, int y) {
        npCaptureStdout([&] { npMouseButtonEvent(state, 0, 1, x, y); });
    }
};

TEST_F(PickTest, PressFindsThePinUnderTheCursor) {
    NPnode* root = pinWithWideId();
    cameraSet();
    int x = 0, y = 0;
    project({0, 0, 4}, x, y);  // on the pin, just under its head
    ASSERT_GT(y, kWindow / 2 + 10) << "the pin must sit below the middle row";

    const std::string out = press(x, y);
    EXPECT_EQ(state->picked_id, 0x02A5C3);
    EXPECT_EQ(state->active_node, root);
    EXPECT_EQ(root->selected, 1);
    EXPECT_NE(out.find("id: " + std::to_string(0x02A5C3) + " \n"), std::string::npos) << out;
    EXPECT_EQ(state->pick_pass, 0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    release(x, y);

    // Beside the pin, and the same column mirrored above the middle row:
    // nothing there but background.
    press(x + 60, y);
    EXPECT_EQ(state->picked_id, 0);
    release(x + 60, y);
    press(x, kWindow - 1 - y);
    EXPECT_EQ(state->picked_id, 0);
    release(x, kWindow - 1 - y);
}

// Regression: only the plain path's reshape stores the window size in the
// state, so on the stereo path (live from start-up) it is 0; the pick must
// still read the row under the cursor.
TEST_F(PickTest, PickWorksWithoutTheWindowSizeInTheState) {
    NPnode* root = pinWithWideId();
    cameraSet();
    int x = 0, y = 0;
    project({0, 0, 4}, x, y);
    state->width = state->height = 0;
    press(x, y);
    EXPECT_EQ(state->picked_id, root->id);
    release(x, y);
}

TEST_F(PickTest, ReadOutsideTheWindowIsNothing) {
    pinWithWideId();
    cameraSet();
    for (const auto& [x, y] : {std::pair{-1, 10}, {10, -1}, {kWindow, 10}, {10, kWindow}}) {
        EXPECT_EQ(npPickRead(x, y), 0) << x << "," << y;
    }
}

}  // namespace
