// Process spawning: starting helper programs (file dialogs, the web browser)
// from an argument vector, never through a command interpreter, so no text
// from outside can change what is run.
#pragma once

#include <string>

// Runs the program argv[0] (searched on PATH) with the arguments `argv`
// (ending with none), collects its standard output into `output` and waits
// for it. Returns its exit status, or -1 when it could not be started or
// did not end normally.
int npSpawnCapture(const char* const* argv, std::string* output);

// Starts argv[0] with `argv` without waiting for it to end. An intermediate
// child starts it and exits at once, so the program is re-parented and
// reaped by init: no zombie is left and no SIGCHLD handling is needed.
// False when it could not be started.
bool npSpawnDetached(const char* const* argv);
