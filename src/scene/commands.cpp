// Command dispatcher: routes every command code to its handler, and applies
// node-level codes either to the active node or, while the user works on a
// selection in a pin tree, to every selected node of every tree.
#include "scene/commands.h"

#include <vector>

namespace {

enum class NProute { kFile, kDisplay, kNode, kSample, kNodeLevel };

// Codes 4265 to 4268 have no names: they only close like a sample scene.
constexpr int kNPcmdSampleLast = 4268;

// The state-level routes; every code not named here is node-level.
NProute commandRoute(int code) {
    if ((code >= 1 && code <= 7) || (code >= 107 && code <= 109)) return NProute::kFile;
    switch (code) {
        case kNPcmdSpareToggleA:
        case kNPcmdSpareToggleB:
        case kNPcmdBackground:
        case kNPcmdNormalize:
        case kNPcmdShaderMode:
        case kNPcmdAlphaMode:
        case kNPcmdFullScreen:
        case kNPcmdStereoRequest: return NProute::kDisplay;
        case kNPcmdNodeNew:
        case kNPcmdNodeDelete:
        case kNPcmdPinNext:
        case kNPcmdChildParent:
        case kNPcmdAxes: return NProute::kNode;
        default: break;
    }
    if (code >= kNPcmdFile1 && code <= kNPcmdFile3) return NProute::kFile;
    if (code >= kNPcmdGridSelect && code <= kNPcmdDeselect) return NProute::kNode;
    if (code >= kNPcmdSampleChain && code <= kNPcmdSampleLast) return NProute::kSample;
    return NProute::kNodeLevel;
}

// One step of the tree walk: a node and the index of its next child to visit.
struct NPwalkFrame {
    NPnode* node;
    int next_child;
};

}  // namespace

void npCommand(NPstate* state, int code) {
    switch (commandRoute(code)) {
        case NProute::kFile:
            if (state->hooks.file_command) state->hooks.file_command(state, code);
            return;
        case NProute::kDisplay: npCmdDisplay(state, code); return;
        case NProute::kNode: npCmdNode(state, code); return;
        case NProute::kSample: npCmdSample(state, code); return;
        case NProute::kNodeLevel: break;
    }

    const NPnode* active = state->active_node;
    if (!(active && active->selected && state->active_root_index >= kNProotFirstPin)) {
        npCommandNode(state, code);
        return;
    }
    // The walk makes each selected node the active node in turn; the user's
    // place is put back afterwards so the selection does not move them.
    const int root_index = state->active_root_index;
    NPnode* node = state->active_node;
    for (int i = 0; i < state->root_count; ++i) {
        state->active_root_index = i;
        npCommandTree(state, code, state->root_list[i]);
    }
    state->active_root_index = root_index;
    state->active_node = node;
}

void npCommandTree(NPstate* state, int code, NPnode* node) {
    if (!node) return;
    const bool every_node = code == kNPcmdSelect || code == kNPcmdDeselect;
    // A loaded table can chain nodes hundreds of thousands deep, so the walk
    // keeps its own stack instead of recursing; children still come first.
    std::vector<NPwalkFrame> stack;
    stack.push_back({node, 0});
    while (!stack.empty()) {
        NPwalkFrame& top = stack.back();
        NPnode* current = top.node;
        if (top.next_child < current->child_count && top.next_child < kNPnodeChildMax) {
            NPnode* child = current->child_list_id[top.next_child++];
            if (child) stack.push_back({child, 0});  // invalidates `top`
            continue;
        }
        stack.pop_back();
        if (current->selected || every_node) {
            state->active_node = current;
            npCommandNode(state, code);
        }
    }
}

void npCommandNode(NPstate* state, int code) {
    if (code >= kNPcmdMoveXPos && code <= kNPcmdScaleStop) {
        npCmdMove(state, code);
        return;
    }
    switch (code) {
        case kNPcmdSelectToggle:
        case kNPcmdSelect:
        case kNPcmdDeselect: npCmdNode(state, code); return;
        case 4243:
        case kNPcmdChannelPrev:
        case kNPcmdChannelNext:
        case kNPcmdColorPrev:
        case kNPcmdColorNext:
        case kNPcmdAlphaUp:
        case kNPcmdAlphaDown:
        case kNPcmdRatio: npCmdProperty(state, code); return;
        default: break;
    }
    if (code >= kNPcmdTexture && code <= kNPcmdLimitHigh) npCmdProperty(state, code);
}
