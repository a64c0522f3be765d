// Node store: the tables that hold the scene (roots, node by id), creating
// nodes with their limits, ids and automatic placement, deleting a node with
// its subtree, the checked attach, the camera presets and the initial scene
// of seven nodes. The selection that follows these changes is the selection
// module's (scene/selection.h); the links count is the store's alone.
//
// Sections: placement tables, placement, ids, linking, the store, pin trees
// in a batch.
#include "scene/node_store.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "platform/parallel.h"
#include "scene/change_marks.h"
#include "scene/data_map.h"
#include "scene/node_pool.h"
#include "scene/selection.h"

//------------------------------------------------------------------------------
// Placement tables
//------------------------------------------------------------------------------

namespace {

// Pins are laid out in rings of 24 positions, 15 degrees apart.
constexpr float kRingStep = 15.0f;
constexpr int kRingSize = 24;

// A child grid is turned and shifted by its position among its parent's
// children (1 to 8); later grids keep their defaults.
struct GridPlacement {
    NPfloatXYZ rotate;
    NPfloatXYZ translate;
};
constexpr GridPlacement kGridPlacement[] = {
    {{90.0f, 90.0f, 180.0f}, {0.0f, 0.0f, 0.0f}},  {{90.0f, 0.0f, 180.0f}, {0.0f, 0.0f, 0.0f}},
    {{90.0f, 90.0f, 180.0f}, {90.0f, 0.0f, 0.0f}}, {{90.0f, 90.0f, 180.0f}, {-90.0f, 0.0f, 0.0f}},
    {{90.0f, 0.0f, 180.0f}, {0.0f, 90.0f, 0.0f}},  {{90.0f, 0.0f, 180.0f}, {0.0f, -90.0f, 0.0f}},
    {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 90.0f}},     {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, -90.0f}},
};
constexpr int kGridPlacementCount = sizeof(kGridPlacement) / sizeof(kGridPlacement[0]);

// The four preset views of a camera; any other slot gets kCameraPresetOther.
struct CameraPreset {
    NPfloatXYZ translate;
    NPfloatXYZ rotate;
};
constexpr CameraPreset kCameraPresets[] = {
    {{-27.0f, -25.0f, 9.0f}, {75.0f, 30.0f, 0.0f}},
    {{-0.5f, 0.0f, 571.75f}, {0.0f, 0.0f, 0.0f}},
    {{0.0f, -90.0f, 7.0f}, {90.0f, 0.0f, 0.0f}},
    {{85.0f, 0.0f, 7.0f}, {90.0f, -90.0f, 0.0f}},
};
constexpr CameraPreset kCameraPresetOther = {{-27.0f, -25.0f, 9.0f}, {75.0f, 15.0f, 0.0f}};
constexpr int kCameraPresetCount = sizeof(kCameraPresets) / sizeof(kCameraPresets[0]);

constexpr int kIdLast = kNPnodeMax - 1;  // ids run 1 to kIdLast

//------------------------------------------------------------------------------
// Placement
//------------------------------------------------------------------------------

// Exactly -180 and 180 stay as they are.
float angleWrap180(float angle) {
    while (angle > 180.0f) angle -= 360.0f;
    while (angle < -180.0f) angle += 360.0f;
    return angle;
}

// Brings a pin's place on its parent (x and y, in degrees) into -180 to 180.
void pinPlaceWrap(NPnode* pin) {
    pin->translate.x = angleWrap180(pin->translate.x);
    pin->translate.y = angleWrap180(pin->translate.y);
}

// The first 168 pin roots fill rows at y 0 to 90, the next 144 rows at
// y -15 to -90; later ones all sit at y 0.
void pinRootPlace(NPnode* pin, int root_index) {
    const int k = root_index - 3;
    pin->translate.x = k * -kRingStep;
    if (k <= 167)
        pin->translate.y = (k / kRingSize) * kRingStep;
    else if (k <= 311)
        pin->translate.y = 90.0f - (k / kRingSize) * kRingStep;
    else
        pin->translate.y = 0.0f;
}

