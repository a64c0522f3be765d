// Property commands: channel numbers, colour and alpha, texture, freeze and
// hide, limits, point size and line width, segments, shader, geometry,
// topology and facet, and ratio of one node.
#include <climits>
#include <cstdint>
#include <cstdio>

#include "scene/change_marks.h"
#include "scene/commands.h"
#include "scene/geometry_ids.h"
#include "scene/palette.h"

namespace {

constexpr int kNPgeometryLast = 16;
constexpr int kNPshaderLast = 6;
constexpr int kNPfacetLast = 6;
constexpr float kNPsizeLast = 5.0f;  // point size and line width
constexpr float kNPratioStep = 0.01f;

// Steps are taken in 64 bits and brought back into range before they are
// stored, so no value a table can hold makes them overflow.

// The x, y and z components of an integer triple whose axis flag is set.
template <typename Step>
void axesApply(const NPstate* state, NPintXYZ* value, Step step) {
    if (state->axis_x) value->x = step(value->x);
    if (state->axis_y) value->y = step(value->y);
    if (state->axis_z) value->z = step(value->z);
}

// `value` + `step`; below `low` it becomes `below`, then above `high` it
// becomes `above`.
int stepWrap(int value, int step, int low, int high, int below, int above) {
    int64_t next = int64_t{value} + step;
    if (next < low) next = below;
    if (next > high) next = above;
    return static_cast<int>(next);
}

// Point size and line width: one larger, and back to 0 once they were at
// the largest size, so 4.5 goes to 5.5 before it wraps.
float sizeStep(float size) { return size >= kNPsizeLast ? 0.0f : size + 1.0f; }

void topoStep(NPnode* node) {
    node->topo = int64_t{node->topo} + 1 > 4 ? 0 : node->topo + 1;
    switch (node->topo) {
        case kNPtopoDefault:
            node->geometry = node->branch_level == 0 ? kNPgeoPin : kNPgeoTorus;
            std::printf("topo: %d default\n", node->topo);
            break;
        case kNPtopoCube:
            node->geometry = kNPgeoCube;
            std::printf("topo: %d cube\n", node->topo);
            break;
        case kNPtopoSphere:
            node->geometry = kNPgeoSphere;
            std::printf("topo: %d sphere\n", node->topo);
            break;
        case kNPtopoTorus:
            node->geometry = kNPgeoTorus;
            std::printf("topo: %d torus\n", node->topo);
            break;
        case 4:  // 4 is not a topology of its own: it stands for the pin
            node->topo = kNPtopoPin;
            node->geometry = kNPgeoPin;
            std::printf("topo: %d pin\n", node->topo);
            break;
        default:  // only a negative topo loaded from a file gets here
            std::printf("topo: %d other\n", node->topo);
            break;
    }
}

// Lower (4328) or upper (4329) limits from the node's position on the
// enabled axes; with shift, that side's limits off.
void limitSet(const NPstate* state, NPnode* node, bool upper) {
    std::printf("%s", upper ? "Set Upper Limit " : "Set Lower Limit ");
    NPboolXYZ& trigger = upper ? node->trigger_hi : node->trigger_lo;
    NPfloatXYZ& limit = upper ? node->limit_hi : node->limit_lo;
    if (state->key_shift) {
        trigger = {0, 0, 0};
        std::printf("OFF\n");
        return;
    }
    if (state->axis_x) {
        trigger.x = 1;
        limit.x = node->translate.x;
        std::printf("x: %f   ", limit.x);
    }
    if (state->axis_y) {
        trigger.y = 1;
        limit.y = node->translate.y;
        std::printf("y: %f   ", limit.y);
    }
    if (state->axis_z) {
        trigger.z = 1;
        limit.z = node->translate.z;
        std::printf("z: %f   ", limit.z);
    }
    std::printf("\n");
}

}  // namespace

