// Mouse: the button and motion callbacks, the drag mode the buttons and the
// pick set, selection by picking, and the per-frame mouse effects that the
// node update applies to the camera (steer, orbit) and the dragged nodes.
// Nothing here draws: the picking pass is the display hook's.
//
// Sections: drag modes, callbacks, selection, orbit set-up, per-frame effects.
#include "input/mouse.h"

#include <cmath>
#include <cstdio>

#include "anim/degrees.h"
#include "platform/display_hooks.h"
#include "render/geometry_ids.h"
#include "scene/commands.h"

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

float npDistance(const NPfloatXYZ& a, const NPfloatXYZ& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

float npClamp(float value, float lo, float hi) { return value < lo ? lo : (value > hi ? hi : value); }

// The orbit aims at the head of the root pin, 5 of its z scales up.
void npOrbitTargetFrom(NPstate* state, const NPnode* root) {
    state->orbit_target = {root->translate.x, root->translate.y,
                           root->translate.z + 5.0f * root->scale.z};
}

}  // namespace

int npDragModeFor(bool picked, bool left, bool right) { return kNPdragMode[picked][left][right]; }

const NPnode* npActivePinRoot(const NPstate* state) {
    const int index = state->active_pin_root_index;
    if (index < 0 || index >= state->root_count) return nullptr;
    return state->root_list[index];
}

// ---------------------------------------------------------------------------
// Callbacks
// ---------------------------------------------------------------------------

void npMouseButton(int button, int button_state, int x, int y) {
    NPstate* state = npStateGet();
    if (!state) return;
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
        const auto pick = npDisplayHooks().pick;
        npPickSelect(state, pick ? pick(state, x, y) : 0);
        npCameraOrbitSet(state);
    }

    if (up) {
        // A click in empty space made the camera tree active for the drag;
        // letting go returns to the tree that was active before.
        if (state->press_root_index != 1 && state->picked_id == 0 && !state->mouse_left &&
            !state->mouse_right) {
            if (state->press_root_index == 2) {
                if (state->active_grid) npNodeActivate(state, state->active_grid);
            } else if (state->active_pin) {
                npNodeActivate(state, state->active_pin);
                printf("pin id: %d\n", state->active_pin->id);
            }
        }
        state->picked_id = 0;
        // A fly ends the orbit.
        if (state->mouse_mode == kNPmouseFly && state->active_camera)
            state->active_camera->proximity.x = 0.0f;
    }

    state->mouse_mode = npDragModeFor(state->picked_id != 0, state->mouse_left != 0, state->mouse_right != 0);
    if (state->picked_id == 0 && down && state->active_root_index != 1)
        npCommand(kNPcmdCameraSelect, state);
}

void npMouseMotion(int x, int y) {
    NPstate* state = npStateGet();
    if (!state) return;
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
        npCommand(kNPcmdDeselectAll, state);
        node->selected = 1;
    }
    npNodeActivate(state, node);
    if (node->record_id != 0) printf("recordID: %d \n", node->record_id);
    else printf("id: %d \n", node->id);
}

void npNodeActivate(NPstate* state, NPnode* node) {
    if (!node) return;
    // The store never links a cycle; the bound only keeps a damaged tree from
    // hanging the click.
    const NPnode* root = node;
    for (int steps = 0; root->parent_id && steps < kNPnodeMax; ++steps) root = root->parent_id;

    int index = 0;
    for (int i = 0; i < state->root_count; ++i) {
        if (state->root_list[i] == root) {
            index = i;
            break;
        }
    }
    if (index >= 3) {
        state->active_pin_root_index = index;
        state->active_pin = node;
    } else if (index == 2) {
        state->active_grid = node;
    } else if (index == 1) {
        state->active_camera = node;
    }
    state->active_root_index = index;
    state->active_node = node;
}

// ---------------------------------------------------------------------------
// Orbit set-up
// ---------------------------------------------------------------------------

void npCameraOrbitSet(NPstate* state) {
    const NPnode* root = npActivePinRoot(state);
    if (!root) return;
    npOrbitTargetFrom(state, root);
    NPnode* camera = state->active_camera;
    if (camera && camera->proximity.x == 0.0f)
        camera->proximity.x = npDistance(camera->translate, state->orbit_target);
    state->orbit_glide = 1;
}

// ---------------------------------------------------------------------------
// Per-frame effects
// ---------------------------------------------------------------------------