// `c` is the parent's child count with the new pin counted.
void pinChildPlaceAt(NPnode* pin, int topo, int c) {
    if (topo == kNPtopoDefault || topo == kNPtopoTorus || topo == kNPtopoPin) {
        pin->topo = kNPtopoTorus;
        pin->geometry = 7;  // the solid torus
    } else {
        pin->topo = kNPtopoPin;
    }
    if (c <= 145) {
        pin->translate.x = (c - 1) * -kRingStep;
        pin->translate.y = ((c - 1) / kRingSize) * kRingStep;
    } else {
        pin->translate.x = (c - 2) * -kRingStep;
        pin->translate.y = 75.0f - ((c - 2) / kRingSize) * kRingStep;
    }
}

void pinChildPlace(NPnode* pin, const NPnode* parent) { pinChildPlaceAt(pin, parent->topo, parent->child_count); }

void gridChildPlace(NPnode* grid, const NPnode* parent) {
    const int c = parent->child_count;
    if (c < 1 || c > kGridPlacementCount) return;
    const GridPlacement& place = kGridPlacement[c - 1];
    grid->rotate.x += place.rotate.x;
    grid->rotate.y += place.rotate.y;
    grid->rotate.z += place.rotate.z;
    grid->translate.x += place.translate.x;
    grid->translate.y += place.translate.y;
    grid->translate.z += place.translate.z;
}

//------------------------------------------------------------------------------
// Ids
//------------------------------------------------------------------------------

// While the counter lasts ids count up and a deleted node's id is not handed
// out again. Once it is used up, a free id (one whose node was deleted) is
// taken, so two live nodes never share an id. 0 when every id is live.
int idFind(const NPstate* state) {
    if (state->last_id < kIdLast) return state->last_id + 1;
    int id = state->id_reuse_next;
    for (int tried = 0; tried < kIdLast; ++tried, ++id) {
        if (id < 1 || id > kIdLast) id = 1;
        if (!state->node_by_id[id]) return id;
    }
    return 0;
}

void idTake(NPstate* state, int id) {
    if (id > state->last_id) state->last_id = id;
    state->id_reuse_next = id < kIdLast ? id + 1 : 1;
}

//------------------------------------------------------------------------------
// Linking
//------------------------------------------------------------------------------

bool isNullRoot(const NPstate* state, const NPnode* node) {
    return state->root_count > kNProotNull && state->root_list[kNProotNull] == node;
}

bool isLockedRoot(const NPstate* state, const NPnode* node) {
    for (int i = 0; i < 3 && i < state->root_count; ++i)
        if (state->root_list[i] == node) return true;
    return false;
}

void linksChanged(NPstate* state) { ++state->links_version; }

void rootLink(NPstate* state, NPnode* node) {
    linksChanged(state);
    const int index = state->root_count;
    state->root_list[index] = node;
    npPinRootActivate(state, index);
    state->root_count = index + 1;
}

void childLink(NPstate* state, NPnode* node, NPnode* parent) {
    linksChanged(state);
    node->parent_id = parent;
    node->branch_level = parent->branch_level + 1;
    // The null node holds nodes a load could not place yet; it lists none.
    if (isNullRoot(state, parent)) return;
    parent->child_list_id[parent->child_count] = node;
    parent->child_index = parent->child_count;
    parent->child_count += 1;
}

int rootIndexOf(const NPstate* state, const NPnode* node) {
    const int active = state->active_root_index;
    if (active >= 0 && active < state->root_count && state->root_list[active] == node) return active;
    for (int i = 0; i < state->root_count; ++i)
        if (state->root_list[i] == node) return i;
    return -1;
}

// Removes the root's own entry (not merely the one at active_root_index).
void rootUnlink(NPstate* state, NPnode* node) {
    const int index = rootIndexOf(state, node);
    if (index >= 0) {
        NPnode** roots = state->root_list;
        memmove(&roots[index], &roots[index + 1], (state->root_count - index - 1) * sizeof(NPnode*));
        state->root_count -= 1;
        roots[state->root_count] = nullptr;
    }
    npRootRemovedActivate(state, node, index);
}

void childUnlink(NPstate* state, NPnode* node) {
    NPnode* parent = node->parent_id;
    if (!parent) {
        printf("err 3464 - id: %d branchLevel: %d parent is NULL\n", node->id, node->branch_level);
        return;
    }
    // A parent that does not list the node (the null node) is left unchanged.
    for (int i = 0; i < parent->child_count; ++i) {
        if (parent->child_list_id[i] != node) continue;
        memmove(&parent->child_list_id[i], &parent->child_list_id[i + 1],
                (parent->child_count - i - 1) * sizeof(NPnode*));
        parent->child_count -= 1;
        parent->child_list_id[parent->child_count] = nullptr;
        if (parent->child_index >= parent->child_count && parent->child_count > 0)
            parent->child_index = parent->child_count - 1;
        break;
    }
    npChildRemovedActivate(state, node, parent);
}

