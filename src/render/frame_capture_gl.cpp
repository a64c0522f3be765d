// Frame capture: one glReadPixels of tightly packed RGB, then the rows
// turned over (GL counts them from the bottom, pictures from the top).
#include "render/frame_capture_gl.h"

#include <GL/gl.h>

#include <cstring>
#include <new>

bool npFrameRead(unsigned buffer, int width, int height, NPpicture* picture) {
    *picture = NPpicture{};
    if (width < 1 || height < 1) return false;
    const size_t stride = static_cast<size_t>(width) * 3;
    std::vector<uint8_t> rows;
    try {
        rows.resize(stride * static_cast<size_t>(height));
        picture->rgb.resize(rows.size());
    } catch (const std::bad_alloc&) {
        picture->rgb.clear();
        return false;
    }
    glReadBuffer(buffer);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glPixelStorei(GL_PACK_SKIP_ROWS, 0);
    glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, rows.data());
    for (int row = 0; row < height; ++row)
        std::memcpy(picture->rgb.data() + stride * static_cast<size_t>(row),
                    rows.data() + stride * static_cast<size_t>(height - 1 - row), stride);
    picture->width = width;
    picture->height = height;
    return true;
}
