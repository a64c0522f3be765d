// Frame pipeline: the plain path's frame, its callbacks and pacing, and the
// pieces of the stereo path that draw (camera view and eye pass).
#include "app/frame_pipeline.h"

#include <GL/freeglut.h>
#include <GL/glu.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "app/frame.h"
#include "app/gl_scene.h"
#include "app/overlay.h"
#include "app/screenshot.h"
#include "app/startup.h"
#include "render/scene_draw.h"
#include "stereo/head_tracking.h"

namespace {

// The first camera of the initial scene views whenever none is active.
const NPnode* viewCamera(const NPstate* state) {
    return state->active_camera ? state->active_camera : state->root_list[kNProotCamera];
}

}  // namespace

void npScenePass(NPstate* state) {
    npGlFrameState(state);
    npGlShadeState(state);
    npSceneDraw(state);
}

void npCameraView(NPstate* state, float scale) {
    const NPnode* camera = viewCamera(state);
    const double eye_x = scale * camera->translate.x;
    const double eye_y = scale * camera->translate.y;
    const double eye_z = scale * camera->translate.z;
    // The tiny y offset keeps the view defined when looking straight down.
    gluLookAt(eye_x, eye_y, eye_z, eye_x + camera->rotate_vec.x, eye_y + camera->rotate_vec.y + 1e-10,
              eye_z + camera->rotate_vec.z, 0.0, 0.0, 1.0);
}

void npSceneRender(NPstate* state) {
    npFrameUpdate(state);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();

    // Quad-buffered stereo on the plain path shows the same image to both
    // eyes; stereo_3d is only ever set on a window that has both buffers.
    if (state->stereo_3d) {
        glDrawBuffer(GL_BACK_RIGHT);
        glLoadIdentity();
        npCameraView(state, 1.0f);
        npScenePass(state);
        glMatrixMode(GL_MODELVIEW);
        glDrawBuffer(GL_BACK_LEFT);
        glLoadIdentity();
    }
    npCameraView(state, 1.0f);
    npScenePass(state);
}

void npDisplay() {
    NPstate* state = npStateGet();
    if (state->frame_mark == 0) state->frame_mark = glutGet(GLUT_ELAPSED_TIME);
    const int now = glutGet(GLUT_ELAPSED_TIME);
    const int delay = npFrameDelay(state->frame_mark, now);
    if (delay > 0) std::this_thread::sleep_for(std::chrono::milliseconds(delay));

    npSceneRender(state);
    // The overlay is for the shown image only: drawn here, after the scene,
    // never inside npSceneRender, which the picking pass runs too. In a
    // stereo window GL_BACK writes both eyes' buffers.
    if (state->stereo_3d) glDrawBuffer(GL_BACK);
    const int width = glutGet(GLUT_WINDOW_WIDTH);
    const int height = glutGet(GLUT_WINDOW_HEIGHT);
    npOverlayDrawParts(state, width, height, npOverlayPartsNow(state));
    npFrameDrawn(state, width, height);
    glutSwapBuffers();
    // Measured from the start before the sleep, so a slow frame is not
    // followed by a full extra wait.
    state->frame_mark = now;
}

void npIdle() { npDisplay(); }

void npReshape(int width, int height) {
    NPstate* state = npStateGet();
    printf("GL Resize: %dx%d\n", width, height);
    npProjectionSet(state, width, height);
    npSceneRender(state);
}

void npProjectionSet(NPstate* state, int width, int height) {
    state->width = width;
    state->height = height;
    // The first camera holds the projection, whichever camera is active.
    NPcamera* camera = npCameraData(state->root_list[kNProotCamera]);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glViewport(0, 0, width, height);
    if (camera) {
        if (height > 0) camera->aspect_ratio = static_cast<float>(width) / static_cast<float>(height);
        gluPerspective(camera->fov, camera->aspect_ratio, camera->clip_near, camera->clip_far);
    }
    glMatrixMode(GL_MODELVIEW);
}

void npStereoCameraView(NPstate* state) {
    npFrameUpdate(state);
    glLoadIdentity();
    npCameraView(state, 0.01f);
}

void npStereoEyePass(NPheadTracking* tracking) {
    NPstate* state = npStateGet();
    glScalef(0.01f, 0.01f, 0.01f);
    npFrameUpdate(state);
    npScenePass(state);
    // Over this eye's image, with its matrices, so labels sit by their nodes
    // in each eye while the text itself stays flat on the screen plane; at
    // the eye image's size, in the viewport the mode gives it (no window
    // toolkit needed: quor render draws it off-screen).
    const NPstereoView& view = tracking->view;
    const NPstereoFramePlan plan = npStereoFramePlan(view.mode, view.width, view.height, 0);
    const unsigned counted = view.pass == 0 ? 0u : static_cast<unsigned>(kNPoverlayNoClock);
    npOverlayDrawParts(state, plan.image_width, plan.image_height, npOverlayPartsNow(state) | counted);
    glScalef(100.0f, 100.0f, 100.0f);

    if (state->stereo_request) {
        state->stereo_request = 0;
        if (tracking && tracking->request) {
            tracking->request(tracking);
            npStatusPost(state, "Stereo: %s", npStereoModeName(tracking->view.mode));
        }
    }
}

unsigned npOverlayPartsNow(const NPstate* state) {
    // A frame that becomes a picture shows the help only after the capture.
    return state->screenshot_request ? kNPoverlayNoHelp : kNPoverlayAll;
}

void npFrameDrawn(NPstate* state, int width, int height) {
    if (!state->screenshot_request) return;
    npScreenshotTake(state);
    // The help held back from the picture is on screen all the same.
    glDrawBuffer(GL_BACK);
    npOverlayDrawParts(state, width, height, kNPoverlayHelp);
}
