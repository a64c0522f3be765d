// Draw bounds: a sphere around every node of every pin tree and around each
// node's subtree, in the frame the roots are placed in, for culling and for
// choosing detail. A tree gets new bounds before it is drawn when one of its
// nodes was marked as written (scene/change_marks.h: a node moved, grew,
// changed its shape) or when its links changed (a node added or deleted);
// every other tree keeps the bounds it has, and its nodes are not read.
#pragma once

#include <cstdint>
#include <vector>

#include "scene/state.h"
#include "scene/view_volume.h"

struct NPnodeBounds {
    NPsphere own;   // the node's shape and marks
    NPsphere tree;  // the node and all its descendants
    int descendants;
    uint64_t links;  // on roots: the hash of the tree's links its bounds were made for
};

// Radius of a node's shape and marks about the centre its drawing uses:
// the origin of its frame, or for a root the pin's head.
float npNodeShapeRadius(const NPnode* node);

// Half the size of a node's shape alone, without its marks: what its size
// on screen is measured by when its form is chosen.
float npNodeDetailRadius(const NPnode* node);

// Makes the bounds of every pin tree that holds a marked node or whose
// links changed, and clears the marks; the state keeps the bounds
// (state->draw_bounds, made on the first call). Returns the root ids of the
// trees measured, in no set order; good until the next call.
const std::vector<int>& npDrawBoundsUpdate(NPstate* state);

// npDrawBoundsUpdate with the trees measured on at most `threads` threads
// (the calling one among them; 0: as many as the trees' sizes are worth,
// within npParallelThreads()); every count gives the same bounds. Trees
// that share a node (which the store never links) are measured on one.
const std::vector<int>& npDrawBoundsUpdateThreads(NPstate* state, int threads);

// A hash of every value that places or sizes the nodes of root's tree
// (positions, turns, scales, shapes, ratios, topologies, faces, ids) and of
// its links, read from every node of it: a writer that changes it must mark
// what it wrote, which is how the marks are checked.
uint64_t npTreeSignature(const NPnode* root);

// The bounds last made for a node of a pin tree (by its id); an unbounded
// sphere (never culled, never small) before the first update.
const NPnodeBounds& npNodeBoundsOf(const NPstate* state, const NPnode* node);

// Releases the state's bounds.
void npDrawBoundsFree(NPstate* state);
