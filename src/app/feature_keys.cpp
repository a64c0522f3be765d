// Feature keys: the table of keys the key map leaves free and what each one
// runs. Each feature adds its row here; the help overlay reads this table.
#include "app/feature_keys.h"

#include <array>

#include "input/keymap.h"
#include "platform/display_hooks.h"

namespace {

// Runs a display hook a step on or back; nothing until the GL side installs it.
void hookStep(void (*hook)(NPstate*, int), NPstate* state, bool shift) {
    if (hook) hook(state, shift ? -1 : 1);
}

constexpr std::array<NPfeatureKey, 2> kFeatureKeys = {{
    // --- Stereo ---
    {kNPspecialDown, kNPkeyF5, "F5", "next stereo mode", "previous stereo mode",
     [](NPstate* state, bool shift) { hookStep(npDisplayHooks().stereo_mode_step, state, shift); }},
    {kNPspecialDown, kNPkeyF6, "F6", "stereo separation up", "stereo separation down",
     [](NPstate* state, bool shift) { hookStep(npDisplayHooks().stereo_separation_step, state, shift); }},
}};

}  // namespace

std::span<const NPfeatureKey> npFeatureKeys() { return kFeatureKeys; }

bool npFeatureKeyEvent(NPstate* state, int modifiers, int key, int kind) {
    const bool release = kind == kNPkeyUp || kind == kNPspecialUp;
    const int press_kind = kind == kNPkeyUp ? kNPkeyDown : kind == kNPspecialUp ? kNPspecialDown : kind;
    for (const NPfeatureKey& feature : kFeatureKeys) {
        if (feature.kind != press_kind || feature.key != key) continue;
        if (!release) feature.press(state, (modifiers & kNPmodShift) != 0);
        return true;
    }
    return false;
}
