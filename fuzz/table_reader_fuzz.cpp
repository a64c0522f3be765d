// Fuzz target for the node table reader: any bytes merged into the start-up
// scene must leave a forest (every live node reached once from a root) and,
// once the new nodes are deleted, exactly the seven start-up nodes.
#include <cstdint>

#include "fuzz_scene.h"
#include "io/table_reader.h"
#include "scene/node_store.h"

namespace {

void deleteChildren(NPstate* state, NPnode* parent, int keep) {
    while (parent->child_count > keep) npNodeDelete(state, parent->child_list_id[parent->child_count - 1]);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    NPstate* state = npFuzzState();
    npMapRead(state, reinterpret_cast<const char*>(data), size);
    if (npFuzzReachable(state, true) != state->node_count) __builtin_trap();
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
