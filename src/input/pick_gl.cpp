// Picking pass, GL side: one frame drawn with every node in its id colour into
// the back buffer, never shown, and one pixel read back and decoded.
#include "input/pick_gl.h"

#include <GL/gl.h>

#include "input/mouse.h"
#include "platform/display_hooks.h"

// Drawn by the frame pipeline; declared here until its header lands.
void npSceneRender(NPstate* state);

int npPickRead(NPstate* state, int x, int y) {
    if (x < 0 || y < 0 || x >= state->width || y >= state->height) return 0;
    // Read from the buffer the pass drew into, the back buffer, never the front.
    GLint draw_buffer = GL_BACK;
    glGetIntegerv(GL_DRAW_BUFFER, &draw_buffer);
    glReadBuffer(static_cast<GLenum>(draw_buffer));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    GLubyte pixel[4] = {0, 0, 0, 0};
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    return npPickDecode(pixel[0], pixel[1], pixel[2]);
}

int npPickPass(NPstate* state, int x, int y) {
    state->pick_pass = 1;
    npSceneRender(state);
    const int id = npPickRead(state, x, state->height - 1 - y);
    state->pick_pass = 0;
    return id;
}

void npPickInstall() { npDisplayHooks().pick = npPickPass; }
