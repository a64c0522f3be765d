// Stereo path callbacks: registration with the initial projection, and the
// display, idle and reshape callbacks that draw the eyes of the stereo mode
// through the frame pipeline with the head-tracked matrices
// (stereo/eye_matrices_gl.cpp, app/stereo_frame_gl.cpp).
#include <GL/freeglut.h>
#include <GL/glu.h>

#include <chrono>
#include <thread>

#include "app/frame_pipeline.h"
#include "app/startup.h"
#include "app/stereo_frame.h"
#include "app/stereo_path.h"
#include "scene/status.h"
#include "stereo/head_tracking.h"
#include "stereo/lib/stereo_gl.h"
#include "stereo/lib/tracker.h"

namespace {

constexpr double kNPstereoStartFov = 45.0;
constexpr double kNPstereoStartAspect = 1.7777777777777777;
constexpr double kNPstereoReshapeFov = 35.0;
constexpr double kNPstereoClipNear = 0.1;
constexpr double kNPstereoClipFar = 10000.0;
constexpr auto kNPstereoFramePause = std::chrono::milliseconds(16);

StereoBuffer* bufferGet(NPstereoContext* stereo) {
    return stereo && stereo->window ? stereo->window->getBuffer() : nullptr;
}

}  // namespace

int npStereoCallbacksSet() {
    glutDisplayFunc(npStereoDisplay);
    glutReshapeFunc(npStereoReshape);
    glutIdleFunc(npStereoIdle);
    npHeadTrackingGet()->request = npStereoRequest;
    // Clicks pick through the eye they see; the plain callbacks put the plain pick back.
    if (NPstate* state = npStateGet()) {
        state->hooks.pick = npStereoPickPass;
        state->hooks.stereo_mode_step = npStereoModeStep;
        state->hooks.stereo_separation_step = npStereoSeparationStep;
    }
    npHeadTrackingGet()->view.path_live = true;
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
    npStereoFrameDraw(head);
    if (StereoBuffer* buffer = bufferGet(stereo)) buffer->endFrame();
    npFrameDrawn(npStateGet(), glutGet(GLUT_WINDOW_WIDTH), glutGet(GLUT_WINDOW_HEIGHT));
    // The frame's commands go to the GL before the pause, so a renderer that
    // draws on threads of its own draws the frame while this one waits.
    glFlush();
    std::this_thread::sleep_for(kNPstereoFramePause);
    glutSwapBuffers();
}

void npStereoIdle() {
    NPheadTracking* head = npHeadTrackingGet();
    npHeadPoseUpdate(head->stereo);
    if (head->stereo && head->stereo->tracker) {
        // Drops are printed by the tracker; the status line says they happen.
        const long long dropped = head->stereo->tracker->droppedCount();
        if (dropped != head->view.dropped_seen)
            npStatusPost(npStateGet(), "Head tracker: %lld bad datagrams dropped", dropped);
        head->view.dropped_seen = dropped;
    }
    if (head->scene) glMatrixMode(GL_MODELVIEW);
    npStereoWindowFollow(head->stereo, glutGet(GLUT_WINDOW_X), glutGet(GLUT_WINDOW_Y));
    npStereoCameraView(npStateGet());
    glutPostRedisplay();
}

void npStereoReshape(int width, int height) {
    width = width > 0 ? width : 0;
    height = height > 0 ? height : 0;
    NPheadTracking* head = npHeadTrackingGet();
    // The frustum follows the eye image of the mode, which may be half the window.
    if (width > 0 && height > 0) {
        head->view.width = width;
        head->view.height = height;
    }
    npStereoViewApply(head);
    // A window folded to no height has no aspect: keep the last one, so
    // nothing infinite reaches the projection matrix.
    if (width > 0 && height > 0) head->aspect = static_cast<double>(width) / height;
    const double aspect = head->aspect > 0.0 ? head->aspect : kNPstereoStartAspect;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(kNPstereoReshapeFov, aspect, kNPstereoClipNear, kNPstereoClipFar);
    glViewport(0, 0, width, height);
}
