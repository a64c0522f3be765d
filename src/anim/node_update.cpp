// Per-frame node update: every tree is walked children first, and each node
// gets its channel step and then one frame of motion (rates, limits, angle
// wraps, moves over its parent's surface, camera flight and the mouse effects).
//
// Sections (search for the names):
//   [Angles and surfaces]  wraps, limits and the moves over a parent's surface
//   [Stepping]             one node's step, and the steps of the whole scene
//   [Entry points]         npNodesUpdate, npChildrenUpdate, npNodesUpdateFree
//   [Motion of one node]   npNodeUpdate, npCameraUpdate, npGridUpdate
//
// Ordering rules (stated here once; anim/walk_order.cpp builds the order and
// this file follows it):
//
// The walk is made in steps that never recurse, so a chain as deep as the
// store (a file can make one) is as safe as a flat tree:
//  1. List the trees level by level (breadth first). Each node's children
//     are found from its record alone, so the records of nodes further down
//     the list are fetched from memory while the current one is read; a
//     depth-first walk would wait on one record after the other.
//  2. From the subtree sizes, give each node its place in the update order:
//     children before their parent, children in child-list order.
//  3. Update the nodes in that order.
// The update never changes a child list, so this is the order a direct
// children-first walk gives, and the order of the whole scene is kept from
// frame to frame until the store's links change (steps 1 and 2 then run
// again, and the pin trees' nodes are sorted by record address).
//
// Most nodes' steps read nothing that another step writes and print nothing
// (stepStandsAlone), so their order cannot be seen: in the pin trees those
// go in address order, which streams through memory however the trees were
// built, and the rest follow in the walk's order. The camera and grid trees
// come first and wholly in the walk's order.
//
// A step that stands alone writes its own record and its mark alone, so in a
// big scene those steps are shared among threads: the address order is cut
// into slices, each slice gathers its marks and the places it holds back,
// and the slices are joined in order, which gives the marks and the held
// steps of one pass in address order.
#include "anim/node_update.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "anim/camera_motion.h"
#include "anim/channel_apply.h"
#include "anim/walk_order.h"
#include "platform/parallel.h"
#include "scene/change_marks.h"
#include "scene/degrees.h"
#include "scene/node_store.h"
#include "scene/selection.h"

// ---------------------------------------------------------------------------
// [Angles and surfaces]
// ---------------------------------------------------------------------------

