// Feature keys: keys the key map leaves free (function keys and the like),
// bound to the program's own features: help, status line, labels, legend,
// screenshots, stereo modes. They are read before the key map, so a bound
// key never reaches it, and every key the map binds acts exactly as before.
#pragma once

#include <span>

#include "scene/state.h"

struct NPfeatureKey {
    int kind;                // kNPkeyDown (a character) or kNPspecialDown (a special key)
    int key;                 // the character, or the special-key code
    const char* name;        // the key as the help overlay shows it: "F1"
    const char* what;        // what a press does, for the help overlay
    const char* what_shift;  // what shift with it does; none for the same as without
    void (*press)(NPstate* state, bool shift);
};

// Every feature key, in the order the help overlay lists them.
std::span<const NPfeatureKey> npFeatureKeys();

// Runs the feature bound to this key event and returns true; false when
// the key is not a feature key, so the caller hands it to the key map.
// Releases of feature keys are taken and do nothing.
bool npFeatureKeyEvent(NPstate* state, int modifiers, int key, int kind);
