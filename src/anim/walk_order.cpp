// Walk order: the order in which the node update visits the scene, built
// without recursion into tables the state owns (state->walk_tables) and kept
// from frame to frame until the store's links change. The ordering rules are
// stated once, at the top of anim/node_update.cpp; the steps below are its
// steps 1 and 2.
//
// No step runs inside itself, so one set of tables serves every call; each
// state record owns its set (state->walk_tables, made on the first update),
// so the order it holds can only be the order of that record's scene. A
// store cannot hold more than kNPnodeMax nodes, which bounds the tables (a
// cycle, which the store never links, is cut there).
#include "anim/walk_order.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "scene/node_store.h"

namespace {

constexpr int kNPlistAhead = 32;  // list entries fetched ahead while listing

int childCount(const NPnode* node) {
    if (!node->child_list_id) return 0;
    return node->child_count < kNPnodeChildMax ? node->child_count : kNPnodeChildMax;
}

// Step 1, from the first `count` entries (the tops of the trees), listing at
// most `room` entries; returns the number listed.
int levelList(NPwalkTables& walk, int count, int room) {
    NPnode** list = walk.level_order;
    for (int i = 0; i < count; ++i) {
        if (i + kNPlistAhead < count) __builtin_prefetch(&list[i + kNPlistAhead]->child_list_id);
        // Half as far ahead the record has arrived: fetch its child list.
        if (i + kNPlistAhead / 2 < count) {
            if (NPnode* const* ahead = list[i + kNPlistAhead / 2]->child_list_id) __builtin_prefetch(ahead);
        }
        walk.first_child[i] = count;
        const NPnode* node = list[i];
        const int children = childCount(node);
        for (int c = 0; c < children && count < room; ++c)
            if (NPnode* child = node->child_list_id[c]) list[count++] = child;
    }
    walk.first_child[count] = count;
    return count;
}

// Step 2 for the first `count` entries, placing them from update_order[base].
void updateOrderSet(NPwalkTables& walk, int count, int base) {
    for (int i = count - 1; i >= 0; --i) {
        int size = 1;
        for (int c = walk.first_child[i]; c < walk.first_child[i + 1]; ++c) size += walk.subtree_size[c];
        walk.subtree_size[i] = size;
    }
    int place = base;
    for (int i = 0; i < count; ++i) {
        // The tops are the entries before the first listed child.
        if (i < walk.first_child[0]) {
            walk.place[i] = place;
            place += walk.subtree_size[i];
        }
        int child_place = walk.place[i];
        for (int c = walk.first_child[i]; c < walk.first_child[i + 1]; ++c) {
            walk.place[c] = child_place;
            child_place += walk.subtree_size[c];
        }
        walk.update_order[walk.place[i] + walk.subtree_size[i] - 1] = walk.level_order[i];
    }
}

// Sorts the pairs (nodes[i], places[i]) by record address: a radix sort,
// least significant digit first, 16 bits a pass, passing over the digits
// that every address shares.
void sortByAddress(NPwalkTables& walk, NPnode** nodes, int* places, int count) {
    constexpr int kNPdigitBits = 16;
    constexpr uintptr_t kNPdigitMask = (uintptr_t{1} << kNPdigitBits) - 1;
    uintptr_t any = 0;
    uintptr_t every = ~uintptr_t{0};
    for (int i = 0; i < count; ++i) {
        any |= reinterpret_cast<uintptr_t>(nodes[i]);
        every &= reinterpret_cast<uintptr_t>(nodes[i]);
    }
    const uintptr_t varying = any ^ every;
    NPnode** from_nodes = nodes;
    int* from_places = places;
    NPnode** to_nodes = walk.sort_nodes;
    int* to_places = walk.sort_places;
    for (int shift = 0; shift < static_cast<int>(8 * sizeof(uintptr_t)); shift += kNPdigitBits) {
        if (((varying >> shift) & kNPdigitMask) == 0) continue;
        int* start = walk.digit_count;
        std::fill(start, start + kNPdigitMask + 2, 0);
        for (int i = 0; i < count; ++i)
            ++start[((reinterpret_cast<uintptr_t>(from_nodes[i]) >> shift) & kNPdigitMask) + 1];
        for (uintptr_t d = 1; d <= kNPdigitMask + 1; ++d) start[d] += start[d - 1];
        for (int i = 0; i < count; ++i) {
            const int at = start[(reinterpret_cast<uintptr_t>(from_nodes[i]) >> shift) & kNPdigitMask]++;
            to_nodes[at] = from_nodes[i];
            to_places[at] = from_places[i];
        }
        std::swap(from_nodes, to_nodes);
        std::swap(from_places, to_places);
    }
    if (from_nodes != nodes) {
        std::copy(from_nodes, from_nodes + count, nodes);
        std::copy(from_places, from_places + count, places);
    }
}

}  // namespace

