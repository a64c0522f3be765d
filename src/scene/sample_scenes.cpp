// Sample scenes: ready-made pin trees (a tilted chain, a 6 by 6 array, five
// trees of which four turn, a single tree) built through the node store, so
// each node gets the ordinary defaults and placement before its overrides.
#include <iterator>
#include <span>

#include "scene/commands.h"
#include "scene/node_store.h"
#include "scene/selection.h"

namespace {

// One node of a sample shape: its parent as an index into the nodes made so
// far (0 is the tree's root), its palette index and, for the chain, its tilt.
struct NPsampleNode {
    int parent;
    int color_index;
    float tilt;
};

// The branch hung under every root of 4262, 4263 and 4264:
// R - a - {b, c, d, e}; e - {f, g}; g - h.
constexpr NPsampleNode kNPsampleBranch[] = {
    {0, 14, 0.0f},  // 1 a
    {1, 1, 0.0f},   // 2 b
    {1, 14, 0.0f},  // 3 c
    {1, 1, 0.0f},   // 4 d
    {1, 2, 0.0f},   // 5 e
    {5, 1, 0.0f},   // 6 f
    {5, 3, 0.0f},   // 7 g
    {7, 4, 0.0f},   // 8 h
};
constexpr int kNPbranchA = 1;
constexpr int kNPbranchE = 5;
constexpr int kNPbranchF = 6;
constexpr int kNPbranchG = 7;

// The shape of 4261: a small tree whose last leaf carries a bent chain.
constexpr NPsampleNode kNPsampleChain[] = {
    {0, 14, 0.0f},  // 1
    {1, 0, 0.0f},   // 2
    {1, 0, 0.0f},   // 3
    {1, 1, 0.0f},   // 4
    {4, 14, 0.0f},  // 5
    {4, 4, 0.0f},   // 6
    {6, 3, -0.7f},  // 7, the chain starts here
    {7, 3, 0.7f},   // 8
    {8, 4, 0.7f},   // 9
    {9, 2, 0.7f},   // 10
    {10, 1, 1.5f},  // 11
};
constexpr int kNPsampleNodeMax = 1 + static_cast<int>(std::size(kNPsampleChain));

// The five trees of 4263; kNPkeep leaves the branch's own colour.
constexpr int kNPkeep = -1;
struct NPspinTree {
    float root_turn;  // rotate_rate z of the root
    int a_color;
    int f_color;
    float e_turn;  // rotate_rate x of e
    float g_turn;  // rotate_rate x of g
};
constexpr NPspinTree kNPspinTrees[] = {
    {0.001f, kNPkeep, kNPkeep, 0.0f, 0.0f}, {-0.001f, kNPkeep, kNPkeep, 0.0f, 0.0f}, {0.0f, 0, kNPkeep, 0.001f, 0.005f},
    {0.005f, kNPkeep, 2, 0.0f, 0.0f},       {0.001f, kNPkeep, kNPkeep, 0.0f, 0.0f},
};

constexpr int kNPclosingCommand = kNPcmdCameraSelect;

NPnode* sampleRoot(NPstate* state) {
    NPnode* root = npNodeNew(state, nullptr, kNPnodePin);
    if (root) root->color_index = 0;
    return root;
}

// Creates `shape` under nodes[0], filling nodes[1..]. False when the node
// store refuses a node (its limit line has been printed); those made remain.
bool sampleGrow(NPstate* state, std::span<const NPsampleNode> shape, NPnode** nodes) {
    for (size_t k = 0; k < shape.size(); ++k) {
        NPnode* node = npNodeNew(state, nodes[shape[k].parent], kNPnodePin);
        if (!node) return false;
        node->color_index = shape[k].color_index;
        if (shape[k].tilt != 0.0f) node->rotate.x = shape[k].tilt;
        nodes[k + 1] = node;
    }
    return true;
}

// Gives every pin-tree node the palette colour of its index: select all,
// one step up and one down through the selection walk, deselect all.
void colorRefresh(NPstate* state) {
    npCommand(state, kNPcmdSelectAll);
    npCommand(state, kNPcmdColorNext);
    npCommand(state, kNPcmdColorPrev);
    npCommand(state, kNPcmdSelectAll);
}

bool sampleChain(NPstate* state) {
    NPnode* nodes[kNPsampleNodeMax] = {};
    nodes[0] = sampleRoot(state);
    if (!nodes[0]) return false;
    nodes[0]->rotate.z = 1.7f;
    nodes[0]->scale = {1.5f, 1.5f, 1.5f};
    nodes[0]->translate.x -= 3.0f;
    nodes[0]->translate.y -= 22.0f;
    if (!sampleGrow(state, kNPsampleChain, nodes)) return false;
    colorRefresh(state);
    npPinRootActivate(state, state->root_count - 1);
    return true;
}

bool sampleArray(NPstate* state) {
    NPfloatXYZ origin = {0.0f, 0.0f, 0.0f};
    const int index = state->active_root_index;
    if (!state->key_alt && index != 3 && index >= 0 && index < state->root_count) {
        origin = state->root_list[index]->translate;
    }
    for (int i = -3; i <= 2; ++i) {
        for (int j = -3; j <= 2; ++j) {
            NPnode* nodes[kNPsampleNodeMax] = {};
            NPnode* root = nodes[0] = sampleRoot(state);
            if (!root) return false;
            root->translate.x = origin.x + 15.0f * static_cast<float>(i);
            root->translate.y = origin.y + 15.0f * static_cast<float>(j);
            root->translate.z = origin.z + root->translate.z;
            if (!sampleGrow(state, kNPsampleBranch, nodes)) return false;
            npPinRootActivate(state, state->root_count - 1);
        }
    }
    return true;
}

bool sampleSpin(NPstate* state) {
    for (const NPspinTree& tree : kNPspinTrees) {
        NPnode* nodes[kNPsampleNodeMax] = {};
        nodes[0] = sampleRoot(state);
        if (!nodes[0]) return false;
        if (!sampleGrow(state, kNPsampleBranch, nodes)) return false;
        nodes[0]->rotate_rate.z = tree.root_turn;
        if (tree.a_color != kNPkeep) nodes[kNPbranchA]->color_index = tree.a_color;
        if (tree.f_color != kNPkeep) nodes[kNPbranchF]->color_index = tree.f_color;
        nodes[kNPbranchE]->rotate_rate.x = tree.e_turn;
        nodes[kNPbranchG]->rotate_rate.x = tree.g_turn;
    }
    colorRefresh(state);
    npPinRootActivate(state, state->root_count - 1);
    for (int step = 0; step < 4; ++step) npCommand(state, kNPcmdPinNext);
    return true;
}

bool sampleTree(NPstate* state) {
    NPnode* nodes[kNPsampleNodeMax] = {};
    nodes[0] = sampleRoot(state);
    if (!nodes[0] || !sampleGrow(state, kNPsampleBranch, nodes)) return false;
    colorRefresh(state);
    npPinRootActivate(state, state->root_count - 1);
    return true;
}

}  // namespace

void npCmdSample(NPstate* state, int code) {
    bool built = true;
    switch (code) {
        case kNPcmdSampleChain: built = sampleChain(state); break;
        case kNPcmdSampleArray: built = sampleArray(state); break;
        case kNPcmdSampleSpin: built = sampleSpin(state); break;
        case kNPcmdSampleTree: built = sampleTree(state); break;
        default: break;  // 4265 to 4268 build nothing
    }
    // A refused node ends the command where it stands.
    if (built) npCommand(state, kNPclosingCommand);
}