// Unlinks one node whose children are already gone, moves the selection off
// it, reports it and returns its record and id to the store.
void nodeUnlinkRelease(NPstate* state, NPnode* node, bool report) {
    linksChanged(state);
    if (node->branch_level == 0)
        rootUnlink(state, node);
    else
        childUnlink(state, node);
    npSelectionForget(state, node);
    if (report) printf("Delete id: %d   Select id: %d\n", node->id, state->active_node ? state->active_node->id : 0);

    if (node->id > 0 && node->id < kNPnodeMax && state->node_by_id[node->id] == node)
        state->node_by_id[node->id] = nullptr;
    state->node_count -= 1;
    npNodeDataFree(node);
    npNodeChildListFree(node);
    npNodePoolGive(node);
}

// The top of the set holding node_id, halving the path on the way so that a
// deep tree is walked once, not once per attach.
int setTop(NPattachSets* sets, int node_id) {
    int* link = sets->link.get();
    while (link[node_id] != 0) {
        if (link[link[node_id]] != 0) link[node_id] = link[link[node_id]];
        node_id = link[node_id];
    }
    return node_id;
}

template <typename T>
bool tableNew(T*& table, int count) {
    table = static_cast<T*>(calloc(count, sizeof(T)));
    return table != nullptr;
}

}  // namespace

//------------------------------------------------------------------------------
// The store
//------------------------------------------------------------------------------

uint64_t npNodeLinksVersion(const NPstate* state) { return state->links_version; }

bool npNodeStoreInit(NPstate* state) {
    linksChanged(state);
    const bool ok = tableNew(state->root_list, kNPnodeRootMax) && tableNew(state->draw_list, kNPnodeRootMax) &&
                    tableNew(state->node_by_id, kNPnodeMax) && tableNew(state->id_map, kNPnodeMax) &&
                    tableNew(state->orphan_parent_id, kNPnodeMax) && tableNew(state->orphan_id, kNPnodeMax) &&
                    tableNew(state->change_marked, kNPnodeMax) && tableNew(state->change_ids, kNPnodeMax);
    if (!ok) {
        printf("err 4491 - malloc failed, cannot build the node store\n");
        npNodeStoreFree(state);
        return false;
    }
    state->orphan_count = 0;
    state->change_count = 0;
    state->load_count = 0;
    state->node_count = 0;
    state->root_count = 0;
    npSelectionClear(state);
    memset(state->spare_flags, 0, sizeof state->spare_flags);
    state->select_all = 0;
    state->type_map = kNPtypeMap;
    state->node_map = kNPnodeMap;
    state->camera_map = kNPcameraMap;
    state->pin_map = kNPpinMap;
    state->grid_map = kNPgridMap;
    state->last_id = 0;
    state->id_reuse_next = 1;
    return true;
}

void npNodeStoreFree(NPstate* state) {
    linksChanged(state);
    if (state->node_by_id) {
        for (int id = 1; id < kNPnodeMax; ++id) {
            NPnode* node = state->node_by_id[id];
            if (!node) continue;
            npNodeDataFree(node);
            npNodeChildListFree(node);
            npNodePoolGive(node);
        }
    }
    free(state->root_list);
    free(state->draw_list);
    free(state->node_by_id);
    free(state->id_map);
    free(state->orphan_parent_id);
    free(state->orphan_id);
    free(state->change_marked);
    free(state->change_ids);
    state->change_marked = nullptr;
    state->change_ids = nullptr;
    state->change_count = 0;
    state->root_list = state->draw_list = state->node_by_id = nullptr;
    state->id_map = state->orphan_parent_id = state->orphan_id = nullptr;
    state->node_count = 0;
    state->root_count = 0;
    npSelectionClear(state);
}

