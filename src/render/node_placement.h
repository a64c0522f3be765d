// Node placement: where each node of a tree is drawn, as pure functions of
// node values that multiply a draw matrix. The root transform, the kind-3
// square's transform and the placement of a descendant on its parent's shape
// (cube face, sphere, pin, torus ring or plain offset) live here, apart from
// GL, so they can be checked without a display.
#pragma once

#include "render/draw_matrix.h"
#include "scene/node.h"

// The node transform of roots and grids: translate, heading about (0, 0, -1),
// tilt about (-1, 0, 0), roll about (0, 0, -1), scale.
void npNodeTransform(NPmatrix* matrix, const NPnode* node);

// The three node rotations alone, in the same order and about the same axes.
void npNodeRotations(NPmatrix* matrix, const NPnode* node);

// The kind-3 square: the same steps about the positive axes.
void npQuadTransform(NPmatrix* matrix, const NPnode* node);

// The cube face a child of a cube parent sits on: its `facet`, or
// (id mod 6) + 1 when the facet is 0.
int npCubeFace(const NPnode* node);

// Places a descendant in its parent's frame by the parent's `topo`, leaving
// `matrix` in the node's own frame (the frame its children are drawn in).
// The node must have a parent.
void npPinChildPlace(NPmatrix* matrix, const NPnode* node);
