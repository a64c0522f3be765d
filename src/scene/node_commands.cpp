// Node and selection commands: creating and deleting nodes, moving between
// the camera, grid and pin trees and within a tree, selecting, stepping the
// axis set and the three numbered scene files.
#include <cstdio>

#include "input/mouse.h"
#include "io/table_file.h"
#include "scene/commands.h"
#include "scene/node_store.h"

namespace {

// Index of root_list where the pin trees begin.
constexpr int kNPfirstPinRoot = 3;

bool npShift(const NPstate* state) { return state->key_shift != 0; }

// The console word in front of a node's report, by kind.
const char* npKindWord(const NPnode* node, bool capital) {
    switch (node->type) {
        case kNPnodeCamera: return capital ? "New camera " : "camera ";
        case kNPnodeGrid: return capital ? "New grid " : "grid ";
        case kNPnodePin: return capital ? "New pin " : "pin ";
        default: return "";
    }
}

// A new pin root with its first child pin; none when the root is refused.
// A refused child leaves the root standing on its own.
NPnode* npPinTreeNew(NPstate* state) {
    NPnode* root = npNodeNew(nullptr, state, kNPnodePin);
    if (root) npNodeNew(root, state, kNPnodePin);
    return root;
}

void npNodeNewCommand(NPstate* state) {
    NPnode* active = state->active_node;
    NPnode* result = nullptr;
    if (state->active_root_index == 1 && state->root_count <= kNPfirstPinRoot) {
        result = npPinTreeNew(state);
    } else if (!active) {
        return;
    } else if (active->type == kNPnodeCamera || active->type == kNPnodeGrid) {
        const bool sibling = active->branch_level == 1 && !npShift(state);
        result = npNodeNew(sibling ? active->parent_id : active, state, active->type);
    } else if (active->type == kNPnodePin) {
        const bool new_tree = active->branch_level == 0 && !npShift(state) && active->child_count > 0;
        result = new_tree ? npPinTreeNew(state) : npNodeNew(active, state, kNPnodePin);
    } else {
        result = active;
    }
    if (!result) return;  // the limit line has been printed
    npCameraOrbitSet(state);
    std::printf("%s", npKindWord(result, true));
    std::printf("id: %d   branchLevel: %d\n", result->id, result->branch_level);
}

// Steps an index by +1 or -1 within first..last, wrapping at both ends.
int npIndexStep(int index, int step, int first, int last) {
    index += step;
    if (index > last) return first;
    if (index < first) return last;
    return index;
}

void npPinNext(NPstate* state) {
    if (state->root_count <= kNPfirstPinRoot) {
        state->active_node = state->active_camera ? state->active_camera : state->root_list[1];
        state->active_root_index = 1;
        return;
    }
    const int step = npShift(state) ? -1 : 1;
    NPnode* active = state->active_node;
    if (state->active_root_index < kNPfirstPinRoot || !active) {
        // Back to where the user left the pin trees; if that place is not a
        // pin tree any more, the first pin tree.
        if (state->active_pin_root_index < kNPfirstPinRoot ||
            state->active_pin_root_index >= state->root_count || !state->active_pin) {
            state->active_pin_root_index = kNPfirstPinRoot;
            state->active_pin = state->root_list[kNPfirstPinRoot];
        }
        state->active_root_index = state->active_pin_root_index;
        state->active_node = state->active_pin;
    } else if (active->branch_level == 0) {
        const int index = npIndexStep(state->active_root_index, step, kNPfirstPinRoot,
                                      state->root_count - 1);
        state->active_root_index = index;
        state->active_pin_root_index = index;
        state->active_node = state->active_pin = state->root_list[index];
        npCameraOrbitSet(state);
    } else if (NPnode* parent = active->parent_id; parent && parent->child_count > 0) {
        // A node left under the null node has a parent that lists no
        // children: it has no siblings to step to and stays.
        parent->child_index = npIndexStep(parent->child_index, step, 0, parent->child_count - 1);
        state->active_node = state->active_pin = parent->child_list_id[parent->child_index];
    }
    const NPnode* node = state->active_node;
    if (node->record_id != 0) {
        std::printf("pin id: %d   recordID: %d\n", node->id, node->record_id);
    } else {
        std::printf("pin id: %d\n", node->id);
    }
}

void npChildParent(NPstate* state) {
    NPnode* node = state->active_node;
    if (!node) return;
    if (npShift(state)) {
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
    if (state->active_root_index >= kNPfirstPinRoot) {
        state->active_pin = node;
    } else if (state->active_root_index == 1) {
        state->active_camera = node;
    } else if (state->active_root_index == 2) {
        state->active_grid = node;
    }
    std::printf("%s", npKindWord(node, false));
    if (node->record_id != 0) {
        std::printf("id: %d   branchLevel: %d   recordID: %d\n", node->id, node->branch_level,
                    node->record_id);
    } else {
        std::printf("id: %d   branchLevel: %d\n", node->id, node->branch_level);
    }
}

// The grid and camera step within their own tree: from the root to its first
// child, then through the siblings, then back to the root. `lost` starts the
// line printed for a node without a parent.
NPnode* npTreeStep(NPnode* active, NPnode* root, const char* lost) {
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

void npGridSelect(NPstate* state) {
    NPnode* root = state->root_list[2];
    NPnode* grid = nullptr;
    if (state->active_root_index == 2 && state->active_node) {
        grid = npTreeStep(state->active_node, root, "Selecting Root Grid ");
    } else {
        grid = state->active_grid ? state->active_grid : root;
        state->active_root_index = 2;
    }
    state->active_node = state->active_grid = grid;
    std::printf("grid id: %d\n", grid->id);
}

// Puts a camera back at its preset: a child camera at the view of its slot,
// the root camera at the home view (which is slot 0's). False for a node of
// another kind (a table can hang one in the camera tree): resetting it would
// turn it into a camera over its own kind record, so it is left alone.
bool npCameraReset(NPnode* camera) {
    if (camera->type != kNPnodeCamera) return false;
    npCameraPreset(camera, camera->parent_id ? camera->parent_id->child_index : 0);
    return true;
}

void npCameraSelect(NPstate* state) {
    NPnode* root = state->root_list[1];
    if (state->active_root_index == 1 && state->active_node) {
        if (npShift(state)) {
            if (!npCameraReset(state->active_node)) return;
            std::printf("Reset ");
            std::printf("camera id: %d\n", state->active_node->id);
            return;
        }
        NPnode* camera = npTreeStep(state->active_node, root, "Aux Root Camera Selected ");
        state->active_node = state->active_camera = camera;
        std::printf("camera id: %d\n", camera->id);
        return;
    }
    NPnode* camera = state->active_camera ? state->active_camera : root;
    if (npShift(state)) {
        if (!npCameraReset(camera)) return;
    } else {
        state->active_root_index = 1;
        state->active_node = state->active_camera = camera;
    }
    std::printf("camera id: %d\n", camera->id);
}

// Sets (4256) or clears (4257) `selected` on every node of every pin tree,
// from the pin trees (or the camera tree when there is none).
void npPinTreesMark(NPstate* state, int code) {
    if (state->active_root_index < kNPfirstPinRoot) npCommand(kNPcmdPinNext, state);
    state->active_pin = state->active_node;
    for (int index = kNPfirstPinRoot; index < state->root_count; ++index) {
        npCommandTree(code, state->root_list[index], state);
    }
    state->active_node = state->active_pin;
}

void npSelectAll(NPstate* state) {
    const bool was_set = state->select_all != 0;
    state->select_all = was_set ? 0 : 1;
    npPinTreesMark(state, was_set ? kNPcmdDeselect : kNPcmdSelect);
}

void npDeselectAll(NPstate* state) {
    state->select_all = 0;
    npPinTreesMark(state, kNPcmdDeselect);
}

void npSceneFile(NPstate* state, const char* name) {
    if (npShift(state)) {
        npFileSave(state, name);
    } else {
        npFileLoad(state, name);
    }
}

// The axis sets in the order the axes command steps through them.
struct NPaxisStep {
    uint8_t from[3];
    uint8_t to[3];
    const char* line;
};
constexpr NPaxisStep kNPaxisCycle[] = {
    {{1, 1, 1}, {1, 1, 0}, "axes: XY\n"},
    {{1, 1, 0}, {1, 0, 0}, "axes: X\n"},
    {{1, 0, 0}, {0, 1, 0}, "axes: Y\n"},
    {{0, 1, 0}, {0, 0, 1}, "axes: Z\n"},
    {{0, 0, 1}, {1, 1, 1}, "axes: XYZ\n"},
};

void npAxesStep(NPstate* state) {
    for (const NPaxisStep& step : kNPaxisCycle) {
        if (state->axis_x == step.from[0] && state->axis_y == step.from[1] &&
            state->axis_z == step.from[2]) {
            state->axis_x = step.to[0];
            state->axis_y = step.to[1];
            state->axis_z = step.to[2];
            std::printf("%s", step.line);
            return;
        }
    }
}

}  // namespace

void npCmdNode(NPstate* state, int code) {
    switch (code) {
        case kNPcmdNodeNew: npNodeNewCommand(state); break;
        case kNPcmdNodeDelete:
            npNodeDelete(state->active_node, state);
            npCameraOrbitSet(state);
            break;
        case kNPcmdPinNext: npPinNext(state); break;
        case kNPcmdChildParent: npChildParent(state); break;
        case kNPcmdGridSelect: npGridSelect(state); break;
        case kNPcmdCameraSelect: npCameraSelect(state); break;
        case kNPcmdSelectToggle:
            if (state->active_root_index >= kNPfirstPinRoot && state->active_node) {
                state->active_node->selected = state->active_node->selected == 0 ? 1 : 0;
            }
            break;
        case kNPcmdSelectAll: npSelectAll(state); break;
        case kNPcmdSpareClear:
            for (uint8_t& flag : state->spare_flags) flag = 0;
            break;
        case kNPcmdDeselectAll: npDeselectAll(state); break;
        case kNPcmdSelect:
        case kNPcmdDeselect:
            if (state->active_node) state->active_node->selected = code == kNPcmdSelect ? 1 : 0;
            break;
        case kNPcmdFile1: npSceneFile(state, "QUOR0001.CSV"); break;
        case kNPcmdFile2: npSceneFile(state, "QUOR0002.CSV"); break;
        case kNPcmdFile3: npSceneFile(state, "QUOR0003.CSV"); break;
        case kNPcmdAxes: npAxesStep(state); break;
        default: break;
    }
}
