// Selection: activating nodes and trees, the steps of the navigation keys,
// what the selection becomes when the store adds or removes nodes or a table
// loads, and the orbit target that follows the active pin tree.
//
// Sections: activating, stepping, the store's changes, the orbit.
#include "scene/selection.h"

#include <cstdio>

namespace {

bool shiftHeld(const NPstate* state) { return state->key_shift != 0; }

// Steps an index by +1 or -1 within first..last, wrapping at both ends.
int indexStep(int index, int step, int first, int last) {
    index += step;
    if (index > last) return first;
    if (index < first) return last;
    return index;
}

// The console word in front of a node's report, by kind.
const char* kindWord(const NPnode* node) {
    switch (node->type) {
        case kNPnodeCamera: return "camera ";
        case kNPnodeGrid: return "grid ";
        case kNPnodePin: return "pin ";
        default: return "";
    }
}

// The grid and camera step within their own tree: from the root to its first
// child, then through the siblings, then back to the root. `lost` starts the
// line printed for a node without a parent.
NPnode* treeStep(NPnode* active, NPnode* root, const char* lost) {
    if (active == root) {
        if (root->child_count > 0 && root->child_list_id[0]) {
            root->child_index = 0;
            return root->child_list_id[0];
        }
        return root;
    }
    if (NPnode* parent = active->parent_id) {
        // A child_index read from a file can be anything; out of range it
        // counts as past the last child.
        parent->child_index++;
        if (parent->child_index < 0 || parent->child_index >= parent->child_count ||
            !parent->child_list_id[parent->child_index]) {
            parent->child_index = 0;
            return root;
        }
        return parent->child_list_id[parent->child_index];
    }
    std::printf("%sid: %d\n", lost, root->id);
    return root;
}

// The grid or camera tree at root slot `slot`: from another tree, back to the
// node its field holds (or its root); within it, one step on. The node
// reached is active and held by the field.
NPnode* permanentTreeSelect(NPstate* state, int slot, NPnode* NPstate::*field, const char* lost) {
    NPnode* root = state->root_list[slot];
    NPnode* node = nullptr;
    if (state->active_root_index == slot && state->active_node) {
        node = treeStep(state->active_node, root, lost);
    } else {
        node = state->*field ? state->*field : root;
        state->active_root_index = slot;
    }
    state->active_node = state->*field = node;
    return node;
}

}  // namespace

//------------------------------------------------------------------------------
// Activating
//------------------------------------------------------------------------------

void npNodeActivate(NPstate* state, NPnode* node) {
    if (!node) return;
    // The store never links a cycle; the bound only keeps a damaged tree from
    // hanging the click.
    const NPnode* root = node;
    for (int steps = 0; root->parent_id && steps < kNPnodeMax; ++steps) root = root->parent_id;

    int index = kNProotNull;
    for (int i = 0; i < state->root_count; ++i) {
        if (state->root_list[i] == root) {
            index = i;
            break;
        }
    }
    if (index >= kNProotFirstPin) {
        state->active_pin_root_index = index;
        state->active_pin = node;
    } else if (index == kNProotGrid) {
        state->active_grid = node;
    } else if (index == kNProotCamera) {
        state->active_camera = node;
    }
    state->active_root_index = index;
    state->active_node = node;
}

void npPinRootActivate(NPstate* state, int index) {
    state->active_root_index = index;
    state->active_pin_root_index = index;
    state->active_node = state->active_pin = state->root_list[index];
}

void npSelectionAfterLoad(NPstate* state, int version) {
    NPnode* const null_node = state->root_list[kNProotNull];
    NPnode* const camera_root = state->root_list[kNProotCamera];
    // Deleting an unattachable camera or grid orphan leaves the null node
    // selected in its place.
    if (state->active_camera == null_node) state->active_camera = camera_root;
    if (state->active_grid == null_node) state->active_grid = state->root_list[kNProotGrid];

    npPinRootActivate(state, state->root_count - 1);
    if (version == 1) {
        state->active_root_index = kNProotCamera;
        NPnode* camera = camera_root->child_count > 0 ? camera_root->child_list_id[camera_root->child_index] : nullptr;
        state->active_node = camera ? camera : camera_root;
        state->active_camera = state->active_node;
    }
}

//------------------------------------------------------------------------------
// Stepping
//------------------------------------------------------------------------------

void npSelectPinNext(NPstate* state) {
    if (state->root_count <= kNProotFirstPin) {
        state->active_node = state->active_camera ? state->active_camera : state->root_list[kNProotCamera];
        state->active_root_index = kNProotCamera;
        return;
    }
    const int step = shiftHeld(state) ? -1 : 1;
    NPnode* active = state->active_node;
    if (state->active_root_index < kNProotFirstPin || !active) {
        // Back to where the user left the pin trees; if that place is not a
        // pin tree any more, the first pin tree.
        if (state->active_pin_root_index < kNProotFirstPin || state->active_pin_root_index >= state->root_count ||
            !state->active_pin) {
            state->active_pin_root_index = kNProotFirstPin;
            state->active_pin = state->root_list[kNProotFirstPin];
        }
        state->active_root_index = state->active_pin_root_index;
        state->active_node = state->active_pin;
    } else if (active->branch_level == 0) {
        npPinRootActivate(state, indexStep(state->active_root_index, step, kNProotFirstPin, state->root_count - 1));
        npCameraOrbitSet(state);
    } else if (NPnode* parent = active->parent_id; parent && parent->child_count > 0) {
        // A node left under the null node has a parent that lists no
        // children: it has no siblings to step to and stays.
        parent->child_index = indexStep(parent->child_index, step, 0, parent->child_count - 1);
        state->active_node = state->active_pin = parent->child_list_id[parent->child_index];
    }
    const NPnode* node = state->active_node;
    if (node->record_id != 0) {
        std::printf("pin id: %d   recordID: %d\n", node->id, node->record_id);
    } else {
        std::printf("pin id: %d\n", node->id);
    }
}