namespace {

constexpr float kNPcameraClimbFactor = 0.5f;

// The face a node on a cube moves to when its x crosses the face edge, by the
// face it was on; faces 1, 3, 2, 4 form the ring x runs around. Row 0 stands
// for every value outside 1 to 6.
struct NPfaceStep {
    int above;  // x went above 180
    int below;  // x went below -180
};
constexpr NPfaceStep kNPcubeFaceX[7] = {
    {3, 4}, {3, 4}, {4, 3}, {2, 1}, {1, 2}, {1, 2}, {2, 1},
};

// Tilt is clamped; heading and roll wrap by one turn per frame at most, so a
// rate above a full turn leaves the angle out of range until later frames.
inline void anglesWrap(NPfloatXYZ& rotate) {
    if (rotate.x > 180.0f) rotate.x = 180.0f;
    if (rotate.x < 0.0f) rotate.x = 0.0f;
    if (rotate.y > 360.0f) rotate.y -= 360.0f;
    if (rotate.y < 0.0f) rotate.y += 360.0f;
    if (rotate.z > 180.0f) rotate.z -= 360.0f;
    if (rotate.z < -180.0f) rotate.z += 360.0f;
}

float surfaceWrap(float value) {
    if (value > 180.0f) return value - 360.0f;
    if (value < -180.0f) return value + 360.0f;
    return value;
}

void facetSet(NPnode* node, int facet) {
    node->facet = facet;
    printf("id: %d   facet: %d\n", node->id, facet);
}

// t.x and t.y are coordinates on the parent cube's face `facet`; crossing an
// edge moves the node onto the neighbouring face. Returns whether it did.
bool cubeSurfaceMove(NPnode* node, NPfloatXYZ& t) {
    const int row = (node->facet >= 1 && node->facet <= 6) ? node->facet : 0;
    bool moved = true;
    if (t.x > 180.0f) {
        t.x -= 360.0f;
        facetSet(node, kNPcubeFaceX[row].above);
    } else if (t.x < -180.0f) {
        t.x += 360.0f;
        facetSet(node, kNPcubeFaceX[row].below);
    } else {
        moved = false;
    }
    if (t.y > 180.0f) {
        t.y -= 360.0f;
        facetSet(node, node->facet <= 4 ? 5 : 3);
        moved = true;
    } else if (t.y < -180.0f) {
        t.y += 360.0f;
        facetSet(node, node->facet <= 4 ? 6 : 4);
        moved = true;
    }
    return moved;
}

// Per axis: the low limit first, then the high one, so the high limit wins
// when the two cross.
void limitAxis(float& value, uint8_t lo_on, float lo, uint8_t hi_on, float hi) {
    if (lo_on && value < lo) value = lo;
    if (hi_on && value > hi) value = hi;
}

// Whether any of the six limit flags is set; most nodes have none, and one
// test of the six bytes together spares them the per-axis tests.
static_assert(offsetof(NPnode, trigger_lo) == offsetof(NPnode, trigger_hi) + sizeof(NPboolXYZ));
bool limitsOn(const NPnode* node) {
    uint64_t flags = 0;
    std::memcpy(&flags, &node->trigger_hi, 2 * sizeof(NPboolXYZ));
    return flags != 0;
}

// ---------------------------------------------------------------------------
// [Stepping]
// ---------------------------------------------------------------------------

// Whether the mouse drags the node this frame: it is selected or active while
// a pin tree is the active tree.
bool nodeDragged(const NPstate* state, const NPnode* node) {
    return (node->selected || node == state->active_node) && state->active_root_index >= kNProotFirstPin;
}

// The mouse drag of one node; returns whether it moved the node. Kept out of
// line: few nodes are dragged, and every node's step passes here.
[[gnu::noinline]] bool nodeDragMoved(NPstate* state, NPnode* node) {
    const NPnodePlacing before = npNodePlacingOf(node);
    npNodeDrag(state, node);
    return npNodePlacingChanged(node, before);
}

// npNodeUpdate without the mark: returns whether a placing value changed.
bool nodeMove(NPstate* state, NPnode* node);

// Channel step, then motion by the node's kind (kinds above 6 do not move);
// a frozen node takes neither. Returns whether a placing value changed in a
// step that leaves the mark to its caller: the motion of a camera or a grid
// settles its own. Most nodes play no channel, and they skip the call.
bool nodeStepMoved(NPstate* state, NPnode* node) {
    if (node->freeze) return false;
    const NPintXYZ& channel = node->channel;
    bool moved = (channel.x | channel.y | channel.z) != 0 && npChannelStep(state, node);
    switch (node->type) {
        case kNPnodeCamera: npCameraUpdate(state, node); break;
        case kNPnodeGrid: npGridUpdate(state, node); break;
        case kNPnodeNull:
        case kNPnodeReserved2:
        case kNPnodeQuad:
        case kNPnodeReserved4:
        case kNPnodePin: moved = nodeMove(state, node) || moved; break;
        default: break;
    }
    return moved;
}

void nodeStep(NPstate* state, NPnode* node) {
    if (nodeStepMoved(state, node)) npNodeMarkChanged(state, node);
}

constexpr int kNPupdateAhead = 16;  // nodes fetched ahead while updating

// The prefetch helpers are forced inline: as calls, the compiler finds them
// free of effects and drops them.
//
// The fields the update reads span the first 320 bytes of a record.
[[gnu::always_inline]] inline void nodePrefetch(const NPnode* node) {
    const char* base = reinterpret_cast<const char*>(node);
    for (int offset = 0; offset < 320; offset += 64) __builtin_prefetch(base + offset);
    __builtin_prefetch(base + 319);
}

// Fetches the records `ahead` places on, and half as far on, when that
// record has arrived, the parent's surface.
[[gnu::always_inline]] inline void stepPrefetch(NPnode* const* nodes, int i, int count) {
    if (i + kNPupdateAhead < count) nodePrefetch(nodes[i + kNPupdateAhead]);
    if (i + kNPupdateAhead / 2 < count) {
        if (const NPnode* parent = nodes[i + kNPupdateAhead / 2]->parent_id) __builtin_prefetch(&parent->topo);
    }
}

// Step 3 in the walk's order, for the first `count` of `nodes`.
void updateOrdered(NPstate* state, NPnode* const* nodes, int count) {
    for (int i = 0; i < count; ++i) {
        stepPrefetch(nodes, i, count);
        nodeStep(state, nodes[i]);
    }
}

// Whether the active camera is in the camera or grid tree, whose steps all
// run before the pin trees': looked up at most kNPcameraLevels levels up, and
// taken as elsewhere past that.
bool activeCameraStepsFirst(const NPstate* state) {
    constexpr int kNPcameraLevels = 64;
    const NPnode* node = state->active_camera;
    if (!node) return true;
    for (int level = 0; level < kNPcameraLevels && node->parent_id; ++level) node = node->parent_id;
    return !node->parent_id && state->root_count > kNProotGrid &&
           (node == state->root_list[kNProotCamera] || node == state->root_list[kNProotGrid]);
}

// Whether the node's step may run out of the walk's order: it reads its own
// record, its parent's surface and geometry, the playback position and the
// mouse, which no other step writes, and prints nothing. A dragged node also
// reads the active camera, which has taken its step when `camera_first`.
// Kept in the walk's order: cameras and grids; the root the orbit follows
// (a camera's step reads it); dragged nodes otherwise, or when their drag
// prints; and the nodes on a cube, which print their face changes.
//
// Such a step writes its own record alone, and its mark: so the steps that
// stand alone also run on several threads at once, each thread gathering
// its marks apart.
bool stepStandsAlone(const NPstate* state, const NPnode* node, bool camera_first, const NPnode* orbit_root) {
    if (node->freeze) return true;  // its step does nothing
    if (node->type == kNPnodeCamera || node->type == kNPnodeGrid || node == orbit_root) return false;
    const NPnode* parent = node->parent_id;
    if (nodeDragged(state, node)) {
        if (!camera_first) return false;
        if (node->branch_level > 0 && !parent) return false;  // the drag's missing-parent line
    }
    return !parent || parent->topo != kNPtopoCube;
}

// Nodes worth a thread of their own, and the slices the pin trees' address
// order is cut into at most (a few per thread, so that threads slowed by
// others still finish together).
constexpr int kNPupdateNodesPerThread = 16384;
constexpr int kNPupdateSlicesPerThread = 4;
constexpr int kNPupdateSlicesMax = kNPupdateSlicesPerThread * kNPparallelThreadsMax;

// One run of the steps that stand alone, over the pin trees' address order
// cut into slices. Slice k covers address places [begin(k), end(k)) and
// gathers, in the same stretch of walk.slice_marks and walk.held_places,
// the ids it marked and the places it held for the walk's order: so joining
// the slices in their order gives what one pass in address order gives.
struct NPstandaloneRun {
    NPstate* state;
    NPwalkTables* walk;
    int count;
    int slices;
    bool camera_first;
    const NPnode* orbit_root;
    int marks[kNPupdateSlicesMax];
    int held[kNPupdateSlicesMax];