void npCameraSteer(NPnode* camera, NPstate* state) {
    const NPfloatXY avg = state->mouse_delta_avg;
    NPfloatXYZ& rotate = camera->rotate;
    switch (state->mouse_mode) {
        case kNPmouseFly:
            // Sideways displacement turns like a joystick; vertical movement
            // sets the forward speed.
            rotate.y += avg.x * 0.0015f;
            state->fly_speed -= avg.y * 0.002f;
            camera->translate.x += npSinDeg(rotate.y) * state->fly_speed;
            camera->translate.y += npCosDeg(rotate.y) * state->fly_speed;
            break;
        case kNPmouseZoom:
            rotate.y += avg.x * 0.2f;
            break;
        case kNPmouseLook:
            rotate.x -= avg.y * 0.2f;
            rotate.y += avg.x * 0.2f;
            break;
        default:
            break;
    }
}

void npCameraOrbit(NPnode* camera, NPstate* state) {
    // Following the root each frame keeps the orbit on a moving pin.
    if (const NPnode* root = npActivePinRoot(state)) npOrbitTargetFrom(state, root);
    float& radius = camera->proximity.x;
    if (state->mouse_mode == kNPmouseZoom) radius *= 1.0f + state->mouse_delta_avg.y * 0.005f;

    // The goal is the point radius behind the target along the view direction.
    const float heading = camera->rotate.y;
    const float tilt = camera->rotate.x;
    const float reach = radius * npSinDeg(tilt);
    const NPfloatXYZ goal = {state->orbit_target.x - npSinDeg(heading) * reach,
                             state->orbit_target.y - npCosDeg(heading) * reach,
                             state->orbit_target.z + radius * npCosDeg(tilt)};

    NPfloatXYZ& t = camera->translate;
    if (npDistance(t, goal) < 0.1f) state->orbit_glide = 0;
    if (state->orbit_glide) {
        t = {0.95f * t.x + 0.05f * goal.x, 0.95f * t.y + 0.05f * goal.y,
             0.95f * t.z + 0.05f * goal.z};
    } else {
        t = goal;
    }
}

namespace {

// Vertical movement shrinks or grows the axes the axis flags name; sideways
// movement changes the ring ratio, which stays within [0.01, 1].
void npNodeReshape(NPnode* node, const NPstate* state) {
    const float shrink = state->mouse_delta_avg.y * 0.005f;
    if (state->axis_x) node->scale.x -= shrink;
    if (state->axis_y) node->scale.y -= shrink;
    if (state->axis_z) node->scale.z -= shrink;
    node->ratio = npClamp(node->ratio + state->mouse_delta_avg.x * 0.001f, 0.01f, 1.0f);
}

}  // namespace

void npNodeDrag(NPnode* node, NPstate* state) {
    const NPnode* camera = state->active_camera;
    if (!camera || node->branch_level < 0) return;
    const int mode = state->mouse_mode;
    const NPfloatXY avg = state->mouse_delta_avg;
    const float fx = avg.x * 0.012f;
    const float fy = mode == kNPmouseDragLift ? 0.0f : avg.y * 0.022f;
    const float fz = mode == kNPmouseDragLift ? avg.y * -0.022f : 0.0f;
    const float radius = camera->proximity.x;

    if (node->branch_level == 0) {
        // Roots move in the camera's frame, faster when the camera is farther.
        const float k = radius * 0.1f;
        const float sin_h = npSinDeg(camera->rotate.y);
        const float cos_h = npCosDeg(camera->rotate.y);
        node->translate.x += k * (cos_h * fx - sin_h * fy);
        node->translate.y += k * (-sin_h * fx - cos_h * fy);
        node->translate.z += k * fz;
        return;
    }

    const NPnode* parent = node->parent_id;
    if (!parent) {
        printf("err 2458 - id: %d parent node is NULL\n", node->id);
        return;
    }
    const bool pin_like = parent->topo == kNPtopoPin ||
                          (parent->topo == kNPtopoDefault && parent->geometry == kNPgeoPin);
    if (mode == kNPmouseDragMove) {
        if (pin_like) {
            // Along the pin, within its length.
            node->translate.x = npClamp(node->translate.x - fy * radius, -180.0f, 180.0f);
        } else {
            node->translate.x += fx * 50.0f;
            node->translate.y -= fy * 50.0f;
        }
        return;
    }
    npNodeReshape(node, state);
}
