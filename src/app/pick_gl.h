// Picking pass, GL side: draws the scene in id colours through the frame
// pipeline and reads back the id under the cursor, for the display-free mouse
// code through its pick hook.
#pragma once

#include "scene/state.h"

// Reads the pixel at column x and row y (from the bottom) of the buffer the
// picking pass drew into and returns the id it names; 0 for none, also for a
// pixel outside the viewport.
int npPickRead(int x, int y);

// The pick hook: the picking pass (pick_pass set, one npSceneRender, no swap)
// and the read-back at window pixel (x, y), y counted from the top of the
// viewport the pass drew into.
int npPickPass(NPstate* state, int x, int y);

// Installs npPickPass as state->hooks.pick; called once a GL window exists.
void npPickInstall(NPstate* state);