    int begin(int k) const { return static_cast<int>(static_cast<int64_t>(count) * k / slices); }
};

void standaloneSlice(void* context, int k) {
    NPstandaloneRun& run = *static_cast<NPstandaloneRun*>(context);
    NPstate* state = run.state;
    NPwalkTables& walk = *run.walk;
    NPnode* const* nodes = walk.address_order;
    uint8_t* const marked = state->change_marked;
    const int begin = run.begin(k);
    const int end = run.begin(k + 1);
    int marks = 0;
    int held = 0;
    for (int i = begin; i < end; ++i) {
        stepPrefetch(nodes, i, run.count);
        NPnode* node = nodes[i];
        if (!stepStandsAlone(state, node, run.camera_first, run.orbit_root)) {
            walk.held_places[begin + held++] = walk.address_place[i];
        } else if (nodeStepMoved(state, node) && npMarkFlagSet(marked, node->id)) {
            walk.slice_marks[begin + marks++] = node->id;
        }
    }
    run.marks[k] = marks;
    run.held[k] = held;
}

// Step 3 for the pin trees: in address order the steps that stand alone, on
// up to `threads` threads (0: as many as the scene is worth), then the
// others in the walk's order.
void pinTreesUpdate(NPstate* state, NPwalkTables& walk, int threads) {
    NPstandaloneRun run;
    run.state = state;
    run.walk = &walk;
    run.count = walk.scene_count - walk.pin_first;
    run.camera_first = activeCameraStepsFirst(state);
    run.orbit_root = npActivePinRoot(state);
    if (threads <= 0) threads = npParallelThreadsFor(static_cast<size_t>(run.count), kNPupdateNodesPerThread);
    threads = std::clamp(threads, 1, kNPparallelThreadsMax);
    run.slices = threads == 1 ? 1 : std::min(kNPupdateSlicesPerThread * threads, std::max(run.count, 1));
    if (threads > 1 && !state->frame_crew) state->frame_crew = npParallelCrewNew();
    npParallelCrewRun(state->frame_crew, run.slices, threads, standaloneSlice, &run);

    int held = 0;
    for (int k = 0; k < run.slices; ++k) {
        const int begin = run.begin(k);
        npChangeMarksAppend(state, walk.slice_marks + begin, run.marks[k]);
        std::memmove(walk.held_places + held, walk.held_places + begin, sizeof(int) * static_cast<size_t>(run.held[k]));
        held += run.held[k];
    }
    std::sort(walk.held_places, walk.held_places + held);
    for (int h = 0; h < held; ++h) walk.held_nodes[h] = walk.update_order[walk.held_places[h]];
    updateOrdered(state, walk.held_nodes, held);
}

}  // namespace

