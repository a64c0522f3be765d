// Keyboard map: key events become key indices and, through the key map,
// command codes for the dispatcher.
#pragma once

#include "scene/state.h"

// Event kinds handed to npKeyEvent by the window callbacks.
enum NPkeyKind : int {
    kNPkeyDown = 1,
    kNPkeyUp = 2,
    kNPspecialDown = 3,
    kNPspecialUp = 4,
};

// Modifier bits of the window toolkit's modifier state (the values freeglut
// uses), so this code needs no toolkit header.
constexpr int kNPmodShift = 1;
constexpr int kNPmodCtrl = 2;
constexpr int kNPmodAlt = 4;

// Special-key codes as the window toolkit reports them (freeglut's values).
enum NPspecialKey : int {
    kNPkeyF1 = 1,
    kNPkeyF2 = 2,
    kNPkeyF3 = 3,
    kNPkeyF4 = 4,
    kNPkeyF5 = 5,
    kNPkeyF6 = 6,
    kNPkeyF7 = 7,
    kNPkeyF8 = 8,
    kNPkeyF9 = 9,
    kNPkeyF10 = 10,
    kNPkeyF11 = 11,
    kNPkeyF12 = 12,
    kNPkeyArrowLeft = 100,
    kNPkeyArrowUp = 101,
    kNPkeyArrowRight = 102,
    kNPkeyArrowDown = 103,
    kNPkeyPageUp = 104,
    kNPkeyPageDown = 105,
    kNPkeyHome = 106,
    kNPkeyEnd = 107,
    kNPkeyInsert = 108,
};

// Rows of key_map the keyboard reads.
constexpr int kNPkeyRowPress = 1;
constexpr int kNPkeyRowRelease = 3;

// Clears the modifier flags and writes the default bindings.
void npKeyMapInit(NPstate* state);

// Sets the modifier flags from the toolkit's modifier state, translates the
// key and dispatches the bound command, if any.
void npKeyEvent(NPstate* state, int modifiers, int key, int kind);

// The key position of a key index as the help lists it: "A", "= or +",
// "Tab", "F1", "Left arrow"; an empty text for an index no key produces.
const char* npKeyIndexName(int key_index);

// Dispatches key_map[row][key_index] when it is not 0; a row or index
// outside the map does nothing.
void npKeyCommand(NPstate* state, int row, int key_index);
