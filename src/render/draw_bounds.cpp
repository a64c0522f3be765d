// Draw bounds: the tree index (which pin tree each node belongs to and the
// hash of each tree's links, remade when the store's links change), the
// marks turned into the trees to measure, and for each of those the walk
// that places every node as the drawing does (from the identity instead of
// the view) and gathers the spheres from the leaves up.
//
// Sections (search for the names):
//   [Shape sizes]   the radius of each fixed shape
//   [Signatures]    node value hashes, the links walk and the tree index
//   [Measuring]     the walk that places a tree's nodes and merges spheres
//   [Entry points]  npNodeDetailRadius, npNodeShapeRadius, npDrawBoundsUpdate,
//                   npTreeSignature, npNodeBoundsOf, npDrawBoundsFree
#include "render/draw_bounds.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <vector>

#include "platform/parallel.h"
#include "render/draw_matrix.h"
#include "render/node_placement.h"
#include "scene/change_marks.h"
#include "scene/geometry_ids.h"
#include "scene/node_store.h"

namespace {

// Room for the rounding between these frames and the drawing's, which
// starts from the view: spheres are a little larger than their contents.
constexpr float kNPboundSlack = 1.01f;
// The marks of a root reach 5.1 below its head and 4.9 above it.
constexpr float kNProotMarkReach = 6.0f;
constexpr float kNPmarkRingScale = 1.04f;

bool idValid(const NPnode* node) { return node->id > 0 && node->id < kNPnodeMax; }

// ---------------------------------------------------------------------------
// [Shape sizes]
// ---------------------------------------------------------------------------

// Radius of each fixed shape about its list's origin.
float geometryRadius(int geometry, float ratio) {
    switch (geometry) {
        case kNPgeoCubeWire:
        case kNPgeoCube: return 1.2249f;  // half the diagonal of edge 1.4142
        case kNPgeoSphereWire:
        case kNPgeoSphere:
        case kNPgeoOctaWire:
        case kNPgeoOcta:
        case kNPgeoIcosaWire:
        case kNPgeoIcosa: return 1.0f;
        case kNPgeoConeWire:
        case kNPgeoCone: return 2.0f;  // the apex
        case kNPgeoTorusWire:
        case kNPgeoTorus: return 1.5f * (1.0f + std::fabs(ratio));
        case kNPgeoDodecaWire:
        case kNPgeoDodeca: return 1.05f;  // 0.6 of the library's sqrt(3)
        case kNPgeoTetraWire:
        case kNPgeoTetra: return 1.75f;
        case kNPgeoPin:
        case kNPgeoPinWire: return kNPpinHeight + 0.5f;
        case kNPgeoTeapotWire:
        case kNPgeoTeapot: return 4.5f;
        default: return 0.0f;  // draws nothing
    }
}

// ---------------------------------------------------------------------------
// [Signatures]
// ---------------------------------------------------------------------------

// A strong 64-bit mix (splitmix64's finaliser), so that a sum of node
// hashes changes when any value of any node does.
uint64_t mix(uint64_t v) {
    v += 0x9e3779b97f4a7c15ull;
    v = (v ^ (v >> 30)) * 0xbf58476d1ce4e5b9ull;
    v = (v ^ (v >> 27)) * 0x94d049bb133111ebull;
    return v ^ (v >> 31);
}

uint64_t bits(float a, float b) {
    uint32_t x, y;
    std::memcpy(&x, &a, sizeof x);
    std::memcpy(&y, &b, sizeof y);
    return uint64_t(x) << 32 | y;
}

uint64_t pair(int a, int b) { return uint64_t(uint32_t(a)) << 32 | uint32_t(b); }

// Every value of one node that places or sizes it, hashed with its id.
uint64_t nodeValueHash(const NPnode* node) {
    const uint64_t words[] = {
        pair(node->id, node->geometry),       pair(node->topo, node->facet),
        bits(node->ratio, node->translate.x), bits(node->translate.y, node->translate.z),
        bits(node->rotate.x, node->rotate.y), bits(node->rotate.z, node->scale.x),
        bits(node->scale.y, node->scale.z),
    };
    // Folded with an odd multiplier (which loses nothing), mixed once.
    uint64_t h = 0;
    for (uint64_t w : words) h = (h ^ w) * 0x9fb21c651e98df25ull + (h >> 32);
    return mix(h);
}

// Walks root's tree as the drawing does (a child without a parent is not
// drawn, nor anything below it), calling `visit` on each node, and returns
// the hash of the tree's links. Bounded by the store's size, so even a
// linked cycle ends.
template <typename Visit>
uint64_t treeLinksWalk(const NPnode* root, Visit visit) {
    static std::vector<const NPnode*> stack;
    uint64_t links = mix(pair(root->id, 0));
    stack.assign(1, root);
    for (int visits = 0; !stack.empty() && visits < kNPnodeMax; ++visits) {
        const NPnode* node = stack.back();
        stack.pop_back();
        visit(node);
        links += mix(pair(node->id, node->child_count) ^ uint64_t(uint32_t(node->branch_level)) << 20);
        for (int c = 0; node->child_list_id != nullptr && c < node->child_count; ++c) {
            const NPnode* child = node->child_list_id[c];
            if (child != nullptr && child->parent_id != nullptr) {
                links += mix(pair(node->id, child->id) + uint64_t(c));
                stack.push_back(child);
            }
        }
    }
    return links;
}

bool pinRoot(const NPnode* root) { return root != nullptr && root->type == kNPnodePin && idValid(root); }

// Which pin tree each node belongs to (its root's id, 0 for none), so a
// marked node finds its tree at once, and the hash of each tree's links,
// remade whenever the store's links change.
struct NPtreeIndex {
    bool built = false;
    bool shared_nodes = false;  // a node reached from two roots: its trees are measured one after the other
    uint64_t links_version = 0;
    std::vector<int> tree_of = std::vector<int>(kNPnodeMax);                    // by node id
    std::vector<uint64_t> links = std::vector<uint64_t>(kNPnodeMax);            // by root id
    std::vector<const NPnode*> roots = std::vector<const NPnode*>(kNPnodeMax);  // by root id
};

void treeIndexBuild(NPtreeIndex* index, const NPstate* state) {
    std::fill(index->tree_of.begin(), index->tree_of.end(), 0);
    index->shared_nodes = false;
    for (int i = kNProotFirstPin; i < state->root_count; ++i) {
        const NPnode* root = state->root_list[i];
        if (!pinRoot(root)) continue;
        index->roots[size_t(root->id)] = root;
        index->links[size_t(root->id)] = treeLinksWalk(root, [&](const NPnode* node) {
            if (!idValid(node)) return;
            int& tree = index->tree_of[size_t(node->id)];
            if (tree != 0) index->shared_nodes = true;
            tree = root->id;
        });
    }
    index->built = true;
    index->links_version = npNodeLinksVersion(state);
}

// ---------------------------------------------------------------------------
// [Measuring]
// ---------------------------------------------------------------------------

// A node of the build walk: its frame and where its parent is in the list.
struct NPboundStep {
    const NPnode* node;
    NPmatrix frame;
    int parent;
};

NPsphere ownSphere(const NPnode* node, const NPmatrix& frame) {
    const float radius = npNodeShapeRadius(node) * kNPboundSlack;
    if (node->parent_id == nullptr) {
        NPmatrix head = frame;
        npMatrixTranslate(&head, 0.0f, 0.0f, kNPpinHeight);
        return npSphereUnder(head.m, 0.0f, 0.0f, 0.0f, radius);
    }
    return npSphereUnder(frame.m, 0.0f, 0.0f, 0.0f, radius);
}

// The lines of a record the placing reads, fetched while the nodes before
// it in the walk are placed: the records of a tree lie anywhere in memory.
[[gnu::always_inline]] inline void placingPrefetch(const NPnode* node) {
    const char* base = reinterpret_cast<const char*>(node);
    for (size_t offset = 0; offset <= offsetof(NPnode, facet); offset += 64) __builtin_prefetch(base + offset);
    __builtin_prefetch(base + offsetof(NPnode, facet));
}

// Measures root's tree into `table`, with `steps` as its scratch. Writes the
// entries of the tree's own nodes alone, so trees that share no node are
// measured on several threads at once.
void treeBoundsBuild(const NPnode* root, std::vector<NPnodeBounds>& table, std::vector<NPboundStep>& steps) {
    steps.clear();
    NPmatrix frame = npMatrixIdentity();
    npNodeTransform(&frame, root);
    steps.push_back({root, frame, -1});
    // Breadth first: a node's children follow every node listed before
    // them. A child is listed as soon as its parent is reached but placed
    // only when its own turn comes, so its record is fetched meanwhile.
    for (size_t i = 0; i < steps.size(); ++i) {
        NPboundStep& step = steps[i];
        const NPnode* node = step.node;
        if (i > 0) {
            if (node->parent_id == nullptr) {  // neither it is drawn, nor anything below
                step.node = nullptr;
                continue;
            }
            step.frame = steps[size_t(step.parent)].frame;
            if (step.parent == 0) npMatrixTranslate(&step.frame, 0.0f, 0.0f, kNPpinHeight);
            npPinChildPlace(&step.frame, node);
        }
        if (node->child_list_id == nullptr) continue;
        for (int c = 0; c < node->child_count && int(steps.size()) < kNPnodeMax; ++c) {
            const NPnode* child = node->child_list_id[c];
            if (child == nullptr) continue;
            placingPrefetch(child);
            steps.push_back({child, {}, int(i)});
        }
    }
    // A node whose id is not one of the store's has no entry to keep bounds
    // in: it stands for an unbounded sphere, so no tree holding it is culled.
    NPnodeBounds unbounded{{0, 0, 0, NAN}, {0, 0, 0, NAN}, 0, 0};
    auto entry = [&](const NPnode* node) -> NPnodeBounds& {
        return idValid(node) ? table[size_t(node->id)] : unbounded;
    };
    // A child whose parent link is gone left its place empty.
    for (const NPboundStep& step : steps) {
        if (step.node == nullptr) continue;
        NPnodeBounds& b = entry(step.node);
        b.own = idValid(step.node) ? ownSphere(step.node, step.frame) : unbounded.own;
        b.tree = b.own;
        b.descendants = 0;
        // The entry may have been a root's, in a tree since gone: its
        // links no longer stand for these bounds.
        b.links = 0;
    }
    // Leaves first: each subtree's sphere joins its parent's.
    for (size_t i = steps.size(); i-- > 1;) {
        if (steps[i].node == nullptr) continue;
        const NPnodeBounds child = entry(steps[i].node);
        NPnodeBounds& parent = entry(steps[size_t(steps[i].parent)].node);
        parent.tree = npSphereMerge(parent.tree, child.tree);
        parent.tree.r *= 1.00001f;
        parent.descendants += child.descendants + 1;
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// [Entry points]
// ---------------------------------------------------------------------------

// The bounds of one state's trees, the index they are kept by, and the
// trees the update measures.
// Nodes of measuring worth a thread of their own, and the slices of the
// trees to measure per thread (a few, so that a thread slowed by others, or
// given a big tree, does not hold up the rest).
constexpr size_t kNPboundsNodesPerThread = 4096;
constexpr int kNPboundsSlicesPerThread = 4;
constexpr int kNPboundsSlicesMax = kNPboundsSlicesPerThread * kNPparallelThreadsMax;

struct NPdrawBounds {
    NPtreeIndex index;
    std::vector<NPnodeBounds> table = std::vector<NPnodeBounds>(kNPnodeMax);
    std::vector<uint8_t> due = std::vector<uint8_t>(kNPnodeMax);  // by root id: listed in `measured`
    std::vector<int> measured;                                    // root ids
    std::vector<NPboundStep> steps[kNPboundsSlicesMax];           // each slice's scratch, kept for the next draw
};

namespace {

void treeDue(NPdrawBounds* bounds, int root_id) {
    if (bounds->due[size_t(root_id)] != 0) return;
    bounds->due[size_t(root_id)] = 1;
    bounds->measured.push_back(root_id);
}

// The trees to measure cut into `slices` runs of the list, slice k measuring
// its run with its own scratch.
struct NPboundsRun {
    NPdrawBounds* bounds;
    int slices;
};

void boundsSlice(void* context, int k) {
    const NPboundsRun& run = *static_cast<const NPboundsRun*>(context);
    NPdrawBounds& bounds = *run.bounds;
    const size_t count = bounds.measured.size();
    const size_t end = count * size_t(k + 1) / size_t(run.slices);
    for (size_t i = count * size_t(k) / size_t(run.slices); i < end; ++i) {
        const int id = bounds.measured[i];
        treeBoundsBuild(bounds.index.roots[size_t(id)], bounds.table, bounds.steps[k]);
        bounds.table[size_t(id)].links = bounds.index.links[size_t(id)];
    }
}

// Threads worth the measuring: by the nodes the trees had when last
// measured (a new tree counts as one), 1 when a node lies in two trees.
int boundsThreads(const NPdrawBounds& bounds, int threads) {
    if (bounds.index.shared_nodes) return 1;
    if (threads > 0) return std::min(threads, kNPparallelThreadsMax);
    size_t nodes = 0;
    for (const int id : bounds.measured) nodes += size_t(bounds.table[size_t(id)].descendants) + 1;
    return npParallelThreadsFor(nodes, kNPboundsNodesPerThread);
}

}  // namespace

float npNodeDetailRadius(const NPnode* node) {
    const float radius = geometryRadius(node->geometry, node->ratio == 0.0f ? 0.1f : node->ratio);
    // A pin is seen along its length, from its tip to its head.
    return node->geometry == kNPgeoPin || node->geometry == kNPgeoPinWire ? radius / 2.0f : radius;
}

float npNodeShapeRadius(const NPnode* node) {
    const float ratio = node->ratio == 0.0f ? 0.1f : node->ratio;
    float radius = geometryRadius(node->geometry, ratio);
    if (node->parent_id == nullptr) return std::fmax(radius, kNProotMarkReach);
    // A pin-topology node deeper down stands its shape on a pin's head.
    if (node->branch_level > 1 && node->topo == kNPtopoPin && node->geometry != kNPgeoPin) radius += kNPpinHeight;
    return std::fmax(radius, kNPmarkRingScale * 1.5f * (1.0f + std::fabs(ratio)));
}

const std::vector<int>& npDrawBoundsUpdate(NPstate* state) { return npDrawBoundsUpdateThreads(state, 0); }

const std::vector<int>& npDrawBoundsUpdateThreads(NPstate* state, int threads) {
    if (state->draw_bounds == nullptr) state->draw_bounds = new NPdrawBounds;
    NPdrawBounds& bounds = *state->draw_bounds;
    NPtreeIndex& index = bounds.index;
    bounds.measured.clear();
    if (!index.built || index.links_version != npNodeLinksVersion(state)) {
        treeIndexBuild(&index, state);
        // New trees, and trees that lost a node or were linked anew.
        for (int i = kNProotFirstPin; i < state->root_count; ++i) {
            const NPnode* root = state->root_list[i];
            if (pinRoot(root) && bounds.table[size_t(root->id)].links != index.links[size_t(root->id)])
                treeDue(&bounds, root->id);
        }
    }
    int count = 0;
    const int* marked = npChangeMarks(state, &count);
    for (int k = 0; k < count; ++k)
        if (const int tree = index.tree_of[size_t(marked[k])]; tree != 0) treeDue(&bounds, tree);
    npChangeMarksClear(state);
    for (const int id : bounds.measured) bounds.due[size_t(id)] = 0;
    threads = boundsThreads(bounds, threads);
    const int trees = int(bounds.measured.size());
    NPboundsRun run{&bounds, threads <= 1 ? 1 : std::min(kNPboundsSlicesPerThread * threads, std::max(trees, 1))};
    if (threads > 1 && state->frame_crew == nullptr) state->frame_crew = npParallelCrewNew();
    npParallelCrewRun(state->frame_crew, run.slices, threads, boundsSlice, &run);
    return bounds.measured;
}

uint64_t npTreeSignature(const NPnode* root) {
    uint64_t values = 0;
    const uint64_t links = treeLinksWalk(root, [&](const NPnode* node) { values += nodeValueHash(node); });
    return links + values;
}

const NPnodeBounds& npNodeBoundsOf(const NPstate* state, const NPnode* node) {
    static const NPnodeBounds kUnbounded = {{0, 0, 0, NAN}, {0, 0, 0, NAN}, 0, 0};
    return state->draw_bounds != nullptr && idValid(node) ? state->draw_bounds->table[size_t(node->id)] : kUnbounded;
}

void npDrawBoundsFree(NPstate* state) {
    delete state->draw_bounds;
    state->draw_bounds = nullptr;
}
