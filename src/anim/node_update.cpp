// Per-frame node update: every tree is walked children first, and each node
// gets its channel step and then one frame of motion (rates, limits, angle
// wraps, moves over its parent's surface, camera flight and the mouse effects).
#include "anim/node_update.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "anim/camera_motion.h"
#include "anim/channel_apply.h"
#include "scene/degrees.h"
#include "scene/node_store.h"
#include "scene/selection.h"

// ---------------------------------------------------------------------------
// Angles and surfaces
// ---------------------------------------------------------------------------

namespace {

constexpr float kNPcameraClimbFactor = 0.5f;
constexpr int kNPmainGridIndex = 2;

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
inline void npAnglesWrap(NPfloatXYZ& rotate) {
    if (rotate.x > 180.0f) rotate.x = 180.0f;
    if (rotate.x < 0.0f) rotate.x = 0.0f;
    if (rotate.y > 360.0f) rotate.y -= 360.0f;
    if (rotate.y < 0.0f) rotate.y += 360.0f;
    if (rotate.z > 180.0f) rotate.z -= 360.0f;
    if (rotate.z < -180.0f) rotate.z += 360.0f;
}

float npSurfaceWrap(float value) {
    if (value > 180.0f) return value - 360.0f;
    if (value < -180.0f) return value + 360.0f;
    return value;
}

void npFacetSet(NPnode* node, int facet) {
    node->facet = facet;
    printf("id: %d   facet: %d\n", node->id, facet);
}

// t.x and t.y are coordinates on the parent cube's face `facet`; crossing an
// edge moves the node onto the neighbouring face.
void npCubeSurfaceMove(NPnode* node, NPfloatXYZ& t) {
    const int row = (node->facet >= 1 && node->facet <= 6) ? node->facet : 0;
    if (t.x > 180.0f) {
        t.x -= 360.0f;
        npFacetSet(node, kNPcubeFaceX[row].above);
    } else if (t.x < -180.0f) {
        t.x += 360.0f;
        npFacetSet(node, kNPcubeFaceX[row].below);
    }
    if (t.y > 180.0f) {
        t.y -= 360.0f;
        npFacetSet(node, node->facet <= 4 ? 5 : 3);
    } else if (t.y < -180.0f) {
        t.y += 360.0f;
        npFacetSet(node, node->facet <= 4 ? 6 : 4);
    }
}

// Whether a bit differs between the two vectors; compared a component at a
// time, so the values stay in registers.
bool npBitsDiffer(const NPfloatXYZ& a, const NPfloatXYZ& b) {
    using std::bit_cast;
    return ((bit_cast<uint32_t>(a.x) ^ bit_cast<uint32_t>(b.x)) | (bit_cast<uint32_t>(a.y) ^ bit_cast<uint32_t>(b.y)) |
            (bit_cast<uint32_t>(a.z) ^ bit_cast<uint32_t>(b.z))) != 0;
}

// Per axis: the low limit first, then the high one, so the high limit wins
// when the two cross.
void npLimitAxis(float& value, uint8_t lo_on, float lo, uint8_t hi_on, float hi) {
    if (lo_on && value < lo) value = lo;
    if (hi_on && value > hi) value = hi;
}

// Whether any of the six limit flags is set; most nodes have none, and one
// test of the six bytes together spares them the per-axis tests.
static_assert(offsetof(NPnode, trigger_lo) == offsetof(NPnode, trigger_hi) + sizeof(NPboolXYZ));
bool npLimitsOn(const NPnode* node) {
    uint64_t flags = 0;
    std::memcpy(&flags, &node->trigger_hi, 2 * sizeof(NPboolXYZ));
    return flags != 0;
}

// Whether the mouse drags the node this frame: it is selected or active while
// a pin tree is the active tree.
bool npNodeDragged(const NPstate* state, const NPnode* node) {
    return (node->selected || node == state->active_node) && state->active_root_index >= 3;
}

// One node's motion step, by its kind; kinds above 6 do not move.
void npNodeMotion(NPstate* state, NPnode* node) {
    switch (node->type) {
        case kNPnodeCamera: npCameraUpdate(state, node); break;
        case kNPnodeGrid: npGridUpdate(state, node); break;
        case kNPnodeNull:
        case kNPnodeReserved2:
        case kNPnodeQuad:
        case kNPnodeReserved4:
        case kNPnodePin: npNodeUpdate(state, node); break;
        default: break;
    }
}

// Channel step, then motion; a frozen node takes neither. Most nodes play no
// channel, and they skip the call.
void npNodeStep(NPstate* state, NPnode* node) {
    if (node->freeze) return;
    const NPintXYZ& channel = node->channel;
    if ((channel.x | channel.y | channel.z) != 0) npChannelApply(node, state);
    npNodeMotion(state, node);
}

// ---------------------------------------------------------------------------
// Traversal
// ---------------------------------------------------------------------------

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
// (npStepStandsAlone), so their order cannot be seen: in the pin trees those
// go in address order, which streams through memory however the trees were
// built, and the rest follow in the walk's order. The camera and grid trees
// come first and wholly in the walk's order.
//
// No step runs inside itself, so one set of tables serves every call; each
// state record owns its set (state->walk_tables, made on the first update),
// so the order it holds can only be the order of that record's scene. A
// store cannot hold more than kNPnodeMax nodes, which bounds the tables (a
// cycle, which the store never links, is cut there).
}  // namespace

