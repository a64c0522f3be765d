// Node and selection commands: creating and deleting nodes, the steps
// between and within the trees (taken by the selection module), the camera
// reset, selecting and deselecting, and stepping the axis set.
#include <cstdio>

#include "scene/commands.h"
#include "scene/node_store.h"
#include "scene/selection.h"

namespace {

bool shiftHeld(const NPstate* state) { return state->key_shift != 0; }

// The console word in front of a node's report, by kind.
const char* newKindWord(const NPnode* node) {
    switch (node->type) {
        case kNPnodeCamera: return "New camera ";
        case kNPnodeGrid: return "New grid ";
        case kNPnodePin: return "New pin ";
        default: return "";
    }
}

// A new pin root with its first child pin; none when the root is refused.
// A refused child leaves the root standing on its own.
NPnode* pinTreeNew(NPstate* state) {
    NPnode* root = npNodeNew(state, nullptr, kNPnodePin);
    if (root) npNodeNew(state, root, kNPnodePin);
    return root;
}

void nodeNewCommand(NPstate* state) {
    NPnode* active = state->active_node;
    NPnode* result = nullptr;
    if (state->active_root_index == kNProotCamera && state->root_count <= kNProotFirstPin) {
        result = pinTreeNew(state);
    } else if (!active) {
        return;
    } else if (active->type == kNPnodeCamera || active->type == kNPnodeGrid) {
        const bool sibling = active->branch_level == 1 && !shiftHeld(state);
        result = npNodeNew(state, sibling ? active->parent_id : active, active->type);
    } else if (active->type == kNPnodePin) {
        const bool new_tree = active->branch_level == 0 && !shiftHeld(state) && active->child_count > 0;
        result = new_tree ? pinTreeNew(state) : npNodeNew(state, active, kNPnodePin);
    } else {
        result = active;
    }
    if (!result) return;  // the limit line has been printed
    npCameraOrbitSet(state);
    std::printf("%s", newKindWord(result));
    std::printf("id: %d   branchLevel: %d\n", result->id, result->branch_level);
}

// Puts a camera back at its preset: a child camera at the view of its slot,
// the root camera at the home view (which is slot 0's). False for a node of
// another kind (a table can hang one in the camera tree): resetting it would
// turn it into a camera over its own kind record, so it is left alone.
bool cameraReset(NPnode* camera) {
    if (camera->type != kNPnodeCamera) return false;
    npCameraPreset(camera, camera->parent_id ? camera->parent_id->child_index : 0);
    return true;
}

// C steps through the cameras (the selection's step); shift+C resets the
// active camera, or the camera the tree would return to, and keeps the
// selection where it is.
void cameraCommand(NPstate* state) {
    if (!shiftHeld(state)) {
        npSelectCamera(state);
        return;
    }
    if (state->active_root_index == kNProotCamera && state->active_node) {
        if (!cameraReset(state->active_node)) return;
        std::printf("Reset ");
        std::printf("camera id: %d\n", state->active_node->id);
        return;
    }
    NPnode* camera = state->active_camera ? state->active_camera : state->root_list[kNProotCamera];
    if (!cameraReset(camera)) return;
    std::printf("camera id: %d\n", camera->id);
}

// Sets (4256) or clears (4257) `selected` on every node of every pin tree,
// from the pin trees (or the camera tree when there is none).
void pinTreesMark(NPstate* state, int code) {
    if (state->active_root_index < kNProotFirstPin) npCommand(state, kNPcmdPinNext);
    state->active_pin = state->active_node;
    for (int index = kNProotFirstPin; index < state->root_count; ++index) {
        npCommandTree(state, code, state->root_list[index]);
    }
    state->active_node = state->active_pin;
}

void selectAll(NPstate* state) {
    const bool was_set = state->select_all != 0;
    state->select_all = was_set ? 0 : 1;
    pinTreesMark(state, was_set ? kNPcmdDeselect : kNPcmdSelect);
}

void deselectAll(NPstate* state) {
    state->select_all = 0;
    pinTreesMark(state, kNPcmdDeselect);
}

// The axis sets in the order the axes command steps through them.
struct AxisStep {
    uint8_t from[3];
    uint8_t to[3];
    const char* line;
};
constexpr AxisStep kAxisCycle[] = {
    {{1, 1, 1}, {1, 1, 0}, "axes: XY\n"}, {{1, 1, 0}, {1, 0, 0}, "axes: X\n"},   {{1, 0, 0}, {0, 1, 0}, "axes: Y\n"},
    {{0, 1, 0}, {0, 0, 1}, "axes: Z\n"},  {{0, 0, 1}, {1, 1, 1}, "axes: XYZ\n"},
};

void axesStep(NPstate* state) {
    for (const AxisStep& step : kAxisCycle) {
        if (state->axis_x == step.from[0] && state->axis_y == step.from[1] && state->axis_z == step.from[2]) {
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
        case kNPcmdNodeNew: nodeNewCommand(state); break;
        case kNPcmdNodeDelete:
            npNodeDelete(state, state->active_node);
            npCameraOrbitSet(state);
            break;
        case kNPcmdPinNext: npSelectPinNext(state); break;
        case kNPcmdChildParent: npSelectChildParent(state); break;
        case kNPcmdGridSelect: npSelectGrid(state); break;
        case kNPcmdCameraSelect: cameraCommand(state); break;
        case kNPcmdSelectToggle:
            if (state->active_root_index >= kNProotFirstPin && state->active_node) {
                state->active_node->selected = state->active_node->selected == 0 ? 1 : 0;
            }
            break;
        case kNPcmdSelectAll: selectAll(state); break;
        case kNPcmdSpareClear:
            for (uint8_t& flag : state->spare_flags) flag = 0;
            break;
        case kNPcmdDeselectAll: deselectAll(state); break;
        case kNPcmdSelect:
        case kNPcmdDeselect:
            if (state->active_node) state->active_node->selected = code == kNPcmdSelect ? 1 : 0;
            break;
        case kNPcmdAxes: axesStep(state); break;
        default: break;
    }
}
