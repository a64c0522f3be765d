// Frame pipeline tests: the plain frame on a mono window, the reshape's
// projection from the first camera, and the stereo path's camera view and
// eye pass, each on the start-up scene in the shared hidden window.
#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>

#include "app/frame_pipeline.h"
#include "core/console_capture.h"
#include "gl/scene_gl_fixture.h"
#include "render/display_lists.h"
#include "stereo/head_tracking.h"

namespace {

class FramePipelineTest : public SceneGlTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(SceneGlTest::SetUp());
        glDrawBuffer(GL_BACK);
        while (glGetError() != GL_NO_ERROR) {
        }
    }
    // The point (x, y, z) in eye coordinates under the current model-view.
    static void eyePoint(float x, float y, float z, float out[3]) {
        GLfloat m[16];
        glGetFloatv(GL_MODELVIEW_MATRIX, m);
        for (int r = 0; r < 3; ++r) out[r] = m[r] * x + m[4 + r] * y + m[8 + r] * z + m[12 + r];
    }

    NPnode* camera() const { return state->active_camera; }
};

// Regression: on a window without quad-buffered stereo, selecting
// GL_BACK_RIGHT is an error; with stereo_3d clear the frame draws once into
// the ordinary back buffer.
TEST_F(FramePipelineTest, MonoFrameDrawsIntoTheBackBufferOnly) {
    state->stereo_3d = 0;
    npSceneRender(state);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    GLint buffer = 0;
    glGetIntegerv(GL_DRAW_BUFFER, &buffer);
    EXPECT_EQ(buffer, GL_BACK);
    EXPECT_EQ(state->channel_sample, 0);  // one update, nothing loaded
}

TEST_F(FramePipelineTest, CameraViewPutsTheCameraAtTheEye) {
    camera()->rotate_vec = {0.6f, 0.8f, 0.0f, 0.0f};
    const NPfloatXYZ at = camera()->translate;
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    npCameraView(state, 1.0f);
    float eye[3];
    eyePoint(at.x, at.y, at.z, eye);
    for (float v : eye) EXPECT_NEAR(v, 0.0f, 1e-2f);

    // The stereo path works in hundredths: the eye moves, the direction not.
    glLoadIdentity();
    npStereoCameraView(state);
    eyePoint(at.x * 0.01f, at.y * 0.01f, at.z * 0.01f, eye);
    for (float v : eye) EXPECT_NEAR(v, 0.0f, 1e-3f);
    const NPfloatXYZS dir = camera()->rotate_vec;
    eyePoint(at.x * 0.01f + dir.x, at.y * 0.01f + dir.y, at.z * 0.01f + dir.z, eye);
    EXPECT_NEAR(eye[2], -1.0f, 1e-3f);  // one unit straight ahead
}

TEST_F(FramePipelineTest, ReshapeSetsTheFirstCamerasAspectAndPrints) {
    NPcamera* first = npCameraData(state->root_list[1]);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(npCaptureStdout([&] { npReshape(300, 200); }), "GL Resize: 300x200\n");
    EXPECT_EQ(state->width, 300);
    EXPECT_EQ(state->height, 200);
    EXPECT_FLOAT_EQ(first->aspect_ratio, 1.5f);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 300);
    EXPECT_EQ(viewport[3], 200);
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);

    // A height of 0 keeps the old aspect for the perspective.
    EXPECT_EQ(npCaptureStdout([&] { npReshape(300, 0); }), "GL Resize: 300x0\n");
    EXPECT_FLOAT_EQ(first->aspect_ratio, 1.5f);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    npCaptureStdout([&] { npReshape(256, 256); });
}

NPheadTracking* g_requested = nullptr;
int g_requests = 0;

TEST_F(FramePipelineTest, EyePassDrawsAtAHundredthAndPassesTheStereoRequestOnce) {
    state->channel_sample_count = 10;
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(1.0f, 2.0f, 3.0f);
    GLfloat before[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, before);

    g_requests = 0;
    NPheadTracking head{};
    head.request = [](NPheadTracking* tracking) {
        g_requested = tracking;
        ++g_requests;
    };
    state->stereo_request = 1;
    npStereoEyePass(&head);
    npStereoEyePass(&head);

    EXPECT_EQ(g_requests, 1);
    EXPECT_EQ(g_requested, &head);
    EXPECT_EQ(state->stereo_request, 0);
    EXPECT_EQ(state->channel_sample, 2);  // an update per eye pass
    GLfloat after[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, after);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(after[i], before[i], 1e-5f) << i;
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