struct NPwalkTables {
    NPnode* level_order[kNPnodeMax];
    int first_child[kNPnodeMax + 1];  // children of entry i: first_child[i] to first_child[i + 1]
    int subtree_size[kNPnodeMax];
    int place[kNPnodeMax];  // first place of the entry's subtree in the update order
    NPnode* update_order[kNPnodeMax];
    // The pin trees' places, by record address, with each one's place.
    NPnode* address_order[kNPnodeMax];
    int address_place[kNPnodeMax];
    // Scratch of the address sort, and of the steps that keep the walk's order.
    NPnode* sort_nodes[kNPnodeMax];
    int sort_places[kNPnodeMax];
    int digit_count[(1 << 16) + 1];
    int held_places[kNPnodeMax];
    NPnode* held_nodes[kNPnodeMax];
    // The scene whose order the tables hold, and at which links version.
    const NPstate* scene_state;
    NPnode* const* scene_roots;
    int scene_root_count;
    uint64_t scene_links_version;  // 0: the tables hold no scene's order
    int scene_count;
    int pin_first;  // places before this one: the camera and grid trees
};

namespace {

constexpr int kNPlistAhead = 32;    // list entries fetched ahead while listing
constexpr int kNPupdateAhead = 16;  // nodes fetched ahead while updating

// The prefetch helpers are forced inline: as calls, the compiler finds them
// free of effects and drops them.
//
// The fields the update reads span the first 320 bytes of a record.
[[gnu::always_inline]] inline void npNodePrefetch(const NPnode* node) {
    const char* base = reinterpret_cast<const char*>(node);
    for (int offset = 0; offset < 320; offset += 64) __builtin_prefetch(base + offset);
    __builtin_prefetch(base + 319);
}

// Fetches the records `ahead` places on, and half as far on, when that
// record has arrived, the parent's surface.
[[gnu::always_inline]] inline void npStepPrefetch(NPnode* const* nodes, int i, int count) {
    if (i + kNPupdateAhead < count) npNodePrefetch(nodes[i + kNPupdateAhead]);
    if (i + kNPupdateAhead / 2 < count) {
        if (const NPnode* parent = nodes[i + kNPupdateAhead / 2]->parent_id) __builtin_prefetch(&parent->topo);
    }
}

int npChildCount(const NPnode* node) {
    if (!node->child_list_id) return 0;
    return node->child_count < kNPnodeChildMax ? node->child_count : kNPnodeChildMax;
}

// Step 1, from the first `count` entries (the tops of the trees), listing at
// most `room` entries; returns the number listed.
int npLevelList(NPwalkTables& walk, int count, int room) {
    NPnode** list = walk.level_order;
    for (int i = 0; i < count; ++i) {
        if (i + kNPlistAhead < count) __builtin_prefetch(&list[i + kNPlistAhead]->child_list_id);
        // Half as far ahead the record has arrived: fetch its child list.
        if (i + kNPlistAhead / 2 < count) {
            if (NPnode* const* ahead = list[i + kNPlistAhead / 2]->child_list_id)
                __builtin_prefetch(ahead);
        }
        walk.first_child[i] = count;
        const NPnode* node = list[i];
        const int children = npChildCount(node);
        for (int c = 0; c < children && count < room; ++c)
            if (NPnode* child = node->child_list_id[c]) list[count++] = child;
    }
    walk.first_child[count] = count;
    return count;
}

// Step 2 for the first `count` entries, placing them from update_order[base].
void npUpdateOrderSet(NPwalkTables& walk, int count, int base) {
    for (int i = count - 1; i >= 0; --i) {
        int size = 1;
        for (int c = walk.first_child[i]; c < walk.first_child[i + 1]; ++c)
            size += walk.subtree_size[c];
        walk.subtree_size[i] = size;
    }
    int place = base;
    for (int i = 0; i < count; ++i) {
        // The tops are the entries before the first listed child.
        if (i < walk.first_child[0]) {
            walk.place[i] = place;
            place += walk.subtree_size[i];
        }
        int child_place = walk.place[i];
        for (int c = walk.first_child[i]; c < walk.first_child[i + 1]; ++c) {
            walk.place[c] = child_place;
            child_place += walk.subtree_size[c];
        }
        walk.update_order[walk.place[i] + walk.subtree_size[i] - 1] = walk.level_order[i];
    }
}

// Sorts the pairs (nodes[i], places[i]) by record address: a radix sort,
// least significant digit first, 16 bits a pass, passing over the digits
// that every address shares.
void npSortByAddress(NPwalkTables& walk, NPnode** nodes, int* places, int count) {
    constexpr int kNPdigitBits = 16;
    constexpr uintptr_t kNPdigitMask = (uintptr_t{1} << kNPdigitBits) - 1;
    uintptr_t any = 0;
    uintptr_t every = ~uintptr_t{0};
    for (int i = 0; i < count; ++i) {
        any |= reinterpret_cast<uintptr_t>(nodes[i]);
        every &= reinterpret_cast<uintptr_t>(nodes[i]);
    }
    const uintptr_t varying = any ^ every;
    NPnode** from_nodes = nodes;
    int* from_places = places;
    NPnode** to_nodes = walk.sort_nodes;
    int* to_places = walk.sort_places;
    for (int shift = 0; shift < static_cast<int>(8 * sizeof(uintptr_t)); shift += kNPdigitBits) {
        if (((varying >> shift) & kNPdigitMask) == 0) continue;
        int* start = walk.digit_count;
        std::fill(start, start + kNPdigitMask + 2, 0);
        for (int i = 0; i < count; ++i)
            ++start[((reinterpret_cast<uintptr_t>(from_nodes[i]) >> shift) & kNPdigitMask) + 1];
        for (uintptr_t d = 1; d <= kNPdigitMask + 1; ++d) start[d] += start[d - 1];
        for (int i = 0; i < count; ++i) {
            const int at = start[(reinterpret_cast<uintptr_t>(from_nodes[i]) >> shift) & kNPdigitMask]++;
            to_nodes[at] = from_nodes[i];
            to_places[at] = from_places[i];
        }
        std::swap(from_nodes, to_nodes);
        std::swap(from_places, to_places);
    }
    if (from_nodes != nodes) {
        std::copy(from_nodes, from_nodes + count, nodes);
        std::copy(from_places, from_places + count, places);
    }
}

// Step 3 in the walk's order, for the first `count` of `nodes`.
void npUpdateOrdered(NPstate* state, NPnode* const* nodes, int count) {
    for (int i = 0; i < count; ++i) {
        npStepPrefetch(nodes, i, count);
        npNodeStep(state, nodes[i]);
    }
}

// Whether the active camera is in the camera or grid tree, whose steps all
// run before the pin trees': looked up at most kNPcameraLevels levels up, and
// taken as elsewhere past that.
bool npActiveCameraStepsFirst(const NPstate* state) {
    constexpr int kNPcameraLevels = 64;
    const NPnode* node = state->active_camera;
    if (!node) return true;
    for (int level = 0; level < kNPcameraLevels && node->parent_id; ++level) node = node->parent_id;
    return !node->parent_id && state->root_count > kNPmainGridIndex &&
           (node == state->root_list[1] || node == state->root_list[kNPmainGridIndex]);
}

// Whether the node's step may run out of the walk's order: it reads its own
// record, its parent's surface and geometry, the playback position and the
// mouse, which no other step writes, and prints nothing. A dragged node also
// reads the active camera, which has taken its step when `camera_first`.
// Kept in the walk's order: cameras and grids; the root the orbit follows
// (a camera's step reads it); dragged nodes otherwise, or when their drag
// prints; and the nodes on a cube, which print their face changes.
bool npStepStandsAlone(const NPstate* state, const NPnode* node, bool camera_first, const NPnode* orbit_root) {
    if (node->freeze) return true;  // its step does nothing
    if (node->type == kNPnodeCamera || node->type == kNPnodeGrid || node == orbit_root) return false;
    const NPnode* parent = node->parent_id;
    if (npNodeDragged(state, node)) {
        if (!camera_first) return false;
        if (node->branch_level > 0 && !parent) return false;  // the drag's missing-parent line
    }
    return !parent || parent->topo != kNPtopoCube;
}

// Step 3 for the pin trees: in address order the steps that stand alone,
// then the others in the walk's order.
void npPinTreesUpdate(NPstate* state, NPwalkTables& walk) {
    const int count = walk.scene_count - walk.pin_first;
    const bool camera_first = npActiveCameraStepsFirst(state);
    const NPnode* orbit_root = npActivePinRoot(state);
    NPnode* const* nodes = walk.address_order;
    int held = 0;
    for (int i = 0; i < count; ++i) {
        npStepPrefetch(nodes, i, count);
        NPnode* node = nodes[i];
        if (npStepStandsAlone(state, node, camera_first, orbit_root))
            npNodeStep(state, node);
        else
            walk.held_places[held++] = walk.address_place[i];
    }
    std::sort(walk.held_places, walk.held_places + held);
    for (int h = 0; h < held; ++h) walk.held_nodes[h] = walk.update_order[walk.held_places[h]];
    npUpdateOrdered(state, walk.held_nodes, held);
}

bool npSceneOrderCurrent(const NPstate* state, const NPwalkTables& walk) {
    return walk.scene_links_version == npNodeLinksVersion(state) && walk.scene_state == state &&
           walk.scene_roots == state->root_list && walk.scene_root_count == state->root_count;
}

// Steps 1 and 2 for every root from 1 on (root 0, the null node, never
// moves), each tree after the one before it, then the address order of the
// pin trees. The roots are listed in groups of some kNPgroupNodes nodes, so
// that the scratch tables a group uses stay in the cache; the roots per
// group follow the tree sizes met so far.
void npSceneOrderSet(const NPstate* state, NPwalkTables& walk) {
    constexpr int kNPgroupNodes = 4096;
    int roots_per_group = 16;
    int placed = 0;
    for (int first = 1; first < state->root_count && placed < kNPnodeMax;) {
        int tops = 0;
        const int end = first + roots_per_group < state->root_count ? first + roots_per_group
                                                                    : state->root_count;
        for (; first < end && placed + tops < kNPnodeMax; ++first)
            if (state->root_list[first]) walk.level_order[tops++] = state->root_list[first];
        if (tops == 0) continue;
        const int count = npLevelList(walk, tops, kNPnodeMax - placed);
        npUpdateOrderSet(walk, count, placed);
        placed += count;
        const int per_root = count / tops;
        roots_per_group = per_root >= kNPgroupNodes ? 1 : kNPgroupNodes / per_root;
    }

    // Each tree's top comes last in its places: the pin trees follow the
    // main grid's.
    int pin_first = 0;
    const NPnode* main_grid = state->root_count > kNPmainGridIndex ? state->root_list[kNPmainGridIndex] : nullptr;
    for (int p = 0; p < placed && main_grid; ++p)
        if (walk.update_order[p] == main_grid) pin_first = p + 1;
    const int pins = placed - pin_first;
    std::copy(walk.update_order + pin_first, walk.update_order + placed, walk.address_order);
    for (int i = 0; i < pins; ++i) walk.address_place[i] = pin_first + i;
    npSortByAddress(walk, walk.address_order, walk.address_place, pins);

    walk.scene_state = state;
    walk.scene_roots = state->root_list;
    walk.scene_root_count = state->root_count;
    walk.scene_links_version = npNodeLinksVersion(state);
    walk.scene_count = placed;
    walk.pin_first = pin_first;
}

// The state's walk tables, made zeroed on first use (a zeroed set holds no
// scene's order); none, with the err 4494 line, when memory runs out.
NPwalkTables* npWalkTables(NPstate* state) {
    if (!state->walk_tables) {
        state->walk_tables = static_cast<NPwalkTables*>(std::calloc(1, sizeof(NPwalkTables)));
        if (!state->walk_tables) std::printf("err 4494 - malloc failed, cannot update nodes\n");
    }
    return state->walk_tables;
}

}  // namespace

