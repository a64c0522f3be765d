// Feature keys: the table of keys the key map leaves free and what each one
// runs. Each feature adds its row here; the help overlay reads this table.
#include "app/feature_keys.h"

#include <array>
#include <cstdio>

#include "app/screenshot.h"
#include "input/keymap.h"
#include "scene/draw_detail.h"

namespace {

// --- On-screen text: help, status line, labels, legend ----------------------

constexpr const char* kNPlabelModeNames[kNPlabelModeCount] = {"off", "trees", "trees and rings"};

void npHelpToggle(NPstate* state, bool) { state->overlay.help_shown = !state->overlay.help_shown; }

void npStatusLineToggle(NPstate* state, bool) { state->overlay.status_hidden = !state->overlay.status_hidden; }

void npLabelsStep(NPstate* state, bool shift) {
    int& mode = state->overlay.labels;
    mode = (mode + (shift ? kNPlabelModeCount - 1 : 1)) % kNPlabelModeCount;
    printf("labels: %s\n", kNPlabelModeNames[mode]);
    npStatusPost(state, "labels: %s", kNPlabelModeNames[mode]);
}

void npLegendToggle(NPstate* state, bool) {
    state->overlay.legend_hidden = !state->overlay.legend_hidden;
    const char* shown = state->overlay.legend_hidden ? "off" : "on";
    printf("legend: %s\n", shown);
    npStatusPost(state, "legend: %s", shown);
}

// --- Stereo: mode and separation, through the GL side's hooks --------------

// Runs a display hook a step on or back; nothing until the GL side installs it.
void hookStep(void (*hook)(NPstate*, int), NPstate* state, bool shift) {
    if (hook) hook(state, shift ? -1 : 1);
}

void npStereoModePress(NPstate* state, bool shift) { hookStep(state->hooks.stereo_mode_step, state, shift); }

void npStereoSeparationPress(NPstate* state, bool shift) {
    hookStep(state->hooks.stereo_separation_step, state, shift);
}

constexpr std::array kFeatureKeys = {
    NPfeatureKey{kNPspecialDown, kNPkeyF1, "F1", "help on or off", nullptr, npHelpToggle},
    NPfeatureKey{kNPspecialDown, kNPkeyF2, "F2", "status line on or off", nullptr, npStatusLineToggle},
    NPfeatureKey{kNPspecialDown, kNPkeyF3, "F3", "labels: off, trees, rings", "back", npLabelsStep},
    NPfeatureKey{kNPspecialDown, kNPkeyF4, "F4", "legend on or off", nullptr, npLegendToggle},
    NPfeatureKey{kNPspecialDown, kNPkeyF5, "F5", "next stereo mode", "previous stereo mode", npStereoModePress},
    NPfeatureKey{kNPspecialDown, kNPkeyF6, "F6", "stereo separation up", "stereo separation down",
                 npStereoSeparationPress},
    NPfeatureKey{kNPspecialDown, kNPkeyF7, "F7", "detail by size on screen on or off (big scenes)", nullptr,
                 [](NPstate* state, bool) { npDrawDetailToggle(state); }},
    NPfeatureKey{kNPspecialDown, kNPkeyF12, "F12", "screenshot: the frame as shown to a PNG, named by date and time",
                 nullptr, npScreenshotRequest},
};

constexpr int kNPcharEscape = 27;

}  // namespace

std::span<const NPfeatureKey> npFeatureKeys() { return kFeatureKeys; }

bool npFeatureKeyEvent(NPstate* state, int modifiers, int key, int kind) {
    const bool release = kind == kNPkeyUp || kind == kNPspecialUp;
    if (!release) state->overlay.key_pressed = 1;
    // With the help open, Esc only closes it: no full-screen toggle. Its
    // release reaches the key map, which binds nothing to it.
    if (state->overlay.help_shown && kind == kNPkeyDown && key == kNPcharEscape) {
        state->overlay.help_shown = 0;
        return true;
    }
    const int press_kind = kind == kNPkeyUp ? kNPkeyDown : kind == kNPspecialUp ? kNPspecialDown : kind;
    for (const NPfeatureKey& feature : kFeatureKeys) {
        if (feature.kind != press_kind || feature.key != key) continue;
        if (!release) feature.press(state, (modifiers & kNPmodShift) != 0);
        return true;
    }
    return false;
}
