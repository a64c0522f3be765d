// Screenshot read-back: the frame as shown, from the back buffer before the
// swap. A quad-buffered stereo window holds two pictures, one per eye; they
// are composed side by side (left eye left) into one file.
#include <GL/gl.h>

#include "app/screenshot.h"
#include "render/frame_capture_gl.h"

void npScreenshotTake(NPstate* state) {
    if (!state->screenshot_request) return;
    state->screenshot_request = 0;

    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    GLboolean stereo = GL_FALSE;
    glGetBooleanv(GL_STEREO, &stereo);
    const GLenum mono[] = {GL_BACK};
    const GLenum eyes[] = {GL_BACK_LEFT, GL_BACK_RIGHT};
    const GLenum* buffers = stereo ? eyes : mono;
    const int count = stereo ? 2 : 1;

    NPpicture pictures[2];
    for (int i = 0; i < count; ++i)
        if (!npFrameRead(buffers[i], viewport[2], viewport[3], &pictures[i])) {
            std::printf("Screenshot not written: no memory to read the frame back\n");
            npStatusPost(state, "Screenshot not written: no memory");
            return;
        }
    glReadBuffer(GL_BACK);
    npScreenshotSave(state, npPictureCompose(pictures, count));
}