// ---------------------------------------------------------------------------
// [Entry points]
// ---------------------------------------------------------------------------

void npChildrenUpdate(NPstate* state, NPnode* node) {
    if (!node) return;
    NPwalkTables* walk = npWalkTables(state);
    if (!walk) return;
    const int count = npSubtreeOrderSet(*walk, node);
    // The node itself comes last and is not updated here.
    updateOrdered(state, walk->update_order, count - 1);
}

void npNodesUpdate(NPstate* state) { npNodesUpdateThreads(state, 0); }

void npNodesUpdateThreads(NPstate* state, int threads) {
    NPwalkTables* walk = npWalkTables(state);
    if (!walk) return;
    if (!npSceneOrderCurrent(state, *walk)) npSceneOrderSet(state, *walk);
    updateOrdered(state, walk->update_order, walk->pin_first);
    pinTreesUpdate(state, *walk, threads);
}

void npNodesUpdateFree(NPstate* state) {
    std::free(state->walk_tables);
    state->walk_tables = nullptr;
}

// ---------------------------------------------------------------------------
// [Motion of one node]
// ---------------------------------------------------------------------------

void npNodeUpdate(NPstate* state, NPnode* node) {
    if (nodeMove(state, node)) npNodeMarkChanged(state, node);
}

namespace {

bool nodeMove(NPstate* state, NPnode* node) {
    bool moved = nodeDragged(state, node) && nodeDragMoved(state, node);

    NPfloatXYZ t = node->translate;
    const NPfloatXYZ& tr = node->translate_rate;
    t.x += tr.x;
    t.y += tr.y;
    t.z += tr.z;
    NPfloatXYZ r = node->rotate;
    r.x += node->rotate_rate.x;
    r.y += node->rotate_rate.y;
    r.z += node->rotate_rate.z;
    NPfloatXYZ sc = node->scale;
    sc.x *= 1.0f + node->scale_rate.x;
    sc.y *= 1.0f + node->scale_rate.y;
    sc.z *= 1.0f + node->scale_rate.z;

    if (limitsOn(node)) {
        const NPboolXYZ& lo_on = node->trigger_lo;
        const NPboolXYZ& hi_on = node->trigger_hi;
        limitAxis(t.x, lo_on.x, node->limit_lo.x, hi_on.x, node->limit_hi.x);
        limitAxis(t.y, lo_on.y, node->limit_lo.y, hi_on.y, node->limit_hi.y);
        limitAxis(t.z, lo_on.z, node->limit_lo.z, hi_on.z, node->limit_hi.z);
    }

    anglesWrap(r);

    if (const NPnode* parent = node->parent_id) {
        if (parent->topo == kNPtopoCube) {
            moved = cubeSurfaceMove(node, t) || moved;
        } else if (node->topo == kNPtopoDefault || node->topo == kNPtopoSphere || node->topo == kNPtopoTorus ||
                   parent->topo == kNPtopoPin) {
            t.x = surfaceWrap(t.x);
            t.y = surfaceWrap(t.y);
        }
    }
    // Most nodes of a large scene stand still: a record that is only read is
    // not written back to memory, nor marked.
    if (npBitsDiffer(node->translate, t) || npBitsDiffer(node->rotate, r) || npBitsDiffer(node->scale, sc)) {
        node->translate = t;
        node->rotate = r;
        node->scale = sc;
        moved = true;
    }
    return moved;
}

}  // namespace