void npCmdChannel(NPstate* state, NPnode* node, int code) {
    const int count = state->channel_count;
    if (code == kNPcmdChannelPrev) {
        axesApply(state, &node->channel, [count](int c) { return c <= 0 ? count - 1 : c - 1; });
    } else if (code == kNPcmdChannelNext) {
        axesApply(state, &node->channel, [count](int c) { return int64_t{c} + 1 >= count ? 0 : c + 1; });
    } else {
        return;
    }
    std::printf("X: %d   Y: %d   Z: %d\n", node->channel.x, node->channel.y, node->channel.z);
}

void npCmdProperty(NPstate* state, int code) {
    NPnode* node = state->active_node;
    if (!node) return;
    const bool shift = state->key_shift != 0;
    const NPnodePlacing before = npNodePlacingOf(node);
    switch (code) {
        case kNPcmdChannelPrev:
        case kNPcmdChannelNext: npCmdChannel(state, node, code); break;
        case kNPcmdColorPrev:
        case kNPcmdColorNext:
            // Wrapped before the step, so the step cannot overflow.
            node->color_index = node->color_index % kNPpaletteSize + (code == kNPcmdColorNext ? 1 : -1);
            npPaletteLookup(&node->color_index, &node->color);
            std::printf("color index: %d   r: %d   g: %d   b: %d\n", node->color_index, node->color.r, node->color.g,
                        node->color.b);
            break;
        case kNPcmdAlphaUp:
            node->color.a = node->color.a > 245 ? 255 : node->color.a + 10;
            std::printf("alpha: %d\n", node->color.a);
            break;
        case kNPcmdAlphaDown:
            node->color.a = node->color.a < 10 ? 0 : node->color.a - 10;
            std::printf("alpha: %d\n", node->color.a);
            break;
        case kNPcmdTexture:
            node->texture_id =
                stepWrap(node->texture_id, shift ? -1 : 1, 0, state->texture_last, state->texture_last, 0);
            std::printf("textureID: %d\n", node->texture_id);
            break;
        case kNPcmdFreeze:
            node->freeze = static_cast<uint8_t>(1 - node->freeze);
            std::printf("%s", node->freeze ? "freeze\n" : "unfrozen\n");
            break;
        case kNPcmdHide:
            node->hide = static_cast<uint8_t>(1 - node->hide);
            std::printf("%s", node->hide ? "hide\n" : "unhide\n");
            break;
        case kNPcmdLimitsClear:
            node->trigger_lo = {0, 0, 0};
            node->trigger_hi = {0, 0, 0};
            std::printf("Clear Limits\n");
            break;
        case kNPcmdPointSize: node->point_size = sizeStep(node->point_size); break;
        case kNPcmdLineWidth: node->line_width = sizeStep(node->line_width); break;
        case kNPcmdSegments:
            axesApply(state, &node->segments,
                      [shift](int s) { return shift ? (s <= 0 ? 0 : s - 1) : (s == INT_MAX ? s : s + 1); });
            std::printf("segments x: %d   y: %d   z: %d\n", node->segments.x, node->segments.y, node->segments.z);
            break;
        case kNPcmdShader:
            node->shader = stepWrap(node->shader, shift ? -1 : 1, 0, kNPshaderLast, kNPshaderLast, 0);
            break;
        case kNPcmdGeometry:
            node->geometry = stepWrap(node->geometry, shift ? -1 : 1, 0, kNPgeometryLast, kNPgeometryLast, 0);
            std::printf("geometry: %d\n", node->geometry);
            break;
        case kNPcmdTopo:
            if (shift) {
                node->facet = int64_t{node->facet} + 1 > kNPfacetLast ? 1 : node->facet + 1;
                std::printf("facet: %d\n", node->facet);
            } else {
                topoStep(node);
            }
            break;
        case kNPcmdLimitLow:
        case kNPcmdLimitHigh: limitSet(state, node, code == kNPcmdLimitHigh); break;
        case kNPcmdRatio:
            node->ratio += shift ? -kNPratioStep : kNPratioStep;
            if (node->ratio > 1.0f) node->ratio = 1.0f;
            if (node->ratio < kNPratioStep) node->ratio = kNPratioStep;
            std::printf("ratio: %f\n", static_cast<double>(node->ratio));
            break;
        default:  // 4243, 4319, 4320 and 4327 have no effect
            break;
    }
    npNodeMarkIfChanged(state, node, before);
}
