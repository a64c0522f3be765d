// Start-up: allocating and filling the state record, the one process-wide
// pointer for window-toolkit callbacks, the command line and the console.
// The record itself is defined in scene/state.h, below every floor.
#pragma once

#include "scene/state.h"

// The one process-wide pointer, for window-toolkit callbacks only; set by
// npStateNew once the record is complete. Everything else takes NPstate*.
NPstate* npStateGet();

// Allocates and initialises the record and publishes it; none when the
// allocation fails (the err 4213 line has then been printed).
NPstate* npStateNew();

// Start-up values of every group except the node store, mouse and speeds.
void npStateDefaults(NPstate* state);

// Clears the mouse group; returns its argument.
NPstate* npInputStateInit(NPstate* state);

// Releases every node, the store's tables and the record itself.
void npStateFree(NPstate* state);

// Processes the stored arguments, on its first call for the record only.
void npCommandLineRun(NPstate* state);

// Makes console output line-buffered even into a file or pipe.
void npConsoleInit();