void npCameraUpdate(NPstate* state, NPnode* node) {
    // A camera may stand in a pin tree (a table can put it there).
    const NPnodePlacing before = npNodePlacingOf(node);
    if (node == state->active_node) npCameraSteer(state, node);
    if (node == state->active_camera && node->proximity.x != 0.0f && state->mouse_mode != kNPmouseFly)
        npCameraOrbit(state, node);

    node->rotate.x += node->rotate_rate.x;
    node->rotate.y += node->rotate_rate.y;
    node->rotate.z += node->rotate_rate.z;
    anglesWrap(node->rotate);

    // Tilt 0 looks straight down, tilt 90 level along the heading.
    const float tilt = node->rotate.x;
    const float heading = node->rotate.y;
    const float sin_h = npSinDeg(heading);
    const float cos_h = npCosDeg(heading);
    const float cos_t = npCosDeg(90.0f - tilt);
    node->rotate_vec.x = cos_t * sin_h;
    node->rotate_vec.y = cos_t * cos_h;
    node->rotate_vec.z = -npSinDeg(90.0f - tilt);
    node->rotate_vec.s = node->rotate.z;

    // Camera size adds rather than grows.
    node->scale.x += node->scale_rate.x;
    node->scale.y += node->scale_rate.y;
    node->scale.z += node->scale_rate.z;

    // translate_rate is in the camera's heading frame: y forward, x sideways.
    const NPfloatXYZ& tr = node->translate_rate;
    NPfloatXYZ& v = node->translate_vec;
    v.x = tr.x * cos_h + tr.y * sin_h;
    v.y = tr.y * cos_h - tr.x * sin_h;
    v.z = tr.z * kNPcameraClimbFactor;
    node->translate.x += v.x;
    node->translate.y += v.y;
    node->translate.z += v.z;

    limitAxis(node->translate.z, node->trigger_lo.z, node->limit_lo.z, node->trigger_hi.z, node->limit_hi.z);
    npNodeMarkIfChanged(state, node, before);
}

void npGridUpdate(NPstate* state, NPnode* node) {
    if (state->root_count <= kNProotGrid || node != state->root_list[kNProotGrid]) {
        npNodeUpdate(state, node);
        return;
    }
    node->scale.x *= 1.0f + node->scale_rate.x;
    node->scale.y *= 1.0f + node->scale_rate.y;
    node->scale.z *= 1.0f + node->scale_rate.z;
}
