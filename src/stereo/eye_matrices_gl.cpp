// Eye matrices: the per-eye model-view and projection that the stereo
// viewport's frustum gives, set up around one eye's drawing and cleared after.
#include <GL/gl.h>

#include "stereo/head_tracking.h"
#include "stereo/lib/stereo_gl.h"

namespace {

void logError(const char* message) {
    if (Log* log = Log::get()) log->log(kEntryError, "%s", message);
}

}  // namespace

// Saves both matrices on their GL stacks, so each call needs one npEyeClear after the eye's
// drawing; the caller's matrix mode is put back at the end.
void npEyeSetup(NPstereoContext* stereo, int eye) {
    GLint mode = GL_MODELVIEW;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    GLfloat camera_view[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, camera_view);
    // Without a viewport or frustum the pushed copies stay current, and the pushes still need
    // their pops.
    StereoFrustum* frustum = stereo->viewport ? stereo->viewport->getFrustum() : nullptr;
    if (frustum) {
        GLfloat matrix[16];
        frustum->getEyeViewMatrix(eye, matrix);
        glLoadMatrixf(matrix);
        // The product is eye view times camera view, so vertices pass through the camera view
        // first; camera_view had to be read before the load replaced it.
        glMultMatrixf(camera_view);
        frustum->getEyeProjectionMatrix(eye, matrix);
        glMatrixMode(GL_PROJECTION);
        glLoadMatrixf(matrix);
    }
    glMatrixMode(static_cast<GLenum>(mode));
    stereo->eye_configured = true;
}

void npEyeClear(NPstereoContext* stereo) {
    if (!stereo->eye_configured)
        logError("Mismatched stereo eye setup: trying to clear nonexistent eye configuration\n");
    GLint mode = GL_MODELVIEW;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    // Each mode has its own stack, so the order of the two pops is free.
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glMatrixMode(static_cast<GLenum>(mode));
    stereo->eye_configured = false;
}
