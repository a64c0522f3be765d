// Camera motion: the per-frame effects of a mouse drag (steering, the orbit
// and its glide, node drags), called by the node update on nodes that are not
// frozen. Each reads mouse_mode and the smoothed mouse motion of the state.
#pragma once

#include "scene/state.h"

// The active camera this frame: a fly turns it like a joystick and moves it
// at the forward speed the vertical motion sets; look turns and tilts it;
// zoom turns it. Other modes leave it.
void npCameraSteer(NPstate* state, NPnode* camera);

// The camera with an orbit radius (proximity.x) circles the orbit target,
// which follows the active pin root; a zoom drag scales the radius. It glides
// to its place until within 0.1 of it, then keeps to it exactly.
void npCameraOrbit(NPstate* state, NPnode* camera);

// A dragged node: roots move in the camera's frame (faster when the camera is
// farther); a child slides along its pin or moves over its parent (left
// button), or changes size and ring ratio (right button). A child without a
// parent is reported (err 2458) and left.
void npNodeDrag(NPstate* state, NPnode* node);
