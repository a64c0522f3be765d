// Picking pass, GL side: one frame drawn with every node in its id colour into
// the back buffer, never shown, and one pixel read back and decoded.
#include "app/pick_gl.h"

#include <GL/gl.h>

#include "app/frame_pipeline.h"
#include "input/mouse.h"

namespace {

// The area the pass drew into. The viewport, not the window size in the
// state: only the plain path's reshape stores that, so on the stereo path,
// live from start-up, it stays 0 and every pick would miss.
struct NPpickArea {
    GLint x, y, width, height;
};

NPpickArea pickArea() {
    NPpickArea area{0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, &area.x);
    return area;
}

}  // namespace

int npPickRead(int x, int y) {
    const NPpickArea area = pickArea();
    if (x < area.x || y < area.y || x >= area.x + area.width || y >= area.y + area.height) return 0;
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
    const NPpickArea area = pickArea();
    const int id = npPickRead(x, area.y + area.height - 1 - y);
    state->pick_pass = 0;
    return id;
}

void npPickInstall(NPstate* state) { state->hooks.pick = npPickPass; }
