// Where a named table is read from: an absolute path as given, a relative
// one from the current folder when it is there, else from the program's
// folder (where the shipped samples and the state files lie beside it).
#pragma once

#include <string>

struct NPstate;

// The program's directory, ending with '/'; prints "CWD Path: ...".
std::string npAppDirectoryGet();

struct NPfileLookup {
    std::string path;   // the path to open
    std::string tried;  // every path looked at, in order, for the failure line
};

// Finds where `name` is read from (prints the program's folder line, as every
// load always has). Only the current folder's entry is looked at: when
// nothing of that name is there, the program's folder is the answer, whether
// or not the file exists, so the opening reports the failure.
NPfileLookup npFileLookup(const char* name);

// The line that follows a cannot-open line: the name and every path tried;
// the same is posted on the status line.
void npFileLookupReport(NPstate* state, const char* name, const NPfileLookup& lookup);
