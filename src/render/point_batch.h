// Point batch: the nodes too small on screen to show a shape, each a point
// of its colour at its centre, gathered over one scene draw and drawn with
// one vertex array call.
#pragma once

#include <cstddef>

#include "render/draw_matrix.h"
#include "scene/node.h"
#include "scene/view_volume.h"

// Adds `count` points, x, y, z each in `positions` (in the frame the roots
// are placed in), in `colors`.
void npPointBatchAddMany(const float* positions, const NPubyteRGBA* colors, size_t count);

// The number of points waiting.
int npPointBatchSize();

// Draws the waiting points under `view`, unlit and untextured, one pixel
// each, and empties the batch. Leaves the GL state as it found it, except
// the modelview matrix, which holds `view`.
void npPointBatchDraw(const NPmatrix& view);
