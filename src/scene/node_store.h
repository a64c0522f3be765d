// Node store: creating, placing and deleting nodes, the camera presets and
// the initial scene of seven nodes.
#pragma once

#include "app/state.h"

// Allocates and clears the store's tables, counters and active fields.
void npNodeStoreInit(NPstate* state);

// npNodeStoreInit, then the initial scene: null node, root camera with four
// preset cameras, and the main grid.
void npSceneInit(NPstate* state);

// Creates a node of `kind` under `parent` (none makes a root). Returns none,
// with the err 4487, 4488 or 4489 line, when a limit is hit; nothing changes.
NPnode* npNodeNew(NPnode* parent, NPstate* state, int kind);

// Deletes the node with its whole subtree; roots 0 to 2 are refused.
void npNodeDelete(NPnode* node, NPstate* state);

// Resets a camera and puts it at the preset view for `slot`.
void npCameraPreset(NPnode* camera, int slot);
