// Node table files: saving the scene as a CSV node table and merging a table
// from a file into the running scene.
#pragma once

#include <cstdio>
#include <string>

#include "scene/state.h"

// Formats the scene into a node table and stores it under `name` (relative to
// the current working directory), reporting on the console. The table goes to
// an unnamed file beside the target, is synced and renamed over it (through
// a symbolic link to its target, keeping the old permission bits), so on any
// failure, a file size limit included, the previous file is left byte for
// byte as it was, nothing else is left in the folder and the err line is
// printed. A target that is not a regular file, or that the user may not
// write, is refused with the err line (io/save_file.h). A scene with a key
// also gets its key file beside the table. True when the table (and key)
// were stored.
bool npFileSave(NPstate* state, const char* name);

// Loads the table `name` (found by npFileLookup: as given when absolute, else
// from the current folder, then the program's) into the scene. A name that
// is not a regular file gets the cannot-open lines at once (a pipe is never
// waited on), a file larger than kNPtableFileMax one line before any byte is
// read; a file that cannot be read whole prints its err line and leaves the
// scene as it was. A data table (a header that is not the node table's) is
// imported with the automatic mapping; a node table's key file beside it is
// read.
void npFileLoad(NPstate* state, const char* name);

// Loads a table from an already open file (or none) and closes it; the same
// checks as npFileLoad, with the name the file was opened under.
void npFileLoadStream(NPstate* state, FILE* file);