void npSelectChildParent(NPstate* state) {
    NPnode* node = state->active_node;
    if (!node) return;
    if (shiftHeld(state)) {
        if (node->branch_level > 0) {
            if (node->parent_id) {
                node = node->parent_id;
            } else {
                std::printf("err 3582 - child node has NULL parent\n");
            }
        }
    } else if (node->child_index >= 0 && node->child_index < node->child_count &&
               node->child_list_id[node->child_index]) {
        node = node->child_list_id[node->child_index];
    }
    state->active_node = node;
    if (state->active_root_index >= kNProotFirstPin) {
        state->active_pin = node;
    } else if (state->active_root_index == kNProotCamera) {
        state->active_camera = node;
    } else if (state->active_root_index == kNProotGrid) {
        state->active_grid = node;
    }
    std::printf("%s", kindWord(node));
    if (node->record_id != 0) {
        std::printf("id: %d   branchLevel: %d   recordID: %d\n", node->id, node->branch_level, node->record_id);
    } else {
        std::printf("id: %d   branchLevel: %d\n", node->id, node->branch_level);
    }
}

void npSelectGrid(NPstate* state) {
    std::printf("grid id: %d\n",
                permanentTreeSelect(state, kNProotGrid, &NPstate::active_grid, "Selecting Root Grid ")->id);
}

void npSelectCamera(NPstate* state) {
    std::printf("camera id: %d\n",
                permanentTreeSelect(state, kNProotCamera, &NPstate::active_camera, "Aux Root Camera Selected ")->id);
}

//------------------------------------------------------------------------------
// The store's changes
//------------------------------------------------------------------------------

void npSelectionClear(NPstate* state) {
    state->active_root_index = 0;
    state->active_pin_root_index = 0;
    state->active_node = state->active_camera = state->active_grid = state->active_pin = nullptr;
}

void npNodeMadeActivate(NPstate* state, NPnode* node) {
    if (node->type == kNPnodeCamera) {
        state->active_camera = node;
        state->active_node = node;
    } else if (node->type == kNPnodeGrid) {
        state->active_grid = node;
        state->active_node = node;
    }
}

void npRootRemovedActivate(NPstate* state, const NPnode* gone, int index) {
    if (index >= 0) state->active_root_index = index;
    if (state->active_root_index >= state->root_count) state->active_root_index = state->root_count - 1;
    if (state->active_root_index < 0) state->active_root_index = 0;

    if (gone->type == kNPnodePin && state->root_count <= kNProotFirstPin) {
        state->active_pin_root_index = 0;
        state->active_pin = nullptr;
        state->active_root_index = kNProotCamera;
        state->active_node = state->root_list[kNProotCamera];
        state->active_camera = state->root_list[kNProotCamera];
    } else {
        state->active_pin_root_index = state->active_root_index;
        state->active_pin = state->root_list[state->active_root_index];
        state->active_node = state->active_pin;
    }
}

void npChildRemovedActivate(NPstate* state, const NPnode* gone, NPnode* parent) {
    NPnode* next = parent;
    const int index = parent->child_index;
    if (parent->child_count > 0 && index >= 0 && index < parent->child_count && parent->child_list_id[index])
        next = parent->child_list_id[index];
    state->active_node = next;
    if (gone->type == kNPnodePin) state->active_pin = next;
    if (gone->type == kNPnodeGrid) state->active_grid = next;
    if (gone->type == kNPnodeCamera) state->active_camera = next;
}

// A deleted subtree can hold the active camera, grid or pin of another
// kind's path, so every field is checked, not only the one of gone's kind.
void npSelectionForget(NPstate* state, const NPnode* gone) {
    NPnode* parent = gone->branch_level > 0 ? gone->parent_id : nullptr;
    NPnode* camera = state->root_count > kNProotCamera ? state->root_list[kNProotCamera] : nullptr;
    NPnode* grid = state->root_count > kNProotGrid ? state->root_list[kNProotGrid] : nullptr;
    if (state->active_node == gone) state->active_node = parent ? parent : camera;
    if (state->active_camera == gone) state->active_camera = camera;
    if (state->active_grid == gone) state->active_grid = grid;
    if (state->active_pin == gone) state->active_pin = parent;
}

//------------------------------------------------------------------------------
// The orbit
//------------------------------------------------------------------------------

const NPnode* npActivePinRoot(const NPstate* state) {
    const int index = state->active_pin_root_index;
    if (index < 0 || index >= state->root_count) return nullptr;
    return state->root_list[index];
}

void npOrbitTargetFollow(NPstate* state) {
    const NPnode* root = npActivePinRoot(state);
    if (!root) return;
    state->orbit_target = {root->translate.x, root->translate.y, root->translate.z + 5.0f * root->scale.z};
}

void npCameraOrbitSet(NPstate* state) {
    if (!npActivePinRoot(state)) return;
    npOrbitTargetFollow(state);
    NPnode* camera = state->active_camera;
    if (camera && camera->proximity.x == 0.0f) camera->proximity.x = npDistance(camera->translate, state->orbit_target);
    state->orbit_glide = 1;
}
