// Per-frame node update: rates, limits, angle wraps, cube faces and camera
// motion, applied to every tree children first. The ordering rules are stated
// at the top of anim/node_update.cpp.
#pragma once

#include "scene/state.h"

// One frame for the whole scene: every node of every tree from root 1 on
// (the null node's tree never moves) takes its channel step and its motion,
// children before their parent, the camera and grid trees before the pin
// trees. Frozen nodes take neither. The walk's order is built on the first
// call and again after the store's links change. When the walk tables cannot
// be allocated nothing moves (the err 4494 line is printed).
void npNodesUpdate(NPstate* state);

// npNodesUpdate with the pin trees' steps that stand alone shared among at
// most `threads` threads (the calling one among them; 0: as many as the
// scene's size is worth, within npParallelThreads()). Every count gives the
// same nodes, marks and console lines.
void npNodesUpdateThreads(NPstate* state, int threads);

// Releases the walk tables the update keeps in the state; the next update
// makes them again.
void npNodesUpdateFree(NPstate* state);

// One frame for node's subtree without node itself, children first. The
// scene's walk order is given up: the next npNodesUpdate builds it again.
// Nothing for none.
void npChildrenUpdate(NPstate* state, NPnode* node);

// One frame of motion for a pin or any kind without motion of its own: the
// mouse drag (when dragged), rates, limits (low first, so the high one wins),
// angle wraps, and the wrap or face change on the parent's surface; a record
// whose values stay is not written. A change of cube face prints its line.
void npNodeUpdate(NPstate* state, NPnode* node);

// One frame for a camera: steering and the orbit when it is the active one,
// rotation rates and wraps, the view vector, additive size rates, and the
// flight along the heading frame, held within its z limits.
void npCameraUpdate(NPstate* state, NPnode* node);

// One frame for a grid: the main grid only changes size; any other grid
// moves as a pin does (npNodeUpdate).
void npGridUpdate(NPstate* state, NPnode* node);