NPnodeRefusal npNodeNewRefusal(const NPstate* state, const NPnode* parent) {
    // Every id live: checked here, since finding that out from the id table
    // means a scan of all of it.
    if (state->node_count >= kIdLast) return NPnodeRefusal::kStoreFull;
    if (parent && parent->child_count >= kNPnodeChildMax) return NPnodeRefusal::kChildrenFull;
    if (!parent && state->root_count >= kNPnodeRootMax) return NPnodeRefusal::kRootsFull;
    return NPnodeRefusal::kNone;
}

const char* npNodeRefusalLine(NPnodeRefusal refusal) {
    switch (refusal) {
        case NPnodeRefusal::kStoreFull: return "err 4487 - kNPnodeMax hit, max new nodes hit limit\n";
        case NPnodeRefusal::kChildrenFull: return "err 4488 - kNPnodeChildMax hit, cannot create child node\n";
        case NPnodeRefusal::kRootsFull: return "err 4489 - kNPnodeRootMax - max root nodes hit limit\n";
        case NPnodeRefusal::kNone: break;
    }
    return "";
}

NPnode* npNodeNew(NPstate* state, NPnode* parent, int kind) {
    const NPnodeRefusal refusal = npNodeNewRefusal(state, parent);
    if (refusal != NPnodeRefusal::kNone) {
        printf("%s", npNodeRefusalLine(refusal));
        return nullptr;
    }
    const int id = idFind(state);
    if (id == 0) {
        printf("%s", npNodeRefusalLine(NPnodeRefusal::kStoreFull));
        return nullptr;
    }
    NPnode* node = npNodePoolTake();
    const bool list_ok = !parent || isNullRoot(state, parent) || npNodeChildListReserve(parent);
    if (!node || !list_ok) {
        printf("err 4492 - malloc failed, cannot create node\n");
        npNodePoolGive(node);
        return nullptr;
    }
    node->id = 0;
    npNodeDefaults(node);

    if (parent)
        childLink(state, node, parent);
    else
        rootLink(state, node);

    state->node_count += 1;
    idTake(state, id);
    node->id = id;
    node->type = kind;

    switch (kind) {
        case kNPnodeCamera: npCameraInit(node); break;
        case kNPnodeReserved2: npReserved2Init(node); break;
        case kNPnodeQuad: npQuadInit(node); break;
        case kNPnodeReserved4: npReserved4Init(node); break;
        case kNPnodePin:
            npPinInit(node);
            if (parent)
                pinChildPlace(node, parent);
            else
                pinRootPlace(node, state->root_count - 1);
            pinPlaceWrap(node);
            break;
        case kNPnodeGrid:
            npGridInit(node);
            if (parent) gridChildPlace(node, parent);
            break;
        default: break;
    }
    // A new node may take the id and the place in its tree of one deleted
    // since the last draw, leaving the tree's links as they were.
    npNodeMarkChanged(state, node);
    npNodeMadeActivate(state, node);

    state->node_by_id[id] = node;
    return node;
}

namespace {

void treeDelete(NPstate* state, NPnode* node, bool report) {
    if (!node) return;
    if (isLockedRoot(state, node)) {
        printf("Root id: %d Locked - Delete Disabled\n", node->id);
        return;
    }
    // Post-order walk with an explicit stack: a node is released once its
    // list is empty, and its last child is always taken first.
    std::vector<NPnode*> stack{node};
    while (!stack.empty()) {
        NPnode* top = stack.back();
        if (top->child_count > 0) {
            NPnode* last = top->child_list_id[top->child_count - 1];
            if (last) {
                stack.push_back(last);
            } else {
                top->child_count -= 1;  // an empty entry in a damaged list
            }
            continue;
        }
        stack.pop_back();
        // A child whose parent_id does not name the node listing it is still
        // taken off that list, so the walk cannot revisit it.
        if (!stack.empty()) {
            NPnode* lister = stack.back();
            if (lister->child_list_id[lister->child_count - 1] == top && top->parent_id != lister)
                lister->child_list_id[--lister->child_count] = nullptr;
        }
        nodeUnlinkRelease(state, top, report);
    }
}

}  // namespace

void npNodeDelete(NPstate* state, NPnode* node) { treeDelete(state, node, true); }

void npNodeDeleteSilently(NPstate* state, NPnode* node) { treeDelete(state, node, false); }

