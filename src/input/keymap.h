// Keyboard map: key events become key indices and, through the key map,
// command codes for the dispatcher.
#pragma once

#include "app/state.h"

// Event kinds handed to npKeyEvent by the window callbacks.
enum NPkeyKind : int {
    kNPkeyDown = 1,
    kNPkeyUp = 2,
    kNPspecialDown = 3,
    kNPspecialUp = 4,
};

// Clears the modifier flags and writes the default bindings.
void npKeyMapInit(NPstate* state);

// Sets the modifier flags from the toolkit's modifier state, translates the
// key and dispatches the bound command, if any.
void npKeyEvent(NPstate* state, int modifiers, int key, int kind);

// Dispatches key_map[row][key_index] when it is not 0.
void npKeyCommand(NPstate* state, int row, int key_index);
