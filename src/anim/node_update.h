// Per-frame node update: rates, limits, angle wraps, cube faces and camera
// motion, applied to every tree children first.
#pragma once

#include "scene/state.h"

void npNodesUpdate(NPstate* state);

// Releases the walk tables the update keeps in the state; the next update
// makes them again.
void npNodesUpdateFree(NPstate* state);
void npChildrenUpdate(NPnode* node, NPstate* state);
void npNodeUpdate(NPstate* state, NPnode* node);
void npCameraUpdate(NPstate* state, NPnode* node);
void npGridUpdate(NPstate* state, NPnode* node);
