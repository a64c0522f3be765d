// Command-line options: --help and --version anywhere among the arguments,
// "--" ending the options, and every other argument an operand (a node table
// or a record page address) for the first frame. Subcommands are dispatched
// before the options are parsed, so this parser never sees them.
#pragma once

#include <cstdio>
#include <vector>

// Parses argv with getopt_long (which reorders argv's pointers). Fills
// `operands` with argv[0] and then the operands in their order, ending with
// a null entry that is not counted in the arguments, so operands->data() is
// an argv of operands->size() - 1 entries. Returns -1 to go on and start the
// program; otherwise the exit status: 0 after --help (`usage` on `out`) or
// --version (version on `out`), 2 after an unknown option or an option given
// an argument (one line naming it and the usage on `err`).
int npOptionsParse(int argc, char** argv, const char* usage, std::vector<char*>* operands, FILE* out, FILE* err);
