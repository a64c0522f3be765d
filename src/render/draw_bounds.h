// Draw bounds: a sphere around every node of every pin tree and around each
// node's subtree, in the frame the roots are placed in, for culling and for
// choosing detail. Each tree's bounds are kept with a signature of every
// value that places or sizes its nodes (positions, turns, scales, shapes,
// ratios, topologies, faces, ids and the tree's shape itself); a tree whose
// signature changed since its bounds were made (a node moved, grew, was
// added or deleted) gets new ones before it is drawn.
#pragma once

#include <cstdint>

#include "scene/state.h"
#include "scene/view_volume.h"

struct NPnodeBounds {
    NPsphere own;   // the node's shape and marks
    NPsphere tree;  // the node and all its descendants
    int descendants;
    uint64_t signature;  // on roots: the signature the tree's bounds were made for
};

// Radius of a node's shape and marks about the centre its drawing uses:
// the origin of its frame, or for a root the pin's head.
float npNodeShapeRadius(const NPnode* node);

// Half the size of a node's shape alone, without its marks: what its size
// on screen is measured by when its form is chosen.
float npNodeDetailRadius(const NPnode* node);

// Makes the bounds of every pin tree whose signature changed; the state
// keeps them (state->draw_bounds, made on the first call).
void npDrawBoundsUpdate(NPstate* state);

// The bounds last made for a node of a pin tree (by its id); an unbounded
// sphere (never culled, never small) before the first update.
const NPnodeBounds& npNodeBoundsOf(const NPstate* state, const NPnode* node);

// Releases the state's bounds.
void npDrawBoundsFree(NPstate* state);
