// Draw bounds: the signature walk over each pin tree and, for a tree that
// changed, the walk that places every node as the drawing does (from the
// identity instead of the view) and gathers the spheres from the leaves up.
#include "render/draw_bounds.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "render/draw_matrix.h"
#include "render/geometry_ids.h"
#include "render/node_placement.h"

namespace {

constexpr int kNPfirstDataRoot = 3;
// Room for the rounding between these frames and the drawing's, which
// starts from the view: spheres are a little larger than their contents.
constexpr float kNPboundSlack = 1.01f;
// The marks of a root reach 5.1 below its head and 4.9 above it.
constexpr float kNProotMarkReach = 6.0f;
constexpr float kNPmarkRingScale = 1.04f;

bool npIdValid(const NPnode* node) { return node->id > 0 && node->id < kNPnodeMax; }

std::vector<NPnodeBounds>& npBoundsTable()
{
    static std::vector<NPnodeBounds> table(kNPnodeMax);
    return table;
}

// Radius of each fixed shape about its list's origin.
float npGeometryRadius(int geometry, float ratio)
{
    switch (geometry) {
    case kNPgeoCubeWire:
    case kNPgeoCube: return 1.2249f;           // half the diagonal of edge 1.4142
    case kNPgeoSphereWire:
    case kNPgeoSphere:
    case kNPgeoOctaWire:
    case kNPgeoOcta:
    case kNPgeoIcosaWire:
    case kNPgeoIcosa: return 1.0f;
    case kNPgeoConeWire:
    case kNPgeoCone: return 2.0f;              // the apex
    case kNPgeoTorusWire:
    case kNPgeoTorus: return 1.5f * (1.0f + std::fabs(ratio));
    case kNPgeoDodecaWire:
    case kNPgeoDodeca: return 1.05f;           // 0.6 of the library's sqrt(3)
    case kNPgeoTetraWire:
    case kNPgeoTetra: return 1.75f;
    case kNPgeoPin:
    case kNPgeoPinWire: return kNPpinHeight + 0.5f;
    case kNPgeoTeapotWire:
    case kNPgeoTeapot: return 4.5f;
    default: return 0.0f;                      // draws nothing
    }
}

struct NPsignature {
    uint64_t h = 1469598103934665603ull;
    void add(uint64_t v) { h = (h ^ v) * 1099511628211ull + (h >> 29); }
    void add(float f)
    {
        uint32_t bits;
        std::memcpy(&bits, &f, sizeof bits);
        add(uint64_t(bits));
    }
    void add(const NPfloatXYZ& v)
    {
        add(v.x);
        add(v.y);
        add(v.z);
    }
};

void npSignatureAdd(NPsignature* s, const NPnode* node)
{
    s->add(uint64_t(uint32_t(node->id)) << 32 | uint32_t(node->child_count));
    s->add(uint64_t(uint32_t(node->branch_level)) << 32 | uint32_t(node->geometry));
    s->add(uint64_t(uint32_t(node->topo)) << 32 | uint32_t(node->facet));
    s->add(node->ratio);
    s->add(node->translate);
    s->add(node->rotate);
    s->add(node->scale);
}

// A node of the build walk: its frame and where its parent is in the list.
struct NPboundStep {
    const NPnode* node;
    NPmatrix frame;
    int parent;
};

std::vector<NPboundStep>& npBoundSteps()
{
    static std::vector<NPboundStep> steps;
    return steps;
}

NPsphere npOwnSphere(const NPnode* node, const NPmatrix& frame)
{
    const float radius = npNodeShapeRadius(node) * kNPboundSlack;
    if (node->parent_id == nullptr) {
        NPmatrix head = frame;
        npMatrixTranslate(&head, 0.0f, 0.0f, kNPpinHeight);
        return npSphereUnder(head.m, 0.0f, 0.0f, 0.0f, radius);
    }
    return npSphereUnder(frame.m, 0.0f, 0.0f, 0.0f, radius);
}

void npTreeBoundsBuild(const NPnode* root, std::vector<NPnodeBounds>& table)
{
    std::vector<NPboundStep>& steps = npBoundSteps();
    steps.clear();
    NPmatrix frame = npMatrixIdentity();
    npNodeTransform(&frame, root);
    steps.push_back({root, frame, -1});
    // Pre-order, as the drawing walks: a node's children follow it.
    for (size_t i = 0; i < steps.size(); ++i) {
        const NPnode* node = steps[i].node;
        if (node->child_list_id == nullptr)
            continue;
        NPmatrix parent_frame = steps[i].frame;
        if (i == 0)
            npMatrixTranslate(&parent_frame, 0.0f, 0.0f, kNPpinHeight);
        for (int c = 0; c < node->child_count && int(steps.size()) < kNPnodeMax; ++c) {
            const NPnode* child = node->child_list_id[c];
            if (child == nullptr || child->parent_id == nullptr)
                continue;   // neither is drawn, nor anything below
            NPmatrix child_frame = parent_frame;
            npPinChildPlace(&child_frame, child);
            steps.push_back({child, child_frame, int(i)});
        }
    }
    // A node whose id is not one of the store's has no entry to keep bounds
    // in: it stands for an unbounded sphere, so no tree holding it is culled.
    NPnodeBounds unbounded{{0, 0, 0, NAN}, {0, 0, 0, NAN}, 0, 0};
    auto entry = [&](const NPnode* node) -> NPnodeBounds& {
        return npIdValid(node) ? table[size_t(node->id)] : unbounded;
    };
    for (const NPboundStep& step : steps) {
        NPnodeBounds& b = entry(step.node);
        b.own = npIdValid(step.node) ? npOwnSphere(step.node, step.frame) : unbounded.own;
        b.tree = b.own;
        b.descendants = 0;
    }
    // Leaves first: each subtree's sphere joins its parent's.
    for (size_t i = steps.size(); i-- > 1;) {
        const NPnodeBounds child = entry(steps[i].node);
        NPnodeBounds& parent = entry(steps[size_t(steps[i].parent)].node);
        parent.tree = npSphereMerge(parent.tree, child.tree);
        parent.tree.r *= 1.00001f;
        parent.descendants += child.descendants + 1;
    }
}

}  // namespace


