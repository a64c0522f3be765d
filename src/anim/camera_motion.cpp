// Camera motion: what a mouse drag does each frame, applied by the node update
// to the nodes it moves: the active camera steers (fly, look, zoom turns) and
// orbits the active pin tree with a glide into place, and dragged nodes move,
// slide along their pin or change shape. The buttons that choose the drag are
// the mouse's (input/); here only the per-frame effect of mouse_mode is.
//
// Sections: helpers, steering and orbit, node drags.
#include "anim/camera_motion.h"

#include <cstdio>

#include "scene/degrees.h"
#include "scene/geometry_ids.h"
#include "scene/selection.h"

// ---------------------------------------------------------------------------
// Helpers
// ---------------------------------------------------------------------------

namespace {

float clamp(float value, float lo, float hi) { return value < lo ? lo : (value > hi ? hi : value); }

// Vertical movement shrinks or grows the axes the axis flags name; sideways
// movement changes the ring ratio, which stays within [0.01, 1].
void nodeReshape(const NPstate* state, NPnode* node) {
    const float shrink = state->mouse_delta_avg.y * 0.005f;
    if (state->axis_x) node->scale.x -= shrink;
    if (state->axis_y) node->scale.y -= shrink;
    if (state->axis_z) node->scale.z -= shrink;
    node->ratio = clamp(node->ratio + state->mouse_delta_avg.x * 0.001f, 0.01f, 1.0f);
}

}  // namespace

// ---------------------------------------------------------------------------
// Steering and orbit
// ---------------------------------------------------------------------------

void npCameraSteer(NPstate* state, NPnode* camera) {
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
        case kNPmouseZoom: rotate.y += avg.x * 0.2f; break;
        case kNPmouseLook:
            rotate.x -= avg.y * 0.2f;
            rotate.y += avg.x * 0.2f;
            break;
        default: break;
    }
}

void npCameraOrbit(NPstate* state, NPnode* camera) {
    // Following the root each frame keeps the orbit on a moving pin.
    npOrbitTargetFollow(state);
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
        t = {0.95f * t.x + 0.05f * goal.x, 0.95f * t.y + 0.05f * goal.y, 0.95f * t.z + 0.05f * goal.z};
    } else {
        t = goal;
    }
}

// ---------------------------------------------------------------------------
// Node drags
// ---------------------------------------------------------------------------

void npNodeDrag(NPstate* state, NPnode* node) {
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
    const bool pin_like =
        parent->topo == kNPtopoPin || (parent->topo == kNPtopoDefault && parent->geometry == kNPgeoPin);
    if (mode == kNPmouseDragMove) {
        if (pin_like) {
            // Along the pin, within its length.
            node->translate.x = clamp(node->translate.x - fy * radius, -180.0f, 180.0f);
        } else {
            node->translate.x += fx * 50.0f;
            node->translate.y -= fy * 50.0f;
        }
        return;
    }
    nodeReshape(state, node);
}
