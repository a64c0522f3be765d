// Status line text: formatting from the node store's active fields, the
// scene key's labels and the posted status message.
#include "overlay/status_text.h"

#include <cstdio>

#include "input/mouse.h"
#include "scene/scene_key.h"

namespace {

// Roots 1 and 2 are the camera and grid trees; pin trees are numbered from this index on.
constexpr int kNPfirstPinRoot = 3;

const char* npKindName(int type) {
    switch (type) {
        case kNPnodeNull: return "null node";
        case kNPnodeCamera: return "camera";
        case kNPnodeQuad: return "square";
        case kNPnodePin: return "pin";
        case kNPnodeGrid: return "grid";
        default: return "node";
    }
}

const char* npMouseModeName(int mode) {
    switch (mode) {
        case kNPmouseFly: return "fly";
        case kNPmouseZoom: return "zoom";
        case kNPmouseLook: return "look";
        case kNPmouseDragLift: return "lift";
        case kNPmouseDragMove: return "move";
        default: return "-";
    }
}

std::string npTreeText(const NPstate* state) {
    const int index = state->active_root_index;
    if (index == 1) return "camera tree";
    if (index == 2) return "grid tree";
    // Catches root 0, negative indices and indices past the last root. Beyond it, index 5 with
    // root_count 19 reads "tree 3 of 16".
    if (index < kNPfirstPinRoot || index >= state->root_count) return "no tree";
    return "tree " + std::to_string(index - kNPfirstPinRoot + 1) + " of " +
           std::to_string(state->root_count - kNPfirstPinRoot);
}

std::string npAxesText(const NPstate* state) {
    std::string axes;
    if (state->axis_x) axes += 'X';
    if (state->axis_y) axes += 'Y';
    if (state->axis_z) axes += 'Z';
    return axes.empty() ? "none" : axes;
}

}  // namespace

std::string npNodeLabel(const NPstate* state, const NPnode* node) {
    if (state->scene_key) {
        // The lookup comes before the test for record id 0, so a label stored under 0 would still
        // be used. A label found empty is returned as it is, without falling back to the record
        // number.
        const auto found = state->scene_key->labels.find(node->record_id);
        if (found != state->scene_key->labels.end()) return found->second;
    }
    return node->record_id != 0 ? "record " + std::to_string(node->record_id) : std::string();
}

int npSelectedCount(const NPstate* state) {
    int count = 0;
    // Ids start at 1, and the walk stops at last_id or below kNPnodeMax, whichever comes first.
    // Slots without a node are null and skipped.
    for (int id = 1; id <= state->last_id && id < kNPnodeMax; ++id) {
        const NPnode* node = state->node_by_id[id];
        if (node && node->selected) ++count;
    }
    return count;
}

std::string npStatusLineText(const NPstate* state, float fps, int selected) {
    std::string line;
    if (const NPnode* node = state->active_node) {
        line = std::string(npKindName(node->type)) + " " + std::to_string(node->id);
        const std::string label = npNodeLabel(state, node);
        // An empty label adds nothing, so the line never shows a bare pair of quotes.
        if (!label.empty()) line += " '" + label + "'";
    } else {
        line = "no active node";
    }
    char rate[32];
    // Zero, negative and not-a-number rates all fail this test and read "- fps".
    if (fps > 0)
        snprintf(rate, sizeof rate, "%.0f fps", fps);
    else
        snprintf(rate, sizeof rate, "- fps");  // not measured yet
    line += " | " + npTreeText(state) + " | " + std::to_string(selected) + " selected | axes " + npAxesText(state) +
            " | mouse: " + npMouseModeName(state->mouse_mode) + " | " + rate;
    return line;
}

NPstatusMessage npStatusMessage(const NPstate* state, int64_t now_ms) {
    // The hint takes precedence: a message posted before the first key press stays hidden, while
    // its age already counts from posted_ms.
    if (!state->overlay.key_pressed) return {"F1: keys", 1.0f};
    const NPstatus& status = state->status;
    if (status.text[0] == '\0') return {std::string(), 0.0f};
    const int64_t age = now_ms - status.posted_ms;
    if (age >= kNPstatusHoldMs + kNPstatusFadeMs) return {std::string(), 0.0f};
    // Full strength up to the hold time, then a linear fall: at age 4250 the alpha is 1 - 250/1000
    // = 0.75. A posted_ms later than now_ms gives a negative age and also shows fully. The
    // subtraction is done in 64-bit integers before the cast, so large clock values lose no
    // precision.
    const float alpha = age <= kNPstatusHoldMs
                            ? 1.0f
                            : 1.0f - static_cast<float>(age - kNPstatusHoldMs) / static_cast<float>(kNPstatusFadeMs);
    return {status.text, alpha};
}
