// Console log: when standard output is not a terminal (the program started
// from the desktop menu or a file manager, where nobody sees it), a copy of
// everything the program prints goes to quor.log in the user's state folder:
// $XDG_STATE_HOME/quor/ when that is an absolute path, else
// ~/.local/state/quor/. Each start writes the log anew and keeps the one
// before as quor.log.1.
#pragma once

#include <string>

// The log's folder for this environment ($XDG_STATE_HOME or $HOME, else the
// user database's home), with a closing '/'; empty when no home is known.
std::string npConsoleLogFolder();

// Starts the copy when standard output is not a terminal: from then on
// stdout writes to the console and to the log, line by line. Returns the
// log's path, or empty when no log is kept: standard output is a terminal,
// or the folder or file cannot be made (one console line then says why and
// the console goes on as before). The log is only ever a regular file made
// by us, private to the user (folder 0700, file 0600).
std::string npConsoleLogStart();
