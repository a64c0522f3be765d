// Big scene for the benchmarks: the sample scenes again and again while
// roots are left, then child pins under the sample trees' pins up to the
// node count asked for. The full store (262,143 nodes) has 6000 roots;
// smaller scenes keep the same number of nodes per root.
#pragma once

#include "scene/commands.h"
#include "scene/node_store.h"
#include "scene/state.h"

inline void npBigSceneBuild(NPstate* state, int target_nodes) {
    const int codes[] = {kNPcmdSampleChain, kNPcmdSampleArray, kNPcmdSampleSpin, kNPcmdSampleTree};
    const int roots = int(6000LL * target_nodes / (kNPnodeMax - 1));
    while (state->root_count < roots) {
        for (int code : codes) npCommand(state, code);
    }
    for (int id = 8; state->node_count < target_nodes; id = id + 1 < kNPnodeMax ? id + 1 : 8) {
        NPnode* node = state->node_by_id[id];
        if (node && node->type == kNPnodePin && node->branch_level <= 3 && node->child_count < 8) {
            npNodeNew(state, node, kNPnodePin);
        }
    }
}

// The home camera views, still; no tree is active or selected. Returns the
// camera.
inline NPnode* npBigSceneStillCamera(NPstate* state) {
    NPnode* camera = state->root_list[1];
    state->active_camera = camera;
    state->active_root_index = 1;
    state->active_node = camera;
    state->active_pin = nullptr;
    camera->proximity.x = 0.0f;
    state->orbit_glide = 0;
    return camera;
}
