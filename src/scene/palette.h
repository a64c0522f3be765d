// Palette: the twenty fixed colours a node's colour index names, shared by
// the colour commands, the colour channels and the sample scenes.
#pragma once

#include "scene/node.h"

constexpr int kNPpaletteSize = 20;

// Wraps *index into 0..19 (a true modulo), stores it back and copies that
// palette entry into color r, g, b; alpha is untouched.
void npPaletteLookup(int* index, NPubyteRGBA* color);
