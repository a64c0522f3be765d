// Node store: creating, placing and deleting nodes, the camera presets and
// the initial scene of seven nodes.
#pragma once

#include <cstdint>

#include "scene/state.h"

// Allocates and clears the store's tables, counters and active fields.
// False, with the err 4491 line printed, when a table cannot be allocated.
bool npNodeStoreInit(NPstate* state);

// Releases every live node and the store's tables.
void npNodeStoreFree(NPstate* state);

// npNodeStoreInit, then the initial scene: null node, root camera with four
// preset cameras, and the main grid. False when the store cannot be built.
bool npSceneInit(NPstate* state);

// Creates a node of `kind` under `parent` (none makes a root). Returns none,
// with the err 4487, 4488 or 4489 line, when a limit is hit, or with the err
// 4492 line when memory runs out; nothing changes then. Ids are unique among
// live nodes: once every id has been handed out, a deleted node's id is.
NPnode* npNodeNew(NPnode* parent, NPstate* state, int kind);

// Deletes the node with its whole subtree, deepest and last children first,
// printing one "Delete id" line per node; roots 0 to 2 are refused. Walks
// the subtree without recursion, so a chain of any depth is safe.
void npNodeDelete(NPnode* node, NPstate* state);

// Resets a camera and puts it at the preset view for `slot`.
void npCameraPreset(NPnode* camera, int slot);

// Counts the changes to how nodes are linked (a node made or deleted, a child
// attached, a root added or removed, a store built or released) in any
// store of the process. Walks that keep an order of the trees rebuild it
// when the count has moved; code that links nodes outside this store calls
// npNodeLinksChanged.
uint64_t npNodeLinksVersion();
void npNodeLinksChanged();