bool npAttachSetsBuild(const NPstate* state, NPattachSets* sets) {
    sets->link.reset(static_cast<int*>(calloc(kNPnodeMax, sizeof(int))));
    if (!sets->link) return false;
    // A node waiting under the null node tops its own set, as does a root.
    const NPnode* null_node = state->root_count > kNProotNull ? state->root_list[kNProotNull] : nullptr;
    for (int id = 1; id < kNPnodeMax; ++id) {
        const NPnode* node = state->node_by_id[id];
        if (node && node->parent_id && node->parent_id != null_node) sets->link[id] = node->parent_id->id;
    }
    return true;
}

NPattachResult npNodeAttach(NPstate* state, NPattachSets* sets, NPnode* node, NPnode* parent) {
    const NPnode* null_node = state->root_count > kNProotNull ? state->root_list[kNProotNull] : nullptr;
    if (!node || !parent || !null_node || parent == null_node || node->parent_id != null_node) return kNPattachRefused;
    // The node tops its own set, so the parent is in the node's subtree
    // exactly when the two share a set.
    if (setTop(sets, parent->id) == setTop(sets, node->id)) return kNPattachLoop;
    if (parent->child_count >= kNPnodeChildMax || !npNodeChildListReserve(parent)) return kNPattachFull;
    linksChanged(state);
    node->parent_id = parent;
    parent->child_list_id[parent->child_count++] = node;
    sets->link[node->id] = setTop(sets, parent->id);
    return kNPattached;
}

void npCameraPreset(NPnode* camera, int slot) {
    if (!camera) return;
    npCameraInit(camera);
    const CameraPreset& preset = slot >= 0 && slot < kCameraPresetCount ? kCameraPresets[slot] : kCameraPresetOther;
    camera->translate = preset.translate;
    camera->rotate = preset.rotate;
}

bool npSceneInit(NPstate* state) {
    if (!npNodeStoreInit(state)) return false;
    npNodeNew(state, nullptr, kNPnodeNull);
    NPnode* camera = npNodeNew(state, nullptr, kNPnodeCamera);
    npCameraPreset(camera, 0);  // the root camera's home view
    for (int slot = 0; camera && slot < 4; ++slot) npCameraPreset(npNodeNew(state, camera, kNPnodeCamera), slot);
    npSelectCamera(state);
    NPnode* grid = npNodeNew(state, nullptr, kNPnodeGrid);
    if (grid) grid->texture_id = 1;
    npSelectCamera(state);
    return true;
}

//------------------------------------------------------------------------------
// Pin trees in a batch
//------------------------------------------------------------------------------

namespace {

// A thread pays from this many nodes on.
constexpr size_t kNPbatchNodesPerThread = size_t{1} << 14;

// Writes a new pin's record as npNodeNew does, with `kind_record` for its
// kind record; its links are left to the caller.
void pinRecordWrite(NPnode* node, int id, void* kind_record) {
    node->id = 0;
    npNodeDefaults(node);
    node->id = id;
    node->type = kNPnodePin;
    npPinInitIn(node, kind_record);
}

}  // namespace

