// Cheap batch: the forms below full detail of small solid nodes (middle,
// cheap and tiny, detail_lists.h), gathered over a scene
// draw and sent to GL in one indexed array of positions, normals and colours
// transformed on the CPU, instead of one display-list call per node. Lit,
// coloured and shaded as the cheaper lists are (the colour drives the
// material, or the emission in the picking pass).
#pragma once

#include "render/draw_matrix.h"
#include "scene/draw_detail.h"
#include "scene/node.h"

// Adds `form` of solid shape `geometry` under `frame` (a draw
// frame, which holds the view) in `color`; `tube` is the tube radius of a
// solid torus and unused for other shapes. False, with nothing added, for a
// wire shape, an id outside 0 to 19, full detail or a point, which the
// caller draws itself. The
// shapes are drawn at the next flush, under the GL state current then: the
// caller flushes before it draws anything else and before that state
// changes. The first add of a shape captures its mesh, with the modelview
// matrix selected.
bool npCheapBatchAdd(int geometry, float tube, const NPmatrix& frame, NPubyteRGBA color,
                     NPdetailForm form = kNPformCheap);

// Draws what was added, in the order added, and empties the batch. Runs
// with the modelview matrix selected, as the scene draw has it, and leaves
// the GL state as it found it.
void npCheapBatchFlush();
