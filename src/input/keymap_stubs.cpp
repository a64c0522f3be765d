// TEMPORARY link stubs until the key map lands; delete this file then.
#include "input/keymap.h"

void npKeyMapInit(NPstate* state) { state->key_shift = state->key_ctrl = state->key_alt = 0; }
void npKeyEvent(NPstate*, int, int, int) {}
void npKeyCommand(NPstate*, int, int) {}
