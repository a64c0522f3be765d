// Grid drawing: a grid node as a lattice of lines over an optional texture
// map, in stacked layers, with its whole subtree drawn as grids.
#pragma once

#include "render/draw_matrix.h"
#include "scene/state.h"

// Most cells along x or y, and most extra layers, a grid draws: a count
// read from a file cannot stall the frame with billions of lines.
constexpr int kNPgridSegmentMax = 1024;

// Draws `node` as a grid in `frame` (the view for a root), then its
// descendants as grids whatever their type. The main grid's children are
// drawn in `frame` itself, any other grid's in that grid's centre frame.
// Draws nothing in the picking pass, so clicks pass through grids. A node
// without a grid record has no cell size: it draws no map or lines of its
// own, only its children. Leaves some frame of the tree in the modelview.
void npGridDraw(NPstate* state, const NPnode* node, const NPmatrix& frame);
