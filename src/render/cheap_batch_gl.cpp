// Cheap batch: each form of each solid shape is captured once from the
// shape code, as the detail lists draw it, into a mesh whose corners the
// triangles share; every node added copies that mesh under its own frame
// into a set of arrays, and a flush draws the queued runs with one call per
// set of arrays they lie in.
#include "render/cheap_batch.h"

#include <GL/gl.h>

#include <array>
#include <cstdint>
#include <map>
#include <vector>

#include "render/detail_lists.h"
#include "render/shape_batch_gl.h"

namespace {

constexpr float kNPtorusRing = 1.5f;  // the ring radius of the torus shapes

// A form of a shape. For the solid torus the points are the centres of
// its tube, which the tube radius along the normals makes its surface, so
// one mesh serves tori of every ratio.
struct NPcheapMesh {
    std::vector<float> points;        // x, y, z per corner
    std::vector<float> normals;       // x, y, z per corner, of unit length
    std::vector<uint32_t> triangles;  // three corners each, in the order drawn
    bool built = false;
};

// A run of triangles of one set of arrays, in the order they are drawn.
struct NPcheapRun {
    const NPcheapArrays* arrays;
    size_t first, end;
    size_t corner_first, corner_end;  // told to GL, which then need not look for them
};

struct NPcheapBatch {
    NPcheapArrays own;  // what npCheapBatchAdd adds
    std::vector<NPcheapRun> runs;
};

NPcheapBatch& batchOfTheDraw() {
    static NPcheapBatch batch;
    return batch;
}

bool solid(int geometry) { return geometry == kNPgeoPin || (geometry % 2 == 1 && geometry != kNPgeoPinWire); }

bool samePoint(const float* p, const float* q) { return p[0] == q[0] && p[1] == q[1] && p[2] == q[2]; }

// Captures the shape's triangles under an identity matrix (the pin's own
// turns and steps apply on the way) and joins corners that agree in point
// and normal. Triangles of no area (at the poles of a ball, the tip of a
// cone) are left out, as GL draws nothing of them; the torus's centre
// points have none.
NPcheapMesh meshMake(int geometry, NPdetailForm form) {
    NPshapeTriangles captured;
    glPushMatrix();
    glLoadIdentity();
    NPshapeBatch::captureInto(&captured);
    if (geometry == kNPgeoTorus)
        npFormTorusDraw(form, 0.0, true);
    else
        npDetailShapeDraw(geometry, form);
    NPshapeBatch::captureInto(nullptr);
    glPopMatrix();

    NPcheapMesh mesh;
    std::map<std::array<float, 6>, uint32_t> corners;
    const size_t corner_count = captured.points.size() / 3;
    for (size_t t = 0; t + 2 < corner_count; t += 3) {
        const float* p[3];
        uint32_t ids[3];
        for (size_t k = 0; k < 3; ++k) {
            p[k] = &captured.points[(t + k) * 3];
            const float* n = &captured.normals[(t + k) * 3];
            const std::array<float, 6> key = {p[k][0], p[k][1], p[k][2], n[0], n[1], n[2]};
            const auto [at, added] = corners.emplace(key, uint32_t(corners.size()));
            if (added) {
                mesh.points.insert(mesh.points.end(), {p[k][0], p[k][1], p[k][2]});
                mesh.normals.insert(mesh.normals.end(), {n[0], n[1], n[2]});
            }
            ids[k] = at->second;
        }
        if (geometry != kNPgeoTorus && (samePoint(p[0], p[1]) || samePoint(p[1], p[2]) || samePoint(p[0], p[2])))
            continue;
        mesh.triangles.insert(mesh.triangles.end(), {ids[0], ids[1], ids[2]});
    }
    mesh.built = true;
    return mesh;
}

// The shapes and forms the batch draws: solid ones below full detail.
bool batched(int geometry, NPdetailForm form) {
    return geometry >= 0 && geometry < kNPgeoCount && solid(geometry) && form != kNPformFull && form != kNPformPoint;
}

using NPcheapMeshes = NPcheapMesh[kNPformPoint][kNPgeoCount];

NPcheapMeshes& meshes() {
    static NPcheapMeshes made;
    return made;
}

NPcheapMesh& meshOf(int geometry, NPdetailForm form) {
    NPcheapMesh& mesh = meshes()[form][geometry];
    if (!mesh.built) mesh = meshMake(geometry, form);
    return mesh;
}

void cross(const float* a, const float* b, float* out) {
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

}  // namespace

void npCheapArraysClear(NPcheapArrays* arrays) {
    arrays->points.clear();
    arrays->normals.clear();
    arrays->colors.clear();
    arrays->triangles.clear();
}

bool npCheapMeshMissing(int geometry, NPdetailForm form) {
    return batched(geometry, form) && !meshes()[form][geometry].built;
}

void npCheapMeshMake(int geometry, NPdetailForm form) {
    if (batched(geometry, form)) meshOf(geometry, form);
}

bool npCheapArraysAdd(NPcheapArrays* into, int geometry, float tube, const NPmatrix& frame, NPubyteRGBA color,
                      NPdetailForm form) {
    if (!batched(geometry, form)) return false;
    const NPcheapMesh& mesh = meshOf(geometry, form);
    NPcheapArrays& arrays = *into;
    const float* m = frame.m;
    // GL turns normals by the inverse transpose of the matrix's 3 x 3 part,
    // whose columns are the cross products of its columns over the determinant.
    float turn[3][3];
    cross(m + 4, m + 8, turn[0]);
    cross(m + 8, m, turn[1]);
    cross(m, m + 4, turn[2]);
    const float det = m[0] * turn[0][0] + m[1] * turn[0][1] + m[2] * turn[0][2];
    const float inverse = det != 0.0f ? 1.0f / det : 1.0f;
    const float offset = geometry == kNPgeoTorus ? tube : 0.0f;

    const uint32_t base = uint32_t(arrays.colors.size());
    const size_t corners = mesh.points.size() / 3;
    arrays.points.resize(arrays.points.size() + corners * 3);
    arrays.normals.resize(arrays.normals.size() + corners * 3);
    arrays.colors.resize(base + corners, color);
    float* point = &arrays.points[size_t(base) * 3];
    float* normal = &arrays.normals[size_t(base) * 3];
    for (size_t i = 0; i < corners; ++i, point += 3, normal += 3) {
        const float* n = &mesh.normals[i * 3];
        const float x = mesh.points[i * 3] + offset * n[0];
        const float y = mesh.points[i * 3 + 1] + offset * n[1];
        const float z = mesh.points[i * 3 + 2] + offset * n[2];
        for (int r = 0; r < 3; ++r) point[r] = m[r] * x + m[4 + r] * y + m[8 + r] * z + m[12 + r];
        for (int r = 0; r < 3; ++r) normal[r] = (turn[0][r] * n[0] + turn[1][r] * n[1] + turn[2][r] * n[2]) * inverse;
    }
    const size_t first = arrays.triangles.size();
    arrays.triangles.resize(first + mesh.triangles.size());
    for (size_t i = 0; i < mesh.triangles.size(); ++i) arrays.triangles[first + i] = base + mesh.triangles[i];
    return true;
}

bool npCheapBatchAdd(int geometry, float tube, const NPmatrix& frame, NPubyteRGBA color, NPdetailForm form) {
    NPcheapBatch& batch = batchOfTheDraw();
    const size_t first = batch.own.triangles.size();
    const size_t corner_first = batch.own.colors.size();
    if (!npCheapArraysAdd(&batch.own, geometry, tube, frame, color, form)) return false;
    npCheapBatchQueue(&batch.own, first, batch.own.triangles.size(), corner_first, batch.own.colors.size());
    return true;
}

void npCheapBatchQueue(const NPcheapArrays* arrays, size_t first, size_t end, size_t corner_first, size_t corner_end) {
    if (first >= end) return;
    std::vector<NPcheapRun>& runs = batchOfTheDraw().runs;
    // Runs that follow on in the same arrays join, so one set of arrays is one draw.
    if (!runs.empty() && runs.back().arrays == arrays && runs.back().end == first) {
        runs.back().end = end;
        runs.back().corner_end = corner_end;
    } else {
        runs.push_back({arrays, first, end, corner_first, corner_end});
    }
}

void npCheapBatchFlush() {
    NPcheapBatch& batch = batchOfTheDraw();
    if (!batch.runs.empty()) {
        // The colour array leaves the current colour undefined; the marks
        // drawn after a node in the picking pass rely on it.
        glPushAttrib(GL_CURRENT_BIT);
        glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
        glPushMatrix();
        glLoadIdentity();  // the points are in eye space already
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_NORMAL_ARRAY);
        glEnableClientState(GL_COLOR_ARRAY);
        for (const NPcheapRun& run : batch.runs) {
            const NPcheapArrays& arrays = *run.arrays;
            glVertexPointer(3, GL_FLOAT, 0, arrays.points.data());
            glNormalPointer(GL_FLOAT, 0, arrays.normals.data());
            glColorPointer(4, GL_UNSIGNED_BYTE, 0, arrays.colors.data());
            glDrawRangeElements(GL_TRIANGLES, GLuint(run.corner_first), GLuint(run.corner_end - 1),
                                GLsizei(run.end - run.first), GL_UNSIGNED_INT, arrays.triangles.data() + run.first);
        }
        glPopMatrix();
        glPopClientAttrib();
        glPopAttrib();
    }
    batch.runs.clear();
    npCheapArraysClear(&batch.own);
}