float npNodeShapeRadius(const NPnode* node)
{
    const float ratio = node->ratio == 0.0f ? 0.1f : node->ratio;
    float radius = npGeometryRadius(node->geometry, ratio);
    if (node->parent_id == nullptr)
        return std::fmax(radius, kNProotMarkReach);
    // A pin-topology node deeper down stands its shape on a pin's head.
    if (node->branch_level > 1 && node->topo == kNPtopoPin && node->geometry != kNPgeoPin)
        radius += kNPpinHeight;
    return std::fmax(radius, kNPmarkRingScale * 1.5f * (1.0f + std::fabs(ratio)));
}

uint64_t npTreeSignature(const NPnode* root)
{
    static std::vector<const NPnode*> stack;
    NPsignature s;
    stack.clear();
    stack.push_back(root);
    // Bounded by the store's size, so even a linked cycle ends.
    for (int visits = 0; !stack.empty() && visits < kNPnodeMax; ++visits) {
        const NPnode* node = stack.back();
        stack.pop_back();
        npSignatureAdd(&s, node);
        if (node->child_list_id == nullptr)
            continue;
        for (int c = node->child_count; c-- > 0;) {
            const NPnode* child = node->child_list_id[c];
            s.add(uint64_t(child != nullptr && child->parent_id != nullptr));
            if (child != nullptr && child->parent_id != nullptr)
                stack.push_back(child);
        }
    }
    return s.h;
}

void npDrawBoundsUpdate(const NPstate* state)
{
    std::vector<NPnodeBounds>& table = npBoundsTable();
    for (int i = kNPfirstDataRoot; i < state->root_count; ++i) {
        const NPnode* root = state->root_list[i];
        if (root == nullptr || root->type != kNPnodePin || !npIdValid(root))
            continue;
        const uint64_t signature = npTreeSignature(root);
        NPnodeBounds& b = table[size_t(root->id)];
        if (b.signature == signature && b.tree.r > 0.0f)
            continue;   // a NaN radius is made again: the values may have mended
        npTreeBoundsBuild(root, table);
        b.signature = signature;
    }
}

const NPnodeBounds& npNodeBoundsOf(const NPnode* node)
{
    static const NPnodeBounds kUnbounded = {{0, 0, 0, NAN}, {0, 0, 0, NAN}, 0, 0};
    return npIdValid(node) ? npBoundsTable()[size_t(node->id)] : kUnbounded;
}