void npChildrenUpdate(NPnode* node, NPstate* state) {
    if (!node) return;
    NPwalkTables* walk = npWalkTables(state);
    if (!walk) return;
    // This walk reuses the tables that hold the scene's order.
    walk->scene_links_version = 0;
    walk->level_order[0] = node;
    const int count = npLevelList(*walk, 1, kNPnodeMax);
    npUpdateOrderSet(*walk, count, 0);
    // The node itself comes last and is not updated here.
    npUpdateOrdered(state, walk->update_order, count - 1);
}

void npNodesUpdate(NPstate* state) {
    NPwalkTables* walk = npWalkTables(state);
    if (!walk) return;
    if (!npSceneOrderCurrent(state, *walk)) npSceneOrderSet(state, *walk);
    npUpdateOrdered(state, walk->update_order, walk->pin_first);
    npPinTreesUpdate(state, *walk);
}

void npNodesUpdateFree(NPstate* state) {
    std::free(state->walk_tables);
    state->walk_tables = nullptr;
}

// ---------------------------------------------------------------------------
// Motion of one node
// ---------------------------------------------------------------------------

void npNodeUpdate(NPstate* state, NPnode* node) {
    if (npNodeDragged(state, node)) npNodeDrag(node, state);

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

    if (npLimitsOn(node)) {
        const NPboolXYZ& lo_on = node->trigger_lo;
        const NPboolXYZ& hi_on = node->trigger_hi;
        npLimitAxis(t.x, lo_on.x, node->limit_lo.x, hi_on.x, node->limit_hi.x);
        npLimitAxis(t.y, lo_on.y, node->limit_lo.y, hi_on.y, node->limit_hi.y);
        npLimitAxis(t.z, lo_on.z, node->limit_lo.z, hi_on.z, node->limit_hi.z);
    }

    npAnglesWrap(r);

    if (const NPnode* parent = node->parent_id) {
        if (parent->topo == kNPtopoCube) {
            npCubeSurfaceMove(node, t);
        } else if (node->topo == kNPtopoDefault || node->topo == kNPtopoSphere ||
                   node->topo == kNPtopoTorus || parent->topo == kNPtopoPin) {
            t.x = npSurfaceWrap(t.x);
            t.y = npSurfaceWrap(t.y);
        }
    }
    // Most nodes of a large scene stand still: a record that is only read is
    // not written back to memory.
    if (npBitsDiffer(node->translate, t) || npBitsDiffer(node->rotate, r) || npBitsDiffer(node->scale, sc)) {
        node->translate = t;
        node->rotate = r;
        node->scale = sc;
    }
}

void npCameraUpdate(NPstate* state, NPnode* node) {
    if (node == state->active_node) npCameraSteer(node, state);
    if (node == state->active_camera && node->proximity.x != 0.0f && state->mouse_mode != 2)
        npCameraOrbit(node, state);

    node->rotate.x += node->rotate_rate.x;
    node->rotate.y += node->rotate_rate.y;
    node->rotate.z += node->rotate_rate.z;
    npAnglesWrap(node->rotate);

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

    npLimitAxis(node->translate.z, node->trigger_lo.z, node->limit_lo.z, node->trigger_hi.z,
                node->limit_hi.z);
}

void npGridUpdate(NPstate* state, NPnode* node) {
    if (state->root_count <= kNPmainGridIndex || node != state->root_list[kNPmainGridIndex]) {
        npNodeUpdate(state, node);
        return;
    }
    node->scale.x *= 1.0f + node->scale_rate.x;
    node->scale.y *= 1.0f + node->scale_rate.y;
    node->scale.z *= 1.0f + node->scale_rate.z;
}
