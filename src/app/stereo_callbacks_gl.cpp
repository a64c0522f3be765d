// Stereo path callbacks: registration with the initial projection, and the
// display, idle and reshape callbacks that draw both eyes through the frame
// pipeline with the head-tracked matrices (stereo/eye_matrices_gl.cpp).
#include <GL/freeglut.h>
#include <GL/glu.h>

#include <chrono>
#include <thread>

#include "app/frame.h"
#include "app/frame_pipeline.h"
#include "app/startup.h"
#include "app/stereo_path.h"
#include "stereo/head_tracking.h"
#include "stereo/lib/stereo_gl.h"

namespace {

constexpr double kNPstereoStartFov = 45.0;
constexpr double kNPstereoStartAspect = 1.7777777777777777;
constexpr double kNPstereoReshapeFov = 35.0;
constexpr double kNPstereoClipNear = 0.1;
constexpr double kNPstereoClipFar = 10000.0;
constexpr auto kNPstereoFramePause = std::chrono::milliseconds(16);

struct NPeyeBuffer {
    int eye;
    GLenum buffer;
};
constexpr NPeyeBuffer kNPeyeBuffers[] = {{0, GL_BACK_LEFT}, {1, GL_BACK_RIGHT}};

StereoBuffer* bufferGet(NPstereoContext* stereo) {
    return stereo && stereo->window ? stereo->window->getBuffer() : nullptr;
}

// A window that shows the left eye alone masks out the right eye's drawing
// (no right back buffer, no combined mode): drawing that eye changes nothing
// on screen, so its pass keeps only its update step and the scene moves on
// as before.
bool eyeSeen(NPstereoContext* stereo, int eye) {
    const StereoBuffer* buffer = bufferGet(stereo);
    return eye == 0 || buffer == nullptr || buffer->mode() != kStereoModeLeftEye;
}

}  // namespace

int npStereoCallbacksSet() {
    glutDisplayFunc(npStereoDisplay);
    glutReshapeFunc(npStereoReshape);
    glutIdleFunc(npStereoIdle);
    npHeadTrackingGet()->request = npStereoRequest;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(kNPstereoStartFov, kNPstereoStartAspect, kNPstereoClipNear, kNPstereoClipFar);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    return 1;
}

void npStereoDisplay() {
    NPheadTracking* head = npHeadTrackingGet();
    if (!head->scene || !head->stereo) return;
    NPstereoContext* stereo = head->stereo;
    for (const NPeyeBuffer& eye : kNPeyeBuffers) {
        if (Log* log = Log::get(); log && stereo->eye_configured)
            log->log(kEntryError, "%s", "Mismatched stereo eye setup: existing eye already configured\n");
        npEyeSetup(stereo, eye.eye);
        if (StereoBuffer* buffer = bufferGet(stereo)) buffer->selectEyeBuffer(eye.buffer);
        if (eyeSeen(stereo, eye.eye))
            npStereoEyePass(head);
        else
            npFrameUpdate(npStateGet());
        npEyeClear(stereo);
    }
    if (StereoBuffer* buffer = bufferGet(stereo)) buffer->endFrame();
    npFrameDrawn(npStateGet(), glutGet(GLUT_WINDOW_WIDTH), glutGet(GLUT_WINDOW_HEIGHT));
    std::this_thread::sleep_for(kNPstereoFramePause);
    glutSwapBuffers();
}

void npStereoIdle() {
    NPheadTracking* head = npHeadTrackingGet();
    npHeadPoseUpdate(head->stereo);
    if (head->scene) glMatrixMode(GL_MODELVIEW);
    npStereoWindowFollow(head->stereo, glutGet(GLUT_WINDOW_X), glutGet(GLUT_WINDOW_Y));
    npStereoCameraView(npStateGet());
    glutPostRedisplay();
}

void npStereoReshape(int width, int height) {
    width = width > 0 ? width : 0;
    height = height > 0 ? height : 0;
    NPheadTracking* head = npHeadTrackingGet();
    if (head->stereo && head->stereo->window)
        head->stereo->window->resize(static_cast<unsigned>(width), static_cast<unsigned>(height));
    // A window folded to no height has no aspect: keep the last one, so
    // nothing infinite reaches the projection matrix.
    if (width > 0 && height > 0) head->aspect = static_cast<double>(width) / height;
    const double aspect = head->aspect > 0.0 ? head->aspect : kNPstereoStartAspect;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(kNPstereoReshapeFov, aspect, kNPstereoClipNear, kNPstereoClipFar);
    glViewport(0, 0, width, height);
}
