// TEMPORARY link stubs until the dispatcher lands; delete this file then.
#include "scene/commands.h"

void npCommand(int, NPstate*) {}
void npCommandTree(int, NPnode*, NPstate*) {}
void npCommandNode(int, NPstate*) {}
void npCmdNode(NPstate*, int) {}
void npCmdSample(NPstate*, int) {}
void npCmdDisplay(int, NPstate*) {}
void npCmdProperty(NPstate*, int) {}
void npCmdMove(NPstate*, int) {}
void npPaletteLookup(int*, NPubyteRGBA*) {}
