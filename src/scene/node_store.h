// Node store: creating, placing and deleting nodes, the camera presets and
// the initial scene of seven nodes.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <span>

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
NPnode* npNodeNew(NPstate* state, NPnode* parent, int kind);

// Writes what a caller gives a node of tree `tree` (its root when `ring` is
// -1, else its ring-th child) once it is made; it may write that node alone.
using NPtreeDress = std::function<void(int tree, int ring, NPnode* node)>;

// Makes rings.size() pin trees, tree t a root with rings[t] child pins: the
// very nodes npNodeNew makes one by one (a root, then its rings in turn,
// tree after tree), in the same places with the same fields, ids and links,
// and the last root active, as then. The records are written and dressed on
// several threads for many nodes. Makes none, printing nothing, and returns
// false when one would be refused or memory runs out (the id counter used
// up included): the caller then makes them one by one, as npNodeNew reports.
bool npNodeNewPinTrees(NPstate* state, std::span<const int> rings, const NPtreeDress& dress);

// Why npNodeNew would refuse a node under `parent` (none: a root), found in
// constant time: a full store, a full child list, a full root list.
enum class NPnodeRefusal { kNone, kStoreFull, kChildrenFull, kRootsFull };
NPnodeRefusal npNodeNewRefusal(const NPstate* state, const NPnode* parent);

// The err line npNodeNew prints for `refusal` ("" for kNone).
const char* npNodeRefusalLine(NPnodeRefusal refusal);

// Deletes the node with its whole subtree, deepest and last children first,
// printing one "Delete id" line per node; roots 0 to 2 are refused. Walks
// the subtree without recursion, so a chain of any depth is safe.
void npNodeDelete(NPstate* state, NPnode* node);

// npNodeDelete without the "Delete id" lines, for a loader that has already
// said enough about the nodes it drops.
void npNodeDeleteSilently(NPstate* state, NPnode* node);

// Resets a camera and puts it at the preset view for `slot`.
void npCameraPreset(NPnode* camera, int slot);

// How a checked attach ended.
enum NPattachResult : int {
    kNPattached = 0,
    kNPattachRefused,  // a node missing, not waiting under the null node, or the null node as parent
    kNPattachLoop,     // the parent lies in the node's own subtree
    kNPattachFull,     // the parent's child list is full or cannot grow
};

// The loop check of a run of attaches: the store's trees as they stand when
// it is built, kept as sets of node ids that each attach joins, so a loop is
// found at once however deep the trees are. Good while no node is made
// (deleting nodes is fine).
struct NPattachSets {
    std::unique_ptr<int[], decltype(&std::free)> link{nullptr, &std::free};  // 0: a set's own top
};

// Builds the sets from every live node's parent. False when memory runs out.
bool npAttachSetsBuild(const NPstate* state, NPattachSets* sets);

// Attaches `node`, which waits under the null node (a table row whose parent
// came later), as the last child of `parent`. Nothing changes unless the
// result is kNPattached. Parent's current child and every branch level stay
// as they are: a loader sets the levels once all its nodes are in.
NPattachResult npNodeAttach(NPstate* state, NPattachSets* sets, NPnode* node, NPnode* parent);

// The count of changes to how this store's nodes are linked (a node made or
// deleted, a child attached, a root added or removed, the store built or
// released). Only the store moves it; walks that keep an order of the trees
// rebuild that order when it has moved.
uint64_t npNodeLinksVersion(const NPstate* state);