NPwalkTables* npWalkTables(NPstate* state) {
    if (!state->walk_tables) {
        state->walk_tables = static_cast<NPwalkTables*>(std::calloc(1, sizeof(NPwalkTables)));
        if (!state->walk_tables) std::printf("err 4494 - malloc failed, cannot update nodes\n");
    }
    return state->walk_tables;
}

bool npSceneOrderCurrent(const NPstate* state, const NPwalkTables& walk) {
    return walk.scene_links_version == npNodeLinksVersion(state) && walk.scene_state == state &&
           walk.scene_roots == state->root_list && walk.scene_root_count == state->root_count;
}

// Steps 1 and 2 for every root from 1 on (root 0, the null node, never
// moves), each tree after the one before it, then the address order of the
// pin trees. The roots are listed in groups of some kNPgroupNodes nodes, so
// that the scratch tables a group uses stay in the cache; the roots per
// group follow the tree sizes met so far.
void npSceneOrderSet(const NPstate* state, NPwalkTables& walk) {
    constexpr int kNPgroupNodes = 4096;
    int roots_per_group = 16;
    int placed = 0;
    for (int first = kNProotCamera; first < state->root_count && placed < kNPnodeMax;) {
        int tops = 0;
        const int end = first + roots_per_group < state->root_count ? first + roots_per_group : state->root_count;
        for (; first < end && placed + tops < kNPnodeMax; ++first)
            if (state->root_list[first]) walk.level_order[tops++] = state->root_list[first];
        if (tops == 0) continue;
        const int count = levelList(walk, tops, kNPnodeMax - placed);
        updateOrderSet(walk, count, placed);
        placed += count;
        const int per_root = count / tops;
        roots_per_group = per_root >= kNPgroupNodes ? 1 : kNPgroupNodes / per_root;
    }

    // Each tree's top comes last in its places: the pin trees follow the
    // main grid's.
    int pin_first = 0;
    const NPnode* main_grid = state->root_count > kNProotGrid ? state->root_list[kNProotGrid] : nullptr;
    for (int p = 0; p < placed && main_grid; ++p)
        if (walk.update_order[p] == main_grid) pin_first = p + 1;
    const int pins = placed - pin_first;
    std::copy(walk.update_order + pin_first, walk.update_order + placed, walk.address_order);
    for (int i = 0; i < pins; ++i) walk.address_place[i] = pin_first + i;
    sortByAddress(walk, walk.address_order, walk.address_place, pins);

    walk.scene_state = state;
    walk.scene_roots = state->root_list;
    walk.scene_root_count = state->root_count;
    walk.scene_links_version = npNodeLinksVersion(state);
    walk.scene_count = placed;
    walk.pin_first = pin_first;
}

int npSubtreeOrderSet(NPwalkTables& walk, NPnode* node) {
    // The scene's order is overwritten: mark the tables as holding none.
    walk.scene_links_version = 0;
    walk.level_order[0] = node;
    const int count = levelList(walk, 1, kNPnodeMax);
    updateOrderSet(walk, count, 0);
    return count;
}
