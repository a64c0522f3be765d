// Stereo frame composition: runs the eye passes of the mode's plan, each
// with its eye's matrices, viewport, buffer and colour channels, and
// combines them: the first pass is kept in a texture and laid over the
// second on alternate rows (row-interlaced) or as luminance in the red
// channel (half-colour anaglyph). Also the stereo path's picking pass.
#include <GL/freeglut.h>
#include <GL/gl.h>

#include "app/frame.h"
#include "app/frame_pipeline.h"
#include "app/pick_gl.h"
#include "app/startup.h"
#include "app/stereo_frame.h"
#include "stereo/head_tracking.h"
#include "stereo/lib/common.h"
#include "stereo/model/stereo_compose.h"

namespace {

constexpr float kNPstereoScale = 0.01f;

bool offScreen() {
    GLint framebuffer = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    return framebuffer != 0;
}

GLenum drawBuffer(int buffer) {
    // An off-screen frame (pictures without a window) draws into its one
    // colour attachment; a single-buffered context has no back buffer to name.
    if (offScreen()) return GL_COLOR_ATTACHMENT0;
    GLboolean double_buffered = GL_FALSE;
    glGetBooleanv(GL_DOUBLEBUFFER, &double_buffered);
    if (!double_buffered) return GL_FRONT;
    return buffer == kNPbufferBackLeft ? GL_BACK_LEFT : buffer == kNPbufferBackRight ? GL_BACK_RIGHT : GL_BACK;
}

void viewportSet(const NPstereoRect& r) {
    glViewport(r.x, r.y, r.width, r.height);
    glScissor(r.x, r.y, r.width, r.height);
}

// The whole window, the back buffer and every channel: what drawing outside
// the eye passes (picking, the plain path) expects.
void passEnd(int width, int height) {
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, width, height);
    glDrawBuffer(drawBuffer(kNPbufferBack));
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

// Copies the pass just drawn into the kept texture, made or resized as needed.
void keep(NPstereoView& view) {
    if (!view.keep_texture) glGenTextures(1, &view.keep_texture);
    glBindTexture(GL_TEXTURE_2D, view.keep_texture);
    glReadBuffer(drawBuffer(kNPbufferBack));
    if (view.keep_width != view.width || view.keep_height != view.height) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glCopyTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 0, 0, view.width, view.height, 0);
        view.keep_width = view.width;
        view.keep_height = view.height;
    } else {
        glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, view.width, view.height);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
}

// Texture units 0 and 1 turn the kept colour into its luminance: unit 0
// makes 0.5 + c / 2, unit 1's dot product 4 * sum((a - 0.5) * (k - 0.5))
// with k = 0.5 + w / 2 gives sum(c * w).
void luminanceCombine(GLuint texture) {
    const GLfloat half[4] = {1.0f, 1.0f, 1.0f, 0.5f};
    const GLfloat weights[4] = {0.5f + kNPlumaRed / 512.0f, 0.5f + kNPlumaGreen / 512.0f, 0.5f + kNPlumaBlue / 512.0f,
                                1.0f};
    glActiveTexture(GL_TEXTURE0);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_INTERPOLATE);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB, GL_TEXTURE);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB, GL_SRC_COLOR);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_RGB, GL_CONSTANT);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_RGB, GL_SRC_COLOR);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE2_RGB, GL_CONSTANT);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND2_RGB, GL_SRC_ALPHA);
    glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, half);
    glActiveTexture(GL_TEXTURE1);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_DOT3_RGB);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB, GL_PREVIOUS);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB, GL_SRC_COLOR);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_RGB, GL_CONSTANT);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_RGB, GL_SRC_COLOR);
    glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, weights);
    glActiveTexture(GL_TEXTURE0);
}

