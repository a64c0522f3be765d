// Walk order: the tables that hold the order in which the node update visits
// the scene, and the functions that build it (anim/walk_order.cpp). Shared by
// the node update alone; the ordering rules are at the top of
// anim/node_update.cpp.
#pragma once

#include <cstdint>

#include "scene/state.h"

struct NPwalkTables {
    NPnode* level_order[kNPnodeMax];
    int first_child[kNPnodeMax + 1];  // children of entry i: first_child[i] to first_child[i + 1]
    int subtree_size[kNPnodeMax];
    int place[kNPnodeMax];  // first place of the entry's subtree in the update order
    NPnode* update_order[kNPnodeMax];
    // The pin trees' places, by record address, with each one's place.
    NPnode* address_order[kNPnodeMax];
    int address_place[kNPnodeMax];
    // Scratch of the address sort, and of the steps that keep the walk's order.
    NPnode* sort_nodes[kNPnodeMax];
    int sort_places[kNPnodeMax];
    int digit_count[(1 << 16) + 1];
    int held_places[kNPnodeMax];
    NPnode* held_nodes[kNPnodeMax];
    // The ids each slice of the steps that stand alone marked, in its stretch.
    int slice_marks[kNPnodeMax];
    // The scene whose order the tables hold, and at which links version.
    const NPstate* scene_state;
    NPnode* const* scene_roots;
    int scene_root_count;
    uint64_t scene_links_version;  // 0: the tables hold no scene's order
    int scene_count;
    int pin_first;  // places before this one: the camera and grid trees
};

// The state's walk tables, made zeroed on first use (a zeroed set holds no
// scene's order); none, with the err 4494 line, when memory runs out.
NPwalkTables* npWalkTables(NPstate* state);

// Whether the tables hold the order of this state's scene as it is linked
// now (same record, same root list and count, same links count).
bool npSceneOrderCurrent(const NPstate* state, const NPwalkTables& walk);

// Steps 1 and 2 for the whole scene: update_order holds every root's tree
// from root 1 on, each after the one before; pin_first is the first place of
// the pin trees, and address_order / address_place list those places by
// record address. Marks the tables as current for the state.
void npSceneOrderSet(const NPstate* state, NPwalkTables& walk);

// Steps 1 and 2 for node's subtree alone: update_order holds the subtree,
// children first and node last; returns the number of places. The scene's
// order is lost, so the next npNodesUpdate builds it again.
int npSubtreeOrderSet(NPwalkTables& walk, NPnode* node);