bool npNodeNewPinTrees(NPstate* state, std::span<const int> rings, const NPtreeDress& dress) {
    const long trees = static_cast<long>(rings.size());
    long nodes = trees;
    for (int count : rings) {
        if (count < 0 || count > kNPnodeChildMax) return false;
        nodes += count;
    }
    // Ids come from the counter alone, and no node is refused.
    if (state->root_count + trees > kNPnodeRootMax || state->node_count + nodes > kIdLast ||
        state->last_id + nodes > kIdLast)
        return false;
    if (trees == 0) return true;

    // Left unwritten here: each is filled on the thread that takes its
    // records, so its pages are faulted in there too.
    const std::unique_ptr<NPnode*[]> places(new (std::nothrow) NPnode*[static_cast<size_t>(nodes)]);
    const std::unique_ptr<void*[]> kind_records(new (std::nothrow) void*[static_cast<size_t>(nodes)]);
    std::vector<NPnode**> lists;
    std::vector<long> first;  // each tree's root among the places
    try {
        lists.assign(static_cast<size_t>(trees), nullptr);
        first.resize(static_cast<size_t>(trees));
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (!places || !kind_records) return false;
    for (long t = 0, at = 0; t < trees; at += 1 + rings[static_cast<size_t>(t)], ++t)
        first[static_cast<size_t>(t)] = at;
    // Places in npNodeNew's order, so each record lands where it would one
    // by one. Taking touches no record: each page is first written, and so
    // faulted in and zeroed, by the thread that fills it. The two pools are
    // apart: each is taken from by a task of its own, while the other
    // threads make the child lists, in slices of trees.
    const int threads = npParallelThreadsFor(static_cast<size_t>(nodes), kNPbatchNodesPerThread);
    const int list_slices = threads > 2 ? 2 * (threads - 2) : 1;
    int taken[2] = {};
    std::atomic<bool> lists_made{true};
    npParallelRunKept(2 + list_slices, std::max(threads, 2), [&](int task) {
        if (task == 0) {
            npNodePoolReserve(static_cast<int>(nodes));
            taken[0] = npNodePoolTakeMany(static_cast<int>(nodes), places.get());
        } else if (task == 1) {
            npKindRecordReserve(static_cast<int>(nodes));
            taken[1] = npKindRecordTakeMany(static_cast<int>(nodes), kind_records.get());
        } else {
            const auto slice = static_cast<long>(task - 2);
            for (long t = trees * slice / list_slices; t < trees * (slice + 1) / list_slices; ++t) {
                const int count = rings[static_cast<size_t>(t)];
                if (count > 0 && !(lists[static_cast<size_t>(t)] = npNodeChildListNew(count))) lists_made = false;
            }
        }
    });
    if (taken[0] < nodes || taken[1] < nodes || !lists_made) {
        for (int k = 0; k < taken[0]; ++k) npNodePoolGive(places[static_cast<size_t>(k)]);
        for (int k = 0; k < taken[1]; ++k) npKindRecordGive(kind_records[static_cast<size_t>(k)]);
        for (NPnode** list : lists) free(list);
        return false;
    }

    const int root_base = state->root_count;
    const int id_base = state->last_id + 1;
    const auto treeWrite = [&](long t) {
        const long at = first[static_cast<size_t>(t)];
        const int count = rings[static_cast<size_t>(t)];
        NPnode* root = places[static_cast<size_t>(at)];
        pinRecordWrite(root, id_base + static_cast<int>(at), kind_records[static_cast<size_t>(at)]);
        pinRootPlace(root, root_base + static_cast<int>(t));
        pinPlaceWrap(root);
        state->root_list[root_base + t] = root;
        state->node_by_id[root->id] = root;
        dress(static_cast<int>(t), -1, root);
        root->child_list_id = lists[static_cast<size_t>(t)];
        for (int k = 0; k < count; ++k) {
            const auto place = static_cast<size_t>(at + 1 + k);
            NPnode* ring = places[place];
            pinRecordWrite(ring, id_base + static_cast<int>(place), kind_records[place]);
            ring->parent_id = root;
            ring->branch_level = root->branch_level + 1;
            root->child_list_id[k] = ring;
            pinChildPlaceAt(ring, root->topo, k + 1);
            pinPlaceWrap(ring);
            state->node_by_id[ring->id] = ring;
            dress(static_cast<int>(t), k, ring);
        }
        root->child_count = count;
        root->child_index = count > 0 ? count - 1 : 0;
    };
    // A task is the trees whose roots fall in one block's worth of places:
    // a thread faults in and fills about one huge page of records at a
    // time, rather than many threads waiting on the same page's fault.
    std::vector<long> task_first{0};  // each task's first tree; trees at the end
    for (long t = 0; t < trees; ++t)
        if (first[static_cast<size_t>(t)] >= kNPpoolBlockNodes * static_cast<long>(task_first.size()))
            task_first.push_back(t);
    task_first.push_back(trees);
    // Beside them, one task marks the new nodes as npNodeMarkChanged marks
    // each node made, in the order made: place k holds id id_base + k, so
    // the ids alone serve, and the marks tables are written by no writer.
    npParallelRunKept(static_cast<int>(task_first.size()), threads, [&](int task) {
        if (task == 0) {
            npChangeMarksIdRun(state, id_base, static_cast<int>(nodes));
            return;
        }
        const auto k = static_cast<size_t>(task - 1);
        for (long t = task_first[k]; t < task_first[k + 1]; ++t) treeWrite(t);
    });
    state->links_version += static_cast<uint64_t>(nodes);
    state->root_count = root_base + static_cast<int>(trees);
    npPinRootActivate(state, state->root_count - 1);
    state->node_count += static_cast<int>(nodes);
    idTake(state, id_base + static_cast<int>(nodes) - 1);
    return true;
}
