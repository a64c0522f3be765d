// Point batch: one array of positions and one of colours, kept between
// draws so a frame allocates only when it has more points than any before.
#include "render/point_batch.h"

#include <GL/gl.h>

#include <vector>

namespace {

struct NPpointBatch {
    std::vector<float> positions;  // x, y, z per point
    std::vector<NPubyteRGBA> colors;
};

NPpointBatch& batchOfTheDraw() {
    static NPpointBatch batch;
    return batch;
}

}  // namespace

void npPointBatchAddMany(const float* positions, const NPubyteRGBA* colors, size_t count) {
    NPpointBatch& batch = batchOfTheDraw();
    batch.positions.insert(batch.positions.end(), positions, positions + count * 3);
    batch.colors.insert(batch.colors.end(), colors, colors + count);
}

int npPointBatchSize() { return int(batchOfTheDraw().colors.size()); }

void npPointBatchDraw(const NPmatrix& view) {
    NPpointBatch& batch = batchOfTheDraw();
    glLoadMatrixf(view.m);
    if (!batch.colors.empty()) {
        glPushAttrib(GL_ENABLE_BIT | GL_POINT_BIT | GL_CURRENT_BIT);
        glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
        // A colour array lights nothing and binds no texture: the point is
        // the node's colour bytes, or its id colour in the picking pass.
        glDisable(GL_LIGHTING);
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_TEXTURE_GEN_S);
        glDisable(GL_TEXTURE_GEN_T);
        glDisable(GL_POINT_SMOOTH);
        glPointSize(1.0f);
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_COLOR_ARRAY);
        glVertexPointer(3, GL_FLOAT, 0, batch.positions.data());
        glColorPointer(4, GL_UNSIGNED_BYTE, 0, batch.colors.data());
        glDrawArrays(GL_POINTS, 0, GLsizei(batch.colors.size()));
        glPopClientAttrib();
        glPopAttrib();
    }
    batch.positions.clear();
    batch.colors.clear();
}
