// Selection: the one module that changes the active fields of the state
// record (active_node, active_camera, active_grid, active_pin and the two
// root indices) and the orbit target. The store, the commands, the mouse and
// the table reader ask it; none of them assigns those fields itself.
#pragma once

#include "scene/state.h"

// --- Activating ---------------------------------------------------------

// Makes node the active node of its tree: the tree it hangs in becomes the
// active root, and the tree's own field (pin, grid or camera) follows. A
// node in no listed tree counts as in root 0. Nothing happens for none.
void npNodeActivate(NPstate* state, NPnode* node);

// Makes the root at root_list[index] the active root, node and pin tree. The
// store calls it for every root it adds, so a new camera or grid root holds
// the pin fields until npNodeMadeActivate moves the active node on.
void npPinRootActivate(NPstate* state, int index);

// After a table load: the last root becomes active (a version-1 table shows
// the scene from its current child camera instead), and a camera or grid
// field left on the null node returns to its tree's root.
void npSelectionAfterLoad(NPstate* state, int version);

// --- Stepping (the node commands) ----------------------------------------

// Tab (shift: backwards): the next pin tree, or the next sibling when on a
// child; from the camera or grid tree, back to the pin tree left last.
void npSelectPinNext(NPstate* state);

// Return (shift: up): the active node's current child, or its parent.
void npSelectChildParent(NPstate* state);

// G: the grid tree; again, through its grids.
void npSelectGrid(NPstate* state);

// C: the camera tree; again, through its cameras. Shift resets instead (in
// the node commands); this is the plain step.
void npSelectCamera(NPstate* state);

// --- The store's changes -------------------------------------------------

// Nothing is active: the store is being built or released.
void npSelectionClear(NPstate* state);

// A new camera or grid becomes the active node of its tree; other kinds
// leave the selection as it is.
void npNodeMadeActivate(NPstate* state, NPnode* node);

// The root `gone` was taken off root_list at `index` (-1: it was not found):
// the root after it becomes active, or the camera when no pin tree is left.
void npRootRemovedActivate(NPstate* state, const NPnode* gone, int index);

// The child `gone` was taken off parent's list: the parent's current child
// (or the parent itself) becomes active in its place.
void npChildRemovedActivate(NPstate* state, const NPnode* gone, NPnode* parent);

// No active field may keep `gone`, which is about to be released.
void npSelectionForget(NPstate* state, const NPnode* gone);

// --- The orbit -----------------------------------------------------------

// The root of the pin tree worked in last, or none: the orbit follows it.
const NPnode* npActivePinRoot(const NPstate* state);

// Aims the orbit at the head of the active pin root (5 of its z scales up);
// with no pin root the target stays where it was.
void npOrbitTargetFollow(NPstate* state);

// Aims the orbit, gives the active camera an orbit radius when it has none,
// and starts the glide there. Nothing happens with no pin root.
void npCameraOrbitSet(NPstate* state);
