// Mouse: button and motion callbacks, drag modes, selection by picking, and
// the per-frame mouse effects on the camera and the dragged nodes.
#pragma once

#include "app/state.h"

// Drag modes, the values of mouse_mode.
enum NPmouseMode : int {
    kNPmouseNone = 0,
    kNPmouseFly = 2,       // right button, nothing picked
    kNPmouseZoom = 4,      // both buttons, nothing picked
    kNPmouseLook = 5,      // left button, nothing picked
    kNPmouseDragLift = 6,  // right button on a node: roots up and down
    kNPmouseDragMove = 7,  // left button on a node: roots forward and back
};

// The drag mode of a press that picked a node (or not) with these buttons
// held; kNPmouseNone with neither held (the middle button alone).
int npDragModeFor(bool picked, bool left, bool right);

void npMouseButton(int button, int button_state, int x, int y);
void npMouseMotion(int x, int y);

// The node id a picking-pass pixel names: red * 65536 + green * 256 + blue,
// and 0 (nothing) for black and for any colour past the id range.
int npPickDecode(uint8_t red, uint8_t green, uint8_t blue);

// The selection part of a pick, given the id read back (0 for none): stores
// it in picked_id, selects the node (a right press toggles it, otherwise it
// becomes the only selected node unless already selected), activates it and
// prints its id line. An id without a node selects nothing.
void npPickSelect(NPstate* state, int id);

// Makes node the active node of its tree.
void npNodeActivate(NPstate* state, NPnode* node);

// The root of the pin tree worked in last, or none: the orbit follows it.
const NPnode* npActivePinRoot(const NPstate* state);

// Sets orbit_target and, if the camera has none, the orbit radius.
void npCameraOrbitSet(NPstate* state);

// Per-frame effects, called by the node update on nodes that are not frozen.
void npCameraSteer(NPnode* camera, NPstate* state);
void npCameraOrbit(NPnode* camera, NPstate* state);
void npNodeDrag(NPnode* node, NPstate* state);
