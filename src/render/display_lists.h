// Display lists: the twenty fixed shapes of the geometry ids, compiled once
// per GL context, and the one call that draws a shape by its id.
#pragma once

#include "scene/geometry_ids.h"

// Compiles lists 0 to 19 in the current context; call it right after every
// context switch, before the first frame there. A block built earlier in the
// same context is deleted first, so switching back and forth never leaks; a
// block of another context is left alone (it lives and dies with that
// context, and its names may belong to other lists here). When GL cannot
// supply the 20 names, a console line says so and shapes draw nothing.
void npDisplayListsBuild();

// Calls the list of `geometry`; ids outside 0 to 19, or no lists built,
// draw nothing.
void npGeometryListCall(int geometry);

// The first list name of the current block; 0 when none is built.
unsigned int npGeometryListBase();

// The shapes built from library primitives (ids 2 to 5, 8 to 15, 18, 19).
void npPrimitiveDraw(int geometry);

// The pin: a cone on its tip with a ball on top, 5 units tall. Neither saves
// the matrix: each leaves it translated by (0, 0, 5), at the pin's head.
void npPinSolidDraw();
void npPinWireDraw();
