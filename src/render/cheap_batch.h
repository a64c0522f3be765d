// Cheap batch: the forms below full detail of small solid nodes (middle,
// cheap and tiny, detail_lists.h), gathered over a scene
// draw and sent to GL in one indexed array of positions, normals and colours
// transformed on the CPU, instead of one display-list call per node. Lit,
// coloured and shaded as the cheaper lists are (the colour drives the
// material, or the emission in the picking pass).
//
// The transforming needs no GL once the meshes are made, so the draw's
// planning threads fill arrays of their own (NPcheapArrays) and the GL
// thread queues runs of their triangles, in draw order, for the next flush.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "render/draw_matrix.h"
#include "scene/draw_detail.h"
#include "scene/node.h"

// Shapes transformed into eye space: corners and the triangles that join them.
struct NPcheapArrays {
    std::vector<float> points;  // x, y, z per corner
    std::vector<float> normals;
    std::vector<NPubyteRGBA> colors;
    std::vector<uint32_t> triangles;  // three corner indices each, into these arrays
};

// Empties the arrays, keeping their room.
void npCheapArraysClear(NPcheapArrays* arrays);

// True when the batch draws `form` of shape `geometry` and has not made
// its mesh yet. A mesh is captured from the shape code through GL, on the
// GL thread; once made, adds of it call no GL and may run on any thread.
bool npCheapMeshMissing(int geometry, NPdetailForm form);

// Makes that mesh, with the modelview matrix selected; nothing when it is
// not missing.
void npCheapMeshMake(int geometry, NPdetailForm form);

// Adds `form` of solid shape `geometry` under `frame` (a draw frame, which
// holds the view) in `color` to `arrays`; `tube` is the tube radius of a
// solid torus and unused for other shapes. False, with nothing added, for a
// wire shape, an id outside 0 to 19, full detail or a point, which the
// caller draws itself. A mesh not made yet is made now, which takes the GL
// thread.
bool npCheapArraysAdd(NPcheapArrays* arrays, int geometry, float tube, const NPmatrix& frame, NPubyteRGBA color,
                      NPdetailForm form);

// Adds to the batch's own arrays, as npCheapArraysAdd does. The shapes are
// drawn at the next flush, under the GL state current then: the caller
// flushes before it draws anything else and before that state changes.
bool npCheapBatchAdd(int geometry, float tube, const NPmatrix& frame, NPubyteRGBA color,
                     NPdetailForm form = kNPformCheap);

// Queues the triangles whose corners are arrays->triangles[first] to
// arrays->triangles[end - 1], all corners from corner_first up to
// corner_end, for the next flush, after what is queued already. The arrays
// must stay as they are until that flush.
void npCheapBatchQueue(const NPcheapArrays* arrays, size_t first, size_t end, size_t corner_first, size_t corner_end);

// Draws what was added and queued, in that order, and empties the batch
// (its own arrays too). Runs with the modelview matrix selected, as the
// scene draw has it, and leaves the GL state as it found it.
void npCheapBatchFlush();
