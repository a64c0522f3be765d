// Feature keys: the table of keys the key map leaves free and what each one
// runs. Each feature adds its row here; the help overlay reads this table.
#include "app/feature_keys.h"

#include <array>

#include "app/screenshot.h"
#include "input/keymap.h"

namespace {

constexpr std::array<NPfeatureKey, 1> kFeatureKeys = {{
    {kNPspecialDown, kNPkeyF12, "F12", "screenshot: the frame as shown to a PNG, named by date and time", nullptr,
     npScreenshotRequest},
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
