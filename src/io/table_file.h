// Node table files: saving the scene as a CSV node table and merging a table
// from a file into the running scene.
#pragma once

#include <cstdio>
#include <string>

#include "app/state.h"

// Bytes of the text buffer a whole table or channel file is formatted in.
constexpr long kNPfileBufferSize = 134217727;

// Formats the scene into a node table and stores it under `name` (relative to
// the current working directory), reporting on the console. On any failure
// the previous file is left as it was and the err line is printed.
void npFileSave(NPstate* state, const char* name);

// Loads the table `name` from the program's directory into the scene; a file
// that cannot be read prints its err line and leaves the scene as it was.
void npFileLoad(NPstate* state, const char* name);

// Loads a table from an already open file (or none) and closes it.
void npFileLoadStream(NPstate* state, FILE* file);

// The program's directory, ending with '/'; prints "CWD Path: ...".
std::string npAppDirectoryGet();
