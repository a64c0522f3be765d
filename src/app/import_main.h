// `quor import`: makes a data table a node table, without a display. Reads
// DATA (named relative to the current folder), maps its columns to the
// scene's roles (the options, or the automatic mapping printed as the
// command line that reproduces it), builds the nodes and saves SCENE.csv
// with its key file SCENE.key.json beside it.
#pragma once

// How the scene is let go once it is saved: freed record by record, or left
// for the system to take back all at once when the process ends right after
// (far faster for a large scene; it stays reachable, so a leak checker does
// not count it). Only a process's last act may leave it.
enum class NPimportEnd { kFree, kProcessExit };

// Runs the subcommand; argv[0] is "import". Returns 0 when the scene was
// written, 1 when the data could not be imported or saved (one line says
// why, and an existing SCENE.csv is left as it was), 2 for a bad command line.
int npImportMain(int argc, char** argv, NPimportEnd end = NPimportEnd::kFree);
