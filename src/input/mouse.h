// Mouse: button and motion events (handed over by the window's callbacks),
// the drag mode they set, and selection by picking. The per-frame effect of
// a drag is the camera motion's (anim/camera_motion.h).
#pragma once

#include "scene/state.h"

// A button pressed or let go at window pixel (x, y), in freeglut's codes: a
// press picks (through the pick hook) and aims the orbit, a release in
// empty space returns to the tree that was active, and mouse_mode follows.
void npMouseButtonEvent(NPstate* state, int button, int button_state, int x, int y);

// The pointer moved to (x, y) with a button held: the motion adds up until
// the next frame smooths it.
void npMouseMotionEvent(NPstate* state, int x, int y);

// The drag mode (an NPmouseMode, scene/state.h) of a press that picked a node
// (or not) with these buttons held; kNPmouseNone with neither held (the
// middle button alone).
int npDragModeFor(bool picked, bool left, bool right);

// The node id a picking-pass pixel names: red * 65536 + green * 256 + blue,
// and 0 (nothing) for black and for any colour past the id range.
int npPickDecode(uint8_t red, uint8_t green, uint8_t blue);

// The selection part of a pick, given the id read back (0 for none): stores
// it in picked_id, selects the node (a right press toggles it, otherwise it
// becomes the only selected node unless already selected), activates it and
// prints its id line. An id without a node selects nothing.
void npPickSelect(NPstate* state, int id);
