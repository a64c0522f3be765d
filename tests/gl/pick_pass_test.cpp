// Picking pass of the scene draw: nodes read back in their id colours, through
// the draw alone and through the frame render, ids across the whole range,
// squares, and the lit frame left as it was after a pass.
#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <iterator>
#include <vector>

#include "app/frame_pipeline.h"
#include "gl/draw_fixture.h"
#include "render/scene_draw.h"

namespace {

class PickPassTest : public DrawTest {
protected:
    // Looks at `target` from 40 units in front; returns the window pixel of it.
    void lookAt(const NPfloatXYZ& target) {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        gluPerspective(45.0, 1.0, 1.0, 5000.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        gluLookAt(target.x, target.y - 40, target.z, target.x, target.y, target.z, 0, 0, 1);
    }
    int idAt(int x, int y) {
        GLubyte pixel[4] = {};
        glReadBuffer(GL_BACK);
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        return pixel[0] * 65536 + pixel[1] * 256 + pixel[2];
    }
};

TEST_F(PickPassTest, PinRootReadsBackInItsIdColour) {
    NPnode* root = pinAt(50, 20, 0);
    NPnode* child = make(root, kNPnodePin);
    ASSERT_NE(child, nullptr);
    child->hide = 1;
    const int saved_id = root->id;
    root->id = 0x012345;   // every byte of the colour in use
    root->texture_id = 1;  // textures are left out of the id image
    state->active_root_index = 1;
    // A data grid in front of the pin: grids are not drawn into ids.
    NPnode* grid = make(nullptr, kNPnodeGrid);
    grid->translate = {50, 0, 0};
    grid->rotate = {90, 0, 0};
    state->background_color = {1, 1, 1, 1};
    state->pick_pass = 1;
    const NPfloatXYZ head{50, 20, 5};
    lookAt(head);
    npScenePass(state);
    GLdouble model[16], projection[16], wx, wy, wz;
    GLint viewport[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, model);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);
    gluProject(head.x, head.y, head.z, model, projection, viewport, &wx, &wy, &wz);
    EXPECT_EQ(idAt(int(wx), int(wy)), 0x012345);
    EXPECT_EQ(idAt(2, 2), 0);  // black background decodes to nothing
    state->pick_pass = 0;
    root->id = saved_id;
}

// The picking pass as the mouse runs it: a plain-path frame with pick_pass
// set, through the camera of the scene and the window's projection.
TEST_F(PickPassTest, PinRootReadsBackThroughTheFrameRender) {
    NPnode* root = pinAt(300, 200, 0);
    ASSERT_NE(root, nullptr);
    NPnode* camera = state->active_camera;
    ASSERT_NE(camera, nullptr);
    // Level (tilt 90), heading along +y, 40 units in front of the pin's head.
    camera->translate = {300, 160, 5};
    camera->rotate = {90, 0, 0};
    camera->rotate_vec = {0, 1, 0, 0};
    npCaptureStdout([&] { npReshape(kNPviewPixels, kNPviewPixels); });
    state->pick_pass = 1;
    npCaptureStdout([&] { npSceneRender(state); });
    state->pick_pass = 0;
    EXPECT_EQ(idAt(kNPviewPixels / 2, kNPviewPixels / 2), root->id);
}

// Ids across the whole range, every byte of the colour from 0 to 255, read
// back exactly from the pass's lighting (emission only, no light).
TEST_F(PickPassTest, EveryIdByteReadsBackExactly) {
    const int ids[] = {1,        255,      256,      257,      0x00FF00, 0x00FFFF, 0x010000, 0x01FF01,
                       0x02FE80, 0x03FFFF, 0x012345, 0x0000FE, 0x007F7F, 0x03FEFD, 0x010203, 262143};
    constexpr int count = int(std::size(ids));
    std::vector<NPnode*> pins;
    std::vector<int> saved;
    for (int i = 0; i < count; ++i) {
        // A 4 by 4 wall of pins across the view, 12 units apart.
        NPnode* pin = pinAt(float(i % 4) * 12 - 18, 0, float(i / 4) * 12 - 18 - 5);
        pins.push_back(pin);
        saved.push_back(pin->id);
        pin->id = ids[i];
    }
    state->active_root_index = 1;
    state->pick_pass = 1;
    lookAt({0, 0, 0});
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-25, 25, -25, 25, 1, 5000);
    glMatrixMode(GL_MODELVIEW);
    npScenePass(state);
    state->pick_pass = 0;
    GLdouble model[16], projection[16], wx, wy, wz;
    GLint viewport[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, model);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);
    for (int i = 0; i < count; ++i) {
        const NPfloatXYZ& t = pins[size_t(i)]->translate;
        gluProject(t.x, t.y, t.z + 5, model, projection, viewport, &wx, &wy, &wz);
        EXPECT_EQ(idAt(int(wx), int(wy)), ids[i]) << "pin " << i;
    }
    for (int i = 0; i < count; ++i) pins[size_t(i)]->id = saved[size_t(i)];
}

// The pass's lighting is its own: a lit frame after a picking pass looks
// exactly as it did before it.
TEST_F(PickPassTest, LeavesTheLitFrameAsItWas) {
    NPnode* root = pinAt(0, 0, 0);
    ASSERT_NE(make(root, kNPnodePin), nullptr);
    lookAt({0, 0, 5});
    auto lit = [&] {
        return npPixels([&] {
            lookAt({0, 0, 5});
            npScenePass(state);
        });
    };
    const NPpixels before = lit();
    state->pick_pass = 1;
    lookAt({0, 0, 5});
    npScenePass(state);
    state->pick_pass = 0;
    const NPpixels after = lit();
    EXPECT_GT(before.count(), 0);
    EXPECT_TRUE(before.rgb == after.rgb);
    GLint lighting = 0;
    glGetIntegerv(GL_LIGHTING, &lighting);
    EXPECT_EQ(lighting, GL_TRUE);
}

// Kind-3 squares are drawn in their id colour in the picking pass, so a
// click on one finds that square, never a node that happens to have its colour.
TEST_F(PickPassTest, SquareReadsBackInItsIdColour) {
    NPnode* quad = make(nullptr, kNPnodeQuad);
    ASSERT_NE(quad, nullptr);
    quad->translate = {0, 0, 0};
    quad->rotate = {-90, 0, 0};  // stand its front face up towards the viewer
    quad->color = {0, 0, 3, 255};
    state->pick_pass = 1;
    lookAt({0, 0, 0});
    npScenePass(state);
    EXPECT_EQ(idAt(kNPviewPixels / 2, kNPviewPixels / 2), quad->id);
    state->pick_pass = 0;
}

}  // namespace
