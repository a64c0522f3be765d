// The scene both fuzz targets merge their inputs into, and the forest check
// they run on it afterwards.
#pragma once

#include <cstdio>
#include <vector>

#include "app/startup.h"
#include "scene/state.h"

// The one start-up scene of the run, made with the console silenced.
inline NPstate* npFuzzState() {
    static NPstate* state = [] {
        std::freopen("/dev/null", "w", stdout);
        return npStateNew();
    }();
    return state;
}

// Live nodes reached from the roots; stops past node_count (a loop). Traps
// on a child whose links disagree with its parent's, and, when
// `check_current_child` is set, on a current child outside the child list.
inline int npFuzzReachable(NPstate* state, bool check_current_child) {
    int reached = 0;
    std::vector<NPnode*> pending(state->root_list, state->root_list + state->root_count);
    while (!pending.empty() && reached <= state->node_count) {
        NPnode* node = pending.back();
        pending.pop_back();
        ++reached;
        for (int c = 0; c < node->child_count; ++c) {
            NPnode* child = node->child_list_id[c];
            if (!child || child->parent_id != node || child->branch_level != node->branch_level + 1) __builtin_trap();
            pending.push_back(child);
        }
        if (check_current_child && node->child_count > 0 &&
            (node->child_index < 0 || node->child_index >= node->child_count))
            __builtin_trap();
    }
    return reached;
}
