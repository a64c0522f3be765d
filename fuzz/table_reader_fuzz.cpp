// Fuzz target for the node table reader: any bytes merged into the start-up
// scene must leave a forest (every live node reached once from a root) and,
// once the new nodes are deleted, exactly the seven start-up nodes.
#include <cstdint>
#include <cstdio>
#include <vector>

#include "app/startup.h"
#include "io/table_reader.h"
#include "scene/node_store.h"

namespace {

NPstate* fuzzState() {
    static NPstate* state = [] {
        std::freopen("/dev/null", "w", stdout);
        return npStateNew();
    }();
    return state;
}

// Live nodes reached from the roots; stops past node_count (a loop).
int reachable(NPstate* state) {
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
        if (node->child_count > 0 && (node->child_index < 0 || node->child_index >= node->child_count))
            __builtin_trap();
    }
    return reached;
}

void deleteChildren(NPstate* state, NPnode* parent, int keep) {
    while (parent->child_count > keep) npNodeDelete(state, parent->child_list_id[parent->child_count - 1]);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    NPstate* state = fuzzState();
    npMapRead(state, reinterpret_cast<const char*>(data), size);
    if (reachable(state) != state->node_count) __builtin_trap();
    // Back to the start-up scene for the next input.
    while (state->root_count > 3) {
        state->active_root_index = state->root_count - 1;
        npNodeDelete(state, state->root_list[state->root_count - 1]);
    }
    NPnode* camera_root = state->root_list[1];
    deleteChildren(state, camera_root, 4);
    for (int c = 0; c < camera_root->child_count; ++c) deleteChildren(state, camera_root->child_list_id[c], 0);
    deleteChildren(state, state->root_list[2], 0);
    if (state->node_count != 7) __builtin_trap();
    return 0;
}