// Lays the kept first pass over the window as the plan says.
void overlayDraw(const NPstereoView& view, const NPstereoFramePlan& plan) {
    glPushAttrib(GL_ENABLE_BIT | GL_TEXTURE_BIT | GL_COLOR_BUFFER_BIT | GL_CURRENT_BIT | GL_LINE_BIT |
                 GL_TRANSFORM_BIT);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // Window pixels, so a row is drawn exactly.
    glOrtho(0, view.width, 0, view.height, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_BLEND);
    glDisable(GL_FOG);
    glDisable(GL_CULL_FACE);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, view.keep_texture);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    const auto w = static_cast<float>(view.width);
    const auto h = static_cast<float>(view.height);
    if (plan.overlay == kNPoverlayRows) {
        // One line through the centres of each of the left eye's rows.
        glLineWidth(1.0f);
        glDisable(GL_LINE_SMOOTH);
        glDisable(GL_LINE_STIPPLE);
        glBegin(GL_LINES);
        for (int y = plan.left_row_parity; y < view.height; y += 2) {
            const float t = (static_cast<float>(y) + 0.5f) / h;
            glTexCoord2f(0, t);
            glVertex2f(0, static_cast<float>(y) + 0.5f);
            glTexCoord2f(1, t);
            glVertex2f(w, static_cast<float>(y) + 0.5f);
        }
        glEnd();
    } else {
        luminanceCombine(view.keep_texture);
        glColorMask(GL_TRUE, GL_FALSE, GL_FALSE, GL_TRUE);
        glBegin(GL_QUADS);
        const float corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        for (const auto& c : corners) {
            glMultiTexCoord2f(GL_TEXTURE0, c[0], c[1]);
            glMultiTexCoord2f(GL_TEXTURE1, c[0], c[1]);
            glVertex2f(c[0] * w, c[1] * h);
        }
        glEnd();
    }
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glPopAttrib();
}

}  // namespace

void npStereoFrameRelease(NPheadTracking* head) {
    NPstereoView& view = head->view;
    if (view.keep_texture) glDeleteTextures(1, &view.keep_texture);
    view.keep_texture = 0;
    view.keep_width = view.keep_height = 0;
}

void npStereoFrameDraw(NPheadTracking* head) {
    NPstereoContext* stereo = head->stereo;
    NPstereoView& view = head->view;
    // Only the rows need the window's place on the screen (a round trip to
    // the display); an off-screen picture starts its rows at its own top.
    const int screen_y = view.mode == kNPstereoRows && !offScreen() ? glutGet(GLUT_WINDOW_Y) : 0;
    const NPstereoFramePlan plan = npStereoFramePlan(view.mode, view.width, view.height, screen_y);
    if (plan.overlay == kNPoverlayNone && view.keep_texture) npStereoFrameRelease(head);
    const NPstereoRect& first = plan.passes[0].viewport;
    const bool split = first.width != view.width || first.height != view.height;
    if (split) glEnable(GL_SCISSOR_TEST);
    for (int i = 0; i < plan.pass_count; ++i) {
        const NPstereoPass& pass = plan.passes[i];
        if (stereo->eye_configured) {
            if (Log* log = Log::get())
                log->log(kEntryError, "Mismatched stereo eye setup: existing eye already configured\n");
        }
        view.pass = i;
        npEyeSetup(stereo, pass.eye);
        viewportSet(pass.viewport);
        glDrawBuffer(drawBuffer(pass.buffer));
        glColorMask(pass.mask[0], pass.mask[1], pass.mask[2], GL_TRUE);
        npStereoEyePass(head);
        npEyeClear(stereo);
        if (i == 0 && plan.overlay != kNPoverlayNone) keep(view);
    }
    if (plan.pass_count == 1) npFrameUpdate(npStateGet());
    passEnd(view.width, view.height);
    if (plan.overlay != kNPoverlayNone) overlayDraw(view, plan);
}

int npStereoPickPass(NPstate* state, int x, int y) {
    NPheadTracking* head = npHeadTrackingGet();
    const NPstereoView& view = head->view;
    if (!head->stereo) return 0;
    const NPstereoFramePlan plan = npStereoFramePlan(view.mode, view.width, view.height, 0);
    const int row = view.height - 1 - y;
    NPstereoPickView pick{};
    if (!npStereoPickView(plan, x, row, &pick)) return 0;

    state->pick_pass = 1;
    glMatrixMode(GL_MODELVIEW);
    npStereoCameraView(state);
    npEyeSetup(head->stereo, pick.eye);
    viewportSet(pick.viewport);
    glEnable(GL_SCISSOR_TEST);
    glDrawBuffer(drawBuffer(kNPbufferBack));
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glScalef(kNPstereoScale, kNPstereoScale, kNPstereoScale);
    npScenePass(state);
    npEyeClear(head->stereo);
    const int id = npPickRead(x, row);
    passEnd(view.width, view.height);
    state->pick_pass = 0;
    return id;
}
