// Mouse: button and motion events, the drag mode the buttons and the pick
// set, and selection by picking. What a drag does each frame (steering,
// orbiting, moving nodes) is the camera motion's, in anim/. Nothing here
// draws: the picking pass is the pick hook's.
//
// Sections: drag modes, events, selection.
#include "input/mouse.h"

#include <cstdio>

#include "scene/commands.h"
#include "scene/selection.h"

namespace {

// ---------------------------------------------------------------------------
// Drag modes
// ---------------------------------------------------------------------------

constexpr int kNPbuttonLeft = 0;
constexpr int kNPbuttonRight = 2;
constexpr int kNPbuttonDown = 0;
constexpr int kNPbuttonUp = 1;

// Mode by [picked][left held][right held]; with neither held (the middle
// button alone, or everything let go) there is no drag.
constexpr int kNPdragMode[2][2][2] = {
    {{kNPmouseNone, kNPmouseFly}, {kNPmouseLook, kNPmouseZoom}},
    {{kNPmouseNone, kNPmouseDragLift}, {kNPmouseDragMove, kNPmouseDragMove}},
};

}  // namespace

int npDragModeFor(bool picked, bool left, bool right) { return kNPdragMode[picked][left][right]; }

// ---------------------------------------------------------------------------
// Events
// ---------------------------------------------------------------------------

void npMouseButtonEvent(NPstate* state, int button, int button_state, int x, int y) {
    const bool down = button_state == kNPbuttonDown;
    const bool up = button_state == kNPbuttonUp;

    state->mouse_delta_avg = {0.0f, 0.0f};
    state->fly_speed = 0.0f;
    state->mouse_last.x = x;
    state->mouse_last.y = y;

    if (button == kNPbuttonLeft && (down || up)) state->mouse_left = down;
    if (button == kNPbuttonRight && (down || up)) state->mouse_right = down;

    // The second button of a pair keeps the first press's pick.
    if (down && !(state->mouse_left && state->mouse_right)) {
        state->press_root_index = state->active_root_index;
        const auto pick = state->hooks.pick;
        npPickSelect(state, pick ? pick(state, x, y) : 0);
        npCameraOrbitSet(state);
    }

    if (up) {
        // A click in empty space made the camera tree active for the drag;
        // letting go returns to the tree that was active before.
        if (state->press_root_index != kNProotCamera && state->picked_id == 0 && !state->mouse_left &&
            !state->mouse_right) {
            if (state->press_root_index == kNProotGrid) {
                if (state->active_grid) npNodeActivate(state, state->active_grid);
            } else if (state->active_pin) {
                npNodeActivate(state, state->active_pin);
                printf("pin id: %d\n", state->active_pin->id);
            }
        }
        state->picked_id = 0;
        // A fly ends the orbit.
        if (state->mouse_mode == kNPmouseFly && state->active_camera) state->active_camera->proximity.x = 0.0f;
    }

    state->mouse_mode = npDragModeFor(state->picked_id != 0, state->mouse_left != 0, state->mouse_right != 0);
    if (state->picked_id == 0 && down && state->active_root_index != kNProotCamera)
        npCommand(state, kNPcmdCameraSelect);
}

void npMouseMotionEvent(NPstate* state, int x, int y) {
    state->mouse_delta.x += static_cast<float>(x - state->mouse_last.x);
    state->mouse_delta.y += static_cast<float>(y - state->mouse_last.y);
    state->mouse_last.x = x;
    state->mouse_last.y = y;
}

// ---------------------------------------------------------------------------
// Selection
// ---------------------------------------------------------------------------

int npPickDecode(uint8_t red, uint8_t green, uint8_t blue) {
    const int id = red * 65536 + green * 256 + blue;
    return id < kNPnodeMax ? id : 0;
}

void npPickSelect(NPstate* state, int id) {
    state->picked_id = id;
    if (id <= 0 || id >= kNPnodeMax) return;
    NPnode* node = state->node_by_id[id];
    if (!node) return;

    if (state->mouse_right) {
        node->selected = node->selected ? 0 : 1;
    } else if (!node->selected) {
        npCommand(state, kNPcmdDeselectAll);
        node->selected = 1;
    }
    npNodeActivate(state, node);
    if (node->record_id != 0)
        printf("recordID: %d \n", node->record_id);
    else
        printf("id: %d \n", node->id);
}
